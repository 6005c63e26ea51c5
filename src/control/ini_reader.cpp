#include "control/ini_reader.h"

#include "util/conversions.h"
#include "util/text.h"

namespace tarvo8 {

namespace {

constexpr int kLineWidth = 256;

// A unit whose reads keep failing (not open, or a broken file) must not hang the scan; a
// single failed line is skipped.
constexpr int kMaxFailuresInRow = 16;

// Reads the next line into a blank-padded field of 256 columns. Returns false at the end of
// the file or when reads keep failing.
bool next_line(UnitTable& units, int32_t unit, char* line) {
  for (int failures = 0; failures < kMaxFailuresInRow; ++failures) {
    int len = 0;
    const int32_t rc = units.read_line(unit, line, kLineWidth, len);
    if (rc == kReadEof) return false;
    if (rc == kReadOk) {
      for (int i = len; i < kLineWidth; ++i) line[i] = ' ';
      return true;
    }
  }
  return false;
}

bool is_section_line(const char* line) { return line[0] == '['; }

// Whether the section line names `section`: the text from column 2 up to the first ']'.
bool names_section(const char* line, std::string_view section) {
  const std::string_view text(line, kLineWidth);
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos) return false;
  return text_eq(text.substr(1, close - 1), section);
}

}  // namespace

void GETPRO(UnitTable& units, int32_t unit, std::string_view section, std::string_view key,
            char* value, int32_t width) {
  for (int32_t i = 0; i < width; ++i) value[i] = ' ';
  if (!units.is_open(unit)) return;
  units.rewind(unit);

  char line[kLineWidth];
  for (;;) {
    if (!next_line(units, unit, line)) return;
    if (is_section_line(line) && names_section(line, section)) break;
  }

  // Only the first section of that name is read; it ends at the next section line.
  while (next_line(units, unit, line) && !is_section_line(line)) {
    const std::string_view text(line, kLineWidth);
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    const int32_t p = static_cast<int32_t>(eq);  // columns before the '='

    char found[kLineWidth];
    int32_t flen = 0;
    ELIBLA(line, p, found, kLineWidth, flen);
    UPPCAS(found, found, flen);
    if (!text_eq(std::string_view(found, static_cast<std::size_t>(flen)), key)) continue;

    for (int32_t i = 0; i < width; ++i) value[i] = ' ';
    int32_t vlen = 0;
    ELIBLA(line + p + 1, kLineWidth - p - 1, value, width, vlen);
  }
}

}  // namespace tarvo8
