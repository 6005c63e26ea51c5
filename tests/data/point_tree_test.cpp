#include "data/insertion_orders.h"
#include "data/point_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"

namespace tarvo8 {
namespace {

using testing_support::ascending;
using testing_support::descending;
using testing_support::shuffled;
using testing_support::zigzag;

struct Result {
  int32_t K;
  int32_t status;
};

// A point table with its tree, on the heap.
class PointTree : public ::testing::Test {
 protected:
  Result ipsuch(double x, int32_t mode) {
    Result r{-12345, -12345};
    IPSUCH(m->pts, m->zaehl, m->pbaum, m->kapaz, x, mode, r.K, r.status);
    return r;
  }
  Result insert(double x) { return ipsuch(x, 1); }
  Result find(double x) { return ipsuch(x, 2); }
  void clear() {
    m->zaehl.NPKT = 0;
    m->pbaum.KPWURZ = 0;
  }
  void insert_all(const std::vector<double>& xs) {
    for (double x : xs) {
      const Result r = insert(x);
      ASSERT_EQ(r.status, 2) << x;
    }
  }
  std::vector<int32_t> walk() {
    std::vector<int32_t> out;
    for (int32_t k = IPSORT(0, m->pts, m->zaehl); k != 0; k = IPSORT(k, m->pts, m->zaehl)) {
      out.push_back(k);
      if (static_cast<int32_t>(out.size()) > m->zaehl.NPKT) break;  // a cycle: stop, the test fails
    }
    return out;
  }
  // Largest number of points on a path from the root along child links.
  int depth() const {
    int best = 0;
    std::vector<std::pair<int32_t, int>> stack{{m->pbaum.KPWURZ, 1}};
    while (!stack.empty()) {
      auto [k, d] = stack.back();
      stack.pop_back();
      best = std::max(best, d);
      if (m->pts.KPBL(k) > 0) stack.push_back({m->pts.KPBL(k), d + 1});
      if (m->pts.KPBG(k) > 0) stack.push_back({m->pts.KPBG(k), d + 1});
    }
    return best;
  }
  // In-order sequence over child links only, independent of the threads.
  std::vector<int32_t> in_order() const {
    std::vector<int32_t> out;
    std::vector<int32_t> stack;
    int32_t k = m->pbaum.KPWURZ;
    while (k > 0 || !stack.empty()) {
      while (k > 0) {
        stack.push_back(k);
        k = m->pts.KPBL(k);
      }
      k = stack.back();
      stack.pop_back();
      out.push_back(k);
      k = m->pts.KPBG(k);
    }
    return out;
  }

  std::unique_ptr<Model> m = std::make_unique<Model>();
};

TEST_F(PointTree, ThreeInsertionsAndTheirRebalancing) {
  struct Case {
    std::vector<double> ids;
    int32_t root;
    int32_t kpbl[3];
    int32_t kpbg[3];
  };
  // Links of 10,30,20 and 30,20,10 follow from the four chain cases by hand: right-left makes
  // the new point the root, left-left its parent.
  const Case cases[] = {
      {{10, 20, 30}, 2, {0, 1, -2}, {-2, 3, 0}},
      {{30, 10, 20}, 3, {-3, 0, 2}, {0, -3, 1}},
      {{10, 30, 20}, 3, {0, -3, 1}, {-3, 0, 2}},
      {{30, 20, 10}, 2, {-2, 3, 0}, {0, 1, -2}},
  };
  for (const Case& c : cases) {
    clear();
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      const Result r = insert(c.ids[i]);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.K, static_cast<int32_t>(i) + 1);  // numbered in order of insertion
    }
    const std::string label = std::to_string(c.ids[0]) + "," + std::to_string(c.ids[1]);
    EXPECT_EQ(m->zaehl.NPKT, 3) << label;
    EXPECT_EQ(m->pbaum.KPWURZ, c.root) << label;
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(m->pts.PPKZ(i), c.ids[static_cast<std::size_t>(i - 1)]) << label;
      EXPECT_EQ(m->pts.KPBL(i), c.kpbl[i - 1]) << label << " point " << i;
      EXPECT_EQ(m->pts.KPBG(i), c.kpbg[i - 1]) << label << " point " << i;
    }
  }
}

