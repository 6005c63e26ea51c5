/*
 * Checks how GETPRO finds a key's value in an ini file, and how key_beyond_columns reports values
 * that run past column 256. The fixture writes each text to a new temporary file and opens it on
 * unit 13 of its own UnitTable; lookup then reads through that unit, so write_ini has to come
 * first unless a closed unit is wanted. Values come back in a buffer of fixed width, which is
 * compared as a whole, padding included.
 */
#include "control/ini_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace tarvo8 {
namespace {

constexpr int32_t kIni = 13;

// Cuts or blank-fills s to exactly width characters, the form in which GETPRO leaves its buffer:
// padded("A", 4) is "A" and three blanks.
std::string padded(const std::string& s, std::size_t width) {
  std::string r = s.substr(0, width);
  r.resize(width, ' ');
  return r;
}

class Getpro : public ::testing::Test {
 protected:
  // Writes the file content as given (lines separated by '\n') and opens it on unit 13.
  void write_ini(const std::string& content) {
    // The counter gives each call within a test a new path. The test name keeps tests apart, since
    // serial_ starts at 0 again in every fixture object.
    const std::string path = ::testing::TempDir() + "getpro_" + std::to_string(++serial_) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".ini";
    // Binary mode keeps the line ends as given; a platform that translates '\n' would otherwise
    // blur the LF and CRLF cases.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
    f.close();
    // Tests that write several files do not close unit 13 in between, so open has to succeed on a
    // unit that is still connected.
    ASSERT_EQ(units_.open(kIni, path, OpenStatus::Existing), 0);
  }
  std::string lookup(std::string_view section, std::string_view key, int32_t width = 256) {
    // Filled with '#', so that a column GETPRO leaves unwritten differs from the expected blank.
    std::string value(static_cast<std::size_t>(width), '#');
    GETPRO(units_, kIni, section, key, value.data(), width);
    return value;
  }

