// Line-list header: the set builders, the code texts, and the block of a line built by hand.
#include "network/line_list_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;

TEST(LineHeadSets, DesignationsAreDistinctInCharacters7To12) {
  Text<12> bez[kHeadCap];
  Text<12> bza[kHeadCap];
  int32_t n = 1, err = -1;
  SETBEZ(Text<12>("AAAAAA000001"), Text<12>("first"), bez, bza, n, kHeadCap, err);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(err, 0);
  SETBEZ(Text<12>("BBBBBB000001"), Text<12>("second"), bez, bza, n, kHeadCap, err);  // same 7-12
  EXPECT_EQ(n, 2);
  SETBEZ(Text<12>("AAAAAA000002"), Text<12>("third"), bez, bza, n, kHeadCap, err);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(bza[1], "third");
  // A full set refuses every further entry, also one it holds.
  n = kHeadCap + 1;
  SETBEZ(Text<12>("AAAAAA000001"), Text<12>("again"), bez, bza, n, kHeadCap, err);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(n, kHeadCap + 1);
}

TEST(LineHeadSets, RunsFollowObserverAndOrder) {
  auto sec = std::make_unique<Sections>();
  // client, office, observer, code
  const int32_t rows[5][4] = {
      {1, 2, 3, 1010101}, {9, 2, 3, 1010101}, {0, 5, 3, 2010101}, {0, 5, 4, 2010101}, {7, 7, 4, 2010101}};
  for (int32_t L = 1; L <= 5; ++L) {
    for (int r = 1; r <= 4; ++r) sec->ITRU(r, L) = rows[L - 1][r - 1];
  }
  LineHeadSets s;
  int32_t err = 0;
  for (int32_t L = 1; L <= 5; ++L) {
    SETBEO(*sec, L, s.KAUFT, s.KVERM, s.KBEOB, s.KFEHL, s.KBELZ, L, s.NBEO, kHeadCap, err);
  }
  // Run 1: sections 1-2 (a new client alone does not break it); run 2: section 3, order 2,
  // client 0 replaced by the office; run 3: sections 4-5, observer 4.
  ASSERT_EQ(s.NBEO, 4);
  EXPECT_EQ(s.KAUFT[0], 1);
  EXPECT_EQ(s.KBELZ[0], 2);
  EXPECT_EQ(s.KAUFT[1], 5);
  EXPECT_EQ(s.KFEHL[1], 2);
  EXPECT_EQ(s.KBELZ[1], 3);
  EXPECT_EQ(s.KBEOB[2], 4);
  EXPECT_EQ(s.KBELZ[2], 5);
  EXPECT_EQ(err, 0);
  // With a capacity of 3 the table is full: a further section neither extends nor starts a run.
  SETBEO(*sec, 5, s.KAUFT, s.KVERM, s.KBEOB, s.KFEHL, s.KBELZ, 6, s.NBEO, 3, err);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(s.KBELZ[2], 5);
}

