#include "control/ini_reader.h"

#include <vector>

#include "util/conversions.h"
#include "util/text.h"

namespace tarvo8 {

namespace {

constexpr int kLineWidth = 256;

// A unit whose reads keep failing (not open, or a broken file) must not hang the scan; a
// single failed line is skipped.
constexpr int kMaxFailuresInRow = 16;

// Reads the next line; its first 256 columns are blank-padded, and `len` receives the bytes
// kept (at most cap, which is at least 256). Returns false at the end of the file or when
// reads keep failing.
bool next_line(UnitTable& units, int32_t unit, char* line, int cap, int& len) {
  for (int failures = 0; failures < kMaxFailuresInRow; ++failures) {
    len = 0;
    const int32_t rc = units.read_line(unit, line, cap, len);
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

// Calls on_key_line(p, key, len) for every key line of the first section named `section`,
// in their order: p is the number of columns before the first '=' and key the key, both of
// the line's first 256 columns, which `line` holds blank-padded; len is the number of bytes
// of the line kept in `line` (at most cap).
template <class F>
void scan_section(UnitTable& units, int32_t unit, std::string_view section, char* line, int cap, F on_key_line) {
  if (!units.is_open(unit)) return;
  units.rewind(unit);
  int len = 0;
  for (;;) {
    if (!next_line(units, unit, line, cap, len)) return;
    if (is_section_line(line) && names_section(line, section)) break;
  }
  // Only the first section of that name is read; it ends at the next section line.
  while (next_line(units, unit, line, cap, len) && !is_section_line(line)) {
    const std::string_view text(line, kLineWidth);
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    const int32_t p = static_cast<int32_t>(eq);  // columns before the '='
    char found[kLineWidth];
    int32_t flen = 0;
    ELIBLA(line, p, found, kLineWidth, flen);
    UPPCAS(found, found, flen);
    on_key_line(p, std::string_view(found, static_cast<std::size_t>(flen)), len);
  }
}

}  // namespace

void GETPRO(UnitTable& units, int32_t unit, std::string_view section, std::string_view key,
            char* value, int32_t width) {
  for (int32_t i = 0; i < width; ++i) value[i] = ' ';
  char line[kLineWidth];
  scan_section(units, unit, section, line, kLineWidth, [&](int32_t p, std::string_view found, int) {
    if (!text_eq(found, key)) return;
    for (int32_t i = 0; i < width; ++i) value[i] = ' ';
    int32_t vlen = 0;
    ELIBLA(line + p + 1, kLineWidth - p - 1, value, width, vlen);
  });
}

int32_t key_beyond_columns(UnitTable& units, int32_t unit, std::string_view section, const std::string_view* keys,
                           int32_t n_keys) {
  // Per key: whether the line that GETPRO takes for it so far goes on beyond column 256.
  std::vector<char> beyond(static_cast<std::size_t>(n_keys > 0 ? n_keys : 0), 0);
  std::vector<char> line(static_cast<std::size_t>(kMaxLine));
  scan_section(units, unit, section, line.data(), static_cast<int>(kMaxLine), [&](int32_t, std::string_view found, int len) {
    for (int32_t k = 0; k < n_keys; ++k) {
      if (!text_eq(found, keys[k])) continue;
      bool text = false;
      for (int i = kLineWidth; i < len && !text; ++i) text = line[static_cast<std::size_t>(i)] != ' ';
      beyond[static_cast<std::size_t>(k)] = text ? 1 : 0;
    }
  });
  for (int32_t k = 0; k < n_keys; ++k) {
    if (beyond[static_cast<std::size_t>(k)] != 0) return k;
  }
  return -1;
}

}  // namespace tarvo8
