#include "util/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tarvo8 {
namespace {

std::string F(double v, int w, int d) {
  std::string s(static_cast<std::size_t>(w), '?');
  edit_F(v, w, d, s.data());
  return s;
}

std::string I(long long v, int w, int m = -1) {
  std::string s(static_cast<std::size_t>(w), '?');
  edit_I(v, w, m, s.data());
  return s;
}

// ---------------------------------------------------------------------------------------------
// The vector file: every line written or read by a Fortran compiler must come out the same.

struct Descriptor {
  char kind = 0;  // 'F' or 'I'
  int w = 0;
  int d = -1;     // decimals of F, minimum digits of I (-1: none given)
};

bool parse_descriptor(const std::string& s, Descriptor& out) {
  if (s.size() < 2 || (s[0] != 'F' && s[0] != 'I')) return false;
  out.kind = s[0];
  char* end = nullptr;
  out.w = static_cast<int>(std::strtol(s.c_str() + 1, &end, 10));
  out.d = -1;
  if (*end == '.') out.d = static_cast<int>(std::strtol(end + 1, &end, 10));
  return *end == '\0' && (out.kind == 'I' || out.d >= 0);
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> f;
  std::size_t a = 0;
  for (;;) {
    const std::size_t b = line.find('\t', a);
    f.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
    if (b == std::string::npos) return f;
    a = b + 1;
  }
}

// "|text|" -> "text"; false when the bars are missing.
bool unbar(const std::string& s, std::string& out) {
  if (s.size() < 2 || s.front() != '|' || s.back() != '|') return false;
  out = s.substr(1, s.size() - 2);
  return true;
}

TEST(EditVectors, EveryLineMatches) {
  std::ifstream in(TARVO8_FIXTURES "/edit-descriptors.tsv");
  ASSERT_TRUE(in) << "missing fixture edit-descriptors.tsv";
  std::string line;
  int lineno = 0, outputs = 0, inputs = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE("line " + std::to_string(lineno) + ": " + line);
    const auto f = split_tabs(line);
    ASSERT_EQ(f.size(), 4u);
    Descriptor desc;
    ASSERT_TRUE(parse_descriptor(f[1], desc));
    if (f[0] == "out") {
      std::string expected;
      ASSERT_TRUE(unbar(f[3], expected));
      ASSERT_EQ(static_cast<int>(expected.size()), desc.w);
      if (desc.kind == 'F') {
        char* end = nullptr;
        const double v = std::strtod(f[2].c_str(), &end);
        ASSERT_EQ(*end, '\0');
        EXPECT_EQ(F(v, desc.w, desc.d), expected);
      } else {
        char* end = nullptr;
        const long long v = std::strtoll(f[2].c_str(), &end, 10);
        ASSERT_EQ(*end, '\0');
        EXPECT_EQ(I(v, desc.w, desc.d), expected);
      }
      ++outputs;
    } else if (f[0] == "in") {
      std::string field;
      ASSERT_TRUE(unbar(f[2], field));
      ASSERT_EQ(static_cast<int>(field.size()), desc.w);
      const bool expect_error = f[3] == "error";
      if (desc.kind == 'F') {
        double v = 12345.678;
        const int st = read_F(field, desc.d, v);
        if (expect_error) {
          EXPECT_EQ(st, kFieldError);
        } else {
          char* end = nullptr;
          const double want = std::strtod(f[3].c_str(), &end);
          ASSERT_EQ(*end, '\0');
          ASSERT_EQ(st, kFieldOk);
          EXPECT_EQ(v, want);  // exact: both are the correctly rounded double
          EXPECT_EQ(std::signbit(v), std::signbit(want));
        }
      } else {
        int32_t v = 4711;
        const int st = read_I(field, v);
        if (expect_error) {
          EXPECT_EQ(st, kFieldError);
        } else {
          ASSERT_EQ(st, kFieldOk);
          EXPECT_EQ(v, std::strtol(f[3].c_str(), nullptr, 10));
        }
      }
      ++inputs;
    } else {
      ADD_FAILURE() << "unknown line kind";
    }
  }
  // The file holds several hundred cases of each direction; a short read would hide faults.
  EXPECT_GT(outputs, 700);
  EXPECT_GT(inputs, 50);
}

