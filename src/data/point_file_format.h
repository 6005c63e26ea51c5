// The point-file format: four header records, comment lines, 114-column point records and the
// end mark. One table of fields describes the record for the readers and the writers alike.
//
// Every column is a byte (Latin-1); a reader takes each line as exactly 114 columns, a shorter
// line padded with blanks, anything beyond column 114 dropped.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/record.h"
#include "util/text.h"

namespace tarvo8 {

struct Points;
struct FEHLW;

inline constexpr int kPointRecordWidth = 114;     // as read, and in the gravity-interpolation file
inline constexpr int kProcedureRecordWidth = 118;  // procedure point file, columns 115-118 blank

using PointRecord = Text<kPointRecordWidth>;

// The fields of a point record, in column order.
enum class PointField : int {
  District,  // identifier part 1, numbering district
  Number,    // identifier part 2, point number within the district
  P,         // point status
  AP,        // connection code
  A,         // kind of height
  Height,    // m
  HST,       // height status
  Year,      // year of the height
  VM,        // marking
  Name,
  Easting,   // m
  Northing,  // m
  LST,       // position status
  Gravity,   // mGal
  SST,       // gravity status
};

enum class FieldKind {
  Whole,   // Iw: needs ITSZAL = 2
  Number,  // Fw.d: needs ITSZAL > 0
  Text,    // taken as it stands
};

struct PointFieldLayout {
  PointField field;
  int first;  // first column
  int last;   // last column
  FieldKind kind;
  int decimals;  // implied decimals of Fw.d when the field holds no point
  int sep;       // separator column in front of the field (0: none), which carries its mark
};

inline constexpr PointFieldLayout kPointFields[] = {
    {PointField::District, 1, 5, FieldKind::Whole, 0, 0},
    {PointField::Number, 6, 10, FieldKind::Whole, 0, 0},
    {PointField::P, 12, 12, FieldKind::Whole, 0, 11},
    {PointField::AP, 14, 15, FieldKind::Whole, 0, 13},
    {PointField::A, 17, 17, FieldKind::Whole, 0, 16},
    {PointField::Height, 19, 27, FieldKind::Number, 3, 18},
    {PointField::HST, 29, 31, FieldKind::Text, 0, 28},
    {PointField::Year, 33, 36, FieldKind::Whole, 0, 32},
    {PointField::VM, 38, 39, FieldKind::Text, 0, 37},
    {PointField::Name, 41, 70, FieldKind::Text, 0, 40},
    {PointField::Easting, 72, 83, FieldKind::Number, 0, 71},
    {PointField::Northing, 85, 95, FieldKind::Number, 0, 84},
    {PointField::LST, 97, 99, FieldKind::Text, 0, 96},
    {PointField::Gravity, 101, 110, FieldKind::Number, 0, 100},
    {PointField::SST, 112, 114, FieldKind::Text, 0, 111},
};
inline constexpr int kPointFieldCount = static_cast<int>(sizeof kPointFields / sizeof kPointFields[0]);

// The thirteen separator columns: ';' when written, '<' or '>' in the echo of a faulty record.
inline constexpr int kSeparators[] = {11, 13, 16, 18, 28, 32, 37, 40, 71, 84, 96, 100, 111};
inline constexpr int kSeparatorCount = static_cast<int>(sizeof kSeparators / sizeof kSeparators[0]);

// A faulty identifier is marked '<' in column 11, pointing at the field on its left.
inline constexpr int kIdentifierMark = 11;

inline constexpr const PointFieldLayout& point_field(PointField f) {
  return kPointFields[static_cast<int>(f)];
}

namespace detail {
// Every column belongs to exactly one field or is a separator, the fields stand in the order of
// the enum, and each separator lies right in front of the field that names it.
constexpr bool layout_is_consistent() {
  int owner[kPointRecordWidth + 1] = {};
  for (int i = 0; i < kPointFieldCount; ++i) {
    const PointFieldLayout& s = kPointFields[i];
    if (static_cast<int>(s.field) != i || s.first > s.last) return false;
    if (s.sep != 0 && s.sep != s.first - 1) return false;
    for (int c = s.first; c <= s.last; ++c) {
      if (c < 1 || c > kPointRecordWidth || owner[c] != 0) return false;
      owner[c] = i + 1;
    }
  }
  for (int k = 0; k < kSeparatorCount; ++k) {
    const int c = kSeparators[k];
    if (c < 1 || c > kPointRecordWidth || owner[c] != 0) return false;
    owner[c] = -1;
  }
  for (int c = 1; c <= kPointRecordWidth; ++c) {
    if (owner[c] == 0) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::layout_is_consistent(), "point-record layout: fields and separators must tile 114 columns");

// The columns of field f.
inline std::string_view field_text(const PointRecord& r, PointField f) {
  const PointFieldLayout& s = point_field(f);
  return r.sub(s.first, s.last);
}

// A blank record with c in all separator columns.
PointRecord point_record_template(char c = ';');

// The line as a reader sees it: its first 114 bytes, blank-padded.
PointRecord point_record_from_line(std::string_view line);

// Columns 8-10 hold "-99": reading stops here, before any other test of the line.
inline bool is_end_mark(const PointRecord& r) { return r.sub(8, 10) == std::string_view("-99"); }

// A '*' in column 1 after the header: a comment line.
inline bool is_comment(const PointRecord& r) { return r(1) == '*'; }

// ---- the written form ----

// Numeric fields other than the height are written with three decimals: F12.3, F11.3, F10.3.
inline constexpr int kWrittenDecimals = 3;

// The number of columns of field f.
inline constexpr int field_width(PointField f) { return point_field(f).last - point_field(f).first + 1; }

// Field f of record z: v edited as F(width of f, d), asterisks when it does not fit.
inline void put_number(PointRecord& z, PointField f, double v, int d = kWrittenDecimals) {
  edit_F(v, field_width(f), d, z.data() + point_field(f).first - 1);
}

// Field f of record z: v edited as I(width of f), right-justified.
inline void put_whole(PointRecord& z, PointField f, long long v) {
  edit_I(v, field_width(f), -1, z.data() + point_field(f).first - 1);
}

// Field f of record z: the text s from the field's first column, cut at its width.
inline void put_text(PointRecord& z, PointField f, std::string_view s) {
  const auto w = static_cast<std::size_t>(field_width(f));
  z.put(point_field(f).first, s.substr(0, w));
}

// The identifier right-justified in columns 1-10 as F11.0, whose decimal point in column 11
// gives way to the separator again.
inline void put_identifier(PointRecord& z, double ppkz) {
  constexpr int w = point_field(PointField::Number).last + 1;
  edit_F(ppkz, w, 0, z.data());
  z(w) = ';';
}

// Whether the position columns of a point without coordinates are written all the same.
enum class PositionColumns {
  WhenGiven,  // blank without coordinates
  Always,     // the gravity-interpolation file, whose points all have coordinates
};

// Columns 72-114 of point K's record: easting, northing and position status when the point has
// coordinates (or always), gravity and gravity status when it has a gravity value. The
// coordinates are those read from the point files. Separators and the fields of values not
// given are left as they stand.
void put_position_and_gravity(PointRecord& z, const Points& pts, int32_t K, const FEHLW& fehlw,
                              PositionColumns position = PositionColumns::WhenGiven);

// ---- header records ----

// Record 1, columns 1-31, after a-z are turned into upper case.
inline constexpr std::string_view kFormatKeyword = "TARVO-PUNKTDATEIFORMAT 20080901";
// Record 1 as the writers put it.
inline constexpr std::string_view kFormatKeywordWritten = "TARVO-Punktdateiformat 20080901";
inline constexpr std::string_view kPositionKeyword = "LAGE";     // record 2, columns 1-4
inline constexpr std::string_view kHeightKeyword = "H\xD6HE";    // record 3, columns 1-4
inline constexpr std::string_view kGravityKeyword = "SCHWERE";  // record 4, columns 1-7

// The names of the reference systems by their codes in BEZSYS (index = code - 1).
inline constexpr std::string_view kPositionSystems[] = {"DHDN90", "ETRS89"};
inline constexpr std::string_view kHeightSystems[] = {"DHHN12", "DHHN85", "DHHN92", "DHHN2016"};
inline constexpr std::string_view kGravitySystems[] = {"DHSN82", "DHSN96"};

// Columns of the system names behind the keywords. "DHHN2016" alone reaches column 13.
inline constexpr int kPositionNameFirst = 6, kPositionNameLast = 11;
inline constexpr int kHeightNameFirst = 6, kHeightNameLast = 11, kHeightLongNameLast = 13;
inline constexpr int kGravityNameFirst = 9, kGravityNameLast = 14;

// Result of recognising a system name: its code (1 upwards), or one of these.
inline constexpr int32_t kSystemBlank = 0;          // the columns are blank: no system
inline constexpr int32_t kSystemUnrecognised = -1;  // anything else

// Record 1 starts with the format keyword in any letter case.
bool is_format_keyword(const PointRecord& zi1);

// Records 2 to 4 begin with "LAGE", "HÖHE" and "SCHWERE", compared exactly.
bool has_header_keywords(const PointRecord& zi2, const PointRecord& zi3, const PointRecord& zi4);

// The system named in record 2, 3 or 4: code 1.., kSystemBlank or kSystemUnrecognised.
int32_t position_system(const PointRecord& zi2);
int32_t height_system(const PointRecord& zi3);
int32_t gravity_system(const PointRecord& zi4);

}  // namespace tarvo8