TEST(LineHeadSets, CodeTexts) {
  EXPECT_EQ(reading_sequence_text(0), "UNBKUNBK");
  EXPECT_EQ(reading_sequence_text(97), "N.V.RV  ");
  EXPECT_EQ(reading_sequence_text(12), "RVVRVRRV");
  EXPECT_EQ(reading_sequence_text(85), "VR  RVRV");
  const char* codes = "RDEFGHMNOSTU";
  const char* texts[12] = {"KEINE VERB.", "DURCHSCHNITT", "D+TEMP(P)", "D+TEMP(I)", "TEMP(P)", "TEMP(I)",
                           "MITTLERE", "MIT+TEMP(P)", "MIT+TEMP(I)", "TEILSTRICH", "TEIL+TEMP(P)", "TEIL+TEMP(I)"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(rod_correction_text(codes[i]), texts[i]) << codes[i];
  for (char c : {'A', '1', ' ', 'r'}) EXPECT_TRUE(rod_correction_text(c).is_blank()) << c;
}

// Index of the last line that starts with prefix, or -1.
int starting(const std::vector<std::string>& l, const std::string& prefix) {
  int at = -1;
  for (int i = 0; i < static_cast<int>(l.size()); ++i) {
    if (l[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0) at = i;
  }
  return at;
}

// One line of n sections from point 1 through points 2.. to point n + 1, with the codes and
// rod corrections given per section.
class HeaderBlock : public ::testing::Test {
 protected:
  HeaderBlock() { EXPECT_EQ(units.open(kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0); }
  void line(const std::vector<int32_t>& codes, const std::string& corrections) {
    const auto n = static_cast<int32_t>(codes.size());
    zaehl.NSTR = n;
    for (int32_t L = 1; L <= n; ++L) {
      m->sec.LSP1(L) = L;
      m->sec.LSP2(L) = L + 1;
      m->sec.ITRU(1, L) = 1;
      m->sec.ITRU(2, L) = 2;
      m->sec.ITRU(3, L) = 3;
      m->sec.ITRU(4, L) = codes[static_cast<std::size_t>(L - 1)];
      m->sec.MDAT(L) = 20190300 + L;
      m->sec.WEGS(L) = 0.5;
      m->sec.OEUS(L) = 0.25 * L;
      m->sec.OK(L) = 0.001;
      m->sec.CBEZ(L).assign("      000042");
      m->sec.CRRZ(L)(1) = corrections[static_cast<std::size_t>(L - 1)];
      m->sec.LISQ(L) = L == n ? 2 * kapaz.MAXSTR + L : L;
    }
  }
  std::vector<std::string> listing() {
    units.close(kanal.IOUT);
    return read_lines(dir.file("list.txt"));
  }

  ScratchDir dir;
  UnitTable units;
  KANAL kanal;
  SEIKON seikon;
  TITEL titel;
  Listing lst{units, kanal, seikon, titel};
  ZAEHL zaehl;
  KAPAZ kapaz;
  std::unique_ptr<Model> m = std::make_unique<Model>();
};

TEST_F(HeaderBlock, WalkGivesEndPointsLengthAndDifference) {
  line({1010101, 1010101, 1010101}, "RRR");
  LineValues v;
  LVZK(m->sec, m->keys, zaehl, kapaz, 1, false, v, lst);
  EXPECT_EQ(v.LA, 1);
  EXPECT_EQ(v.LE, 4);
  EXPECT_EQ(v.NENT, 3);
  EXPECT_DOUBLE_EQ(v.SL, 1.5);
  EXPECT_NEAR(v.HL, 0.25 + 0.5 + 0.75 + 0.003, 1e-12);
  EXPECT_TRUE(listing().empty());  // nothing printed outside the print condition
}

TEST_F(HeaderBlock, FiveInstrumentsAndThreeReadingSequencesTakeTwoRecords) {
  // Codes F AA II LL: reading sequences 12, 34, 56 and instruments 1 to 5.
  line({1120101, 1340201, 1560301, 1120401, 1120501}, "RRRRR");
  LineValues v;
  LVZK(m->sec, m->keys, zaehl, kapaz, 1, true, v, lst);
  const auto l = listing();
  const int ins = starting(l, "INSTRUMENT:");
  ASSERT_GE(ins, 1);
  EXPECT_EQ(l[static_cast<std::size_t>(ins - 1)], "MESSUNGEN BEGONNEN AM: 01.03.2019               BEENDET AM:   05.03.2019");
  // Instrument texts are blank (no keys known); the reading sequences pair with entries 1-4.
  EXPECT_EQ(l[static_cast<std::size_t>(ins)], "INSTRUMENT:" + std::string(36, ' ') + " ABLESEFOLGE:  RVVR VRRV  RRVV VVRR  RVRV VRVR");
  // The second record holds entry 5 only: nothing but blanks.
  EXPECT_EQ(l[static_cast<std::size_t>(ins + 1)], "");
  EXPECT_EQ(l[static_cast<std::size_t>(ins + 2)].rfind("LATTEN:", 0), 0u);
}

// The dates and instruments take one record of instruments and reading sequences while both
// sets hold at most 4 entries, two while both hold at most 8, else three; the page check asks
// for those records, the blank line and the dates together.
TEST_F(HeaderBlock, InstrumentRecordsFollowTheLargerOfTheTwoSets) {
  const struct {
    int32_t instruments, sequences, records;
  } cases[] = {
      {1, 1, 1}, {4, 4, 1}, {5, 4, 2}, {4, 5, 2}, {5, 5, 2}, {8, 4, 2}, {4, 8, 2},
      {8, 8, 2}, {9, 8, 3}, {8, 9, 3}, {9, 9, 3}, {9, 1, 3}, {1, 9, 3},
  };
  int file = 0;
  // The listing of the line on pages of lpage lines.
  auto block = [&](int32_t ni, int32_t na, int32_t lpage) {
    // Section L: reading sequence 10 + L and instrument L, each repeating its last value
    // once its set is complete.
    std::vector<int32_t> codes;
    for (int32_t L = 1; L <= std::max(ni, na); ++L) {
      codes.push_back(1000000 + (10 + std::min(L, na)) * 10000 + std::min(L, ni) * 100 + 1);
    }
    line(codes, std::string(codes.size(), 'R'));
    seikon = SEIKON{};
    seikon.LPAGE = lpage;
    const std::string name = dir.file("block" + std::to_string(++file) + ".txt");
    UnitTable u;
    Listing l{u, kanal, seikon, titel};
    EXPECT_EQ(u.open(kanal.IOUT, name, OpenStatus::Either, true), 0);
    LineValues v;
    LVZK(m->sec, m->keys, zaehl, kapaz, 1, true, v, l);
    u.close(kanal.IOUT);
    return read_lines(name);
  };
  // Page advances before the dates line, and its index.
  auto pages_before_dates = [](const std::vector<std::string>& l, int& at) {
    at = starting(l, "MESSUNGEN BEGONNEN AM:");
    int pages = 0;
    for (int i = 0; i < at; ++i) pages += l[static_cast<std::size_t>(i)] == "\f" ? 1 : 0;
    return pages;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.instruments) + " instruments, " + std::to_string(c.sequences) + " sequences");
    int at = -1;
    const auto full = block(c.instruments, c.sequences, 40);
    EXPECT_EQ(pages_before_dates(full, at), 1);
    ASSERT_GE(at, 1);
    EXPECT_EQ(full[static_cast<std::size_t>(at - 1)], "");
    EXPECT_EQ(full[static_cast<std::size_t>(at + 1)].rfind("INSTRUMENT:", 0), 0u);
    const std::size_t rods = static_cast<std::size_t>(at + 1 + c.records);
    ASSERT_LT(rods, full.size());
    EXPECT_EQ(full[rods].rfind("LATTEN:", 0), 0u);
    for (std::size_t i = static_cast<std::size_t>(at + 2); i < rods; ++i) {
      EXPECT_EQ(full[i].rfind("LATTEN:", 0), std::string::npos) << i;
    }
    // Before the dates the page has booked its head (5 lines), the designation (1) and the
    // run of one observer (3): on a page of 9 + room lines the block just fits, on one line
    // less it starts a new page.
    const int32_t room = c.records + 2;
    EXPECT_EQ(pages_before_dates(block(c.instruments, c.sequences, 9 + room), at), 1);
    EXPECT_EQ(pages_before_dates(block(c.instruments, c.sequences, 8 + room), at), 2);
  }
}

TEST_F(HeaderBlock, NineRodCorrectionsFillFourRecordsAndASecondH13) {
  line({1010101, 1010101, 1010101, 1010101, 1010101, 1010101, 1010101, 1010101, 1010101}, "RDEFGHMNO");
  LineValues v;
  LVZK(m->sec, m->keys, zaehl, kapaz, 1, true, v, lst);
  const auto l = listing();
  const int rods = starting(l, "LATTEN:");
  ASSERT_GE(rods, 0);
  auto pad = [](std::string s) {
    s.resize(12, ' ');
    return s;
  };
  const std::string lead(11 + 36 + 13, ' ');
  EXPECT_EQ(l[static_cast<std::size_t>(rods)],
            "LATTEN:    " + std::string(36, ' ') + " LATTENVERB.:  " + pad("KEINE VERB.") + "  DURCHSCHNITT");
  EXPECT_EQ(l[static_cast<std::size_t>(rods + 1)], lead + "  " + pad("D+TEMP(P)") + "  D+TEMP(I)");
  EXPECT_EQ(l[static_cast<std::size_t>(rods + 2)], lead + "  " + pad("TEMP(P)") + "  TEMP(I)");
  EXPECT_EQ(l[static_cast<std::size_t>(rods + 3)], lead + "  " + pad("MITTLERE") + "  MIT+TEMP(P)");
  EXPECT_EQ(l[static_cast<std::size_t>(rods + 4)], lead + "  MIT+TEMP(I)");
  EXPECT_EQ(l[static_cast<std::size_t>(rods + 5)], "");  // the block's end
}

TEST_F(HeaderBlock, TenDesignationsReportAnOverflowUnlessTheTenthComesLast) {
  // Eleven sections; designations 1 to 10 distinct, the eleventh repeats the first: the set
  // is full at the last section, so the message comes although nothing was lost.
  line(std::vector<int32_t>(11, 1010101), "RRRRRRRRRRR");
  for (int32_t L = 1; L <= 11; ++L) m->sec.CBEZ(L).assign("      00004" + std::to_string((L - 1) % 10));
  LineValues v;
  LVZK(m->sec, m->keys, zaehl, kapaz, 1, true, v, lst);
  auto l = listing();
  int msg = 0, des = 0;
  for (const auto& s : l) {
    msg += s == "**** MEHR ALS 10 LINIENUMMERN PRO LINIE. ****" ? 1 : 0;
    des += s.rfind("LINIE(DHHN)", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(msg, 1);
  EXPECT_EQ(des, 10);
  // Ten sections, the tenth distinct designation at the last one: no message.
  UnitTable u2;
  Listing l2{u2, kanal, seikon, titel};
  ASSERT_EQ(u2.open(kanal.IOUT, dir.file("list2.txt"), OpenStatus::Either, true), 0);
  line(std::vector<int32_t>(10, 1010101), "RRRRRRRRRR");
  for (int32_t L = 1; L <= 10; ++L) m->sec.CBEZ(L).assign("      00004" + std::to_string(L - 1));
  LVZK(m->sec, m->keys, zaehl, kapaz, 1, true, v, l2);
  u2.close(kanal.IOUT);
  l = read_lines(dir.file("list2.txt"));
  msg = 0;
  for (const auto& s : l) msg += s == "**** MEHR ALS 10 LINIENUMMERN PRO LINIE. ****" ? 1 : 0;
  EXPECT_EQ(msg, 0);
}

}  // namespace
}  // namespace tarvo8
