// The planarity check through its grid of section boxes against the comparison of every pair
// of sections: the same listing, byte for byte, and the same bearings, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/model.h"
#include "network/loop_preparation.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_file;
using testing_support::ScratchDir;

struct Shape {
  uint32_t seed;
  int points;
  double step;        // largest step of the random walk that places the points, m
  double dup;         // share of points put onto an earlier point
  double far;         // share of sections to a random point anywhere
  double missing;     // share of points without coordinates (the missing marker)
  double lattice = 0.0;  // when set: steps of exactly this length along an axis, m
  double y0 = 3500000.0, x0 = 5800000.0;  // centre of the square of 2 km the points stay in, m
  double beyond = 0.0;  // share of points with a coordinate beyond any cell number: huge or not finite
};

class PlanarityIndex : public ::testing::TestWithParam<Shape> {
 protected:
  std::unique_ptr<Model> m = std::make_unique<Model>();
  ScratchDir dir;
  UnitTable units;
  int crossings = 0, coincidences = 0;

  void build(const Shape& sh) {
    std::mt19937 rng(sh.seed);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    Points& p = m->pts;
    const int n = sh.points;
    m->zaehl.NPKT = n;
    double y = sh.y0, x = sh.x0;
    for (int k = 1; k <= n; ++k) {
      p.PPKZ(k) = 100000.0 + k;
      if (k > 1 && u01(rng) < sh.dup) {
        const int o = 1 + static_cast<int>(u01(rng) * (k - 1));
        p.YPTR(k) = p.YPTR(o);
        p.XPTR(k) = p.XPTR(o);
        continue;
      }
      if (sh.lattice > 0.0) {
        // Sections of one length along the axes, some a few millimetres longer: box extents
        // of nearly one size, as in a network measured in sections of equal length.
        const double d = (u01(rng) < 0.5 ? -1.0 : 1.0) * sh.lattice + (u01(rng) < 0.05 ? 0.003 : 0.0);
        if (u01(rng) < 0.5) y += d;
        else x += d;
      } else {
        // Whole metres now and then, so that points fall exactly onto lines and axes.
        y += (u01(rng) * 2 - 1) * sh.step;
        x += (u01(rng) * 2 - 1) * sh.step;
      }
      if (y < sh.y0 - 1000.0 || y > sh.y0 + 1000.0) y = sh.y0 + (u01(rng) - 0.5) * 1000;
      if (x < sh.x0 - 1000.0 || x > sh.x0 + 1000.0) x = sh.x0 + (u01(rng) - 0.5) * 1000;
      if (u01(rng) < 0.3) {
        y = std::round(y);
        x = std::round(x);
      }
      p.YPTR(k) = y;
      p.XPTR(k) = x;
      if (u01(rng) < sh.missing) p.YPTR(k) = p.XPTR(k) = m->fehlw.KMISS;
      if (u01(rng) < sh.beyond) {
        const double out[] = {3e15, -5e16, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
        (u01(rng) < 0.5 ? p.YPTR(k) : p.XPTR(k)) = out[static_cast<int>(u01(rng) * 4) % 4];
      }
    }
    // Sections along the walk, now and then to a far point; lines of 1 to 5 sections, the
    // consecutive lines sharing end points; one section in ten a spur.
    Sections& s = m->sec;
    Lines& l = m->lin;
    int32_t L = 0, left = 0;
    int32_t nstr = 0;
    for (int k = 1; k < n; ++k) {
      const int32_t a = k;
      const int32_t b = u01(rng) < sh.far ? 1 + static_cast<int>(u01(rng) * n) : k + 1;
      ++nstr;
      s.LSP1(nstr) = u01(rng) < 0.5 ? a : b;
      s.LSP2(nstr) = s.LSP1(nstr) == a ? b : a;
      if (left == 0) {
        ++L;
        left = 1 + static_cast<int>(u01(rng) * 5);
        l.LLP1(L) = s.LSP1(nstr);
      }
      l.LLP2(L) = s.LSP2(nstr);
      --left;
      s.LSLI(nstr) = u01(rng) < 0.1 ? -L : L;
    }
    m->zaehl.NSTR = nstr;
    m->zaehl.NLIN = L;
    for (int32_t i = 1; i <= L; ++i) {
      l.ANGL(1, i) = u01(rng) * 400;
      l.ANGL(2, i) = u01(rng) * 400;
    }
  }

  // One form of the check into its own listing file; returns the listing.
  std::string run(bool indexed, int32_t& IFSCHL, std::vector<double>& angl) {
    const std::string file = dir.file(indexed ? "grid.txt" : "scan.txt");
    EXPECT_EQ(units.open(m->kanal.IOUT, file, OpenStatus::Either, true), 0);
    m->seikon = SEIKON{};
    Listing lst{units, m->kanal, m->seikon, m->titel};
    if (indexed) {
      SCHLPR(m->pts, m->sec, m->lin, m->zaehl, IFSCHL, lst);
    } else {
      SCHLPR_SCAN(m->pts, m->sec, m->lin, m->zaehl, IFSCHL, lst);
    }
    units.close(m->kanal.IOUT);
    angl.clear();
    for (int32_t i = 1; i <= m->zaehl.NLIN; ++i) {
      angl.push_back(m->lin.ANGL(1, i));
      angl.push_back(m->lin.ANGL(2, i));
    }
    return read_file(file);
  }

  // Both forms on the network of sh: the same IFSCHL, listing and bearings. Returns the listing
  // of the scan and counts the exchanged bearings.
  std::string same_as_scan(const Shape& sh, int& exchanged) {
    build(sh);
    Model& t = *m;
    std::vector<double> before;
    for (int32_t i = 1; i <= t.zaehl.NLIN; ++i) {
      before.push_back(t.lin.ANGL(1, i));
      before.push_back(t.lin.ANGL(2, i));
    }
    int32_t f_scan = -1, f_grid = -1;
    std::vector<double> a_scan, a_grid;
    const std::string scan = run(false, f_scan, a_scan);
    for (int32_t i = 1; i <= t.zaehl.NLIN; ++i) {
      t.lin.ANGL(1, i) = before[static_cast<std::size_t>(2 * i - 2)];
      t.lin.ANGL(2, i) = before[static_cast<std::size_t>(2 * i - 1)];
    }
    const std::string grid = run(true, f_grid, a_grid);

    EXPECT_EQ(f_grid, f_scan) << "seed " << sh.seed;
    EXPECT_EQ(grid, scan) << "seed " << sh.seed;
    EXPECT_EQ(a_grid.size(), a_scan.size());
    if (a_grid.size() == a_scan.size()) {
      EXPECT_EQ(std::memcmp(a_grid.data(), a_scan.data(), a_grid.size() * sizeof(double)), 0) << "seed " << sh.seed;
    }
    exchanged = 0;
    for (std::size_t i = 0; i < before.size() && i < a_scan.size(); ++i) exchanged += a_scan[i] != before[i] ? 1 : 0;
    return scan;
  }
};

// The same tables for tests of their own networks.
class PlanarityIndexTiny : public PlanarityIndex {};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_P(PlanarityIndex, SameMessagesAndExchangesAsThePairwiseScan) {
  int exchanged = 0;
  const std::string scan = same_as_scan(GetParam(), exchanged);
  // The network exercises what the check can find.
  EXPECT_GT(count(scan, "SCHNEIDEN SICH"), 0);
  EXPECT_GT(count(scan, "LAGEIDENTISCH"), 0);
  EXPECT_GT(exchanged, 0);
  RecordProperty("crossings", count(scan, "SCHNEIDEN SICH"));
}

// A handful of sections has as many buckets as sections, so that the cells of one query share
// buckets: a partner is still compared once.
TEST_F(PlanarityIndexTiny, FewSectionsShareBucketsAndComparePartnersOnce) {
  int crossings = 0, coincident = 0, exchanged_any = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    int exchanged = 0;
    Shape sh{seed, 4 + static_cast<int>(seed % 9), 30, 0.1, 0.2, 0.0};
    if (seed % 2 == 0) sh.y0 = sh.x0 = 0.0;  // cells on both sides of 0
    const std::string scan = same_as_scan(sh, exchanged);
    crossings += count(scan, "SCHNEIDEN SICH");
    coincident += count(scan, "LAGEIDENTISCH");
    exchanged_any += exchanged;
    if (HasFailure()) break;
  }
  EXPECT_GT(crossings, 0);
  EXPECT_GT(coincident, 0);
  EXPECT_GT(exchanged_any, 0);
}

