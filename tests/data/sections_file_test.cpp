#include "data/sections_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "control/error_codes.h"
#include "model/model.h"
#include "test_support.h"
#include "util/units.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;
using testing_support::write_file;

// Right-justifies v in w columns, as in rj(5, 3), which gives two blanks and 5. The width is a
// minimum: a number too long for it comes back longer and would spill into the next field when
// passed to put().
std::string rj(long long v, int w) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*lld", w, v);
  return buf;
}

// Writes t into r from column col (1-based), growing r when needed.
void put(std::string& r, int col, std::string_view t) {
  // The text is neither cut nor padded, so its length decides which columns change: put(r, 51, "
  // 101") fills columns 51 to 55, which are indexes 50 to 54.
  const auto at = static_cast<std::size_t>(col - 1);
  if (r.size() < at + t.size()) r.resize(at + t.size(), ' ');
  r.replace(at, t.size(), t);
}

// One section record, field by field as text in its columns.
struct Sec {
  // The defaults form a valid record between points 101 and 102 of district 12. Each text has the
  // full width of its field, leading blanks included; a replacement must keep that width, because
  // a shorter one leaves blanks on the right, and blanks there change the value of a number. The
  // widths add up to 83.
  std::string fk = "8", loop = "  815", bez = "12345. 123A", ag = "  12", vmst = " 305", beo = "  17",
              code = "2010304", ame = "1", jh = "19", date = "870615", d1 = "   12", p1 = "  101", d2 = "   12",
              p2 = "  102", lv = "A", h = "  1234567", s = " 123", ws = " -7", hk = "B";
  // The fields go in from left to right without gaps, so a text that is too long is partly
  // overwritten by the field after it.
  std::string str() const {
    std::string r(83, ' ');
    put(r, 1, fk);
    put(r, 2, loop);
    put(r, 7, bez);
    put(r, 18, ag);
    put(r, 22, vmst);
    put(r, 26, beo);
    put(r, 30, code);
    put(r, 37, ame);
    put(r, 38, jh);
    put(r, 40, date);
    put(r, 46, d1);
    put(r, 51, p1);
    put(r, 56, d2);
    put(r, 61, p2);
    put(r, 66, lv);
    put(r, 67, h);
    put(r, 76, s);
    put(r, 80, ws);
    put(r, 83, hk);
    return r;
  }
};

// A section between two point numbers of district 12.
std::string sec(int p1, int p2) {
  // Everything but the point numbers stays at its default, so each such section adds 1234567, 123
  // and -7 to the sums of H, S and WS. The check-sum tests count on these numbers.
  Sec s;
  s.p1 = rj(p1, 5);
  s.p2 = rj(p2, 5);
  return s.str();
}

// The blank columns 51-55 are what makes the record a check sum; a section cut off before those
// columns is taken for one too. H, S and WS stand in the same columns as in a section record.
std::string check_sum(long long H, long long S, long long WS) {
  std::string r(83, ' ');
  put(r, 67, rj(H, 9));
  put(r, 76, rj(S, 4));
  put(r, 80, rj(WS, 3));
  return r;
}

std::string mark(std::string_view v) {  // a record with only columns 51-55
  std::string r(83, ' ');
  put(r, 51, v);
  return r;
}
const std::string kEnd = mark("  -99");

// The last record gets a newline as well. Tests for a file that stops inside a record therefore
// build their string by hand.
std::string file_of(const std::vector<std::string>& records) {
  std::string out;
  for (const auto& r : records) out += r + "\n";
  return out;
}

// A listing line as the file holds it: listing column c (from 2; column 1 is the carriage
// control and is not printed) at index c - 2, trailing blanks dropped.
class Layout {
 public:
  // Listing column 2 becomes column 1 of put(), that is index 0, so col must be at least 2: with 1
  // the index would wrap round to a huge value. Later calls overwrite earlier ones where they
  // overlap. The returned reference allows chaining on a temporary, whose text str() must copy out
  // within the same expression.
  Layout& at(int col, std::string_view t) {
    put(s_, col - 1, t);
    return *this;
  }
  std::string str() const {
    std::string s = s_;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

 private:
  std::string s_;
};

// Message lines are compared over their full 132 characters, so leftovers of an earlier message
// behind the text would show up. A text longer than 132 would be cut by the resize.
std::string padded(std::string_view text) {
  std::string s(text);
  s.resize(132, ' ');
  return s;
}

const std::string kLongRule(111, '-');
const std::string kStarRule(111, '*');
const std::string kShortRule(41, '-');
const std::string kClosing = "ENDE NIV-STRECKEN-LISTE";

// The check-sum line: I11 in 92-102, I4 in 104-107, I3 in 109-111, I10 in 122-131.
std::string check_sum_line(long long H, long long S, long long WS, int counter) {
  // The counter stands in 122-131 here, as in the lines of the network's own sections. Echo lines
  // and the lines of the foreign block carry it two columns further left, from 120.
  return Layout().at(92, rj(H, 11)).at(104, rj(S, 4)).at(109, rj(WS, 3)).at(122, rj(counter, 10)).str();
}

class SectionsFile : public ::testing::Test {
 protected:
  // Switch 23 selects how much is listed. With 1, as set here, sections, foreign block and closing
  // line appear; with 0 there is a short heading and the check-sum lines; with -1 the full heading
  // and the check-sum lines.
  SectionsFile() {
    m->titel.CARB.assign("19/07 TESTNETZ");
    m->schalt.LOP(23) = 1;
  }

  // Runs BEOLIS once over the given file content and returns its code, which also stays in ierr
  // for the expect_ helpers. With open_sections false, unit 15 is left closed to provoke a read
  // error. m->zaehl is not reset here, although tests with several runs expect fresh counts, so
  // BEOLIS itself has to start them at zero.
  int32_t run(const std::string& content, bool open_sections = true) {
    write_file(dir.file("s.txt"), content);
    units.close_all();
    if (open_sections) {
      // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
      // function that returns int32_t.
      EXPECT_EQ(units.open(15, dir.file("s.txt"), OpenStatus::Existing), 0);
    }
    EXPECT_EQ(units.open(7, dir.file("l.txt"), OpenStatus::Either, true), 0);
    Listing lst{units, m->kanal, m->seikon, m->titel};
    // As at the start of every run.
    INIINI(KAPAZ{}, m->pts, m->sec, m->lin, m->nod, m->ap, m->loops, m->keys);
    // Without blanking, the message of an earlier failing run could satisfy the checks of the next
    // one.
    meld.blank();
    ierr = 0;
    BEOLIS(ierr, meld, m->pts, m->sec, m->keys, m->zaehl, m->schalt, m->pbaum, m->kapaz, lst);
    // Both units are closed before the listing is read back, so that all lines written by this run
    // are in the file.
    units.close_all();
    listing = read_lines(dir.file("l.txt"));
    return ierr;
  }
  int32_t run(const std::vector<std::string>& records) { return run(file_of(records)); }