TEST_F(PointTree, IdentifiersWithinATenthAreOnePoint) {
  insert(100.0);
  EXPECT_EQ(find(100.05).status, 1);
  EXPECT_EQ(find(100.05).K, 1);
  EXPECT_EQ(find(99.95).K, 1);
  const Result far = find(100.2);
  EXPECT_EQ(far.status, 2);
  EXPECT_EQ(far.K, 0);
  // An insert of a near identifier finds the point and adds nothing.
  const Result near = insert(100.05);
  EXPECT_EQ(near.status, 1);
  EXPECT_EQ(near.K, 1);
  EXPECT_EQ(m->zaehl.NPKT, 1);
  EXPECT_EQ(m->pts.PPKZ(1), 100.0);
  EXPECT_EQ(insert(100.2).status, 2);
  EXPECT_EQ(m->zaehl.NPKT, 2);
}

TEST_F(PointTree, SearchOnAnEmptyTreeTouchesNothing) {
  m->pts.PPKZ(1) = 7.0;
  m->pts.KPBL(1) = 5;
  m->pts.KPBG(1) = -4;
  m->pbaum.KPWURZ = 9;
  const Result r = find(7.0);
  EXPECT_EQ(r.K, 0);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(m->zaehl.NPKT, 0);
  EXPECT_EQ(m->pts.PPKZ(1), 7.0);
  EXPECT_EQ(m->pts.KPBL(1), 5);
  EXPECT_EQ(m->pts.KPBG(1), -4);
  EXPECT_EQ(m->pbaum.KPWURZ, 9);
  // The walk of an empty table yields nothing, whatever the links hold.
  EXPECT_EQ(IPSORT(0, m->pts, m->zaehl), 0);
}

