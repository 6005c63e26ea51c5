/*
 * Checks the register update file from its single columns up to the whole text. The class of a
 * point is tested from its id and the office code from a key; designation, date and code of a
 * point are tested through the sections listed at it, which the fixtures enter with point() and
 * section(). The last fixture runs NIPPFI over such tables, closes the output unit and compares
 * the lines read back. Tables, switches and title must be set before the routine runs, and cases
 * that use the same ids again start with a new model.
 */
#include "output/register_update_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "output/result_fields.h"
#include "output_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::OutputFixture;
using testing_support::read_lines;

// Two digits decide: the hundred-thousands and the ten-thousands. 1234972345 has 9 and 7 there and
// gives class 3, while 9 and 5 give 0, no class. The last case, 900123, has nothing above these
// digits and still gets class 1.
TEST(PointClass, DistrictAndSubKindDigits) {
  const struct {
    double id;
    int32_t cls;
  } cases[] = {
      {1234900123.0, 1}, {1234912345.0, 2}, {1234922345.0, 2}, {1234972345.0, 3}, {1234832345.0, 4},
      {1234802345.0, 4}, {1234032345.0, 5}, {1234002345.0, 5}, {1234952345.0, 0}, {1234132345.0, 0},
      {1234982345.0, 0}, {900123.0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(point_class(c.id), c.cls) << c.id;
}

class Beziid : public OutputFixture {
 protected:
  // Point 1 with one section per designation to points of its own; returns point 1.
  int32_t with(const std::vector<std::pair<std::string, int32_t>>& sections) {
    // The sections are appended to the list of this point in the order given, so a case also fixes
    // the order in which they are met.
    const int32_t k = point(1000001.0);
    double other = 1000002.0;
    for (const auto& [bez, date] : sections) section(k, point(other++), 1.0, bez, date);
    return k;
  }
  std::string cjj(int32_t k, int32_t* date = nullptr) {
    // Starts at -1, which no case expects, so a date left unset would show.
    int32_t d = -1;
    Text<12> t;
    BEZIID(m->sec, m->pts, k, m->titel, d, t);
    if (date != nullptr) *date = d;
    return std::string(t.view());
  }
};

// In the plain form the leading zeros of the six-digit number become blanks: 000123 gives three
// blanks and 123. With a point in column 6, the text from the point on is kept as it stands,
// blanks included.
TEST_F(Beziid, DesignationForms) {
  // The title line gives characters 1 to 5, the designation the rest.
  const struct {
    const char* bez;
    // Twelve characters wide, trailing blanks included.
    const char* cjj;
  } cases[] = {
      {"36281 000123", "19/07    123"}, {"36281 123456", "19/07 123456"}, {"12345.1 123A", "19/07.1 123A"},
      {"12345.2 123 ", "19/07.2 123 "}, {"12345.1   7T", "19/07.1   7T"}, {"12345.3  815", "19/07.3  815"},
      {"12345.399999", "19/07.399999"},
      // A letter outside the alphabet (damaged tables; the reader admits none) stays blank.
      {"12345.1 123Z", "19/07.1 123 "}, {"12345.1 123a", "19/07.1 123 "},
  };
  for (const auto& c : cases) {
    // with() starts again at id 1000001, so each case needs empty tables. The title goes with the
    // old model and has to be set again.
    m = std::make_unique<Model>();
    m->titel.CARB.assign("19/07 TESTVERFAHREN");
    EXPECT_EQ(cjj(with({{c.bez, 20190101}})), c.cjj) << c.bez;
  }
}

// Characters 1 to 5 of a designation do not count in the comparison: 99999.1 123A wins over
// 12345.1 123B by its letter. A blank letter comes before A, and a letter outside the alphabet
// comes after T.
TEST_F(Beziid, SmallestKeyWinsAndLatestDate) {
  const struct {
    std::vector<std::pair<std::string, int32_t>> secs;
    const char* cjj;
    // The latest date among the sections, whichever of them gives the designation. In the first
    // case the plain form of 2018 wins, but the date is 20190101 from the other section.
    int32_t date;
  } cases[] = {
      // The plain form wins over line and loop designations, whatever its number.
      {{{"12345.1   1A", 20190101}, {"36281 999999", 20180101}}, "19/07 999999", 20190101},
      // Among lines the smaller digit D, then the smaller number, then the earlier letter.
      {{{"12345.2 100A", 20170101}, {"12345.1 200B", 20170102}}, "19/07.1 200B", 20170102},
      {{{"12345.1 123B", 20170101}, {"99999.1 123A", 20160101}}, "19/07.1 123A", 20170101},
      {{{"12345.1 124 ", 20170101}, {"12345.1 123T", 20160101}}, "19/07.1 123T", 20170101},
      {{{"12345.1 123Z", 20170101}, {"12345.1 123T", 20160101}}, "19/07.1 123T", 20170101},
      {{{"12345.1 123 ", 20170101}, {"12345.1 123A", 20160101}}, "19/07.1 123 ", 20170101},
      // A line of order 2 below a loop number, a line of order 1 number 9999 below both.
      {{{"12345.3    1", 20170101}, {"12345.2   5C", 20160101}}, "19/07.2   5C", 20170101},
      {{{"12345.3    1", 20150101}, {"12345.1 999T", 20170101}}, "19/07.1 999T", 20170101},
      // Equal designations: either gives the same result; an earlier date never replaces.
      {{{"11111.1  12A", 20190305}, {"22222.1  12A", 20190304}}, "19/07.1  12A", 20190305},
  };
  for (const auto& c : cases) {
    m = std::make_unique<Model>();
    m->titel.CARB.assign("19/07 TESTVERFAHREN");
    int32_t date = 0;
    EXPECT_EQ(cjj(with(c.secs), &date), c.cjj) << c.secs[0].first;
    EXPECT_EQ(date, c.date);
  }
}

// A section stands as +L at its first point and as -L at its second. The list of b is therefore
// -1, +2, and following it needs both link fields; b takes its designation from the first section
// and its date from the second.
TEST_F(Beziid, BothEndsOfASectionFindIt) {
  const int32_t a = point(1000001.0), b = point(1000002.0), c = point(1000003.0);
  section(a, b, 1.0, "36281 000005", 20190101);
  section(b, c, 1.0, "12345.1   3A", 20200101);
  int32_t date = 0;
  EXPECT_EQ(cjj(c, &date), "19/07.1   3A");
  EXPECT_EQ(date, 20200101);
  EXPECT_EQ(cjj(b, &date), "19/07      5");
  EXPECT_EQ(date, 20200101);
  EXPECT_EQ(cjj(a, &date), "19/07      5");
  EXPECT_EQ(date, 20190101);
}

// Rows of the office table: keys that must share one code, and the code's length.
struct OfficeGroup {
  // The first key is the reference that the others are compared with.
  std::vector<int32_t> keys;
  std::size_t letters;
};

// The code texts are not written out here. What is checked is their length, that the keys of a
// group agree and that no two groups share a code.
TEST(OfficeCode, EveryRowItsLengthAndItsOwnCode) {
  // The groups interleave, so a key's neighbours say little about its code: 399 and 402 belong
  // together, while 400 and 401 lie in another group, and 1421 has a code of its own between 1420
  // and 1422.
  const std::vector<OfficeGroup> groups = {
      {{51}, 4}, {{52}, 3}, {{53}, 3}, {{54}, 4},
      {{101, 199, 250, 399, 402, 999}, 2}, {{100, 200, 400, 401, 500, 1000}, 2},
      {{1001}, 4}, {{1002}, 3}, {{1400, 1420, 1422, 1599}, 3}, {{1421}, 3}, {{1901}, 4}, {{1902}, 4},
      {{2001, 2005, 2009}, 2}, {{2300, 2400, 2415}, 3}, {{2950}, 3}, {{2960}, 3},
      {{4001, 4022, 4024, 4032, 4034, 4200}, 3}, {{4023}, 2}, {{4033}, 3},
      {{4201, 4203, 4205, 4211, 4213, 4500}, 3}, {{4204}, 2}, {{4212}, 3}, {{4501, 5000}, 3},
      {{5001, 6000}, 4}, {{6001}, 4}, {{6005}, 2}, {{6006}, 4}, {{6007}, 3}, {{6008}, 3}, {{6009}, 2},
      {{6601, 6611}, 3}, {{6602}, 4}, {{6603}, 4}, {{6604}, 2}, {{6605}, 2}, {{6606}, 3}, {{6607}, 2},
      {{6608}, 3},
  };
  std::set<std::string> seen;
  for (const OfficeGroup& g : groups) {
    const std::string code(office_code(g.keys[0]).view());
    EXPECT_EQ(std::string(rtrim(code)).size(), g.letters) << g.keys[0];
    // Together with the length above, this rules out a blank inside a code: with three letters the
    // first blank must be at index 3, and with four there is none.
    EXPECT_EQ(code.find(' '), g.letters == 4 ? std::string::npos : g.letters) << g.keys[0];
    for (int32_t k : g.keys) EXPECT_EQ(std::string(office_code(k).view()), code) << k;
    EXPECT_TRUE(seen.insert(code).second) << "code of " << g.keys[0] << " used twice: " << code;
  }
  EXPECT_EQ(seen.count("KOB "), 0u);
  // Keys up to 50 share this code, zero and negative ones included. The caller must therefore sort
  // out a missing key itself before it looks up a code.
  for (int32_t k : {-5, 0, 1, 12, 50}) EXPECT_EQ(std::string(office_code(k).view()), "KOB ") << k;
  // Boundaries and gaps: no row, four blanks.
  for (int32_t k : {55, 99, 1003, 1399, 1600, 1900, 1903, 2000, 2010, 2299, 2416, 2949, 2951, 2959, 2961,
                    4000, 6002, 6004, 6010, 6600, 6609, 6610, 6612, 9999}) {
    EXPECT_EQ(std::string(office_code(k).view()), "    ") << k;
  }
}

class Messtelle : public OutputFixture {
 protected:
  std::string cms(int32_t k) {
    // Filled with a text that no case expects, so that a result left unwritten is noticed.
    Text<4> t("QQQQ");
    MESSTELLE(m->sec, m->pts, k, t);
    return std::string(t.view());
  }
};

// A client key of 0 means no client and does not count as the smallest; offices are consulted only
// if no section at the point has a client.
TEST_F(Messtelle, SmallestClientElseSmallestOffice) {
  const int32_t p = point(1000001.0);
  section(p, point(1000002.0), 1.0, "36281 000001", 20190101, 0, 2300);
  section(p, point(1000003.0), 1.0, "36281 000001", 20190101, 7, 12);
  EXPECT_EQ(cms(p), "KOB ");  // client 7 decides
  const int32_t q = point(1000004.0);
  section(q, point(1000005.0), 1.0, "36281 000001", 20190101, 0, 2300);
  section(q, point(1000006.0), 1.0, "36281 000001", 20190101, 0, 12);
  EXPECT_EQ(cms(q), "KOB ");  // no client: office 12 decides
  const int32_t r = point(1000007.0);
  section(r, point(1000008.0), 1.0, "36281 000001", 20190101, 0, 2300);
  section(r, point(1000009.0), 1.0, "36281 000001", 20190101, 6005, 4023);
  EXPECT_EQ(cms(r), std::string(office_code(6005).view()));  // the client, not the smaller office
  const int32_t s = point(1000010.0);
  section(s, point(1000011.0), 1.0, "36281 000001", 20190101, 0, 2300);
  EXPECT_EQ(cms(s), std::string(office_code(2300).view()));
  EXPECT_EQ(cms(s).size(), 4u);
}

// With both keys 0 the result is blank, although office_code(0) itself gives "KOB ".
TEST_F(Messtelle, NoKeyOrKeyInNoRowGivesBlanks) {
  const int32_t p = point(1000001.0);
  section(p, point(1000002.0), 1.0, "36281 000001", 20190101, 0, 0);
  EXPECT_EQ(cms(p), "    ");
  const int32_t q = point(1000003.0);
  section(q, point(1000004.0), 1.0, "36281 000001", 20190101, 0, 1500);
  section(q, point(1000005.0), 1.0, "36281 000001", 20190101, 9999, 77);
  EXPECT_EQ(cms(q), "    ");  // office 1500 would have a code, but client 9999 decides
}

class Nippfi : public OutputFixture {
 protected:
  Nippfi() {
    m->schalt.LOP(7) = 3;
    EXPECT_EQ(units.open(m->kanal.IDATU, dir.file("upr.txt"), OpenStatus::New), 0);
  }
  // The unit is closed before reading so that the written lines are in the file. It stays closed
  // afterwards: a test that wants a second file written must open it again.
  std::vector<std::string> file() {
    NIPPFI(m->pts, m->sec, m->zaehl, m->schalt, m->hfakt, m->hform, m->titel, units, m->kanal);
    units.close(m->kanal.IDATU);
    return read_lines(dir.file("upr.txt"));
  }
  // A point of the procedure with a section to the hub, height h and class/code.
  int32_t pt(double id, double h, int32_t ipga = 2, int32_t ipgs = 12, int32_t client = 1) {
    const int32_t k = point(id);
    m->pts.HPON(k) = h;
    m->pts.IPGA(k) = ipga;
    m->pts.IPGS(k) = ipgs;
    // The hub is the first point of each of these sections, so the new point finds its section
    // through a negative entry.
    section(hub, k, 1.0, "36281 000001", 20190305, client, 2);
    return k;
  }
  // Initialised after the base class has built the model and before the constructor body runs.
  int32_t hub = point(1234500001.0);  // district digit 5: no class, status 9
  static std::string title(const std::string& t) {
    std::string s = "* " + t;
    s.resize(52, ' ');
    return s;
  }
  // Right-adjusts the number in six columns. It must have at most six digits, because the
  // subtraction is unsigned.
  static std::string count(const std::string& text, int n) {
    std::string v = std::to_string(n);
    return text + std::string(6 - v.size(), ' ') + v;
  }
};

// The points are entered out of class order on purpose, since the file is ordered by class. The
// total of 5 is three new heights, one connection point and the point without a class.
TEST_F(Nippfi, WholeFileByClassesAndPasses) {
  // The hub has no class but would still be counted in the total; status 9 keeps it out.
  m->pts.IPST(hub) = 9;
  m->hfakt.HFAK = 1000.0;
  pt(1234912345.0, 50.0);                           // class 2
  pt(1234900123.0, 123.4566);                       // class 1
  // Its class is 1, but it is listed and counted only among the connection points, where an A and
  // blanks replace the two accuracy values.
  const int32_t c1 = pt(1234900200.0, 10.0, 0, 0);  // class 1, connection point
  m->pts.LPAP(c1) = 2;
  pt(1234032345.0, 1.0005, 1, 7, 6005);  // class 5, client with a two-letter code
  pt(1234952345.0, 9.0);                 // no class: not written, but counted at the end
  const int32_t gone = pt(1234900300.0, 5.0);
  m->pts.IPST(gone) = 9;  // status 9: nowhere
  // The same status on a connection point, since those are written in a pass of their own.
  const int32_t gone_ap = pt(1234900400.0, 5.0);
  m->pts.IPST(gone_ap) = 9;
  m->pts.LPAP(gone_ap) = 3;

  const std::string carb(m->titel.CARB.view());
  const std::string code5(office_code(6005).view());
  // Literals are split after \xE4 because the d that follows would be read as another hexadecimal
  // digit.
  const std::vector<std::string> want = {
      "************* DATEI ZUR FORTF. NACHWEIS (NIV) ***",
      "*" + carb,
      "*",
      "* PKZ        H\xF6he   Arch-Nr.O Lin  Me.Datum  VST HST HGA  GST Bemerkung",
      "* " + std::string(79, '-'),
      "*",
      title("amtliche Nivellementpunkte, neue H\xF6hen:"),
      "1234900123.  123457 2019/07      1 20190305 KOB  100   2 0012",
      "*",
      title("st\xE4" "dtische Nivellementpunkte, neue H\xF6hen:"),
      "1234912345.   50000 2019/07      1 20190305 KOB  100   2 0012",
      "*",
      title("NivP der Bergbauinstitutionen, neue H\xF6hen:"),
      "*",
      title("Schwerefestpunkte, neue H\xF6hen:"),
      "*",
      title("Trigonometrische Punkte, neue H\xF6hen:"),
      "1234032345.    1001 2019/07      1 20190305 " + code5 + " 100   1 0007",
      "*",
      title("Anschlussh\xF6hen:"),
      "1234900200.   10000 2019/07      1 20190305 KOB  100   A     ",
      "*",
      count("* Anzahl neuer H\xF6hen amtlicher Nivellementpunkte:  ", 1),
      count("* Anzahl neuer H\xF6hen st\xE4" "dtischer Nivellementpunkte:", 1),
      count("* Anzahl neuer H\xF6hen NivP der Bergbauinstitutionen:", 0),
      count("* Anzahl neuer H\xF6hen Schwerefestpunkte:            ", 0),
      count("* Anzahl neuer H\xF6hen Trigonometrischer Punkte:     ", 1),
      count("* Anzahl Anschlussh\xF6hen:                           ", 1),
      count("* Anzahl Nachweis-Punkte insgesamt im Verfahren:   ", 5),
  };
  EXPECT_EQ(file(), want);
}

TEST_F(Nippfi, HeightsCenturyStatusAndMissingValues) {
  // Switch 34 = 4: tenths of a millimetre in nine columns; an exact half rounds away from zero.
  const struct {
    double h;
    double fak;
    // Width of the number, left in a text of nine characters. -999999.999 times 1000 needs ten
    // characters, so eight stars appear; 99999.9994 gives 99999999, which just fits.
    int w;
    const char* text;
  } heights[] = {
      {123.4567, 10000.0, 9, "  1234567"}, {123.4566, 1000.0, 8, "  123457 "}, {123.4565, 1000.0, 8, "  123457 "},
      {-0.0005, 1000.0, 8, "      -1 "}, {-999999.999, 1000.0, 8, "******** "}, {99999.9994, 1000.0, 8, "99999999 "},
  };
  for (const auto& c : heights) {
    m->hform.FMTI_W = c.w;
    Text<9> t;
    integer_height_text(c.h, c.fak, m->hform, t);
    EXPECT_EQ(std::string(t.view()), c.text) << c.h;
  }
  m->hfakt.HFAK = 1000.0;
  m->hform.FMTI_W = 8;
  m->titel.CARB.assign("45/12 ALTES VERFAHREN");
  m->schalt.LOP(40) = 4;
  // Values too wide for their columns print as stars: -99 becomes one star, and -9999, five
  // characters long, becomes four.
  pt(1234900123.0, 100.0, -99, -9999);  // accuracy class still at its presets
  const std::vector<std::string> f = file();
  // Six head lines and the title of class 1 come first, so the first point of that class is at
  // index 7.
  ASSERT_GE(f.size(), 8u);
  EXPECT_EQ(f[7], "1234900123.  100000 1945/12      1 20190305 KOB  170   * ****");
  EXPECT_EQ(f[7].size(), 61u);
}

// The century changes between title years 44 and 45: 44/01 gives 2044 and 45/01 gives 1945. Switch
// values 3 and 7 have no status number of their own and give 999.
TEST_F(Nippfi, StatusNumberBySwitch40AndCenturyByTitle) {
  pt(1234900123.0, 1.0);
  const struct {
    int32_t s40;
    const char* carb;
    const char* status;
    const char* century;
  } cases[] = {{0, "44/01", "100", "20"}, {1, "00/00", "140", "20"}, {2, "99/01", "160", "19"},
               {3, "45/01", "999", "19"}, {4, "19/07", "170", "20"}, {7, "19/07", "999", "20"}};
  for (const auto& c : cases) {
    m->schalt.LOP(40) = c.s40;
    m->titel.CARB.assign(c.carb);
    units.close(m->kanal.IDATU);
    // Removes the file left by the constructor or the previous case, so that the lines read belong
    // to this case alone.
    std::remove(dir.file("upr.txt").c_str());
    ASSERT_EQ(units.open(m->kanal.IDATU, dir.file("upr.txt"), OpenStatus::New), 0);
    const std::vector<std::string> f = file();
    ASSERT_GE(f.size(), 8u);
    // Offsets count from 0: the century is at 20 and 21, the title's first five characters at 22
    // to 26, the status at 49 to 51.
    EXPECT_EQ(f[7].substr(49, 3), c.status) << c.s40;
    EXPECT_EQ(f[7].substr(20, 2), c.century) << c.carb;
    EXPECT_EQ(f[7].substr(22, 5), std::string(c.carb).substr(0, 5));
  }
}

TEST_F(Nippfi, CodeOfAPointWithoutKeysIsBlankNotThePreviousOne) {
  pt(1234900123.0, 1.0);
  const int32_t k = point(1234900124.0);
  // Both keys are 0. This point has to follow one with a code, or a text carried over from line to
  // line would not show.
  section(k, point(1234500009.0), 1.0, "36281 000001", 20190305, 0, 0);
  const std::vector<std::string> f = file();
  ASSERT_GE(f.size(), 9u);
  EXPECT_EQ(f[7].substr(44, 4), "KOB ");
  EXPECT_EQ(f[8].substr(0, 11), "1234900124.");
  EXPECT_EQ(f[8].substr(44, 4), "    ");
}

// The file stays completely empty; not even the head lines are written.
TEST_F(Nippfi, NothingWithoutSwitch7Equal3) {
  pt(1234900123.0, 1.0);
  for (int32_t s7 : {0, 1, 2}) {
    m->schalt.LOP(7) = s7;
    EXPECT_TRUE(file().empty()) << s7;
  }
}

}  // namespace
}  // namespace tarvo8