  bool listed(const std::string& line) const {
    return std::find(listing.begin(), listing.end(), line) != listing.end();
  }
  // Index of the first listing line equal to `line`, or -1.
  int line_of(const std::string& line) const {
    // Finds the first of equal lines. A result of -1 has to be ruled out before it is used as an
    // offset into listing.
    const auto it = std::find(listing.begin(), listing.end(), line);
    return it == listing.end() ? -1 : static_cast<int>(it - listing.begin());
  }
  // Failure: message line 1 is the text blank-padded, the other lines blank, and the listing
  // shows the text (its leading blank being the carriage control).
  void expect_failure(int32_t code, const std::string& text) {
    EXPECT_EQ(ierr, code) << text;
    EXPECT_EQ(std::string(meld(1).view()), padded(text));
    EXPECT_TRUE(meld(2).is_blank());
    // The text may stand anywhere in the listing, since a page break can follow it: a zero
    // distance on a full page is listed first and the next page's header comes after it.
    EXPECT_TRUE(listed(text.substr(1))) << text;
  }
  void expect_some_failure(unsigned seed) {
    // Zero is left out on purpose: the random inputs hold no deliberate end record, so a run is
    // expected to stop with one of these codes, at the latest at the end of the file. Which one
    // depends on the seed and is not checked.
    const std::vector<int32_t> codes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 73};
    EXPECT_NE(std::find(codes.begin(), codes.end(), ierr), codes.end()) << "seed " << seed << " code " << ierr;
    EXPECT_FALSE(meld(1).is_blank()) << seed;
  }
  // Identifiers join district and point number as district * 100000 + number, so point 101 of
  // district 12 is 1200101.
  double id(int k) const { return m->pts.PPKZ(k); }

  ScratchDir dir;
  UnitTable units;
  std::unique_ptr<Model> m = std::make_unique<Model>();
  Cmeld meld;
  int32_t ierr = 0;
  std::vector<std::string> listing;
};

TEST_F(SectionsFile, DesignationIsNormalisedByItsForm) {
  struct Case {
    const char* bez;
    const char* loop;
    const char* cbez;  // nullptr: the record fails with code 8
  };
  // Characters 6 and 7 decide the form. A line designation becomes the first six characters, the
  // kind, the number in four columns and the letter: "12345. 123A" gives "12345." + "1" + " 123" +
  // "A". A loop designation takes kind 3 and the loop number in five columns instead of its own
  // tail. A numbered one has its last six digits set off by a blank. Each result is 12 characters
  // long.
  const Case cases[] = {
      {"12345. 123A", "  815", "12345.1 123A"},  // line designation, first kind
      {"12345.2123 ", "  815", "12345.2 123 "},  // line designation, second kind, blank letter
      {"12345.X1234", "  815", "12345.3  815"},  // loop designation
      {"12345.X1234", "815  ", "12345.3  815"},  // the loop number printed again as I5
      {"12345123456", "  815", "12345 123456"},  // numbered designation
      {"ABCDE. 123T", "  815", "ABCDE.1 123T"},  // the first five columns are not tested
      {"12345. 123Z", "  815", nullptr},         // Z is no letter of the designation
      {"12345. 12A ", "  815", nullptr},         // 12A is no number
      {"12345.X1234", "  8A5", nullptr},         // loop number not a number
      {"12345.X1234", "     ", nullptr},         // no loop number
      {"12345123 56", "  815", nullptr},         // a blank inside the number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bez);
    Sec s;
    s.bez = c.bez;
    s.loop = c.loop;
    s.ag = "1234";  // column 18 is read as the client key, not as part of the designation
    run({s.str(), kEnd});
    if (c.cbez == nullptr) {
      expect_failure(kBadSectionRecord, " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     3");
      continue;
    }
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(std::string(m->sec.CBEZ(1).view()), c.cbez);
    // CBEZA keeps the 11 columns as they were read, with one blank added to reach 12 characters;
    // the normalised form goes to CBEZ alone.
    EXPECT_EQ(std::string(m->sec.CBEZA(1).view()), std::string(c.bez) + " ");
    EXPECT_EQ(m->sec.ITRU(1, 1), 1234);
  }
}

TEST_F(SectionsFile, CheckSumsCompareTheSumsSinceTheLastCheckSum) {
  // H, S and WS of two sections: 1234567 + 200, 123 + 77, -7 + 12.
  Sec b;
  b.p1 = "  102";
  b.p2 = "  103";
  b.h = "      200";
  b.s = "  77";
  b.ws = " 12";
  for (int sw23 : {1, 0}) {
    SCOPED_TRACE(sw23);
    m->schalt.LOP(23) = sw23;
    // A check sum in front of the first section is compared with zero sums. Records 4 and 5 add up
    // to exactly the values in record 6, and record 7 follows it directly, so it meets sums that
    // have been set back to zero.
    ASSERT_EQ(run({check_sum(5, 6, 7), sec(101, 102), b.str(), check_sum(1234767, 200, 5), check_sum(-40, 30, -2),
                   sec(103, 104), check_sum(1234000, 123, -7), kEnd}),
              0);
    // Each line shows the sums minus the values of the record: 0 - 5 = -5 for record 3, 0 - (-40)
    // = 40 for record 7, and 1234567 - 1234000 = 567 for record 9.
    const std::string directly_after_heading = check_sum_line(-5, -6, -7, 3);
    const std::string match = check_sum_line(0, 0, 0, 6);
    const std::string after_check_sum = check_sum_line(40, -30, 2, 7);
    const std::string off = check_sum_line(567, 0, 0, 9);
    EXPECT_TRUE(listed(directly_after_heading));
    EXPECT_TRUE(listed(match));
    EXPECT_TRUE(listed(after_check_sum));
    EXPECT_TRUE(listed(off));  // a difference is only listed
    EXPECT_LT(line_of(match), line_of(after_check_sum));
    EXPECT_LT(line_of(after_check_sum), line_of(off));
    EXPECT_EQ(m->zaehl.NSTR, 3);
    if (sw23 == 0) {
      // Only the short heading and the check-sum lines.
      ASSERT_GE(listing.size(), 7U);
      EXPECT_EQ(listing[4], "1. ABSCHNITT: SUMMENPROBE FUER H, S UND WS");
      EXPECT_EQ(listing[5], kShortRule);
      EXPECT_EQ(listing[6], "");
      // Compared to the end of the listing, so neither a section line nor the closing line may
      // appear when switch 23 is 0.
      EXPECT_EQ(std::vector<std::string>(listing.begin() + 7, listing.end()),
                (std::vector<std::string>{directly_after_heading, match, after_check_sum, off}));
    }
  }
}

