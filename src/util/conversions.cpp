#include "util/conversions.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tarvo8 {

namespace {

constexpr int32_t kWorkWidth = 50;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Copies columns 1 to n of field into work and turns the blanks behind the first non-blank
// column into zeros, so that an embedded or trailing blank reads as the digit 0. Returns the
// index of the first non-blank column, or n for a blank field.
int32_t prepare_work(const char* field, int32_t n, char* work) {
  COPYF(field, work, n);
  int32_t p = 0;
  while (p < n && work[p] == ' ') ++p;
  for (int32_t i = p; i < n; ++i) {
    if (work[i] == ' ') work[i] = '0';
  }
  return p;
}

// Blank-pads a record of len bytes just read to its width w.
void pad(char* dst, int32_t w, int len) {
  for (int32_t i = len; i < w; ++i) dst[i] = ' ';
}

}  // namespace

int32_t LOGINT(const char* field, int32_t n) {
  if (n < 1 || n > kWorkWidth - 1) return kLogintError;
  // Read in place: a blank behind the first non-blank column is the digit 0.
  int32_t i = 0;
  while (i < n && field[i] == ' ') ++i;
  if (i == n) return 0;  // blanks only
  bool negative = false;
  if (field[i] == '+' || field[i] == '-') {
    negative = field[i] == '-';
    ++i;
    if (i == n) return kLogintError;  // a sign without digits
  }
  // |INT32_MIN| is the largest magnitude that has a 32-bit form.
  constexpr int64_t kLimit = 2147483648LL;
  int64_t v = 0;
  for (; i < n; ++i) {
    const char c = field[i] == ' ' ? '0' : field[i];
    if (!is_digit(c)) return kLogintError;
    v = v * 10 + (c - '0');
    if (v > kLimit) return kLogintError;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return kLogintError;
  return static_cast<int32_t>(v);
}

void INTLOG(int32_t value, char* field, int32_t n, const char* fill) {
  if (n < 1) return;
  const char f = fill[0];
  auto stars = [&] {
    for (int32_t i = 0; i < n; ++i) field[i] = '*';
  };
  // The magnitude of INT32_MIN has no 32-bit form; no caller passes it.
  if (value == INT32_MIN) {
    stars();
    return;
  }
  const bool negative = value < 0;
  int32_t mag = negative ? -value : value;
  int32_t pos = n - 1;  // index of the next digit, written from the right
  do {
    if (pos < 0) {
      stars();
      return;
    }
    field[pos--] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag > 0);
  char lead = f;
  if (negative) {
    if (pos < 0) {
      stars();
      return;
    }
    field[pos--] = '-';
    lead = ' ';
  }
  for (; pos >= 0; --pos) field[pos] = lead;
}

void UPPCAS(const char* in, char* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const char c = in[i];
    out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
}

void COPYF(const char* in, char* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = in[i];
}

void ELIBLA(const char* in, int32_t n, char* out, int32_t outw, int32_t& len) {
  if (outw >= 1) out[0] = ' ';
  if (n < 1) {
    len = 1;
    return;
  }
  // First non-blank among columns 1 to n - 1, else column n (0-based indices below).
  int32_t i = 0;
  while (i < n - 1 && in[i] == ' ') ++i;
  // Last non-blank among columns i to n, else column i.
  int32_t a = n - 1;
  while (a > i && in[a] == ' ') --a;
  len = a - i + 1;
  const int32_t m = len < outw ? len : outw;
  for (int32_t k = 0; k < m; ++k) out[k] = in[i + k];
}

void STAUCH(const char* path, int32_t P, char* disp, int32_t W) {
  if (W < 1) return;
  for (int32_t i = 0; i < W; ++i) disp[i] = ' ';
  int32_t L = P;  // last non-blank column, 0 for a blank path
  while (L > 0 && path[L - 1] == ' ') --L;
  if (L <= W) {
    COPYF(path, disp, L);
    return;
  }
  // The file name begins behind the last blank, '\' or ':' of columns 1 to L.
  int32_t start = L;  // 0-based index of the file name's first character
  while (start > 0) {
    const char c = path[start - 1];
    if (c == ' ' || c == '\\' || c == ':') break;
    --start;
  }
  const int32_t f = L - start;
  if (W >= 16) {
    COPYF(path, disp, 3);
    COPYF("...", disp + 3, 3);
    COPYF(path + L - (W - 6), disp + 6, W - 6);
  } else if (W >= 13) {
    // A file name longer than W - 3 keeps its end, so that the extension stays visible.
    COPYF("...", disp, 3);
    const int32_t shown = f <= W - 3 ? f : W - 3;
    COPYF(path + L - shown, disp + 3, shown);
  } else if (f <= W) {
    COPYF(path + start, disp, f);
  } else {
    disp[0] = '*';
  }
}

void ENTKEY(const int32_t* keys, int32_t n, int32_t key, int32_t& pos) {
  for (int32_t i = 1; i <= n; ++i) {
    if (keys[i - 1] == key) {
      pos = i;
      return;
    }
  }
  pos = n;
}

void SETINT(int32_t key, int32_t* keys, int32_t& k, int32_t cap, int32_t& ierr) {
  ierr = 0;
  if (k == 1) {
    keys[0] = key;
    k = 2;
    return;
  }
  // The room test comes first: a full set refuses even a key it already holds.
  if (k < 1 || k > cap) {
    ierr = 1;
    return;
  }
  for (int32_t i = 1; i < k; ++i) {
    if (keys[i - 1] == key) return;
  }
  keys[k - 1] = key;
  ++k;
}

double RLOGR8(const char* field, int32_t n) {
  if (n < 1 || n > kWorkWidth - 1) return kRlogr8Error;
  char work[kWorkWidth];
  int32_t i = prepare_work(field, n, work);
  if (i == n) return 0.0;

  // The number is rebuilt as "[-]digits" "e" exponent, without a decimal point, so that the
  // conversion does not depend on the locale.
  char buf[kWorkWidth + 24];
  int32_t b = 0;
  if (work[i] == '+' || work[i] == '-') {
    if (work[i] == '-') buf[b++] = '-';
    ++i;
  }
  int32_t ndigits = 0;
  int32_t nfrac = 0;
  bool point = false;
  for (; i < n; ++i) {
    const char c = work[i];
    if (is_digit(c)) {
      buf[b++] = c;
      ++ndigits;
      if (point) ++nfrac;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (ndigits == 0) return kRlogr8Error;

  int64_t exponent = 0;
  if (i < n) {
    const char c = work[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      ++i;
    } else if (c != '+' && c != '-') {
      return kRlogr8Error;
    }
    bool eneg = false;
    if (i < n && (work[i] == '+' || work[i] == '-')) {
      eneg = work[i] == '-';
      ++i;
    }
    if (i == n) return kRlogr8Error;  // an exponent needs digits
    for (; i < n; ++i) {
      if (!is_digit(work[i])) return kRlogr8Error;
      // Far beyond the range of double; saturating keeps the sum below from overflowing.
      if (exponent < 100000000) exponent = exponent * 10 + (work[i] - '0');
    }
    if (eneg) exponent = -exponent;
  }
  exponent -= nfrac;
  buf[b++] = 'e';
  const auto r = std::to_chars(buf + b, buf + sizeof buf - 1, exponent);
  *r.ptr = '\0';

  errno = 0;
  const double v = std::strtod(buf, nullptr);
  if (errno == ERANGE && std::isinf(v)) return kRlogr8Error;
  return v;
}

void PEIN(UnitTable& units, int32_t unit, char* rec, int32_t& status) {
  for (;;) {
    int len = 0;
    const int32_t rc = units.read_line(unit, rec, 90, len);
    if (rc == kReadEof) {
      status = -99;
      return;
    }
    if (rc != kReadOk) {
      status = 1;
      return;
    }
    pad(rec, 90, len);
    char mark = rec[79];
    while (mark == 'A' || mark == 'B') {
      char work[90];
      char* dst = mark == 'A' ? rec + 90 : work;
      const int32_t rc2 = units.read_line(unit, dst, 90, len);
      if (rc2 != kReadOk) {
        status = 1;
        return;
      }
      pad(dst, 90, len);
      if (dst[0] != mark) {
        status = 1;
        return;
      }
      mark = dst[79];
    }
    if (mark != ' ') return;
    const int32_t kind = LOGINT(rec + 5, 5);
    if (kind == 0) continue;  // a record marked as void
    status = kind == -99 ? -99 : 0;
    return;
  }
}

}  // namespace tarvo8
