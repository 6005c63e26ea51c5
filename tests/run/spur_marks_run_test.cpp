// Whole runs on points that the degree and its marks used to mistake: a point with 11 or 33
// section ends, and a connection code on a point without a height group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::line132;
using testing_support::PRec;
using testing_support::RunFixture;
using testing_support::RunResult;
using testing_support::section_record;

class PointKinds : public RunFixture {
 protected:
  // n dead ends 100010, 100011, ... hanging at B (100002), each a new point with coordinates.
  void hang_dead_ends(int n) {
    for (int i = 0; i < n; ++i) {
      section_records.insert(section_records.end() - 1, section_record(1, 2, 1, 10 + i, 1000 + 10 * i, 50));
      PRec d = points[1];
      d.id = "    1" + testing_support::right(10 + i, 5);
      d.name = "STICH " + std::to_string(i);
      d.E = "  35010" + testing_support::right(10 + i, 2) + ".00";
      points.push_back(d);
    }
  }
  bool listing_has(const std::string& text) {
    for (const auto& l : listing()) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(PointKinds, ElevenAndThirtyThreeSectionEndsMakeANodeLikeAnyOther) {
  // B has the two sections of the loop and 9 or 31 dead ends: 11 or 33 section ends. Taken for
  // spur marks, they stopped the run with **2022** (code 76) or **2027** (code 23).
  for (int dead : {9, 31}) {
    SCOPED_TRACE(dead);
    hang_dead_ends(dead - (static_cast<int>(points.size()) - 3));
    const RunResult r = run();
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.meld[0], line132("TARVO-Berechnungsablauf beendet"));
    EXPECT_FALSE(listing_has("**2022**"));
    EXPECT_FALSE(listing_has("**2027**"));
    EXPECT_TRUE(listing_has("KEINE STICHSTRECKEN GEFUNDEN"));  // B has more than three ends
  }
}

TEST_F(PointKinds, ConnectionCodeOfAPointWithoutHeightGroupStaysInTheSortedList) {
  points[1].P = "*";  // no height group: a height new point
  points[1].A = "";
  points[1].AP = " 3";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 0);
  // Section 2 E: identifier in columns 1-10, ";", P, ";", AP in columns 14-15, ";", A.
  const auto lst = listing();
  int at = -1;
  for (int i = 0; i < static_cast<int>(lst.size()); ++i) {
    if (lst[static_cast<std::size_t>(i)].find("2. ABSCHNITT: E)") != std::string::npos) at = i;
  }
  ASSERT_GE(at, 0);
  std::string line;
  for (int i = at; i < static_cast<int>(lst.size()) && line.empty(); ++i) {
    if (lst[static_cast<std::size_t>(i)].find("    100002;") != std::string::npos) line = lst[static_cast<std::size_t>(i)];
  }
  ASSERT_FALSE(line.empty());
  const std::size_t c1 = line.find("    100002;");
  EXPECT_EQ(line.substr(c1 + 11, 6), "8; 3;8");
}

}  // namespace
}  // namespace tarvo8