TEST_F(SectionsFile, NetworkForeignSectionsAreListedOnly) {
  Sec foreign;
  foreign.p1 = "  201";
  foreign.p2 = "  202";
  foreign.h = "   500000";
  foreign.s = "  50";
  foreign.ws = "  3";
  foreign.hk = "F";
  for (const char* start : {"  -88", "  -77"}) {
    SCOPED_TRACE(start);
    // A full section record, but with -88 or -77 as its first point number. It opens the foreign
    // block and is echoed rather than stored. From column 30 on, the echo cuts the record one
    // column off the field borders: 2010304 followed by kind 1 appears as "2" and "0103041", and
    // 19870615 as "1" and "9870615".
    Sec starter;
    starter.p1 = start;
    ASSERT_EQ(run({sec(101, 102), starter.str(), foreign.str(), check_sum(1, 2, 3), kEnd}), 0);
    // The starting record and the foreign section add neither sections nor points: what remains is
    // section 101-102 with its two points.
    EXPECT_EQ(m->zaehl.NSTR, 1);
    EXPECT_EQ(m->zaehl.NPKT, 2);
    EXPECT_EQ(m->schalt.NPSATZ(1), 2);

    // The starting record as an echo line (its columns spread as in a wrongly marked record).
    const std::string echo = Layout()
                                 .at(3, "8")
                                 .at(8, "  815")
                                 .at(15, "12345. 123A")
                                 .at(28, "  12")
                                 .at(33, " 305")
                                 .at(38, "  17")
                                 .at(43, "2")
                                 .at(45, "0103041")
                                 .at(55, "1")
                                 .at(57, "9870615 ")
                                 .at(67, std::string("  12") + start + " ")
                                 .at(80, "  12  102A")
                                 .at(92, " ")
                                 .at(94, " 1234567 ")
                                 .at(104, "123 ")
                                 .at(109, "-7B")
                                 .at(120, rj(4, 10))
                                 .str();
    // The values are scaled as for the network's own sections: 500000 prints as 5.00000, 50 as
    // 0.50 and 3 as 0.3. District and point number stay apart here, "   12  201", instead of being
    // joined to 1200201, and column 43 holds the origin letter.
    const std::string foreign_line = Layout()
                                         .at(3, "8")
                                         .at(8, "  815")
                                         .at(15, "12345. 123A")
                                         .at(28, "  12")
                                         .at(33, " 305")
                                         .at(38, "  17")
                                         .at(43, "F")
                                         .at(45, "2010304")
                                         .at(55, "1")
                                         .at(57, "19870615")
                                         .at(67, "   12  201")
                                         .at(80, "   12  202")
                                         .at(92, "A")
                                         .at(93, "   5.00000")
                                         .at(103, " 0.50")
                                         .at(108, " 0.3")
                                         .at(120, rj(5, 10))
                                         .str();
    // The check-sum record in the block is not compared: it only gets a line of its own kind.
    const std::string foreign_sum = Layout().at(93, "   0.00001").at(103, " 0.02").at(108, " 0.3").at(120, rj(6, 10)).str();
    const std::string foreign_end = Layout().at(67, "       -99").at(93, "   0.00000").at(103, " 0.00").at(108, " 0.0").at(120, rj(7, 10)).str();
    const int at = line_of(echo);
    // The test must stop here when the echo is missing, because -1 would put the start of the
    // comparison before the beginning of the vector.
    ASSERT_GT(at, 0);
    const std::vector<std::string> want = {echo,
                                           kStarRule,
                                           std::string(19, ' ') + "ENDE DER NETZEIGENEN NIV-STRECKEN",
                                           kStarRule,
                                           foreign_line,
                                           foreign_sum,
                                           foreign_end,
                                           kStarRule,
                                           std::string(19, ' ') + "ENDE DER NETZFREMDEN NIV-STRECKEN",
                                           kStarRule,
                                           kClosing};
    EXPECT_EQ(std::vector<std::string>(listing.begin() + at, listing.end()), want);
  }
}

TEST_F(SectionsFile, NetworkForeignRecordsAreConvertedOnlyWhenListed) {
  Sec junk;
  junk.h = "ABCDEFGHI";
  junk.d1 = "xxxxx";
  // The third record has letters in its height difference and first district, which cannot be
  // converted. With switch 23 at 0 the block is skipped without reading these fields; with 1 the
  // same file fails at record 5.
  const std::vector<std::string> records = {sec(101, 102), mark("  -88"), junk.str(), check_sum(1, 2, 3), kEnd};
  m->schalt.LOP(23) = 0;
  ASSERT_EQ(run(records), 0);
  EXPECT_EQ(m->zaehl.NSTR, 1);
  // Nothing of the block is listed, not even its check-sum record.
  EXPECT_EQ(listing.size(), 7U);
  m->schalt.LOP(23) = 1;
  run(records);
  expect_failure(kBadSectionRecord, " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     5");
  // The file ends inside the block.
  run({sec(101, 102), mark("  -77"), sec(201, 202)});
  expect_failure(kSectionsEnd, " **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI NACH ZEILE     5 ****");
  EXPECT_EQ(m->zaehl.NSTR, 1);
}

TEST_F(SectionsFile, BlankDistrictTakesTheLastOneOfItsColumn) {
  auto s = [](const char* d1, int p1, const char* d2, int p2) {
    Sec r;
    r.d1 = d1;
    r.p1 = rj(p1, 5);
    r.d2 = d2;
    r.p2 = rj(p2, 5);
    return r.str();
  };
  // The two district columns carry their values separately. In the fourth section 14 is given for
  // the first point and the blank second one still takes 13, so the identifiers are 1400103 and
  // 1300203. The check sum in between has blank districts and does not disturb what is carried
  // over.
  ASSERT_EQ(run({s("     ", 5, "     ", 6),  // no district yet: the point number alone
                 s("   12", 101, "   13", 201), s("     ", 102, "     ", 202), check_sum(0, 0, 0),
                 s("   14", 103, "     ", 203), s("     ", 104, "   15", 204), kEnd}),
            0);
  struct Want {
    int L;
    double id1, id2;
  };
  for (const Want& w : {Want{1, 5, 6}, Want{2, 1200101, 1300201}, Want{3, 1200102, 1300202}, Want{4, 1400103, 1300203},
                        Want{5, 1400104, 1500204}}) {
    EXPECT_EQ(id(m->sec.LSP1(w.L)), w.id1) << "section " << w.L;
    EXPECT_EQ(id(m->sec.LSP2(w.L)), w.id2) << "section " << w.L;
  }
  // No identifier occurs twice, so five sections give ten points.
  EXPECT_EQ(m->zaehl.NPKT, 10);
}

TEST_F(SectionsFile, ValuesOfASection) {
  Sec s;
  s.ws = " -7";
  Sec t;
  t.p1 = "  102";
  t.p2 = "  103";
  t.ws = "  7";
  t.date = "010203";
  t.jh = "20";
  ASSERT_EQ(run({s.str(), t.str(), kEnd}), 0);
  // Single precision, then widened: not the double nearest to 0.7.
  EXPECT_EQ(m->sec.DIFF(1), -0.699999988079071044921875);
  EXPECT_EQ(m->sec.DIFF(2), 0.699999988079071044921875);
  EXPECT_NE(m->sec.DIFF(2), 0.7);
  EXPECT_EQ(m->sec.OEUS(1), 12.34567);
  EXPECT_EQ(m->sec.WEGS(1), 1.23);
  EXPECT_EQ(m->sec.MDJH(1), 19);
  EXPECT_EQ(m->sec.MDAT(1), 19870615);
  // Century and date are joined as 20 * 1000000 + 10203 = 20010203; the leading zero of the year
  // vanishes in the number.
  EXPECT_EQ(m->sec.MDAT(2), 20010203);
  EXPECT_EQ(m->sec.ITRU(1, 1), 12);
  EXPECT_EQ(m->sec.ITRU(2, 1), 305);
  EXPECT_EQ(m->sec.ITRU(3, 1), 17);
  EXPECT_EQ(m->sec.ITRU(4, 1), 2010304);
  EXPECT_EQ(std::string(m->sec.CMA(1).view()), "1");
  EXPECT_EQ(std::string(m->sec.CRRZ(1).view()), "A");
}

