// Fortran-style field editing for fixed-column records: output (Fw.d, Iw, Iw.m, Aw, nX, Tn)
// and input (Iw, Fw.d).
//
// Output rules: F rounds the exact binary value to d decimals, ties away from zero; a
// negative value that rounds to zero keeps its minus sign ("-0.00"); with d = 0 the rounded
// whole number is followed by a decimal point ("3."); the leading zero of a value below 1 is
// dropped only when the field has no room for it; a value that does not fit prints as w
// asterisks, and so do NaN and infinities. Nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarvo8 {

// Writes exactly w bytes (nothing for w < 1) to out: v in Fortran Fw.d editing.
// A negative d counts as 0.
void edit_F(double v, int w, int d, char* out);

// The same from the whole exact decimal expansion of v, the method edit_F keeps only for the
// values and precisions its scaled integer arithmetic does not cover. For cross-checks.
void edit_F_expanded(double v, int w, int d, char* out);

// Writes exactly w bytes (nothing for w < 1) to out: v in Fortran Iw.m editing, right-justified,
// with at least m digits (leading zeros). m < 0 is plain Iw (zero prints as "0"); m = 0 is
// Iw.0, where a zero value prints as w blanks.
void edit_I(long long v, int w, int m, char* out);

// Status of the field readers.
enum : int { kFieldOk = 0, kFieldError = 1 };

// Iw input: blanks anywhere are ignored, an all-blank field is 0, an optional sign may lead,
// any other character or a value outside the 32-bit range is an error (value unchanged).
int read_I(std::string_view field, int32_t& value);

// Fw.d input: blanks anywhere are ignored, an all-blank field (or a lone sign) is 0. Without a
// decimal point the last d digits of the mantissa are decimals; a point in the field overrides
// d. An exponent may follow as E, e, D or d with an optionally signed integer, or as a bare
// sign with an integer ("1.5-3"). The result is the correctly rounded double of the decimal
// value, keeping a minus sign on zero. Any other form, or a value beyond the double range, is
// an error (value unchanged).
int read_F(std::string_view field, int d, double& value);

// The same through the decimal text of the value in every case, the method read_F keeps for
// more than 15 digits or powers of ten beyond 10^22. For cross-checks.
int read_F_by_text(std::string_view field, int d, double& value);

// One output record: a blank buffer with a column cursor. Column 1 is the carriage-control
// character. Fields are placed at the cursor, which then moves past them; the record length is
// the furthest column written by a field or pad_to (X and T only move the cursor). Anything
// beyond the buffer's last column is dropped.
//
// A field that fits in the buffer, the usual case, is placed inline (a short constant text is
// then a few moves); the clipping of one that does not is out of line.
class Rec {
 public:
  static constexpr int kSize = 1024;

  Rec() { clear(); }

  Rec& A(std::string_view s) {  // the text with its own length
    if (s.size() > static_cast<std::size_t>(room())) return A_clipped(s);
    const int w = static_cast<int>(s.size());
    if (w > 0) std::memcpy(field_start(), s.data(), s.size());
    return advance(w, w);
  }
  Rec& A(std::string_view s, int w);  // Aw: right-justified if shorter, leftmost w if longer
  Rec& I(long long v, int w) { return I(v, w, -1); }
  Rec& I(long long v, int w, int m) {
    if (w < 1) return *this;
    if (w > room()) return I_clipped(v, w, m);
    edit_I(v, w, m, field_start());
    return advance(w, w);
  }
  Rec& F(double v, int w, int d) {
    if (w < 1) return *this;
    if (w > room()) return F_clipped(v, w, d);
    edit_F(v, w, d, field_start());
    return advance(w, w);
  }
  Rec& X(int n) {  // cursor n columns right
    return n > 0 ? advance(n, 0) : *this;
  }
  Rec& T(int n);       // cursor to column n; later fields may overwrite what stands there
  Rec& pad_to(int len);  // record length at least len (the columns are blank)

  int col() const { return col_; }  // column the next field starts at
  int length() const { return len_; }
  std::string_view view() const { return {buf_, static_cast<std::size_t>(len_)}; }
  void clear() {
    col_ = 1;
    len_ = 0;
    defined_ = 0;
  }

 private:
  // Columns still in the buffer from the cursor on (0 when the cursor is past the end).
  int room() const { return col_ > kSize ? 0 : kSize - col_ + 1; }
  // Advances the cursor over a field of w columns, of which the first `written` were stored.
  Rec& advance(int w, int written) {
    if (written > 0) {
      const int end = col_ - 1 + written;
      if (end > len_) len_ = end;
      if (end > defined_) defined_ = end;
    }
    // Past the last column every position is as good as the next: nothing more is stored.
    col_ = w >= kSize + 1 - col_ ? kSize + 1 : col_ + w;
    return *this;
  }
  // Where the field at the cursor starts, the columns before it blanked where nothing stood.
  char* field_start() {
    const int from = col_ - 1 < kSize ? col_ - 1 : kSize;
    if (from > defined_) blank_gap(from);
    return buf_ + from;
  }
  void blank_gap(int to);  // blanks columns defined_ + 1 to `to`
  Rec& A_clipped(std::string_view s);
  Rec& I_clipped(long long v, int w, int m);
  Rec& F_clipped(double v, int w, int d);

  // Columns 1 to defined_ hold blanks or field text; a new record blanks only what its fields
  // pass over, not the whole buffer.
  char buf_[kSize];
  int col_ = 1;
  int len_ = 0;
  int defined_ = 0;
};

}  // namespace tarvo8
