/*
 * Checks number conversion, text copying and trimming, path shortening, small key sets and the
 * reading of continued records. Many tests run a table of inputs and expected results in a loop
 * and name the failing case in the message. Many output buffers are filled with a marker character
 * beforehand, so a byte written outside the stated width shows up in the comparison. The record
 * tests write their lines to a file, open it as unit 21 and read on from where the last read
 * stopped, so the order of their reads matters.
 */
#include "util/conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tarvo8 {
namespace {

// ---------------------------------------------------------------------------------------------
// LOGINT

struct LogintCase {
  std::string field;
  int32_t expected;
};

TEST(Logint, ReadsWholeNumbersWithBlanksAsZerosBehindTheFirstDigit) {
  // Blanks before the first digit are skipped, those behind it count as zeros: 7 and two blanks
  // give 700, and -12 with one blank gives -120. Both bounds of the 32-bit range are accepted.
  const LogintCase cases[] = {
      {"  7", 7},
      {"7  ", 700},
      {"   ", 0},
      {"1 2", 102},
      {"12  ", 1200},
      {"-12 ", -120},
      {" 12", 12},
      {"+5", 5},
      {"  -5", -5},
      {"- 5", -5},  // the blank behind the sign reads as 0
      {"007", 7},
      {"0", 0},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {" 2147483647", 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LOGINT(c.field.data(), static_cast<int32_t>(c.field.size())), c.expected)
        << "'" << c.field << "'";
  }
}

TEST(Logint, RejectsWhatIsNoWholeNumber) {
  // A tab is not a blank, and 2147483648 and -2147483649 lie one step outside the 32-bit range. In
  // the last value the blank becomes a zero, which leaves the sign behind the digits.
  const std::string cases[] = {
      "A1", "1A", "-", "+", "  -", "1.0", "1,2", "1-2", "--1", "+-1", "1E2", "\t1",
      "2147483648", "-2147483649", "99999999999", "12 -",
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LOGINT(c.data(), static_cast<int32_t>(c.size())), kLogintError) << "'" << c << "'";
  }
}

TEST(Logint, ReadsOnlyTheGivenWidth) {
  EXPECT_EQ(LOGINT("12X", 2), 12);
  EXPECT_EQ(LOGINT("1 X", 2), 10);
}

TEST(Logint, WidthMustLieInOneToFortyNine) {
  const std::string digits49(49, '1');
  const std::string padded = std::string(47, ' ') + "42";
  EXPECT_EQ(LOGINT(padded.data(), 49), 42);
  EXPECT_EQ(LOGINT((std::string(47, '0') + "12").data(), 49), 12);
  EXPECT_EQ(LOGINT(digits49.data(), 49), kLogintError);  // beyond the 32-bit range
  // A two-byte buffer: reading 50 or 0 columns would be caught by the address sanitizer.
  const char tiny[2] = {'7', '\0'};
  EXPECT_EQ(LOGINT(tiny, 50), kLogintError);
  EXPECT_EQ(LOGINT(tiny, 0), kLogintError);
  EXPECT_EQ(LOGINT(tiny, -1), kLogintError);
}

// Many short fields of digits, blanks, signs and stray characters against the rule worked
// out on a copy: blanks behind the first non-blank column become zeros, then an optional sign
// and digits only, within the 32-bit range.
TEST(Logint, AgreesWithTheRuleOnACopyOverManyFields) {
  auto by_rule = [](std::string f) -> int32_t {
    const std::size_t first = f.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    for (std::size_t i = first; i < f.size(); ++i) {
      if (f[i] == ' ') f[i] = '0';
    }
    std::string t = f.substr(first);
    const bool negative = t[0] == '-';
    if (t[0] == '+' || t[0] == '-') t = t.substr(1);
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return kLogintError;
    long long v = 0;
    for (char c : t) {
      v = v * 10 + (c - '0');
      // Stopping here keeps v from overflowing on long fields. 2147483648 itself is let through
      // because it is valid with a minus sign; without one the last line rejects it.
      if (v > 2147483648LL) return kLogintError;
    }
    if (negative) v = -v;
    return v > INT32_MAX ? kLogintError : static_cast<int32_t>(v);
  };
  // Three of the 17 characters are blanks, so blanks come up about three times as often as any one
  // digit.
  const std::string alphabet = "   0123456789+-A.";
  unsigned seed = 12345;
  auto next = [&] {
    // A fixed seed and unsigned wrap-around give the same fields in each run, so a failure can be
    // repeated. The shift drops the low bits, which repeat quickly in such a generator.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  int numbers = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string f(1 + next() % 12, ' ');
    for (char& c : f) c = alphabet[next() % alphabet.size()];
    const int32_t want = by_rule(f);
    numbers += want != kLogintError ? 1 : 0;
    ASSERT_EQ(LOGINT(f.data(), static_cast<int32_t>(f.size())), want) << "'" << f << "'";
  }
  EXPECT_GT(numbers, 2000);  // both outcomes were met often
}