TEST_F(SectionsFile, UnitSwitchesScaleHeightDifferenceAndDistance) {
  struct Case {
    int sw21, sw22;
    const char* h;
    const char* s;
    double oeus, wegs;
  };
  // The switch gives the number of decimal places, and 0 stands for the usual ones, 5 for H and 2
  // for S. So 12345 is 12.345 with 3 and 0.12345 with 0 or 5; 123 is 12.3 with 1 and 1.23 with 0
  // or 2. The last case restores both usual scales after 9/9.
  for (const Case& c : {Case{3, 0, "    12345", " 123", 12.345, 1.23}, Case{0, 0, "    12345", " 123", 0.12345, 1.23},
                        Case{0, 1, "    12345", " 123", 0.12345, 12.3}, Case{0, 2, "    12345", " 123", 0.12345, 1.23},
                        Case{1, 3, "     -125", "   5", -12.5, 0.005}, Case{9, 9, "123456789", "9999", 0.123456789, 9.999e-6},
                        Case{5, 0, "    12345", " 123", 0.12345, 1.23}}) {
    SCOPED_TRACE(std::to_string(c.sw21) + "/" + std::to_string(c.sw22));
    m->schalt.LOP(21) = c.sw21;
    m->schalt.LOP(22) = c.sw22;
    Sec s;
    s.h = c.h;
    s.s = c.s;
    ASSERT_EQ(run({s.str(), kEnd}), 0);
    EXPECT_EQ(m->sec.OEUS(1), c.oeus);
    EXPECT_EQ(m->sec.WEGS(1), c.wegs);
  }
}

// The section list of point k, decoded from LPS, LSS1 and LSS2.
std::vector<int32_t> section_list(const Model& m, int32_t k) {
  // An entry +L means that the point is the start of section L, and the next entry is in LSS1(L);
  // -L means that it is the end, and the next entry is in LSS2(L). Zero ends the list. The limit
  // of 100 entries stops the loop if the links form a cycle.
  std::vector<int32_t> out;
  for (int32_t e = m.pts.LPS(k); e != 0 && out.size() < 100; e = e > 0 ? m.sec.LSS1(e) : m.sec.LSS2(-e)) out.push_back(e);
  return out;
}

TEST_F(SectionsFile, SectionFromAPointToItself) {
  // A section that starts and ends at one point enters its list twice, first as +L and then as -L.
  // The link from +1 to -1 is in LSS1(1). KLJP counts entries, not sections, which gives 5 for the
  // three sections at point 1.
  ASSERT_EQ(run({sec(101, 101), sec(101, 102), sec(101, 101), kEnd}), 0);
  EXPECT_EQ(m->zaehl.NPKT, 2);
  EXPECT_EQ(m->pts.KLJP(1), 5);
  EXPECT_EQ(m->pts.LPS(1), 1);
  EXPECT_EQ(m->sec.LSS1(1), -1);
  EXPECT_EQ(section_list(*m, 1), (std::vector<int32_t>{1, -1, 2, 3, -3}));
  EXPECT_EQ(section_list(*m, 2), (std::vector<int32_t>{-2}));
  EXPECT_EQ(m->sec.LSP1(1), 1);
  EXPECT_EQ(m->sec.LSP2(1), 1);
}

TEST_F(SectionsFile, SectionListsOfASmallNetwork) {
  // Points A = 101, B = 102, C = 103; sections A-B, B-C, C-A, A-C.
  ASSERT_EQ(run({sec(101, 102), sec(102, 103), sec(103, 101), sec(101, 103), kEnd}), 0);
  EXPECT_EQ(m->zaehl.NSTR, 4);
  EXPECT_EQ(m->zaehl.NPKT, 3);
  const int32_t lsp1[] = {1, 2, 3, 1};
  const int32_t lsp2[] = {2, 3, 1, 3};
  // A: +1, -3, +4; B: -1, +2; C: -2, +3, -4, each linked through the next field of its entry.
  const int32_t lss1[] = {-3, 0, -4, 0};
  // For example, LSS1(1) is -3 because section 1 starts at A and A's next entry is the end of
  // section 3. From there LSS2(3) = 4 leads to the start of section 4, where LSS1(4) = 0 ends A's
  // list.
  const int32_t lss2[] = {2, 3, 4, 0};
  for (int L = 1; L <= 4; ++L) {
    EXPECT_EQ(m->sec.LSP1(L), lsp1[L - 1]) << L;
    EXPECT_EQ(m->sec.LSP2(L), lsp2[L - 1]) << L;
    EXPECT_EQ(m->sec.LSS1(L), lss1[L - 1]) << L;
    EXPECT_EQ(m->sec.LSS2(L), lss2[L - 1]) << L;
  }
  EXPECT_EQ(m->pts.LPS(1), 1);
  EXPECT_EQ(m->pts.LPS(2), -1);
  EXPECT_EQ(m->pts.LPS(3), -2);
  EXPECT_EQ(section_list(*m, 1), (std::vector<int32_t>{1, -3, 4}));
  EXPECT_EQ(section_list(*m, 2), (std::vector<int32_t>{-1, 2}));
  EXPECT_EQ(section_list(*m, 3), (std::vector<int32_t>{-2, 3, -4}));
  EXPECT_EQ(m->pts.KLJP(1), 3);
  EXPECT_EQ(m->pts.KLJP(2), 2);
  EXPECT_EQ(m->pts.KLJP(3), 3);
  EXPECT_EQ(m->schalt.NPSATZ(1), 3);
}

TEST_F(SectionsFile, LssAppendsAtTheTailAndLeavesAnEmptyListAlone) {
  // With a head of 0 there is no tail to append to, and LSS changes nothing. The first entry of a
  // point therefore has to be written to LPS by the caller.
  m->pts.LPS(7) = 0;
  LSS(m->sec.LSS1, m->sec.LSS2, m->pts.LPS, 7, 5, 1);
  EXPECT_EQ(m->sec.LSS1(5), 0);
  EXPECT_EQ(m->sec.LSS2(5), 0);
  // The head -2 makes LSS look for the tail through LSS2(2). The last argument selects the side: 1
  // appends +5, 2 appends -9.
  m->pts.LPS(7) = -2;
  LSS(m->sec.LSS1, m->sec.LSS2, m->pts.LPS, 7, 5, 1);  // -2 -> +5
  LSS(m->sec.LSS1, m->sec.LSS2, m->pts.LPS, 7, 9, 2);  // -2 -> +5 -> -9
  EXPECT_EQ(m->sec.LSS2(2), 5);
  EXPECT_EQ(m->sec.LSS1(5), -9);
  EXPECT_EQ(m->sec.LSS2(9), 0);
}

