/*
 * Turns a keyword control line into switch values: STALIN walks the line with SATZIP and carries
 * the current switch from a key token to the values behind it. The keyword pass changes only
 * switches the line names, so mode 1 must run first to give the others their defaults.
 */
#include "control/control_line.h"

#include "util/conversions.h"

namespace tarvo8 {

namespace {

struct Default {
  int32_t sw;
  int32_t value;
};
constexpr Default kDefaults[] = {{2, 2}, {3, 1}, {6, 30}, {8, 1}, {12, 82}, {23, 1}, {24, 2}, {38, 1}};

constexpr int32_t kLastColumn = 80;
constexpr int32_t kMaxKey = 49;
constexpr int32_t kMinValue = -9;
constexpr int32_t kMaxValue = 998;

int32_t default_of(int32_t sw) {
  for (const Default& d : kDefaults) {
    if (d.sw == sw) return d.value;
  }
  return 0;
}

}  // namespace

void SATZIP(const char* line, const char* seps, int32_t s, int32_t e, int32_t& first,
            int32_t& after, int32_t& status) {
  const char start = seps[0];
  const char end = seps[1];
  auto at = [line](int32_t col) { return line[col - 1]; };

  int32_t c = s;
  while (c <= e && at(c) == ' ') ++c;
  first = c;
  if (c > e) {
    after = c;
    status = -9;
    return;
  }
  if (at(c) == start) {
    ++c;
    while (c <= e && at(c) != end) ++c;
    if (c > e) {
      after = c;
      status = -1;
      return;
    }
    // In "K 3=1 " the key gives first 3 and after 4; the value then has first 4, its ending blank
    // in column 6 and after 7.
    after = c + 1;
    status = 1;
    return;
  }
  while (c <= e && at(c) != ' ' && at(c) != start) ++c;
  after = c;
  status = 0;
}

void STALIN(int32_t mode, const char* line, SCHALT& schalt) {
  if (mode == 1) {
    schalt.LOP.fill(0);
    for (const Default& d : kDefaults) schalt.LOP(d.sw) = d.value;
    return;
  }
  if (line[0] != 'K' && line[0] != 'k') return;

  int32_t key = 0;  // the current switch, 0 for none
  int32_t col = 2;
  for (;;) {
    int32_t first = 0;
    int32_t after = 0;
    int32_t status = 0;
    SATZIP(line, "= ", col, kLastColumn, first, after, status);
    if (status == 0) {
      const int32_t k = LOGINT(line + first - 1, after - first);
      if (k >= 1 && k <= kMaxKey) {
        key = k;
        schalt.LOP(key) = default_of(key);
      } else {
        // Cleared so that values behind a bad key do not land on the previous switch.
        key = 0;
      }
    } else if (status == 1) {
      // An empty value ("=" directly followed by the blank) is no number and is ignored.
      const int32_t v = LOGINT(line + first, after - first - 2);
      // The key stays current, so a further value replaces the last: "3=1 =2 " leaves switch 3 at
      // 2.
      if (key != 0 && v >= kMinValue && v <= kMaxValue) schalt.LOP(key) = v;
    } else {
      // Blanks to the end or an unended value stop the scan; switches already set keep their
      // values.
      return;
    }
    col = after;
  }
}

}  // namespace tarvo8