// What one check on a Model gives: IFSCHL, the listing and the bearings.
struct CheckResult {
  int32_t IFSCHL = -1;
  std::string listing;
  std::vector<double> angl;
};

CheckResult check_alone(Model& t, const std::string& file) {
  UnitTable units;
  EXPECT_EQ(units.open(t.kanal.IOUT, file, OpenStatus::New, true), 0);
  t.seikon = SEIKON{};
  Listing lst{units, t.kanal, t.seikon, t.titel};
  CheckResult r;
  SCHLPR(t.pts, t.sec, t.lin, t.zaehl, r.IFSCHL, lst);
  units.close(t.kanal.IOUT);
  r.listing = read_file(file);
  for (int32_t i = 1; i <= t.zaehl.NLIN; ++i) {
    r.angl.push_back(t.lin.ANGL(1, i));
    r.angl.push_back(t.lin.ANGL(2, i));
  }
  return r;
}

// Two Models checked at once on two threads give what each gives alone: the check keeps its
// grid in the Model it is given, not in a table of its own.
TEST_F(PlanarityIndexTiny, TwoModelsAtOnceEachGiveWhatTheyGiveAlone) {
  const Shape shapes[2] = {Shape{21, 3000, 20, 0.02, 0.004, 0.0}, Shape{22, 4000, 0, 0.01, 0.002, 0.001, 7.0}};
  std::unique_ptr<Model> models[2];
  const auto start = std::make_unique<Lines[]>(2);  // the bearings before the check
  for (int k = 0; k < 2; ++k) {
    m = std::make_unique<Model>();
    build(shapes[k]);
    models[k] = std::move(m);
    start[k] = models[k]->lin;
  }
  CheckResult alone[2], together[2];
  for (int k = 0; k < 2; ++k) alone[k] = check_alone(*models[k], dir.file("alone" + std::to_string(k) + ".txt"));
  ASSERT_NE(alone[0].listing, alone[1].listing);
  for (int k = 0; k < 2; ++k) models[k]->lin = start[k];
  std::thread threads[2];
  for (int k = 0; k < 2; ++k) {
    threads[k] = std::thread(
        [&, k] { together[k] = check_alone(*models[k], dir.file("together" + std::to_string(k) + ".txt")); });
  }
  for (auto& t : threads) t.join();
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(together[k].IFSCHL, alone[k].IFSCHL) << k;
    EXPECT_EQ(together[k].listing, alone[k].listing) << k;
    EXPECT_EQ(together[k].angl, alone[k].angl) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(RandomNetworks, PlanarityIndex,
                         ::testing::Values(Shape{1, 1500, 40, 0.02, 0.01, 0.0}, Shape{2, 1500, 80, 0.01, 0.03, 0.002},
                                           Shape{3, 2000, 25, 0.05, 0.0, 0.0}, Shape{4, 1200, 150, 0.02, 0.05, 0.005},
                                           Shape{5, 2500, 10, 0.03, 0.002, 0.001},
                                           // Far sections fewer than one in a hundred: boxes too
                                           // large for the cells, crossing many small ones.
                                           Shape{6, 3000, 20, 0.02, 0.004, 0.0},
                                           Shape{7, 4000, 15, 0.01, 0.006, 0.001},
                                           // Sections of nearly one length on a lattice: the
                                           // cells just hold the longest of them.
                                           Shape{8, 3000, 0, 0.02, 0.004, 0.0, 30.0},
                                           Shape{9, 4000, 0, 0.01, 0.002, 0.001, 7.0},
                                           // Around the origin: cells on both sides of 0.
                                           Shape{10, 3000, 30, 0.02, 0.004, 0.0, 0.0, 0.0, 0.0},
                                           Shape{11, 3000, 0, 0.02, 0.004, 0.0, 20.0, -300.0, 200.0},
                                           // Boxes out of the grid's reach, each met by every query.
                                           Shape{12, 3000, 30, 0.02, 0.004, 0.0, 0.0, 3500000.0, 5800000.0, 0.01}));

}  // namespace
}  // namespace tarvo8