TEST(Logint, LeavesTheCallersFieldUnchanged) {
  char field[] = "1 2 ";
  EXPECT_EQ(LOGINT(field, 4), 1020);
  EXPECT_STREQ(field, "1 2 ");
}

// ---------------------------------------------------------------------------------------------
// INTLOG

std::string intlog(int32_t value, int32_t n, const char* fill) {
  std::string field(static_cast<std::size_t>(n), '?');
  INTLOG(value, field.data(), n, fill);
  return field;
}

TEST(Intlog, RightJustifiesWithFillOrSign) {
  struct Case {
    int32_t value;
    int32_t n;
    const char* fill;
    std::string expected;
  };
  // The fill is used for values without a sign: 42 in five columns gives 00042, but -42 gets
  // blanks before the sign. A value that does not fit turns the whole field into stars. INT32_MIN
  // gives stars at 12 columns too, although its text needs 11.
  const Case cases[] = {
      {42, 5, "0", "00042"},
      {-42, 5, "0", "  -42"},
      {123456, 5, "0", "*****"},
      {-1234, 5, "0", "-1234"},
      {-12345, 5, "0", "*****"},
      {99999, 5, "0", "99999"},
      {0, 3, " ", "  0"},
      {0, 1, "0", "0"},
      {-5, 1, " ", "*"},
      {-5, 2, " ", "-5"},
      {10, 1, " ", "*"},
      {7, 4, "xy", "xxx7"},  // the fill text's first character
      {2147483647, 10, " ", "2147483647"},
      {-2147483647, 11, " ", "-2147483647"},
      {INT32_MIN, 12, " ", "************"},
      {INT32_MIN, 3, " ", "***"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(intlog(c.value, c.n, c.fill), c.expected) << c.value << " in " << c.n;
  }
}

TEST(Intlog, WritesNothingForWidthBelowOne) {
  char field[4] = {'a', 'b', 'c', '\0'};
  INTLOG(5, field, 0, "0");
  INTLOG(5, field, -3, "0");
  EXPECT_STREQ(field, "abc");
}

TEST(Intlog, WritesOnlyItsWidth) {
  char field[] = "......";
  // The field starts at the second byte and is four wide, so the dots on both sides must survive.
  INTLOG(-7, field + 1, 4, "0");
  EXPECT_STREQ(field, ".  -7.");
}

// ---------------------------------------------------------------------------------------------
// UPPCAS and COPYF

TEST(Uppcas, ShiftsOnlyAsciiLowerCaseLetters) {
  char out[5] = "????";
  UPPCAS("n\xE4me", out, 4);
  EXPECT_EQ(std::string(out, 4), "N\xE4ME");

  // Every byte value: only 'a' to 'z' change, by 32.
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<char>(i);
  std::string up(256, '\0');
  UPPCAS(all.data(), up.data(), 256);
  for (int i = 0; i < 256; ++i) {
    const int expected = (i >= 97 && i <= 122) ? i - 32 : i;
    EXPECT_EQ(static_cast<unsigned char>(up[static_cast<std::size_t>(i)]), expected) << i;
  }
}

TEST(Uppcas, WorksInPlaceAndOnlyOnTheCount) {
  char buf[] = "abc def";
  UPPCAS(buf, buf, 5);
  EXPECT_STREQ(buf, "ABC Def");
  UPPCAS(buf, buf, 0);
  EXPECT_STREQ(buf, "ABC Def");
}

TEST(Copyf, CopiesInAscendingOrder) {
  char out[] = "......";
  COPYF("abcdef", out, 3);
  EXPECT_STREQ(out, "abc...");
  COPYF("xyz", out, 0);
  COPYF("xyz", out, -2);
  EXPECT_STREQ(out, "abc...");
  // Ascending order: a copy one column to the right repeats the first character.
  char buf[] = "abcd";
  // The first step writes a over b, which the next step then copies on. A copy that allows for
  // overlap, such as memmove, would give aabc.
  COPYF(buf, buf + 1, 3);
  EXPECT_STREQ(buf, "aaaa");
}

// ---------------------------------------------------------------------------------------------
// ELIBLA

TEST(Elibla, TrimsBothEndsAndKeepsLaterOutputBytes) {
  struct Case {
    std::string in;
    int32_t outw;
    std::string out;  // the whole output buffer afterwards, started as "XXXXXXXX"
    int32_t len;
  };
  // The text runs from the first to the last non-blank column, so the blank inside ab c stays and
  // the length is 4. Output behind the text is left alone. An all-blank input gives one blank and
  // length 1 rather than an empty text.
  const Case cases[] = {
      {"  ab c  ", 8, "ab cXXXX", 4},
      {"        ", 8, " XXXXXXX", 1},
      {"abcdefgh", 8, "abcdefgh", 8},
      {"       x", 8, "xXXXXXXX", 1},
      {"x       ", 8, "xXXXXXXX", 1},
      {" x      ", 8, "xXXXXXXX", 1},
      {"  abcdef", 3, "abcXXXXX", 6},  // cut at the output's width, the length still counts
      {"  abcdef", 0, "XXXXXXXX", 6},
      {"a", 8, "aXXXXXXX", 1},
      {" ", 8, " XXXXXXX", 1},
  };
  for (const auto& c : cases) {
    std::string out(8, 'X');
    int32_t len = -7;
    ELIBLA(c.in.data(), static_cast<int32_t>(c.in.size()), out.data(), c.outw, len);
    EXPECT_EQ(out, c.out) << "'" << c.in << "'";
    EXPECT_EQ(len, c.len) << "'" << c.in << "'";
  }
}

TEST(Elibla, EmptyInputGivesOneBlank) {
  std::string out(4, 'X');
  int32_t len = -7;
  ELIBLA("abc", 0, out.data(), 4, len);
  EXPECT_EQ(out, " XXX");
  EXPECT_EQ(len, 1);
}

// ---------------------------------------------------------------------------------------------
// STAUCH

std::string stauch(const std::string& path, int32_t P, int32_t W) {
  // Two guard bytes behind the W columns show a write past the end. A negative W is taken as 0
  // here so that the size stays valid.
  std::string disp(static_cast<std::size_t>(W > 0 ? W : 0) + 2, '#');
  STAUCH(path.data(), P, disp.data(), W);
  return disp;
}

TEST(Stauch, ShortensToTheDisplayWidth) {
  const std::string p25 = "X:\\DATEN\\PROJEKT\\NETZ.TXT";
  ASSERT_EQ(p25.size(), 25u);
  struct Case {
    std::string path;
    int32_t W;
    std::string expected;  // W columns, followed by the two guard bytes "##"
  };
  // At 16 columns the path keeps its first 3 and last 10 characters around three dots: 3 + 3 + 10
  // = 16. At 15 and 13 the file name of 8 follows the dots alone, at 12 and 8 it stands without
  // dots, and at 7 it does not fit and becomes a star. From 25 on the path is shown whole.
  const Case cases[] = {
      {p25, 16, "X:\\...T\\NETZ.TXT##"},
      {p25, 13, "...NETZ.TXT  ##"},
      {p25, 7, "*      ##"},
      {p25, 25, "X:\\DATEN\\PROJEKT\\NETZ.TXT##"},
      {p25, 30, "X:\\DATEN\\PROJEKT\\NETZ.TXT     ##"},
      {p25, 24, "X:\\...N\\PROJEKT\\NETZ.TXT##"},
      {p25, 12, "NETZ.TXT    ##"},
      {p25, 8, "NETZ.TXT##"},
      {p25, 15, "...NETZ.TXT    ##"},
      {"ABCDEFGHIJKLMNOPQ", 16, "ABC...HIJKLMNOPQ##"},
      {"LAUFWERK:NETZ.TXT", 12, "NETZ.TXT    ##"},
      {"MEINE DATEI NETZ.TXT", 10, "NETZ.TXT  ##"},
      {"NETZDATEN.TXT", 10, "*         ##"},  // no separator: the whole path is the name
      {"X:\\DATEN\\", 5, "     ##"},            // empty file name fits
      // A file name longer than W - 3 keeps its last W - 3 characters.
      {"X:\\DATEN\\LANGERNAME.TXT", 14, "...GERNAME.TXT##"},
      {"X:\\DATEN\\LANGERNAME.TXT", 13, "...ERNAME.TXT##"},
      {"", 5, "     ##"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stauch(c.path, static_cast<int32_t>(c.path.size()), c.W), c.expected)
        << c.path << " to " << c.W;
  }
}

TEST(Stauch, IgnoresTrailingBlanksOfAWidePath) {
  std::string path(256, ' ');
  const std::string name = "C:\\DATEN\\NETZ\\A.TXT";
  path.replace(0, name.size(), name);
  EXPECT_EQ(stauch(path, 256, 40), name + std::string(40 - name.size(), ' ') + "##");
  const std::string blank(256, ' ');
  EXPECT_EQ(stauch(blank, 256, 40), std::string(40, ' ') + "##");

  // 60 characters to 40: first three, "...", then the last 34.
  std::string long_path = "D:\\";
  // Running letters make neighbouring columns differ, so a tail cut one place off would be
  // noticed.
  for (char c = 'A'; long_path.size() < 60; c = c == 'Z' ? 'A' : static_cast<char>(c + 1)) {
    long_path += c;
  }
  path = std::string(256, ' ');
  path.replace(0, 60, long_path);
  EXPECT_EQ(stauch(path, 256, 40), "D:\\..." + long_path.substr(26) + "##");
}

TEST(Stauch, DoesNothingForWidthBelowOne) {
  char disp[] = "abc";
  STAUCH("X:\\A.TXT", 8, disp, 0);
  STAUCH("X:\\A.TXT", 8, disp, -1);
  EXPECT_STREQ(disp, "abc");
}

// ---------------------------------------------------------------------------------------------
// ENTKEY and SETINT

TEST(Entkey, FindsTheFirstMatchOrReturnsTheCount) {
  const int32_t keys[] = {3, 8, 5, 9, 8};
  struct Case {
    int32_t n;
    int32_t key;
    int32_t pos;
  };
  // Positions count from 1. In the row 3, 9, 3 the key 9 stands fourth, outside the three
  // searched, so the count is returned. A caller has to compare the key at the returned position
  // to know whether it was found.
  const Case cases[] = {
      {4, 3, 1}, {4, 8, 2}, {4, 5, 3}, {4, 9, 4},
      {4, 7, 4},  // missing: the same as found in the last position
      {5, 8, 2},  // the first of two equal keys
      {3, 9, 3},  // only the first n are searched
      {0, 3, 0},
  };
  for (const auto& c : cases) {
    int32_t pos = -1;
    ENTKEY(keys, c.n, c.key, pos);
    EXPECT_EQ(pos, c.pos) << "key " << c.key << " in " << c.n;
  }
}

TEST(Setint, AddsDistinctKeysUpToTheCapacity) {
  // The array has one element more than the capacity of 2, and its -1 must stay. k is the next
  // free position counted from 1, so one key makes it 2 and two keys make it 3.
  int32_t keys[3] = {-1, -1, -1};
  int32_t k = 1;
  int32_t ierr = -1;
  SETINT(5, keys, k, 2, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(k, 2);
  SETINT(7, keys, k, 2, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(keys[0], 5);
  EXPECT_EQ(keys[1], 7);
  // Full: also a key it already holds is refused.
  SETINT(5, keys, k, 2, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(k, 3);
  SETINT(9, keys, k, 2, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(keys[2], -1);
}

TEST(Setint, IgnoresADuplicateWhileThereIsRoom) {
  int32_t keys[4] = {-1, -1, -1, -1};
  int32_t k = 1;
  int32_t ierr = -1;
  for (int32_t key : {5, 7, 5, 7}) SETINT(key, keys, k, 4, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(keys[2], -1);
}

TEST(Setint, RejectsAnInvalidCounter) {
  int32_t keys[2] = {4, -1};
  int32_t k = 0;
  int32_t ierr = -1;
  SETINT(5, keys, k, 2, ierr);
  // k is 1 for an empty set, so 0 is refused and neither k nor the first key is touched.
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(keys[0], 4);
  // An empty set takes its first key whatever the capacity.
  k = 1;
  SETINT(6, keys, k, 0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(keys[0], 6);
}

// ---------------------------------------------------------------------------------------------
// RLOGR8

TEST(Rlogr8, ReadsFixedPointAndExponentForms) {
  struct Case {
    std::string field;
    double expected;
  };
  // Blanks behind the first digit count as zeros, also before the exponent: 1 E2 is 10 E2, or
  // 1000. D works like E, and a sign alone starts the exponent, so 2-1 is 0.2. An exponent too
  // small gives 0. The comparison is exact, so no rounding error is accepted.
  const Case cases[] = {
      {"1.5", 1.5},      {"  2", 2.0},     {"25  ", 2500.0},  {"1.5 ", 1.5},
      {"-0.25", -0.25},  {"+.5", 0.5},     {".5", 0.5},       {"3.", 3.0},
      {"0.1", 0.1},      {"1E2", 100.0},   {"1e-2", 0.01},    {"1.5D+1", 15.0},
      {"2.5d1", 25.0},   {"2-1", 0.2},     {"2+1", 20.0},     {"1 E2", 1000.0},
      {"     ", 0.0},    {"123456789012", 123456789012.0},   {"1E-999", 0.0},
      {"-12.345E2", -1234.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RLOGR8(c.field.data(), static_cast<int32_t>(c.field.size())), c.expected)
        << "'" << c.field << "'";
  }
}

TEST(Rlogr8, RejectsWhatIsNoNumber) {
  // A number too large is an error, unlike one too small. Digits are required in front of an
  // exponent and behind it, and the exponent must be whole.
  const std::string cases[] = {"abc", ".", "-", "1E", "1E+", "1.2.3", "E5", "1,5",
                               "1E999", "-1E999", "1.5X", "1E2.5"};
  for (const auto& c : cases) {
    EXPECT_EQ(RLOGR8(c.data(), static_cast<int32_t>(c.size())), kRlogr8Error) << "'" << c << "'";
  }
  const char tiny[2] = {'7', '\0'};
  EXPECT_EQ(RLOGR8(tiny, 50), kRlogr8Error);
  EXPECT_EQ(RLOGR8(tiny, 0), kRlogr8Error);
}

// ---------------------------------------------------------------------------------------------
// PEIN

// A record with `kind` in columns 6 to 10, `text` from column 11, `first` in column 1 and
// `mark` in column 80; 90 columns wide.
std::string record(char first, const std::string& kind, const std::string& text, char mark) {
  std::string r(90, ' ');
  r[0] = first;
  // The kind is right-justified to end in column 10, so -99 takes columns 8 to 10. Text of at most
  // 80 characters keeps the record at 90 columns; the mark is set last and replaces text that
  // reaches column 80.
  r.replace(10 - kind.size(), kind.size(), kind);
  r.replace(10, text.size(), text);
  r[79] = mark;
  return r;
}

// PEIN fills two halves of 90 bytes, the record and its continuation. They are set to # once per
// test, so a half that no read has written can be recognised, but later reads find what earlier
// ones left.
class Pein : public ::testing::Test {
 protected:
  void open_with(const std::vector<std::string>& lines) {
    const std::string path = ::testing::TempDir() + "pein_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".txt";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) f << l << '\n';
    f.close();
    // A failed ASSERT leaves this helper only; the test itself goes on.
    ASSERT_EQ(units_.open(21, path, OpenStatus::Existing), 0);
  }
  void read() { PEIN(units_, 21, rec_, status_); }
  std::string first_half() const { return std::string(rec_, 90); }
  std::string second_half() const { return std::string(rec_ + 90, 90); }

  UnitTable units_;
  char rec_[180];
  int32_t status_ = 42;

  void SetUp() override {
    for (char& c : rec_) c = '#';
  }
};

TEST_F(Pein, SingleRecordsAndTheirKinds) {
  const std::string r1 = record(' ', "1", "ERSTER", ' ');
  const std::string r3 = record(' ', "3", "DRITTER", ' ');
  open_with({r1, record(' ', "0", "LEER", ' '), r3, record(' ', "-99", "", ' '), r1});
  read();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(first_half(), r1);
  EXPECT_EQ(second_half(), std::string(90, '#'));
  read();  // the record of kind 0 is skipped
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(first_half(), r3);
  read();
  // A record of kind -99 sets the same status as the end of the file, yet reading can go on behind
  // it: the next read succeeds on the last r1.
  EXPECT_EQ(status_, -99);
  read();
  EXPECT_EQ(status_, 0);
  read();
  EXPECT_EQ(status_, -99);  // end of file
}

TEST_F(Pein, ShortLinesArePaddedAndKindErrorsCountAsData) {
  open_with({"12345   17", "12345  XY"});
  read();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(first_half(), "12345   17" + std::string(80, ' '));
  read();
  EXPECT_EQ(status_, 0);  // columns 6 to 10 that are no number are not 0 and not -99
}

TEST_F(Pein, ContinuationAFillsTheSecondHalf) {
  const std::string r1 = record(' ', "1", "KOPF", 'A');
  const std::string c1 = record('A', "", "TEIL ZWEI", 'A');
  const std::string c2 = record('A', "", "TEIL DREI", ' ');
  // A in column 80 announces a further record, which must have A in column 1. c1 carries the mark
  // itself, so c2 is read in the same call, and its blank mark ends the chain.
  open_with({r1, c1, c2, record(' ', "2", "", ' ')});
  read();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(first_half(), r1);
  EXPECT_EQ(second_half(), c2);  // each continuation overwrites the second half
  read();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(first_half(), record(' ', "2", "", ' '));
}

TEST_F(Pein, ContinuationBIsReadAndDropped) {
  const std::string r1 = record(' ', "1", "KOPF", 'B');
  open_with({r1, record('B', "", "WEG", 'B'), record('B', "", "AUCH WEG", ' '),
             record(' ', "4", "", ' ')});
  read();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(first_half(), r1);
  EXPECT_EQ(second_half(), std::string(90, '#'));
  read();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(first_half(), record(' ', "4", "", ' '));
}

TEST_F(Pein, MarksMayChangeFromAToB) {
  // Column 1 matches the mark of the record before, so c1 is kept; its own mark B makes the next
  // record one that is read and dropped.
  const std::string c1 = record('A', "", "BEHALTEN", 'B');
  open_with({record(' ', "1", "", 'A'), c1, record('B', "", "WEG", ' ')});
  read();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(second_half(), c1);
}

TEST_F(Pein, ContinuationOfASkippedRecordIsSkippedWithIt) {
  const std::string r2 = record(' ', "5", "GILT", ' ');
  open_with({record(' ', "0", "", 'A'), record('A', "", "", ' '), r2});
  read();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(first_half(), r2);
}

TEST_F(Pein, BrokenContinuationGivesStatusOne) {
  open_with({record(' ', "1", "", 'A'), record('X', "", "", ' ')});
  read();
  EXPECT_EQ(status_, 1);
}

TEST_F(Pein, ContinuationBWithWrongFirstColumnGivesStatusOne) {
  open_with({record(' ', "1", "", 'B'), record('A', "", "", ' ')});
  read();
  EXPECT_EQ(status_, 1);
}

TEST_F(Pein, MissingContinuationGivesStatusOne) {
  // Between records the end of the file gives -99; where a continuation was announced it gives 1.
  open_with({record(' ', "1", "", 'A')});
  read();
  EXPECT_EQ(status_, 1);
}

TEST_F(Pein, OtherMarkLeavesTheStatus) {
  open_with({record(' ', "1", "", 'Z')});
  status_ = 42;
  read();
  // PEIN sets no status for this mark, so the caller sees the value it passed in.
  EXPECT_EQ(status_, 42);
}

TEST_F(Pein, UnitNotOpenGivesStatusOne) {
  read();
  EXPECT_EQ(status_, 1);
}

}  // namespace
}  // namespace tarvo8