  UnitTable units_;
  int serial_ = 0;
};

struct IniCase {
  const char* what;
  std::string content;
  std::string section;
  std::string key;
  std::string expected;  // before blank-padding to 256
};

TEST_F(Getpro, LookupRules) {
  // 1 + 254 + 1 = 256: the '=' is the last column read, so this is still a key line, with an empty
  // value that overrides the earlier K=ALT.
  const std::string eq256 = "K" + std::string(254, ' ') + "=";  // '=' in column 256
  // Of the 300 columns 256 are read; less the two of "K=", 254 v's remain.
  const std::string line300 = "K=" + std::string(298, 'v');
  // The '=' stands in column 280, outside the columns read, so the line is no key line and L keeps
  // ALT.
  const std::string eq280 = "L" + std::string(278, ' ') + "=X";
  const IniCase cases[] = {
      {"plain", "[Tarvo]\nNAME STRECKENDATEI=A.TXT\n", "Tarvo", "NAME STRECKENDATEI", "A.TXT"},
      {"text after ]", "[Tarvo]   ; comment\nK=A\n", "Tarvo", "K", "A"},
      {"blanks inside brackets", "[Tarvo  ]\nK=A\n", "Tarvo", "K", "A"},
      {"section letter case", "[tarvo]\nK=A\n", "Tarvo", "K", ""},
      {"blank before name", "[ Tarvo]\nK=A\n", "Tarvo", "K", ""},
      {"[ not in column 1", " [Tarvo]\nK=A\n", "Tarvo", "K", ""},
      {"no ]", "[Tarvo\nK=A\n", "Tarvo", "K", ""},
      {"key upper-cased and trimmed",
       "[Tarvo]\nname streckendatei = X:\\NETZ\\A.TXT\n", "Tarvo", "NAME STRECKENDATEI",
       "X:\\NETZ\\A.TXT"},
      {"last wins",
       "[Tarvo]\nNAME ERGEBNIS BER=X:\\OUT\\A.BER\nANDERES=1\nNAME ERGEBNIS BER=X:\\B\n", "Tarvo",
       "NAME ERGEBNIS BER", "X:\\B"},
      {"before the section", "K=A\n[Tarvo]\nL=B\n", "Tarvo", "K", ""},
      {"second section of the name", "[Tarvo]\nL=B\n[Andere]\nK=C\n[Tarvo]\nK=A\n", "Tarvo", "K",
       ""},
      {"other section", "[Tarvo]\nL=B\n[Andere]\nK=C\n[Tarvo]\nK=A\n", "Andere", "K", "C"},
      {"section ends at any [ line", "[Tarvo]\n[Andere\nK=A\n", "Tarvo", "K", ""},
      {"section line is no key line", "[Tarvo] K=A\n", "Tarvo", "K", ""},
      {"missing section", "[Andere]\nK=A\n", "Tarvo", "K", ""},
      {"missing key", "[Tarvo]\nL=A\n", "Tarvo", "K", ""},
      {"= in column 256", "[Tarvo]\nK=ALT\n" + eq256 + "\n", "Tarvo", "K", ""},
      {"300-column line", "[Tarvo]\n" + line300 + "\n", "Tarvo", "K", std::string(254, 'v')},
      {"= beyond column 256", "[Tarvo]\nL=ALT\n" + eq280 + "\n", "Tarvo", "L", "ALT"},
      {"value trimmed", "[Tarvo]\nKEY =   abc   \n", "Tarvo", "KEY", "abc"},
      {"value keeps inner blanks", "[Tarvo]\nK= a  b \n", "Tarvo", "K", "a  b"},
      {"further = in the value", "[Tarvo]\nK = a=b =c\n", "Tarvo", "K", "a=b =c"},
      {"empty value", "[Tarvo]\nK=ALT\nK=\n", "Tarvo", "K", ""},
      {"blank value", "[Tarvo]\nK=ALT\nK =     \n", "Tarvo", "K", ""},
      {"comment line", "[Tarvo]\n; K=A\n", "Tarvo", "K", ""},
      {"line without =", "[Tarvo]\nK A\nK=B\n", "Tarvo", "K", "B"},
      {"empty key", "[Tarvo]\n=A\n", "Tarvo", "K", ""},
      {"Latin-1 umlaut", "[Tarvo]\nName prim\xE4re Punktdatei = P.TXT\n", "Tarvo",
       "NAME PRIM\xE4RE PUNKTDATEI", "P.TXT"},
      {"UTF-8 umlaut", "[Tarvo]\nNAME PRIM\xC3\xA4RE PUNKTDATEI = P.TXT\n", "Tarvo",
       "NAME PRIM\xE4RE PUNKTDATEI", ""},
      {"upper-case umlaut stays", "[Tarvo]\nNAME PRIM\xC4RE PUNKTDATEI = P.TXT\n", "Tarvo",
       "NAME PRIM\xE4RE PUNKTDATEI", ""},
      {"CRLF lines", "[Tarvo]\r\nK=A \r\n", "Tarvo", "K", "A"},
      {"no newline at the end", "[Tarvo]\nK=A", "Tarvo", "K", "A"},
      {"empty file", "", "Tarvo", "K", ""},
  };
  for (const auto& c : cases) {
    write_ini(c.content);
    EXPECT_EQ(lookup(c.section, c.key), padded(c.expected, 256)) << c.what;
  }
}

TEST_F(Getpro, ValueIsCutToTheCallersWidth) {
  write_ini("[Tarvo]\nDATUM = 2024-01-15 12:34:56 und mehr\n");
  // The buffer is 11 characters longer than the width passed; the '#' left there show that GETPRO
  // writes 19 characters and no more.
  std::string value(30, '#');
  GETPRO(units_, kIni, "Tarvo", "DATUM", value.data(), 19);
  EXPECT_EQ(value, "2024-01-15 12:34:56" + std::string(11, '#'));
  value.assign(30, '#');
  write_ini("[Tarvo]\nDATUM = 2024\n");
  GETPRO(units_, kIni, "Tarvo", "DATUM", value.data(), 19);
  EXPECT_EQ(value, "2024" + std::string(15, ' ') + std::string(11, '#'));
}

TEST_F(Getpro, EveryCallStartsFromTheBeginning) {
  write_ini("[Tarvo]\nA=1\nB=2\n[Andere]\nC=3\n");
  // Asking for the later section first moves the file position past [Tarvo]; the next lookups
  // succeed only if each call starts again at the top.
  EXPECT_EQ(lookup("Andere", "C"), padded("3", 256));
  EXPECT_EQ(lookup("Tarvo", "A"), padded("1", 256));
  EXPECT_EQ(lookup("Tarvo", "B"), padded("2", 256));
  EXPECT_EQ(lookup("Tarvo", "A"), padded("1", 256));
  EXPECT_TRUE(units_.is_open(kIni));
}

// Which key's value GETPRO would cut: the line it takes (the last of the key's lines in the
// first matching section) with text other than blanks beyond column 256.
TEST_F(Getpro, ValuesBeyondColumn256AreFoundOnTheLineGetproTakes) {
  // The expected results are zero-based positions in this array, so 1 means B; -1 means that no
  // key is affected.
  const std::string_view keys[] = {"A", "B", "C"};
  const std::string at256 = "B=" + std::string(254, 'v');       // ends in column 256
  const std::string at257 = "B=" + std::string(255, 'v');       // one column more
  const std::string blank_tail = at256 + std::string(40, ' ');  // only blanks beyond 256
  // '=' is in column 252, x in 253 and y in 274: the value starts inside the limit and goes on
  // beyond it after 20 blanks.
  const std::string far = "C" + std::string(250, ' ') + "=x" + std::string(20, ' ') + "y";
  struct Case {
    const char* what;
    std::string content;
    int32_t want;
  } const cases[] = {
      {"within 256 columns", "[Tarvo]\nA=1\n" + at256 + "\n", -1},
      {"column 257", "[Tarvo]\nA=1\n" + at257 + "\n", 1},
      {"blanks beyond 256", "[Tarvo]\n" + blank_tail + "\n", -1},
      {"CRLF line of 256 columns", "[Tarvo]\n" + at256 + "\r\n", -1},
      {"text far behind the value", "[Tarvo]\n" + far + "\n", 2},
      {"a later short line wins", "[Tarvo]\n" + at257 + "\nB=kurz\n", -1},
      {"a later long line wins", "[Tarvo]\nB=kurz\n" + at257 + "\n", 1},
      {"first of several in key order", "[Tarvo]\n" + far + "\n" + at257 + "\n", 1},
      {"other section", "[Andere]\n" + at257 + "\n[Tarvo]\nB=1\n", -1},
      {"second section of that name", "[Tarvo]\nB=1\n[Tarvo]\n" + at257 + "\n", -1},
      {"key not asked for", "[Tarvo]\nD=" + std::string(300, 'v') + "\n", -1},
      {"= beyond column 256: no key line", "[Tarvo]\nB" + std::string(260, ' ') + "=v\n", -1},
  };
  // In "first of several in key order" the C line stands before the B line, yet 1 is expected: the
  // order of the array decides, not that of the file.
  for (const Case& c : cases) {
    write_ini(c.content);
    EXPECT_EQ(key_beyond_columns(units_, kIni, "Tarvo", keys, 3), c.want) << c.what;
  }
  // GETPRO itself still reads 256 columns of the long line.
  write_ini("[Tarvo]\n" + at257 + "\n");
  EXPECT_EQ(lookup("Tarvo", "B"), padded(std::string(254, 'v'), 256));
}

TEST_F(Getpro, UnitNotOpenGivesBlank) {
  // No write_ini here, so unit 13 was never opened; the buffer must still be filled with blanks
  // and not keep its '#'.
  EXPECT_EQ(lookup("Tarvo", "K", 8), std::string(8, ' '));
}

}  // namespace
}  // namespace tarvo8
