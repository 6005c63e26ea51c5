/*
 * Fills and interprets fixed-column point records. A writer starts from the separator template and
 * overlays single fields, so whatever it does not put stays blank. The header tests and system
 * lookups cut fixed columns out of full-width records, and the lookups share one matcher that
 * turns a table position into a code.
 */
#include "data/point_file_format.h"

#include "model/model.h"
#include "util/conversions.h"

namespace tarvo8 {

PointRecord point_record_template(char c) {
  PointRecord r;
  for (const int col : kSeparators) r(col) = c;
  return r;
}

PointRecord point_record_from_line(std::string_view line) { return PointRecord(line); }

void put_position_and_gravity(PointRecord& z, const Points& pts, int32_t K, const FEHLW& fehlw,
                              PositionColumns position) {
  // The easting alone decides for both coordinates; the exact comparison works because a missing
  // value is the marker itself, not a computed number.
  if (position == PositionColumns::Always || pts.YPKO(K) != fehlw.KMISS) {
    put_number(z, PointField::Easting, pts.YPKO(K));
    put_number(z, PointField::Northing, pts.XPKO(K));
    put_text(z, PointField::LST, pts.ZPLS(K).view());
  }
  if (pts.SW(K) != fehlw.SMISS) {
    put_number(z, PointField::Gravity, pts.SW(K));
    put_text(z, PointField::SST, pts.ZPSS(K).view());
  }
}

bool is_format_keyword(const PointRecord& zi1) {
  Text<31> up;
  // Folds a copy, so the record keeps its own letter case for a later echo.
  UPPCAS(zi1.data(), up.data(), 31);
  return up == kFormatKeyword;
}

bool has_header_keywords(const PointRecord& zi2, const PointRecord& zi3, const PointRecord& zi4) {
  return zi2.sub(1, 4) == kPositionKeyword && zi3.sub(1, 4) == kHeightKeyword &&
         zi4.sub(1, 7) == kGravityKeyword;
}

namespace {

template <std::size_t N>
int32_t recognise(std::string_view name, const std::string_view (&names)[N]) {
  if (all_blank(name)) return kSystemBlank;
  for (std::size_t i = 0; i < N; ++i) {
    // Table order fixes the code: "ETRS89" at index 1 of the position names gives 2.
    if (text_eq(name, names[i])) return static_cast<int32_t>(i + 1);
  }
  return kSystemUnrecognised;
}

}  // namespace

int32_t position_system(const PointRecord& zi2) {
  return recognise(zi2.sub(kPositionNameFirst, kPositionNameLast), kPositionSystems);
}

int32_t height_system(const PointRecord& zi3) {
  // The long name first: its first six columns "DHHN20" name no system of their own.
  if (text_eq(zi3.sub(kHeightNameFirst, kHeightLongNameLast), kHeightSystems[3])) return 4;
  // Same order as the full table, so "DHHN92" still yields 3.
  const std::string_view short_names[] = {kHeightSystems[0], kHeightSystems[1], kHeightSystems[2]};
  return recognise(zi3.sub(kHeightNameFirst, kHeightNameLast), short_names);
}

int32_t gravity_system(const PointRecord& zi4) {
  return recognise(zi4.sub(kGravityNameFirst, kGravityNameLast), kGravitySystems);
}

}  // namespace tarvo8