TEST_F(SectionsFile, KeySetsAndFlags) {
  Sec a;  // no client, office 305, observer 17, instrument 3, rod 4, order 2, kind 1
  a.ag = "   0";
  Sec b;  // client 12, office 305 again, observer 0, instrument 0, rod 4, order 3, kind blank
  b.p1 = "  102";
  b.p2 = "  103";
  b.beo = "   0";
  b.code = "3010004";
  b.ame = " ";
  ASSERT_EQ(run({a.str(), b.str(), kEnd}), 0);
  // Client and office keys share one set, filled in order of first appearance. A client of 0 is
  // not stored, so the first record adds just 305; the second adds 12 and finds 305 there already.
  // Observer 0 and instrument 0, in contrast, do count as keys.
  EXPECT_EQ(m->zaehl.NMEST, 2);
  EXPECT_EQ(m->keys.MEST(1), 305);
  EXPECT_EQ(m->keys.MEST(2), 12);
  EXPECT_EQ(m->zaehl.NBEO, 2);
  EXPECT_EQ(m->keys.MBEO(1), 17);
  EXPECT_EQ(m->keys.MBEO(2), 0);
  EXPECT_EQ(m->zaehl.NINS, 2);
  EXPECT_EQ(m->keys.MINS(1), 3);
  EXPECT_EQ(m->keys.MINS(2), 0);
  EXPECT_EQ(m->zaehl.NLAT, 1);
  EXPECT_EQ(m->keys.MLAT(1), 4);
  EXPECT_EQ(std::string(m->sec.CMA(2).view()), "0");
  for (int i = 1; i <= 10; ++i) {
    // The flags are indexed by digit + 1, so that 0 to 9 fit 1 to 10: kind 1 sets MART(2), the
    // blank kind counts as 0 and sets MART(1), and orders 2 and 3 set MORD(3) and MORD(4).
    EXPECT_EQ(m->keys.MART(i), i == 1 || i == 2 ? 1 : 0) << i;
    EXPECT_EQ(m->keys.MORD(i), i == 3 || i == 4 ? 1 : 0) << i;
  }
}

TEST_F(SectionsFile, EndRecordRightAfterTheHeading) {
  m->keys.MART(5) = 1;  // flags of an earlier run do not survive
  ASSERT_EQ(run({kEnd, "lines after the end record are not read"}), 0);
  EXPECT_EQ(m->zaehl.NSTR, 0);
  EXPECT_EQ(m->zaehl.NPKT, 0);
  EXPECT_EQ(m->zaehl.NMEST, 0);
  EXPECT_EQ(m->zaehl.NBEO, 0);
  EXPECT_EQ(m->zaehl.NINS, 0);
  EXPECT_EQ(m->zaehl.NLAT, 0);
  EXPECT_EQ(m->keys.MART(5), 0);
  ASSERT_EQ(listing.size(), 22U);  // page head 4, heading 17, closing line
  EXPECT_EQ(listing[20], kLongRule);
  EXPECT_EQ(listing[21], kClosing);
}

TEST_F(SectionsFile, OtherNegativeMarksAreCountedAndIgnored) {
  // The record marked -5 is number 4. It adds no section, yet it moves the counter on, so the next
  // section is listed as 5.
  ASSERT_EQ(run({sec(101, 102), mark("   -5"), sec(102, 103), kEnd}), 0);
  EXPECT_EQ(m->zaehl.NSTR, 2);
  // The second section line carries record counter 5.
  EXPECT_EQ(listing[listing.size() - 2].substr(120), rj(5, 10));
  // A left-justified end mark reads as -9900: ignored, and the file then ends.
  run({sec(101, 102), mark("-99  ")});
  expect_failure(kSectionsEnd, " **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI NACH ZEILE     4 ****");
  EXPECT_EQ(m->zaehl.NSTR, 1);
  ASSERT_EQ(run({sec(101, 102), mark("-99  "), kEnd}), 0);
}