// edit_F formats most fields by scaled integer arithmetic and keeps the whole expansion for
// the rest: both must agree on every field. The vectors first, then values of every kind.
std::string F_expanded(double v, int w, int d) {
  std::string s(static_cast<std::size_t>(w), '?');
  edit_F_expanded(v, w, d, s.data());
  return s;
}

TEST(EditF, ScaledAndExpandedAgreeOnTheVectors) {
  std::ifstream in(TARVO8_FIXTURES "/edit-descriptors.tsv");
  ASSERT_TRUE(in) << "missing fixture edit-descriptors.tsv";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    const auto f = split_tabs(line);
    Descriptor desc;
    if (f.size() != 4 || f[0] != "out" || !parse_descriptor(f[1], desc) || desc.kind != 'F') continue;
    const double v = std::strtod(f[2].c_str(), nullptr);
    std::string expected;
    ASSERT_TRUE(unbar(f[3], expected));
    EXPECT_EQ(F_expanded(v, desc.w, desc.d), expected) << line;
    EXPECT_EQ(F(v, desc.w, desc.d), F_expanded(v, desc.w, desc.d)) << line;
    ++cases;
  }
  EXPECT_GT(cases, 400);
}

TEST(EditF, ScaledAndExpandedAgreeOnMillionsOfRandomValues) {
  std::mt19937_64 rng(20190305);
  std::uniform_int_distribution<int> width(1, 28), decimals(0, 22), kind(0, 5), bits(1, 70);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  long mismatches = 0;
  long ties = 0;
  const long n = 2000000;
  for (long i = 0; i < n; ++i) {
    const int w = width(rng);
    const int d = std::min(decimals(rng), w + 1);
    double v = 0.0;
    switch (kind(rng)) {
      case 0: {  // any bit pattern: every exponent, subnormals, NaN and infinities
        const std::uint64_t u = rng();
        std::memcpy(&v, &u, sizeof v);
        break;
      }
      case 1:  // heights, distances and differences as the listings hold them
        v = (unit(rng) - 0.5) * std::pow(10.0, decimals(rng) - 6);
        break;
      case 2: {  // exact halfway cases at d decimals: an odd multiple of 2^-(d+1) and beyond
        const int k = std::min(d + 1, 60);
        v = std::ldexp(static_cast<double>(rng() >> (63 - bits(rng) % 53) | 1), -k);
        ++ties;
        break;
      }
      case 3:  // values of a few binary digits after the point
        v = std::ldexp(static_cast<double>(rng() % 100000), -bits(rng) % 24);
        break;
      case 4:  // near the limits of the scaled arithmetic: 2^64, 10^19, 2^53
        v = std::ldexp(1.0 + (unit(rng) - 0.5) * 1e-12, 64 - static_cast<int>(rng() % 12));
        break;
      default:  // decimal numbers of the form the readers produce
        v = static_cast<double>(static_cast<long long>(rng() % 2000000001) - 1000000000) /
            std::pow(10.0, static_cast<double>(rng() % 8));
        break;
    }
    if (rng() % 2 == 0) v = -v;
    const std::string a = F(v, w, d);
    const std::string b = F_expanded(v, w, d);
    if (a != b && ++mismatches <= 10) ADD_FAILURE() << std::hexfloat << v << " F" << w << "." << d << ": " << a << " vs " << b;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(ties, n / 10);
}

// Halfway cases and the edges of the scaled range, each derived by hand.
TEST(EditF, HalfwayCasesAndTheEdgesOfTheScaledRange) {
  EXPECT_EQ(F(0.375, 4, 2), "0.38");               // 3/8: a tie, away from zero
  EXPECT_EQ(F(-0.375, 5, 2), "-0.38");
  EXPECT_EQ(F(0.625, 4, 2), "0.63");               // half-even would give 0.62
  EXPECT_EQ(F(1.5, 3, 0), " 2.");
  EXPECT_EQ(F(0.5, 2, 0), "1.");
  EXPECT_EQ(F(4503599627370495.5, 18, 0), " 4503599627370496.");  // 2^52 - 0.5
  EXPECT_EQ(F(18446744073709551616.0, 22, 0), " 18446744073709551616.");      // 2^64, expanded
  EXPECT_EQ(F(18446744073709549568.0, 22, 1), "18446744073709549568.0");     // below 2^64
  EXPECT_EQ(F(0.1, 22, 19), " 0.1000000000000000056");                     // d = 19, scaled
  EXPECT_EQ(F(0.1, 23, 20), " 0.10000000000000000555");                    // d = 20, expanded
  EXPECT_EQ(F(0x1p-60, 22, 19), " 0.0000000000000000009");  // 8.67e-19 rounds up at digit 19
  EXPECT_EQ(F(0x1p-70, 22, 19), " 0.0000000000000000000");
  EXPECT_EQ(F(5e-20, 22, 19), " 0.0000000000000000000");   // 4.9999...e-20: just below half
}

// ---------------------------------------------------------------------------------------------
// Output editing, grouped by rule.

TEST(EditF, RoundsTheExactBinaryValueTiesAwayFromZero) {
  EXPECT_EQ(F(0.125, 5, 2), " 0.13");     // exact tie
  EXPECT_EQ(F(-0.125, 5, 2), "-0.13");
  EXPECT_EQ(F(2.5, 2, 0), "3.");
  EXPECT_EQ(F(-2.5, 3, 0), "-3.");
  EXPECT_EQ(F(0.0625, 5, 3), "0.063");
  EXPECT_EQ(F(0.25, 3, 1), "0.3");
  EXPECT_EQ(F(1000000000000000.5, 17, 0), "1000000000000001.");
  EXPECT_EQ(F(2.675, 4, 2), "2.67");      // 2.67499999... in binary
  EXPECT_EQ(F(1.005, 4, 2), "1.00");      // 1.00499999...
  EXPECT_EQ(F(0.15, 3, 1), "0.1");        // 0.14999999...
  EXPECT_EQ(F(8.345, 4, 2), "8.35");      // 8.34500000000000064...
  EXPECT_EQ(F(0.0045, 6, 3), " 0.004");   // v*1000+0.5 would give 0.005
  EXPECT_EQ(F(9.9995, 6, 3), " 9.999");   // 9.99949999...
  EXPECT_EQ(F(99.995, 6, 2), "100.00");   // 99.99500000000000454..., carry into a new digit
  EXPECT_EQ(F(0.9996, 4, 2), "1.00");     // carry across the point
  EXPECT_EQ(F(1.0 / 3.0, 25, 20), "   0.33333333333333331483");  // the binary value's digits
  EXPECT_EQ(F(0.1, 30, 27), " 0.100000000000000005551115123");
}

TEST(EditF, NegativeValueRoundingToZeroKeepsItsSign) {
  EXPECT_EQ(F(-0.004, 5, 2), "-0.00");
  EXPECT_EQ(F(-0.0001, 4, 2), "-.00");
  EXPECT_EQ(F(-0.4, 3, 0), "-0.");
  EXPECT_EQ(F(-1e-300, 8, 3), "  -0.000");
  EXPECT_EQ(F(-0.0, 5, 2), "-0.00");
  EXPECT_EQ(F(0.004, 5, 2), " 0.00");
  EXPECT_EQ(F(-0.005, 5, 2), "-0.01");  // -0.005000000000000000104...
}

TEST(EditF, ZeroDecimalsPrintsWholeNumberAndPoint) {
  EXPECT_EQ(F(3.0, 4, 0), "  3.");
  EXPECT_EQ(F(1234.5, 6, 0), " 1235.");
  EXPECT_EQ(F(-1234.4, 6, 0), "-1234.");
  EXPECT_EQ(F(0.4, 2, 0), "0.");
  EXPECT_EQ(F(0.0, 1, 0), "*");  // "0." needs its zero
  EXPECT_EQ(F(-0.4, 2, 0), "**");
}

TEST(EditF, LeadingZeroDroppedOnlyWithoutRoom) {
  EXPECT_EQ(F(0.5, 5, 2), " 0.50");
  EXPECT_EQ(F(0.5, 4, 2), "0.50");
  EXPECT_EQ(F(0.5, 3, 2), ".50");
  EXPECT_EQ(F(-0.5, 5, 2), "-0.50");
  EXPECT_EQ(F(-0.5, 4, 2), "-.50");
  EXPECT_EQ(F(-0.5, 3, 2), "***");
  EXPECT_EQ(F(0.0, 3, 2), ".00");
  EXPECT_EQ(F(0.996, 3, 2), "***");  // rounds to 1.00, which has no zero to drop
}

TEST(EditF, ValueNotFittingPrintsAsterisks) {
  EXPECT_EQ(F(1e10, 5, 2), "*****");
  EXPECT_EQ(F(-1.0, 4, 2), "****");
  EXPECT_EQ(F(99.995, 5, 2), "*****");
  EXPECT_EQ(F(999.9996, 7, 3), "*******");
  EXPECT_EQ(F(1e300, 25, 6), std::string(25, '*'));
  EXPECT_EQ(F(0.0, 3, 3), "***");
  EXPECT_EQ(F(std::nan(""), 6, 2), "******");
  EXPECT_EQ(F(std::numeric_limits<double>::infinity(), 6, 2), "******");
  EXPECT_EQ(F(-std::numeric_limits<double>::infinity(), 3, 0), "***");
  EXPECT_EQ(F(1.5, 1, 5), "*");
}

TEST(EditF, WritesExactlyWBytes) {
  char buf[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  edit_F(1.5, 4, 1, buf + 2);
  EXPECT_EQ(std::string(buf, 8), "## 1.5##");
  edit_F(1.5, 0, 1, buf);
  EXPECT_EQ(std::string(buf, 8), "## 1.5##");
  edit_I(7, 3, -1, buf + 5);
  EXPECT_EQ(std::string(buf, 8), "## 1.  7");
}

TEST(EditI, WidthsMinimumDigitsAndAsterisks) {
  EXPECT_EQ(I(0, 5), "    0");
  EXPECT_EQ(I(0, 4, 2), "  00");
  EXPECT_EQ(I(0, 3, 0), "   ");  // Iw.0 of zero is blank
  EXPECT_EQ(I(5, 3, 0), "  5");
  EXPECT_EQ(I(-5, 4, 3), "-005");
  EXPECT_EQ(I(-5, 3, 3), "***");
  EXPECT_EQ(I(5, 2, 3), "**");
  EXPECT_EQ(I(-1, 1), "*");
  EXPECT_EQ(I(-99, 3), "-99");
  EXPECT_EQ(I(1000, 3), "***");
  EXPECT_EQ(I(std::numeric_limits<long long>::min(), 20), "-9223372036854775808");
  EXPECT_EQ(I(std::numeric_limits<long long>::min(), 19), std::string(19, '*'));
  EXPECT_EQ(I(std::numeric_limits<long long>::max(), 19), "9223372036854775807");
}

// Iw.m by the rule itself, digit by digit through the decimal text of the value.
std::string I_by_rule(long long v, int w, int m) {
  const bool neg = v < 0;
  std::string digits = std::to_string(v);
  if (neg) digits.erase(0, 1);
  if (v == 0 && m >= 0) digits.clear();  // Iw.m prints at least m digits, a zero none of its own
  if (m >= 0 && static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  const std::string text = (neg ? "-" : "") + digits;
  if (m > w || static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

TEST(EditI, AgreesWithTheRuleOnRandomValuesWidthsAndMinimumDigits) {
  std::mt19937_64 rng(19991231);
  std::uniform_int_distribution<int> width(1, 24), minimum(-1, 22), digits(0, 19);
  long mismatches = 0;
  for (long i = 0; i < 300000; ++i) {
    const int w = width(rng);
    const int m = minimum(rng);
    long long v = 0;
    switch (i % 4) {
      case 0:  // any 64-bit value
        v = static_cast<long long>(rng());
        break;
      case 1: {  // a number of a given count of digits, and its powers of ten
        const int n = digits(rng);
        long long p = 1;
        for (int j = 0; j < n && p <= std::numeric_limits<long long>::max() / 10; ++j) p *= 10;
        v = rng() % 3 == 0 ? p : (rng() % 2 == 0 ? p - 1 : static_cast<long long>(rng() % static_cast<std::uint64_t>(p)));
        break;
      }
      case 2:  // small counters and codes
        v = static_cast<long long>(rng() % 2000) - 1000;
        break;
      default:  // the extremes
        v = rng() % 2 == 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        break;
    }
    if (i % 4 != 3 && rng() % 3 == 0) v = -v;
    const std::string a = I(v, w, m);
    const std::string b = I_by_rule(v, w, m);
    if (a != b && ++mismatches <= 10) ADD_FAILURE() << v << " I" << w << "." << m << ": " << a << " vs " << b;
  }
  EXPECT_EQ(mismatches, 0);
}

// The fields of the listings take 64-bit arithmetic up to three decimals, 128-bit beyond;
// every binade, its halfway cases and the edges where they hand over must agree with the
// expansion.
TEST(EditF, IntegerArithmeticAgreesWithTheExpansionInEveryBinade) {
  std::mt19937_64 rng(20261227);
  long mismatches = 0;
  long cases = 0;
  auto check = [&](double v, int w, int d) {
    ++cases;
    const std::string a = F(v, w, d);
    const std::string b = F_expanded(v, w, d);
    if (a != b && ++mismatches <= 10) ADD_FAILURE() << std::hexfloat << v << " F" << w << "." << d << ": " << a << " vs " << b;
  };
  for (int d = 0; d <= 8; ++d) {
    for (int e = -1080; e <= 66; ++e) {  // subnormals up to beyond 2^64
      for (int j = 0; j < 24; ++j) {
        // A random mantissa in the binade of 2^e, its halfway neighbours at d decimals, and
        // the binade's ends.
        const std::uint64_t mant = (rng() >> 11) | (1ULL << 52);
        double v = std::ldexp(static_cast<double>(mant), e - 52);
        if (j == 0) v = std::ldexp(1.0, e);
        if (j == 1) v = std::nextafter(std::ldexp(1.0, e), 0.0);
        if (j >= 16) {  // (2n + 1) / (2 10^d): a tie where the value is exact
          const double n = std::floor(std::ldexp(1.0, std::clamp(e, 0, 52)) * static_cast<double>(rng() % 1000) / 1000.0);
          v = (2.0 * n + 1.0) / (2.0 * std::pow(10.0, d));
        }
        if (rng() % 2 == 0) v = -v;
        check(v, 1 + static_cast<int>(rng() % 26), d);
        check(v, 26, d);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(cases, 300000);
}

// ---------------------------------------------------------------------------------------------
// Records.

TEST(Rec, FieldsFollowEachOtherFromColumnOne) {
  Rec r;
  r.A(" PUNKT").I(42, 5).F(-1.25, 7, 2).A("x", 3);
  EXPECT_EQ(r.view(), " PUNKT   42  -1.25  x");
  EXPECT_EQ(r.length(), 21);
  r.clear();
  EXPECT_EQ(r.length(), 0);
  r.A("1").F(-1.25, 5, 1);  // an exact tie
  EXPECT_EQ(r.view(), "1 -1.3");
}

TEST(Rec, TextFieldWidthRules) {
  Rec r;
  r.A("AB", 5).A("|").A("ABCDE", 3).A("|").A("", 2).A("|").A("", 0).A("|");
  EXPECT_EQ(r.view(), "   AB|ABC|  ||");
}

TEST(Rec, TabOverwritesAndSkipMovesOnly) {
  Rec r;
  r.A("1ABCDEF").T(3).A("xy");
  EXPECT_EQ(r.view(), "1AxyDEF");  // the length stays at the furthest column
  EXPECT_EQ(r.col(), 5);

  // An identifier printed F8.0 shows as a whole number once its point is overwritten.
  Rec id;
  id.A(" ").F(437596.0, 8, 0).T(9).A(" ").A("|");
  EXPECT_EQ(id.view(), "  437596 |");

  Rec s;
  s.A(" ").X(3).A("Z").X(4);
  EXPECT_EQ(s.view(), "    Z");  // a trailing X adds nothing
  EXPECT_EQ(s.length(), 5);
  s.T(10).A("Q");
  EXPECT_EQ(s.view(), "    Z    Q");
  s.T(1).A("0");
  EXPECT_EQ(s.view(), "0   Z    Q");

  Rec t;
  t.A("1").T(5).X(2);
  EXPECT_EQ(t.length(), 1);  // moving the cursor writes nothing
  t.A("Z");
  EXPECT_EQ(t.view(), "1     Z");
}

TEST(Rec, PadToExtendsButNeverShortens) {
  Rec r;
  r.A("1AB").pad_to(6);
  EXPECT_EQ(r.view(), "1AB   ");
  r.pad_to(2);
  EXPECT_EQ(r.length(), 6);
  r.X(1).A("C");  // the cursor did not move with pad_to
  EXPECT_EQ(r.view(), "1AB C ");
  r.clear();
  r.A("Z");
  EXPECT_EQ(r.view(), "Z");  // cleared columns are blank again
  r.pad_to(3);
  EXPECT_EQ(r.view(), "Z  ");
}

// A cleared record keeps its old bytes in the buffer: every gap a field skips must read blank.
TEST(Rec, GapsAfterClearShowNoOldText) {
  Rec r;
  r.A("ABCDEFGHIJKLMNOP").I(123456789, 12).F(-98765.4321, 14, 4);
  r.clear();
  r.A("1").X(1).A("Z").T(6).I(7, 1).X(2).F(2.5, 4, 1).T(20).A("Q", 2);
  EXPECT_EQ(r.view(), "1 Z  7   2.5        Q");
  r.clear();
  r.T(3).A("x").X(1).I(5, 1);
  EXPECT_EQ(r.view(), "  x 5");
}

// The last k columns of a record filled to the end of its buffer.
std::string tail(const Rec& r, int k) {
  EXPECT_EQ(r.length(), Rec::kSize);
  return std::string(r.view().substr(static_cast<std::size_t>(r.length() - k)));
}

TEST(Rec, FieldsPastTheLastColumnAreClipped) {
  const int n = Rec::kSize;
  EXPECT_EQ(tail(Rec().T(n - 1).A("ABCD"), 3), " AB");
  EXPECT_EQ(tail(Rec().T(n - 3).F(-12.5, 5, 1), 5), " -12.");
  EXPECT_EQ(tail(Rec().T(n).I(123456, 3), 2), " *");
  EXPECT_EQ(tail(Rec().T(n - 1).I(7, 4, 3), 3), "  0");
  EXPECT_EQ(tail(Rec().T(n - 1).A("xyz", 5).A("Q"), 3), "   ");
  EXPECT_EQ(tail(Rec().A(std::string(static_cast<std::size_t>(n) + 10, 'W')), 1), "W");
  // A field wider than the whole record: only its leading blanks show.
  EXPECT_EQ(tail(Rec().A("1").T(n - 4).F(2.5, 3000, 1), 6), "      ");
  EXPECT_EQ(tail(Rec().T(n - 4).F(2.5, 3000, 2995), 5), "   2.");
  EXPECT_EQ(tail(Rec().T(n - 4).F(2.5, 3000, 2999), 5), "*****");
  EXPECT_EQ(tail(Rec().T(n - 2).I(-7, 3000, 2998), 3), " -0");

  Rec r;
  r.T(n).A("E").X(1000000).A("Q").F(1.0, 5, 2).I(1, 2).X(std::numeric_limits<int>::max()).A("R");
  r.T(2 * n).A("S").pad_to(2 * n);
  EXPECT_EQ(tail(r, 2), " E");
}

// ---------------------------------------------------------------------------------------------
// Input.

TEST(ReadI, Cases) {
  struct Case {
    const char* field;
    int status;
    int32_t value;
  };
  const Case cases[] = {
      {"  -12 ", kFieldOk, -12},
      {"1 2", kFieldOk, 12},
      {"", kFieldOk, 0},
      {"    ", kFieldOk, 0},
      {" - 7", kFieldOk, -7},
      {"+0", kFieldOk, 0},
      {"2147483647", kFieldOk, 2147483647},
      {"-2147483648", kFieldOk, std::numeric_limits<int32_t>::min()},
      {"000000000000000000042", kFieldOk, 42},
      {"2147483648", kFieldError, 0},
      {"-2147483649", kFieldError, 0},
      {"99999999999999999999999", kFieldError, 0},
      {"+", kFieldError, 0},
      {" - ", kFieldError, 0},
      {"1-", kFieldError, 0},
      {"+-1", kFieldError, 0},
      {"1.0", kFieldError, 0},
      {"12a", kFieldError, 0},
      {"\t1", kFieldError, 0},
      {"1,2", kFieldError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("field |") + c.field + "|");
    int32_t v = 4711;
    EXPECT_EQ(read_I(c.field, v), c.status);
    EXPECT_EQ(v, c.status == kFieldOk ? c.value : 4711);  // an error leaves the value alone
  }
}

TEST(ReadF, Cases) {
  struct Case {
    const char* field;
    int d;
    int status;
    double value;
  };
  const double denorm = std::numeric_limits<double>::denorm_min();
  const Case cases[] = {
      // Implied decimals and an explicit point.
      {"12345", 2, kFieldOk, 123.45},
      {"5", 3, kFieldOk, 0.005},
      {"-12", 1, kFieldOk, -1.2},
      {"12 34", 2, kFieldOk, 12.34},
      {"1.5", 3, kFieldOk, 1.5},
      {" - 0 . 5", 2, kFieldOk, -0.5},
      {"0.1", 0, kFieldOk, 0.1},
      {"5.", 4, kFieldOk, 5.0},
      {".25", 4, kFieldOk, 0.25},
      // Exponents: letters, bare signs, implied decimals on the mantissa.
      {"1.5E-3", 0, kFieldOk, 1.5e-3},
      {"1.5e-3", 0, kFieldOk, 1.5e-3},
      {"1.5D-3", 0, kFieldOk, 1.5e-3},
      {"1.5d+3", 0, kFieldOk, 1.5e3},
      {"1.5-3", 0, kFieldOk, 1.5e-3},
      {"1.5+3", 0, kFieldOk, 1.5e3},
      {"15-3", 1, kFieldOk, 1.5e-3},
      {"15E2", 1, kFieldOk, 150.0},
      {"1 E 2", 0, kFieldOk, 100.0},
      // Correct rounding of the decimal value.
      {"9007199254740993", 0, kFieldOk, 9007199254740992.0},
      {"123456789012345678901234567890", 0, kFieldOk, 1.2345678901234568e29},
      {"4.9406564584124654E-324", 0, kFieldOk, denorm},
      {"1E-400", 0, kFieldOk, 0.0},
      // Zeros.
      {"", 2, kFieldOk, 0.0},
      {"      ", 2, kFieldOk, 0.0},
      {"-", 2, kFieldOk, 0.0},
      {"000.000", 2, kFieldOk, 0.0},
      // Errors.
      {"1E400", 0, kFieldError, 0.0},
      {"1E", 0, kFieldError, 0.0},
      {"1E+", 0, kFieldError, 0.0},
      {"E5", 0, kFieldError, 0.0},
      {".", 0, kFieldError, 0.0},
      {"-.", 0, kFieldError, 0.0},
      {"1.2.3", 0, kFieldError, 0.0},
      {"--1", 0, kFieldError, 0.0},
      {"1x", 0, kFieldError, 0.0},
      {"1E2.5", 0, kFieldError, 0.0},
      {"1E2-3", 0, kFieldError, 0.0},
      {"1,5", 0, kFieldError, 0.0},
      {"0x10", 0, kFieldError, 0.0},
      {"inf", 0, kFieldError, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("field |") + c.field + "| d=" + std::to_string(c.d));
    double v = 4711.0;
    EXPECT_EQ(read_F(c.field, c.d, v), c.status);
    if (c.status == kFieldOk) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(std::signbit(v), std::signbit(c.value));
    } else {
      EXPECT_EQ(v, 4711.0);
    }
  }
}

// read_F converts short fields by one exact multiplication or division and keeps the
// conversion of the decimal text for the rest: both give the same double, bit for bit.
TEST(ReadF, ShortFieldsByArithmeticAgreeWithTheTextConversion) {
  std::mt19937 rng(83);
  const char digits[] = "0123456789";
  long compared = 0;
  for (int n = 0; n < 400000; ++n) {
    std::string f;
    const int len = 1 + static_cast<int>(rng() % 18);
    if (rng() % 3 == 0) f += rng() % 2 ? '-' : '+';
    const int point = rng() % 2 ? static_cast<int>(rng() % (len + 1)) : -1;
    for (int i = 0; i < len; ++i) {
      if (i == point) f += '.';
      f += rng() % 9 == 0 ? ' ' : digits[rng() % 10];
    }
    if (rng() % 6 == 0) f += "E" + std::to_string(static_cast<int>(rng() % 61) - 30);
    const int d = static_cast<int>(rng() % 10);
    double a = 1.5, b = 2.5;
    const int sa = read_F(f, d, a);
    const int sb = read_F_by_text(f, d, b);
    ASSERT_EQ(sa, sb) << "|" << f << "| d=" << d;
    if (sa != kFieldOk) continue;
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "|" << f << "| d=" << d << ": " << a << " vs " << b;
    ++compared;
  }
  EXPECT_GT(compared, 300000);
  // Edges of the arithmetic: 15 digits, 10^22, and one beyond each.
  for (const char* f : {"999999999999999", "9999999999999999", "123456789012345E22", "1E23", "1E-22", "7E-23",
                        "0.000000000000000000000123", "4503599627370497", "-0", "8.345", "0.1"}) {
    for (int d : {0, 3}) {
      double a = 0, b = 0;
      ASSERT_EQ(read_F(f, d, a), read_F_by_text(f, d, b)) << f;
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << f << " d=" << d;
    }
  }
}

TEST(ReadF, MinusZeroKeepsItsSign) {
  for (const char* field : {"-0", "  -0.00", "-0E5", "-1E-400"}) {
    SCOPED_TRACE(field);
    double v = 1.0;
    ASSERT_EQ(read_F(field, 2, v), kFieldOk);
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(std::signbit(v));
  }
}

TEST(EditAndRead, FieldsWrittenReadBackToTheRoundedValue) {
  // What F writes and F reads agree, with or without the leading zero.
  for (double v : {0.125, -0.5, 437.5965, -9999.995, 3512345.6785}) {
    for (int d : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(v) + " d=" + std::to_string(d));
      const std::string s = F(v, 12, d);
      double back = 0.0;
      ASSERT_EQ(read_F(s, d, back), kFieldOk);
      EXPECT_LE(std::fabs(back - v), 0.5 * std::pow(10.0, -d) + 1e-12 * std::fabs(v));
      EXPECT_EQ(F(back, 12, d), s);
    }
  }
}

}  // namespace
}  // namespace tarvo8
