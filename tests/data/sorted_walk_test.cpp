// The walk over the points by identifier that finds the next points ahead of the visit gives
// the points of the plain walk, in its order, and calls its look-ahead once per point before
// the point's visit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/insertion_orders.h"
#include "data/point_tree.h"
#include "data/sorted_walk.h"

namespace tarvo8 {
namespace {

using testing_support::ascending;
using testing_support::shuffled;

std::unique_ptr<Model> tree_of(const std::vector<double>& ids) {
  auto m = std::make_unique<Model>();
  for (double id : ids) {
    int32_t k = 0, status = 0;
    IPSUCH(m->pts, m->zaehl, m->pbaum, m->kapaz, id, 1, k, status);
    EXPECT_EQ(status, 2) << id;
  }
  return m;
}

std::vector<int32_t> plain_walk(const Model& m) {
  std::vector<int32_t> out;
  for_each_point_sorted(m.pts, m.zaehl, [&](int32_t k) { out.push_back(k); });
  return out;
}

// The visits of the walk ahead; every point's far and near call counted before its visit.
std::vector<int32_t> walk_ahead(const Model& m) {
  std::vector<int32_t> out;
  std::vector<int> far(kMaxPkt + 1, 0), near(kMaxPkt + 1, 0);
  for_each_point_sorted_ahead(
      m.pts, m.zaehl, [&](int32_t k) { ++far[static_cast<std::size_t>(k)]; },
      [&](int32_t k) {
        EXPECT_EQ(far[static_cast<std::size_t>(k)], 1) << "near before far, point " << k;
        ++near[static_cast<std::size_t>(k)];
      },
      [&](int32_t k) {
        EXPECT_EQ(far[static_cast<std::size_t>(k)], 1) << "point " << k;
        EXPECT_EQ(near[static_cast<std::size_t>(k)], 1) << "point " << k;
        out.push_back(k);
      });
  // No look-ahead for a point that is never visited.
  int calls = 0;
  for (std::size_t k = 0; k < far.size(); ++k) calls += far[k] + near[k];
  EXPECT_EQ(calls, 2 * static_cast<int>(out.size()));
  return out;
}

TEST(SortedWalkAhead, VisitsThePointsOfThePlainWalkInItsOrder) {
  // Around the ring of eight points found ahead: fewer, exactly as many, and more.
  for (int n : {0, 1, 3, 4, 5, 7, 8, 9, 16, 17, 1000}) {
    for (unsigned seed : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << n << " points, seed " << seed);
      const auto m = tree_of(shuffled(ascending(n), seed));
      const std::vector<int32_t> plain = plain_walk(*m);
      ASSERT_EQ(plain.size(), static_cast<std::size_t>(n));
      EXPECT_EQ(walk_ahead(*m), plain);
    }
  }
}

TEST(SortedWalkAhead, StopsAfterNpktPointsAsThePlainWalkDoes) {
  // A table that counts fewer points than its tree holds: both walks stop after NPKT.
  for (int32_t npkt : {0, 1, 6, 8, 11}) {
    SCOPED_TRACE(npkt);
    auto m = tree_of(shuffled(ascending(20), 7u));
    m->zaehl.NPKT = npkt;
    const std::vector<int32_t> plain = plain_walk(*m);
    EXPECT_EQ(plain.size(), static_cast<std::size_t>(npkt));
    EXPECT_EQ(walk_ahead(*m), plain);
  }
}

}  // namespace
}  // namespace tarvo8