TEST_F(SectionsFile, EveryFailureHasItsMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    KAPAZ kapaz;
    int32_t code;
    const char* text;
  };
  // Turns a change of one or a few fields into a complete record, so that each case differs from a
  // valid section just where its fault lies.
  auto with = [](auto change) {
    Sec s;
    change(s);
    return s.str();
  };
  KAPAZ full;
  KAPAZ mst2 = full;
  mst2.MAXMST = 2;
  KAPAZ beo1 = full;
  beo1.MAXBEO = 1;
  KAPAZ ins1 = full;
  ins1.MAXINS = 1;
  KAPAZ ins2 = full;
  ins2.MAXINS = 2;
  KAPAZ pkt2 = full;
  pkt2.MAXPKT = 2;
  KAPAZ str1 = full;
  str1.MAXSTR = 1;
  const std::string first = sec(101, 102);
  std::string bad_end = kEnd;
  // Column 71 lies within the H field. The case shows that the numeric fields of an end record are
  // converted too, before it can end the reading.
  put(bad_end, 71, "X");
  const std::string second = with([](Sec& s) {
    s.p1 = "  102";
    s.p2 = "  103";
  });
  const std::vector<Case> cases = {
      {"format", {first, with([](Sec& s) { s.fk = "7"; })}, full, kSectionFormat,
       " **2018** ACHTUNG, FALSCHE FORMATKENNUNG ...7..."},
      {"clients", {with([](Sec& s) { s.ag = "   1"; s.vmst = "   2"; }), with([](Sec& s) { s.ag = "   3"; s.vmst = "   2"; })},
       mst2, kTooManyClients, " **2017** WARNUNG: MIT    3 IST DIE ZULAESSIGE ANZAHL VON VERM.STELLEN UEBERSCHRITTEN"},
      {"offices", {with([](Sec& s) { s.ag = "   0"; s.vmst = "   1"; }), with([](Sec& s) { s.ag = "   0"; s.vmst = "   2"; }),
                   with([](Sec& s) { s.ag = "   0"; s.vmst = "   3"; })},
       mst2, kTooManyClients, " **2017** WARNUNG: MIT    3 IST DIE ZULAESSIGE ANZAHL VON VERM.STELLEN UEBERSCHRITTEN"},
      {"observers", {first, with([](Sec& s) { s.beo = "  18"; })}, beo1, kTooManyObservers,
       " **2016** WARNUNG: MIT    2 IST DIE ZULAESSIGE ANZAHL VON BEOBACHTERN UEBERSCHRITTEN"},
      {"instruments", {first, with([](Sec& s) { s.code = "2010504"; })}, ins1, kTooManyInstruments,
       " **2014** WARNUNG: MIT    2 IST DIE ZULAESSIGE ANZAHL VON INSTRUMENTEN UEBERSCHRITTEN"},
      // A full set refuses every further key, so the instruments must leave room here.
      {"rods", {first, with([](Sec& s) { s.code = "2010305"; }), with([](Sec& s) { s.code = "2010306"; })}, ins2,
       kTooManyRods, " **2019** WARNUNG: MIT    3 IST DIE ZULAESSIGE ANZAHL VON LATTENTYPEN UEBERSCHRITTEN"},
      {"distance 0", {with([](Sec& s) { s.s = "   0"; })}, full, kZeroDistance,
       " **2020** FEHLER:  MESSWEG IST  0000   *******"},
      {"distance blank", {first, with([](Sec& s) { s.s = "    "; })}, full, kZeroDistance,
       " **2020** FEHLER:  MESSWEG IST  0000   *******"},
      {"client negative", {with([](Sec& s) { s.ag = "  -1"; })}, full, kNegativeKey,
       " **2015** FEHLER: BEI VERM.STELLE, AUFTRAGGEBER ODER BEOBACHTER NEGATIVE SCHLUESSELZAHL"},
      {"office negative", {with([](Sec& s) { s.vmst = "  -1"; })}, full, kNegativeKey,
       " **2015** FEHLER: BEI VERM.STELLE, AUFTRAGGEBER ODER BEOBACHTER NEGATIVE SCHLUESSELZAHL"},
      {"observer negative", {with([](Sec& s) { s.beo = "  -1"; })}, full, kNegativeKey,
       " **2015** FEHLER: BEI VERM.STELLE, AUFTRAGGEBER ODER BEOBACHTER NEGATIVE SCHLUESSELZAHL"},
      {"instrument negative", {with([](Sec& s) { s.code = "   -1 4"; })}, full, kNegativeKey,
       " **2015** FEHLER: BEI VERM.STELLE, AUFTRAGGEBER ODER BEOBACHTER NEGATIVE SCHLUESSELZAHL"},
      {"rod negative", {with([](Sec& s) { s.code = "     -4"; })}, full, kNegativeKey,
       " **2015** FEHLER: BEI VERM.STELLE, AUFTRAGGEBER ODER BEOBACHTER NEGATIVE SCHLUESSELZAHL"},
      {"date", {first, with([](Sec& s) { s.date = "87A615"; })}, full, kBadSectionRecord,
       " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     4"},
      {"height difference", {with([](Sec& s) { s.h = "  12.3456"; })}, full, kBadSectionRecord,
       " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     3"},
      {"district", {with([](Sec& s) { s.d2 = "  1-2"; })}, full, kBadSectionRecord,
       " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     3"},
      {"end record fields", {first, check_sum(0, 0, 0), bad_end},
       full, kBadSectionRecord, " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     5"},
      {"designation", {with([](Sec& s) { s.bez = "12345. 123Z"; })}, full, kBadSectionRecord,
       " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     3"},
      {"points", {first, second}, pkt2, kTooManyPoints,
       " **2013**** FEHLER: MIT      3 NIVP IN DEN STRECKEN IST DIE ZULAESSIGE ANZAHL VON      2 UEBERSCHRITTEN"},
      {"sections", {first, second}, str1, kTooManySections,
       " **2012**** FEHLER: MIT      2 NIV-STRECKEN IST DIE ZULAESSIGE ANZAHL VON      1 UEBERSCHRITTEN"},
      {"end", {first, second}, full, kSectionsEnd, " **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI NACH ZEILE     4 ****"},
      {"kind of measurement", {first, with([](Sec& s) { s.ame = "X"; })}, full, kBadKindOfMeasurement,
       " **** UNZULAESSIGE ART DER MESSUNG IN SPALTE 37 IN ZEILE     4 ****"},
      {"kind of measurement sign", {with([](Sec& s) { s.ame = "-"; })}, full, kBadKindOfMeasurement,
       " **** UNZULAESSIGE ART DER MESSUNG IN SPALTE 37 IN ZEILE     3 ****"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Capacities are set for each case, since a lowered limit would otherwise stay in the model
    // and affect the following ones.
    m->kapaz = c.kapaz;
    std::vector<std::string> records = c.records;
    records.push_back(kEnd);
    // The end record is taken away again for this one case, which needs a file that simply stops.
    if (c.code == kSectionsEnd) records.pop_back();
    run(records);
    expect_failure(c.code, c.text);
  }
}

TEST_F(SectionsFile, FailuresWithTheirListingLines) {
  // Code 1: the message, then the record as an echo line.
  Sec bad;
  bad.fk = "X";
  run({bad.str(), kEnd});
  ASSERT_EQ(ierr, kSectionFormat);
  ASSERT_GE(listing.size(), 2U);
  EXPECT_EQ(listing[listing.size() - 2], "**2018** ACHTUNG, FALSCHE FORMATKENNUNG ...X...");
  EXPECT_EQ(listing.back().substr(0, 2), " X");  // column 3
  // Column 120 of the echo line, where its counter begins, is index 118, because listing lines are
  // stored from column 2 on.
  EXPECT_EQ(listing.back().substr(118), rj(3, 10));
  EXPECT_EQ(m->zaehl.NSTR, 1);  // counted before the test
  EXPECT_EQ(m->zaehl.NPKT, 0);

  // The points of a failing record exist already.
  Sec zero;
  // The distance is tested after the points have been entered in the tree and linked to the
  // section, so a failing run leaves them in the model.
  zero.s = "   0";
  run({zero.str(), kEnd});
  EXPECT_EQ(ierr, kZeroDistance);
  EXPECT_EQ(m->zaehl.NPKT, 2);
  EXPECT_EQ(m->pts.KLJP(1), 1);

  // A unit that cannot be read: the line is counted.
  run(file_of({kEnd}), /*open_sections=*/false);
  expect_failure(kBadSectionRecord, " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     3");
}

TEST_F(SectionsFile, UnitSwitchesOutsideTheirRangeStopBeforeTheListing) {
  for (auto [sw21, sw22] : {std::pair{10, 0}, std::pair{0, 10}, std::pair{-1, 0}, std::pair{0, -3}}) {
    SCOPED_TRACE(std::to_string(sw21) + "/" + std::to_string(sw22));
    m->schalt.LOP(21) = sw21;
    m->schalt.LOP(22) = sw22;
    run({sec(101, 102), kEnd});
    expect_failure(kBadUnitSwitch, " **** STEUERPARAMETER 21 ODER 22 AUSSERHALB 0 BIS 9 ****");
    // The switches are tested before any page is started: the message is the one line in the
    // listing, with no page head above it, and no section has been counted.
    EXPECT_EQ(listing, (std::vector<std::string>{"**** STEUERPARAMETER 21 ODER 22 AUSSERHALB 0 BIS 9 ****"}));
    EXPECT_EQ(m->zaehl.NSTR, 0);
  }
}

TEST_F(SectionsFile, NegativeListSwitchListsHeadingAndCheckSumsOnly) {
  m->schalt.LOP(23) = -1;
  ASSERT_EQ(run({sec(101, 102), check_sum(1234567, 123, -7), mark("  -88"), sec(201, 202), kEnd}), 0);
  // A negative switch prints the full heading but neither the sections, the foreign block nor the
  // closing line. The check sums are still formed and compared.
  ASSERT_EQ(listing.size(), 22U);  // page head 4, heading 17, one check-sum line
  EXPECT_EQ(listing[4], "1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN");
  EXPECT_EQ(listing[7], "ABKUERZUNGEN IM AUSDRUCK DER NIV-STRECKEN");
  EXPECT_EQ(listing[20], kLongRule);
  EXPECT_EQ(listing[21], check_sum_line(0, 0, 0, 4));
  EXPECT_EQ(m->zaehl.NSTR, 1);
}