TEST_F(PointTree, InsertIntoAFullTableChangesNothing) {
  m->kapaz.MAXPKT = 3;
  insert_all({50, 20, 80});
  std::vector<double> ppkz;
  std::vector<int32_t> kpbl;
  std::vector<int32_t> kpbg;
  for (int i = 1; i <= 4; ++i) {
    ppkz.push_back(m->pts.PPKZ(i));
    kpbl.push_back(m->pts.KPBL(i));
    kpbg.push_back(m->pts.KPBG(i));
  }
  const int32_t root = m->pbaum.KPWURZ;
  for (double x : {10.0, 30.0, 60.0, 90.0}) {
    EXPECT_EQ(insert(x).status, 3) << x;
  }
  EXPECT_EQ(m->zaehl.NPKT, 3);
  EXPECT_EQ(m->pbaum.KPWURZ, root);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(m->pts.PPKZ(i), ppkz[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(m->pts.KPBL(i), kpbl[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(m->pts.KPBG(i), kpbg[static_cast<std::size_t>(i - 1)]);
  }
  // Points that exist are still found by an insert.
  const Result again = insert(20.0);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.K, 2);

  // No room at all: even the first insert is refused.
  clear();
  m->kapaz.MAXPKT = 0;
  EXPECT_EQ(insert(1.0).status, 3);
  EXPECT_EQ(m->zaehl.NPKT, 0);
}

TEST_F(PointTree, WalkOfOnePoint) {
  insert(4711.0);
  EXPECT_EQ(m->pbaum.KPWURZ, 1);
  EXPECT_EQ(IPSORT(0, m->pts, m->zaehl), 1);
  EXPECT_EQ(IPSORT(-3, m->pts, m->zaehl), 1);
  EXPECT_EQ(IPSORT(1, m->pts, m->zaehl), 0);
}

// Insertion orders of n distinct identifiers.
// Whole-number identifiers drawn at random over several districts (duplicates removed, first
// occurrence kept).
std::vector<double> random_ids(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> district(0, 99999);
  std::uniform_int_distribution<int> number(1, 99999);
  std::vector<double> v;
  std::vector<double> seen;
  while (static_cast<int>(v.size()) < n) {
    const double x = district(gen) * 100000.0 + number(gen);
    if (std::find(seen.begin(), seen.end(), x) != seen.end()) continue;
    seen.push_back(x);
    v.push_back(x);
  }
  return v;
}

TEST_F(PointTree, SortedWalkVisitsEveryPointOnceInAscendingOrder) {
  struct Order {
    std::string name;
    std::vector<double> ids;
  };
  std::vector<Order> orders;
  for (int n : {2, 3, 4, 5, 7, 8, 16, 31, 100, 1000}) {
    orders.push_back({"ascending " + std::to_string(n), ascending(n)});
    orders.push_back({"descending " + std::to_string(n), descending(n)});
    orders.push_back({"zigzag " + std::to_string(n), zigzag(n)});
    for (unsigned seed = 1; seed <= 5; ++seed)
      orders.push_back({"shuffled " + std::to_string(n) + " seed " + std::to_string(seed), shuffled(ascending(n), seed)});
  }
  for (unsigned seed = 11; seed <= 30; ++seed) orders.push_back({"random seed " + std::to_string(seed), random_ids(300, seed)});

  for (const Order& o : orders) {
    SCOPED_TRACE(o.name);
    clear();
    insert_all(o.ids);
    const auto n = static_cast<int32_t>(o.ids.size());
    ASSERT_EQ(m->zaehl.NPKT, n);

    // The point of rank r in ascending order, from the identifiers alone.
    std::vector<int32_t> by_rank(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) by_rank[static_cast<std::size_t>(i)] = i + 1;
    std::sort(by_rank.begin(), by_rank.end(),
              [&](int32_t a, int32_t b) { return o.ids[static_cast<std::size_t>(a - 1)] < o.ids[static_cast<std::size_t>(b - 1)]; });

    EXPECT_EQ(walk(), by_rank);
    EXPECT_EQ(in_order(), by_rank);

    // Every thread names the neighbour in ascending order (0 beyond the ends).
    for (int32_t r = 0; r < n; ++r) {
      const int32_t k = by_rank[static_cast<std::size_t>(r)];
      const int32_t prev = r > 0 ? by_rank[static_cast<std::size_t>(r - 1)] : 0;
      const int32_t next = r + 1 < n ? by_rank[static_cast<std::size_t>(r + 1)] : 0;
      if (m->pts.KPBL(k) <= 0) {
        EXPECT_EQ(-m->pts.KPBL(k), prev) << "point " << k;
      }
      if (m->pts.KPBG(k) <= 0) {
        EXPECT_EQ(-m->pts.KPBG(k), next) << "point " << k;
      }
    }
    // Every identifier is found as its own point, near ones too; gaps are not found.
    for (int32_t i = 1; i <= n; ++i) {
      const double x = o.ids[static_cast<std::size_t>(i - 1)];
      const Result r = find(x + 0.05);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.K, i);
      const Result gap = find(x + 5.0);
      EXPECT_EQ(gap.status, 2);
      EXPECT_EQ(gap.K, 0);
    }
    // Inserting them again adds nothing.
    for (int32_t i = 1; i <= n; i += 7) EXPECT_EQ(insert(o.ids[static_cast<std::size_t>(i - 1)]).K, i);
    EXPECT_EQ(m->zaehl.NPKT, n);
  }
}

TEST_F(PointTree, SortedInsertsGiveADeepTreeMixedOnesAShallowOne) {
  insert_all(ascending(1000));
  EXPECT_EQ(depth(), 501);
  clear();
  insert_all(descending(1000));
  EXPECT_EQ(depth(), 501);
  // A random order of 1000 gives a depth near that of a random search tree (about 20).
  clear();
  insert_all(shuffled(ascending(1000), 7));
  EXPECT_LT(depth(), 60);
}

// The height-balanced tree helpers: left links R1, right links R2 and balance factors B of
// nodes 1 to n, as the tables below write them, before and after.
struct Balanced {
  std::vector<int32_t> R1, R2, B;
  bool operator==(const Balanced&) const = default;
};

void PrintTo(const Balanced& t, std::ostream* os) {
  auto list = [os](const char* name, const std::vector<int32_t>& v) {
    *os << name << " {";
    for (int32_t x : v) *os << ' ' << x;
    *os << " } ";
  };
  list("R1", t.R1);
  list("R2", t.R2);
  list("B", t.B);
}

TEST(BalancedTree, BalancMarksThePathBelowTheBalancePoint) {
  const struct {
    const char* what;
    std::vector<double> A;
    Balanced before;
    int32_t Q, R, P;
    std::vector<int32_t> B;  // after
    int32_t K, S;
  } cases[] = {
      // 50 (R) has 30 on the left and 60 on the right; 30 -> 40 -> 35 = Q.
      {"right then left", {50, 30, 40, 35, 60}, {{2, 0, 4, 0, 0}, {5, 3, 0, 0, 0}, {-1, 0, 0, 0, 1}}, 4, 1, 4,
       {-1, 1, -1, 0, 1}, 2, 4},
      // Q = 40 under the other 40: equal keys go right.
      {"equal keys", {50, 30, 40, 40, 60}, {{2, 0, 0, 0, 0}, {5, 3, 4, 0, 0}, {-1, 0, 0, 0, 1}}, 4, 1, 4,
       {-1, 1, 1, 0, 1}, 2, 4},
      // Q = 65 on R's right: 70 (left) -> 60 (right) -> 65.
      {"right of R", {50, 70, 60, 65, 20}, {{5, 3, 0, 0, 0}, {2, 0, 4, 0, 0}, {1, 0, 0, 0, -1}}, 4, 1, 4,
       {1, -1, 1, 0, -1}, 2, 4},
      // Q is R's child: nothing to mark.
      {"child of R", {50, 30, 40, 35, 60}, {{2, 0, 0, 0, 0}, {5, 0, 0, 0, 0}, {0, 0, 0, 0, 1}}, 2, 1, 2,
       {0, 0, 0, 0, 1}, 2, 2},
      // The walk stops at P, before Q.
      {"stop at P", {50, 30, 40, 35, 60}, {{2, 0, 4, 0, 0}, {5, 3, 0, 0, 0}, {-1, 0, 0, 0, 1}}, 4, 1, 3,
       {-1, 1, 0, 0, 1}, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Balanced t = c.before;
    int32_t K = -1, S = -1;
    BALANC(c.A.data(), t.B.data(), t.R1.data(), t.R2.data(), 5, c.Q, c.R, K, S, c.P);
    EXPECT_EQ(K, c.K);
    EXPECT_EQ(S, c.S);
    EXPECT_EQ(t, (Balanced{c.before.R1, c.before.R2, c.B}));  // the links stay
  }
}

using Rotation = void (*)(int32_t*, int32_t*, int32_t*, int32_t, int32_t, int32_t, int32_t);

struct RotationCase {
  const char* what;
  Balanced before, after;
};

// Each case rotates at S = 2 below T = 1 with R = 3 (X = 6 for the double rotations).
void rotate(Rotation f, const RotationCase& c) {
  SCOPED_TRACE(c.what);
  Balanced t = c.before;
  f(t.B.data(), t.R1.data(), t.R2.data(), 8, 1, 2, 3);
  EXPECT_EQ(t, c.after);
}

TEST(BalancedTree, AlRotatesALeftHeavyNodeRight) {
  // S = 50 with R = 30 (children 20 = node 5, 40 = node 6) on the left and 60 = node 4 on the
  // right; T = 100 above (S on its left) or 10 (S on its right). 40 moves to S's left.
  const RotationCase cases[] = {
      {"S left of T", {{2, 3, 5, 0, 0, 0, 0, 0}, {0, 4, 6, 0, 0, 0, 0, 0}, {-1, -1, -1, 0, 0, 0, 0, 0}},
       {{3, 6, 5, 0, 0, 0, 0, 0}, {0, 4, 2, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0, 0}}},
      {"S right of T", {{0, 3, 5, 0, 0, 0, 0, 0}, {2, 4, 6, 0, 0, 0, 0, 0}, {1, -1, -1, 0, 0, 0, 0, 0}},
       {{0, 6, 5, 0, 0, 0, 0, 0}, {3, 4, 2, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}}},
  };
  for (const auto& c : cases) rotate(AL, c);
}

TEST(BalancedTree, ArRotatesARightHeavyNodeLeft) {
  // S = 50 with 40 = node 4 on the left and R = 70 (children 60 = node 5, 80 = node 6) on the
  // right. 60 moves to S's right.
  const RotationCase cases[] = {
      {"S right of T", {{0, 4, 5, 0, 0, 0, 0, 0}, {2, 3, 6, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 0}},
       {{0, 4, 2, 0, 0, 0, 0, 0}, {3, 5, 6, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}}},
      {"S left of T", {{2, 4, 5, 0, 0, 0, 0, 0}, {0, 3, 6, 0, 0, 0, 0, 0}, {-1, 1, 1, 0, 0, 0, 0, 0}},
       {{3, 4, 2, 0, 0, 0, 0, 0}, {0, 5, 6, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0, 0}}},
  };
  for (const auto& c : cases) rotate(AR, c);
}

TEST(BalancedTree, BcdlLiftsTheRightChildOfTheLeftChild) {
  // S = 50 with R = 20 on the left (children 10 = node 5 and X = 30) and 70 = node 4 on the
  // right; X has 25 = node 7 and 35 = node 8. X goes up, 25 to R's right, 35 to S's left;
  // X's balance passes to the side that lost X's taller subtree.
  const std::vector<int32_t> r1 = {2, 3, 5, 0, 0, 7, 0, 0}, r2 = {0, 4, 6, 0, 0, 8, 0, 0};
  const std::vector<int32_t> a1 = {6, 8, 5, 0, 0, 3, 0, 0}, a2 = {0, 4, 7, 0, 0, 2, 0, 0};
  const RotationCase cases[] = {
      {"X left-heavy", {r1, r2, {-1, -1, 1, 0, 0, -1, 0, 0}}, {a1, a2, {-1, 1, 0, 0, 0, 0, 0, 0}}},
      {"X balanced", {r1, r2, {-1, -1, 1, 0, 0, 0, 0, 0}}, {a1, a2, {-1, 0, 0, 0, 0, 0, 0, 0}}},
      {"X right-heavy", {r1, r2, {-1, -1, 1, 0, 0, 1, 0, 0}}, {a1, a2, {-1, 0, -1, 0, 0, 0, 0, 0}}},
      {"S right of T", {{0, 3, 5, 0, 0, 7, 0, 0}, {2, 4, 6, 0, 0, 8, 0, 0}, {1, -1, 1, 0, 0, -1, 0, 0}},
       {{0, 8, 5, 0, 0, 3, 0, 0}, {6, 4, 7, 0, 0, 2, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}}},
  };
  for (const auto& c : cases) rotate(BCDL, c);
}

TEST(BalancedTree, BcdrLiftsTheLeftChildOfTheRightChild) {
  // S = 50 with 30 = node 4 on the left and R = 80 on the right (children X = 65 and 90 =
  // node 5); X has 60 = node 7 and 70 = node 8. X goes up, 60 to S's right, 70 to R's left.
  const std::vector<int32_t> r1 = {0, 4, 6, 0, 0, 7, 0, 0}, r2 = {2, 3, 5, 0, 0, 8, 0, 0};
  const std::vector<int32_t> a1 = {0, 4, 8, 0, 0, 2, 0, 0}, a2 = {6, 7, 5, 0, 0, 3, 0, 0};
  const RotationCase cases[] = {
      {"X left-heavy", {r1, r2, {1, 1, -1, 0, 0, -1, 0, 0}}, {a1, a2, {1, 0, 1, 0, 0, 0, 0, 0}}},
      {"X balanced", {r1, r2, {1, 1, -1, 0, 0, 0, 0, 0}}, {a1, a2, {1, 0, 0, 0, 0, 0, 0, 0}}},
      {"X right-heavy", {r1, r2, {1, 1, -1, 0, 0, 1, 0, 0}}, {a1, a2, {1, -1, 0, 0, 0, 0, 0, 0}}},
      {"S left of T", {{2, 4, 6, 0, 0, 7, 0, 0}, {0, 3, 5, 0, 0, 8, 0, 0}, {-1, 1, -1, 0, 0, 1, 0, 0}},
       {{6, 4, 8, 0, 0, 2, 0, 0}, {0, 7, 5, 0, 0, 3, 0, 0}, {-1, -1, 0, 0, 0, 0, 0, 0}}},
  };
  for (const auto& c : cases) rotate(BCDR, c);
}

}  // namespace
}  // namespace tarvo8