// The listing of a small file, line by line.
TEST_F(SectionsFile, ListingOfASmallFile) {
  Sec b;
  b.fk = "8";
  b.loop = "    1";
  b.bez = "98765432101";
  b.ag = "   0";
  b.vmst = "9999";
  b.beo = "   1";
  b.code = "9999999";
  b.ame = " ";
  b.jh = "20";
  b.date = "101231";
  b.d1 = "    1";
  b.p1 = "    1";
  b.d2 = "99999";
  b.p2 = "99999";
  b.lv = " ";
  b.h = "-12345678";
  b.s = "9999";
  b.ws = "999";
  b.hk = " ";
  // The second record fills its numeric fields to their limits, so that neighbouring columns touch
  // in the listing, and leaves the one-letter fields blank. The check sum differs from the sums in
  // S alone.
  ASSERT_EQ(run({Sec().str(), b.str(), check_sum(-11111111, 9999, 992), kEnd}), 0);

  const std::string page_rule(123, '-');
  const std::string title = "19/07 TESTNETZ" + std::string(86, ' ') + std::string(12, ' ') + "SEITE:    1";
  // The left texts are written with their carriage control blank, which substr(1) drops to match
  // the file. The right ones have none to drop.
  auto legend = [](std::string_view left, std::string_view right) { return Layout().at(2, left.substr(1)).at(55, right).str(); };
  const std::string heading =
      "FK SCHLEIFE   BEZ.I.I.D.    AG VMST BEO HK F A I L AME    DATUM         PKZ          PKZ  LV         H    S  WS" +
      std::string(10, ' ') + "LFD. NUM.";
  //                  col 3   8-12       15-25              27-41                 43   45-51       55   57-64
  const std::string line1 = std::string(" 8") + "    " + "  815" + "  " + "12345. 123A" + " " + "   12  305   17" + " " + "B" +
                            " " + "2010304" + "   " + "1" + " " + "19870615" +
                            //  65-76 (77 blank)  78-89 (90 blank)   92   93-102       103-107  108-111
                            "     1200101" + " " + "     1200102" + "  " + "A" + "  12.34567" + " 1.23" + "-0.7" +
                            std::string(10, ' ') + "         3";
  // The largest identifier is 99999 * 100000 + 99999 = 9999999999 and still fits its 12 columns.
  // Distance 99.99 and difference 99.9 fill theirs, so no blank separates them from the height
  // difference. The blank kind prints as 0.
  const std::string line2 = std::string(" 8") + "    " + "    1" + "  " + "98765432101" + " " + "    0 9999    1" + "   " +
                            "9999999" + "   " + "0" + " " + "20101231" + "      100001" + " " + "  9999999999" + "   " +
                            "-123.45678" + "99.99" + "99.9" + std::string(10, ' ') + "         4";
  const std::vector<std::string> want = {
      "\f",
      page_rule,
      title,
      page_rule,
      "1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN",
      kLongRule,
      "",
      "ABKUERZUNGEN IM AUSDRUCK DER NIV-STRECKEN",
      kShortRule,
      legend("  FK        = FORMATKENNUNG", "  SCHLEIFE  = SCHLEIFENNUMMERIERUNG"),
      legend("  BEZ.I.I.D.= BEZEICHNUNG IM INNEREN DIENST", "  AG        = AUFTRAGGEBER (VERSCHLUESSELT)"),
      legend("  VMST      = VERMESSUNGSSTELLE (VERSCHLUESSELT)", "  BEO       = BEOBACHTER (VERSCHLUESSELT)"),
      legend("  HK        = HERKUNFT (VERSCHLUESSELT)", "  F         = FEHLERGRENZE (VERSCHLUESSELT)"),
      legend("  A         = ABLESEFOLGE (VERSCHLUESSELT)", "  I         = INSTRUMENTENTYP (VERSCHLUESSELT)"),
      legend("  L         = LATTENTYP (VERSCHLUESSELT)", "  AME       = ART DER MESSUNG (VERSCHLUESSELT)"),
      legend("  DATUM     = DATUM (JAHRT. JAHRH. JAHR MONAT TAG)", "  PKZ       = PUNKTKENNZEICHEN"),
      legend("  LV        = LATTENVERBESSERUNG", "  H         = GGF. VERBESSERTER HOEHENUNTERSCHIED IN M"),
      legend("  S         = MESSWEG IN KM", "  WS        = DIFFERENZ HIN/RUECKMESSUNG IN MM"),
      kLongRule,
      heading,
      kLongRule,
      line1,
      line2,
      check_sum_line(0, 123, 0, 5),  // (1234567 - 12345678) - (-11111111), (123 + 9999) - 9999, (-7 + 999) - 992
      kClosing,
  };
  // Ends the test on a wrong length, because the loop below indexes both vectors up to the size of
  // want.
  ASSERT_EQ(listing.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(listing[i], want[i]) << "line " << i;
  // Legend right texts stand from column 55, the counters end in column 131.
  EXPECT_EQ(listing[9].find("  SCHLEIFE"), 53U);
  EXPECT_EQ(listing[21].size(), 130U);
}

TEST_F(SectionsFile, PageBreaksRepeatTheFullHeader) {
  std::vector<std::string> records;
  for (int i = 0; i < 20; ++i) records.push_back(sec(101 + i, 102 + i));
  records.push_back(check_sum(0, 0, 0));
  records.push_back(sec(200, 201));
  records.push_back(kEnd);
  ASSERT_EQ(run(records), 0);
  // 40-line pages: the heading leaves 20 lines, filled by 20 section lines; the check-sum line is
  // printed before its page check, which then starts page 2 with the four header lines.
  // The sums 20 x (1234567, 123, -7); -140 does not fit I3 and prints as asterisks.
  const int sum = line_of(Layout().at(92, rj(24691340, 11)).at(104, "2460").at(109, "***").at(122, rj(23, 10)).str());
  // Indexes 0 to 20 hold page head and heading, 21 to 40 the section lines, so the check-sum line
  // is at 41.
  ASSERT_EQ(sum, 41);
  const std::vector<std::string> page2(listing.begin() + sum + 1, listing.begin() + sum + 9);
  EXPECT_EQ(page2[0], "\f");
  EXPECT_EQ(page2[2].substr(page2[2].size() - 11), "SEITE:    2");
  EXPECT_EQ(page2[4], "1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN");
  EXPECT_EQ(page2[5], kLongRule);
  EXPECT_EQ(page2[6].substr(0, 11), "FK SCHLEIFE");
  EXPECT_EQ(page2[7], kLongRule);
  EXPECT_EQ(listing[static_cast<std::size_t>(sum) + 9].substr(120), rj(24, 10));
  EXPECT_EQ(listing.back(), kClosing);
  // Page 2 has used 8 header lines and one section line, leaving 31. The closing line that follows
  // is not deducted.
  EXPECT_EQ(m->seikon.LREST, 40 - (4 + 1 + 3) - 1);
}

TEST_F(SectionsFile, PageChecksOfFailuresOnAFullPage) {
  // 20 section lines fill the first page. A zero distance is listed before its page check,
  // a full key set after it.
  std::vector<std::string> records;
  for (int i = 0; i < 20; ++i) records.push_back(sec(101 + i, 102 + i));
  Sec zero;
  zero.s = "   0";
  records.push_back(zero.str());
  run(records);
  ASSERT_EQ(ierr, kZeroDistance);
  // 21 heading lines and 20 sections make 41; then come the message and the 8 header lines of the
  // new page.
  ASSERT_EQ(listing.size(), 41U + 1 + 8);
  EXPECT_EQ(listing[41], "**2020** FEHLER:  MESSWEG IST  0000   *******");
  EXPECT_EQ(listing[42], "\f");

  // Offices only, then a client that fills the set, so that the office key of the same record
  // finds it full.
  records.clear();
  for (int i = 0; i < 20; ++i) {
    Sec office;
    office.ag = "   0";
    office.p1 = rj(101 + i, 5);
    office.p2 = rj(102 + i, 5);
    records.push_back(office.str());
  }
  // The 20 records before it left only key 305 in the set. Client 12 takes the second and last
  // place, after which office 305 is refused although the set already holds it.
  records.push_back(Sec().str());
  m->kapaz.MAXMST = 2;
  run(records);
  ASSERT_EQ(ierr, kTooManyClients);
  // The same number of lines as for the zero distance, but in the other order: the 8 header lines
  // first, then the message as the last line.
  ASSERT_EQ(listing.size(), 41U + 8 + 1);
  EXPECT_EQ(listing[41], "\f");
  EXPECT_EQ(listing.back(), "**2017** WARNUNG: MIT    3 IST DIE ZULAESSIGE ANZAHL VON VERM.STELLEN UEBERSCHRITTEN");
}

TEST_F(SectionsFile, FullCapacities) {
  m->schalt.LOP(23) = 0;
  std::mt19937 gen(5);
  // 68001 sections among a few hundred points.
  std::uniform_int_distribution<int> point(1, 500);
  std::string content;
  // No end record is needed, as the run stops at the last section. Point numbers up to 500 keep
  // the point table far from its own limit.
  for (int i = 0; i < 68001; ++i) content += sec(point(gen), point(gen)) + "\n";
  run(content);
  expect_failure(kTooManySections,
                 " **2012**** FEHLER: MIT  68001 NIV-STRECKEN IST DIE ZULAESSIGE ANZAHL VON  68000 UEBERSCHRITTEN");
  // A section is counted before the limit is tested, so NSTR includes the refused one. NPKT,
  // checked further down, stays at the limit instead.
  EXPECT_EQ(m->zaehl.NSTR, 68001);

  // 65001 distinct identifiers, two new ones per section, in random order.
  std::vector<int> numbers;
  // Sections bring points in pairs, so 65002 numbers are needed to reach the 65001st point. It is
  // the first point of section 32501, where the run stops.
  for (int i = 1; i <= 65002; ++i) numbers.push_back(i);
  std::shuffle(numbers.begin(), numbers.end(), gen);
  content.clear();
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
    Sec r;
    r.d1 = r.d2 = "     ";  // no district anywhere: the identifier is the point number
    r.p1 = rj(numbers[i], 5);
    r.p2 = rj(numbers[i + 1], 5);
    content += r.str() + "\n";
  }
  run(content + kEnd + "\n");
  expect_failure(kTooManyPoints,
                 " **2013**** FEHLER: MIT  65001 NIVP IN DEN STRECKEN IST DIE ZULAESSIGE ANZAHL VON  65000 UEBERSCHRITTEN");
  EXPECT_EQ(m->zaehl.NPKT, 65000);
  EXPECT_EQ(m->zaehl.NSTR, 32501);
  // Points are numbered in order of insertion, so the last one stored has the 65000th number of
  // the shuffled sequence.
  EXPECT_EQ(id(65000), numbers[64999]);
}

TEST_F(SectionsFile, HostileInputEndsWithACode) {
  // Empty file.
  run(std::string());
  expect_failure(kSectionsEnd, " **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI NACH ZEILE     2 ****");
  // Binary zeros.
  run(std::string(83, '\0') + "\n" + kEnd + "\n");
  expect_failure(kBadSectionRecord, " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     3");
  // A line of 65536 characters reads as its first 83 columns: here a valid section.
  run(std::string(65536, '8') + "\n");
  expect_failure(kSectionsEnd, " **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI NACH ZEILE     3 ****");
  EXPECT_EQ(m->zaehl.NSTR, 1);
  EXPECT_EQ(m->sec.ITRU(4, 1), 8888888);
  EXPECT_EQ(m->keys.MART(9), 1);
  // Characters beyond column 83 of the end record do not count.
  EXPECT_EQ(run(file_of({sec(101, 102), kEnd + std::string(65000, 'X')})), 0);
  // The file ends inside a record (no newline): the part read counts as blank-padded. Cut in
  // the point number, the record is a section without a distance; cut before it, a check sum.
  run(sec(101, 102) + "\n" + sec(102, 103).substr(0, 53));
  expect_failure(kZeroDistance, " **2020** FEHLER:  MESSWEG IST  0000   *******");
  EXPECT_EQ(m->zaehl.NSTR, 2);
  EXPECT_EQ(id(m->sec.LSP1(2)), 1200100.0);  // "  1" then blanks: 100
  EXPECT_EQ(id(m->sec.LSP2(2)), 1200000.0);  // the district of point 2 carried over
  run(sec(101, 102) + "\n" + sec(102, 103).substr(0, 40));
  expect_failure(kSectionsEnd, " **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI NACH ZEILE     4 ****");
  EXPECT_EQ(m->zaehl.NSTR, 1);
  // Random bytes, with and without line breaks.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string junk;
    const int n = 50 + static_cast<int>(seed) * 97;
    for (int i = 0; i < n; ++i) {
      const int b = byte(gen);
      junk += seed % 2 == 0 && b % 23 == 0 ? '\n' : static_cast<char>(b);
    }
    run(junk);
    expect_some_failure(seed);
  }
  // Valid records with a few columns changed at random, so that the faults lie deeper.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 gen(seed);
    // The zero character is added separately, because a string built from a literal ends at the
    // first zero.
    const std::string alphabet = std::string("0123456789 -+.X8") + '\0';
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> col(1, 83);
    std::uniform_int_distribution<int> point(1, 40);
    std::string junk;
    for (int line = 0; line < 30; ++line) {
      std::string r = sec(point(gen), point(gen));
      // Every fifth record is a check sum, so that the changed columns also hit this kind of
      // record.
      if (line % 5 == 4) r = check_sum(point(gen), point(gen), point(gen));
      // About one record in three gets a single replaced character, and the length stays at 83. If
      // no change causes a fault, the run still fails at the end of the file, which has no end
      // record.
      if (gen() % 3 == 0) r[static_cast<std::size_t>(col(gen) - 1)] = alphabet[pick(gen)];
      junk += r + '\n';
    }
    run(junk);
    expect_some_failure(seed);
  }
}

}  // namespace
}  // namespace tarvo8
