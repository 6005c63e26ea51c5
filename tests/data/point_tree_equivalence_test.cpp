// The point search finds the descent's end through an index; these tests run it side by side
// with the plain descent from the root on a second table and require the same K and status
// after every call, and the same links, identifiers, root and count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "data/insertion_orders.h"
#include "data/point_tree.h"
#include "model/model.h"

namespace tarvo8 {
namespace {

using testing_support::ascending;
using testing_support::descending;
using testing_support::shuffled;
using testing_support::zigzag;

// The search as the tree defines it: descend from the root recording the last two steps
// (-P to P's left child, +P to its right child), hang the new point below the end point,
// fold a bare three-point chain.
void descent_search(Model& m, double X, int32_t mode, int32_t& K, int32_t& status) {
  auto& PPKZ = m.pts.PPKZ;
  auto& KPBL = m.pts.KPBL;
  auto& KPBG = m.pts.KPBG;
  int32_t& NPKT = m.zaehl.NPKT;
  int32_t& KPWURZ = m.pbaum.KPWURZ;
  if (NPKT == 0) {
    K = 0;
    status = 2;
    if (mode != 1) return;
    if (m.kapaz.MAXPKT < 1) {
      status = 3;
      return;
    }
    NPKT = 1;
    KPBL(1) = 0;
    KPBG(1) = 0;
    PPKZ(1) = X;
    KPWURZ = 1;
    K = 1;
    return;
  }
  K = KPWURZ;
  int32_t into_k = 0;
  int32_t into_parent = 0;
  while (std::fabs(X - PPKZ(K)) > 0.1) {
    int32_t next = 0;
    int32_t rec = 0;
    if (X < PPKZ(K) && KPBL(K) > 0) {
      next = KPBL(K);
      rec = -K;
    } else if (X > PPKZ(K) && KPBG(K) > 0) {
      next = KPBG(K);
      rec = K;
    } else {
      break;
    }
    into_parent = into_k;
    into_k = rec;
    K = next;
  }
  if (std::fabs(X - PPKZ(K)) <= 0.1) {
    status = 1;
    return;
  }
  if (mode != 1) {
    K = 0;
    status = 2;
    return;
  }
  if (NPKT >= m.kapaz.MAXPKT) {
    status = 3;
    return;
  }
  const int32_t N = ++NPKT;
  PPKZ(N) = X;
  const bool n_right = X > PPKZ(K);
  if (n_right) {
    KPBG(N) = KPBG(K);
    KPBL(N) = -K;
    KPBG(K) = N;
  } else {
    KPBL(N) = KPBL(K);
    KPBG(N) = -K;
    KPBL(K) = N;
  }
  if (into_k != 0) {
    const int32_t P = std::abs(into_k);
    const bool k_right = into_k > 0;
    int32_t top = 0;
    if (n_right && !k_right && KPBL(K) <= 0 && KPBG(P) <= 0) {  // left-right
      KPBL(N) = K;
      KPBG(N) = P;
      KPBG(K) = -N;
      KPBL(P) = -N;
      top = N;
    } else if (n_right && k_right && KPBL(K) <= 0 && KPBL(P) <= 0) {  // right-right
      KPBL(K) = P;
      KPBG(P) = -K;
      top = K;
    } else if (!n_right && !k_right && KPBG(K) <= 0 && KPBG(P) <= 0) {  // left-left
      KPBG(K) = P;
      KPBL(P) = -K;
      top = K;
    } else if (!n_right && k_right && KPBG(K) <= 0 && KPBL(P) <= 0) {  // right-left
      KPBL(N) = P;
      KPBG(N) = K;
      KPBG(P) = -N;
      KPBL(K) = -N;
      top = N;
    }
    if (top != 0) {
      if (into_parent < 0) {
        KPBL(-into_parent) = top;
      } else if (into_parent > 0) {
        KPBG(into_parent) = top;
      } else {
        KPWURZ = top;
      }
    }
  }
  K = N;
  status = 2;
}

struct Op {
  double x;
  int32_t mode;
};

class PointTreeEquivalence : public ::testing::Test {
 protected:
  // One call on both tables; with `full` the tables are compared after it, else only the
  // results, the count and the root (for long sequences, whose tables are compared every so
  // many calls).
  void call(const Op& op, bool full = true) {
    int32_t kf = -7;
    int32_t sf = -7;
    int32_t kr = -9;
    int32_t sr = -9;
    IPSUCH(fast->pts, fast->zaehl, fast->pbaum, fast->kapaz, op.x, op.mode, kf, sf);
    descent_search(*ref, op.x, op.mode, kr, sr);
    ++calls;
    ASSERT_EQ(sf, sr) << "call " << calls << " x " << op.x << " mode " << op.mode;
    ASSERT_EQ(kf, kr) << "call " << calls << " x " << op.x << " mode " << op.mode;
    ++by_status[sf];

    ASSERT_EQ(fast->zaehl.NPKT, ref->zaehl.NPKT) << "call " << calls;
    ASSERT_EQ(fast->pbaum.KPWURZ, ref->pbaum.KPWURZ) << "call " << calls;
    if (full) {
      ASSERT_TRUE(same_tables()) << "call " << calls << " x " << op.x << " mode " << op.mode;
    }
  }
  void run(const std::vector<Op>& ops, int full_every = 1) {
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const bool full = full_every == 1 || i % static_cast<std::size_t>(full_every) == 0 || i + 1 == ops.size();
      call(ops[i], full);
      if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_TRUE(same_tables());
    ASSERT_TRUE(same_walk());
    if (indexed()) {
      ASSERT_TRUE(index_sound());
    }
  }
  // Both tables start a new run, the way the sections reader does: only the count is reset.
  void new_run() {
    fast->zaehl.NPKT = 0;
    ref->zaehl.NPKT = 0;
  }
  // The search went through its index on the last calls, rather than walking the tree.
  bool indexed() const {
    return fast->pts.KPIOK && fast->pts.KPIN == fast->zaehl.NPKT && fast->pts.KPIT == fast->pbaum.KPWURZ;
  }
  void set_capacity(int32_t maxpkt) {
    fast->kapaz.MAXPKT = maxpkt;
    ref->kapaz.MAXPKT = maxpkt;
  }

  // Identifiers bit for bit, links, over every entry the search may have written.
  ::testing::AssertionResult same_tables() const {
    const int32_t n = std::min(std::max(fast->zaehl.NPKT, ref->zaehl.NPKT) + 1, kMaxPkt);
    const auto bytes = static_cast<std::size_t>(n);
    if (std::memcmp(fast->pts.PPKZ.data(), ref->pts.PPKZ.data(), bytes * sizeof(double)) == 0 &&
        std::memcmp(fast->pts.KPBL.data(), ref->pts.KPBL.data(), bytes * sizeof(int32_t)) == 0 &&
        std::memcmp(fast->pts.KPBG.data(), ref->pts.KPBG.data(), bytes * sizeof(int32_t)) == 0)
      return ::testing::AssertionSuccess();
    for (int32_t k = 1; k <= n; ++k) {
      if (std::memcmp(&fast->pts.PPKZ(k), &ref->pts.PPKZ(k), sizeof(double)) != 0)
        return ::testing::AssertionFailure() << "PPKZ(" << k << ") " << fast->pts.PPKZ(k) << " vs " << ref->pts.PPKZ(k);
      if (fast->pts.KPBL(k) != ref->pts.KPBL(k))
        return ::testing::AssertionFailure() << "KPBL(" << k << ") " << fast->pts.KPBL(k) << " vs " << ref->pts.KPBL(k);
      if (fast->pts.KPBG(k) != ref->pts.KPBG(k))
        return ::testing::AssertionFailure() << "KPBG(" << k << ") " << fast->pts.KPBG(k) << " vs " << ref->pts.KPBG(k);
    }
    return ::testing::AssertionFailure() << "tables differ";
  }
  // The index of the fast table, while in step, holds all NPKT points once each in blocks of
  // ascending identifiers, equal to PPKZ; every block but a lone one at least half full,
  // its place's smallest identifier its first; and every point entered into the hash is
  // reachable by its identifier through it.
  ::testing::AssertionResult index_sound() const {
    const Points& p = fast->pts;
    const int32_t n = fast->zaehl.NPKT;
    const int32_t W = p.KPIW;
    if (W < 1 || W > kIndexBlocks) return ::testing::AssertionFailure() << W << " blocks";
    std::vector<int32_t> order;
    std::vector<bool> block_seen(static_cast<std::size_t>(W) + 1, false);
    for (int32_t j = 1; j <= W; ++j) {
      const int32_t b = p.KPIO(j);
      if (b < 1 || b > W || block_seen[static_cast<std::size_t>(b)])
        return ::testing::AssertionFailure() << "block " << b << " at place " << j;
      block_seen[static_cast<std::size_t>(b)] = true;
      const int32_t count = p.KPIZ(b);
      if (count < (W > 1 ? kIndexBlockSize / 2 : 1) || count > kIndexBlockSize)
        return ::testing::AssertionFailure() << count << " identifiers in block " << b;
      if (std::memcmp(&p.KPIM(j), &p.KPIX(b).key[0], sizeof(double)) != 0)
        return ::testing::AssertionFailure() << "smallest identifier of place " << j;
      for (int32_t i = 0; i < count; ++i) {
        const int32_t k = p.KPIX(b).point[i];
        if (k < 1 || k > n) return ::testing::AssertionFailure() << "point " << k << " in block " << b;
        if (std::memcmp(&p.KPIX(b).key[i], &p.PPKZ(k), sizeof(double)) != 0)
          return ::testing::AssertionFailure() << "key of point " << k;
        order.push_back(k);
      }
    }
    if (static_cast<int32_t>(order.size()) != n)
      return ::testing::AssertionFailure() << order.size() << " index entries for " << n << " points";
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (!(p.PPKZ(order[i - 1]) < p.PPKZ(order[i]))) return ::testing::AssertionFailure() << "keys out of order at " << i;
    }
    // The hash table takes the points up to the last search alone.
    if (p.KPHN < 0 || p.KPHN > n) return ::testing::AssertionFailure() << "KPHN " << p.KPHN;
    for (int32_t k = 1; k <= p.KPHN; ++k) {
      const int32_t h = hashed_point(p, fast->zaehl, p.PPKZ(k));
      if (h != k) return ::testing::AssertionFailure() << "the hash gives point " << h << " for point " << k;
    }
    return ::testing::AssertionSuccess();
  }
  static std::vector<int32_t> walk(const Model& m) {
    std::vector<int32_t> out;
    for (int32_t k = IPSORT(0, m.pts, m.zaehl); k != 0; k = IPSORT(k, m.pts, m.zaehl)) {
      out.push_back(k);
      if (static_cast<int32_t>(out.size()) > m.zaehl.NPKT + 2) break;  // a cycle
    }
    return out;
  }
  ::testing::AssertionResult same_walk() const {
    const std::vector<int32_t> a = walk(*fast);
    const std::vector<int32_t> b = walk(*ref);
    if (a == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "walks differ: " << a.size() << " vs " << b.size() << " points";
  }

  std::unique_ptr<Model> fast = std::make_unique<Model>();
  std::unique_ptr<Model> ref = std::make_unique<Model>();
  long calls = 0;
  long by_status[4] = {0, 0, 0, 0};
};

// ---- Insertion orders (identifiers in the form district * 100000 + number) ----

// Whole numbers over many districts, repeats allowed.
std::vector<double> random_ids(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> district(0, 99999);
  std::uniform_int_distribution<int> number(1, 99999);
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(district(gen) * 100000.0 + number(gen));
  return v;
}
// Districts of consecutive numbers, as a sections file names them line by line: each district
// ascending or descending, the districts in random order, or all of them interleaved.
std::vector<double> clustered(int districts, int per, bool interleave, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<int> order(static_cast<std::size_t>(districts));
  std::iota(order.begin(), order.end(), 1);
  std::shuffle(order.begin(), order.end(), gen);
  std::vector<std::vector<double>> runs;
  for (int d : order) {
    std::vector<double> r = ascending(per, d * 100000.0 + 1.0, 1.0);
    if (gen() % 3 == 0) std::reverse(r.begin(), r.end());
    runs.push_back(r);
  }
  std::vector<double> v;
  if (interleave) {
    for (int i = 0; i < per; ++i)
      for (const auto& r : runs) v.push_back(r[static_cast<std::size_t>(i)]);
  } else {
    for (const auto& r : runs) v.insert(v.end(), r.begin(), r.end());
  }
  return v;
}
// Rising runs broken by jumps back, each point named again now and then.
std::vector<double> runs_with_repeats(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<double> v;
  double x = 3500100000.0;
  for (int i = 0; i < n; ++i) {
    if (gen() % 40 == 0) x -= static_cast<double>(gen() % 5000);
    x += 1.0 + static_cast<double>(gen() % 3);
    v.push_back(x);
    if (i > 10 && gen() % 4 == 0) v.push_back(v[v.size() - 1 - gen() % 10]);
  }
  return v;
}
// Any doubles with gaps around the tolerance (0.05 to 0.25), so that a search often has an
// identifier within 0.1 on both sides or just beyond it.
std::vector<double> close_spacing(int n, double lo_gap, double hi_gap, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> gap(lo_gap, hi_gap);
  std::vector<double> v;
  double x = 777.0;
  for (int i = 0; i < n; ++i) {
    x += gap(gen);
    v.push_back(x);
  }
  return shuffled(v, seed + 1);
}

std::vector<double> tenths(int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(0.1 * (i - n / 2));
  return v;
}

// Inserts in the given order; after each, searches (mode 2) for identifiers present, near
// (within the tolerance or just beyond it), absent between neighbours, beyond both ends, and
// now and then an insert of a present one.
std::vector<Op> with_lookups(const std::vector<double>& ids, unsigned seed, int lookups = 3) {
  std::mt19937 gen(seed);
  const double offsets[] = {0.0, 0.05, -0.05, 0.0999, -0.0999, 0.1, -0.1, 0.1001, -0.1001, 0.15, -0.15, 0.5, -3.0, 5.0};
  std::vector<Op> ops;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ops.push_back({ids[i], 1});
    for (int j = 0; j < lookups; ++j) {
      const double x = ids[gen() % (i + 1)];
      const double off = offsets[gen() % std::size(offsets)];
      ops.push_back({x + off, gen() % 8 == 0 ? 1 : 2});
    }
    if (i % 97 == 0) {
      ops.push_back({-1e12, 2});
      ops.push_back({1e12, 2});
    }
  }
  return ops;
}
std::vector<Op> inserts(const std::vector<double>& ids) {
  std::vector<Op> ops;
  for (double x : ids) ops.push_back({x, 1});
  return ops;
}

TEST_F(PointTreeEquivalence, ManyInsertionOrdersWithSearchesBetween) {
  struct Sequence {
    std::string name;
    std::vector<double> ids;
  };
  const std::vector<Sequence> sequences = {
      {"ascending", ascending(2500)},
      {"descending", descending(2500)},
      {"zigzag", zigzag(2500)},
      {"shuffled 1", shuffled(ascending(2500), 1)},
      {"shuffled 2", shuffled(ascending(2500), 2)},
      {"random districts", random_ids(2500, 3)},
      {"random repeats", [] {
         std::vector<double> pool = random_ids(300, 4);
         std::mt19937 gen(5);
         std::vector<double> v;
         for (int i = 0; i < 2500; ++i) v.push_back(pool[gen() % pool.size()]);
         return v;
       }()},
      {"districts in turn", clustered(25, 100, false, 6)},
      {"districts interleaved", clustered(25, 100, true, 7)},
      {"rising runs with repeats", runs_with_repeats(2500, 8)},
      {"0.05 apart ascending", ascending(2500, 100.0, 0.05)},
      {"0.05 apart shuffled", shuffled(ascending(2500, 100.0, 0.05), 9)},
      {"0.15 apart ascending", ascending(2500, 100.0, 0.15)},
      {"0.15 apart shuffled", shuffled(ascending(2500, 100.0, 0.15), 10)},
      {"gaps 0.05 to 0.25", close_spacing(2500, 0.05, 0.25, 11)},
      {"gaps 0.09 to 0.11", close_spacing(2500, 0.09, 0.11, 12)},
      // Multiples of 0.1 lie a rounded 0.1 apart, some within the tolerance, some just beyond.
      {"tenths ascending", tenths(2500)},
      {"tenths shuffled", shuffled(tenths(2500), 13)},
      {"negative and infinite",
       {0.0, -5.0, std::numeric_limits<double>::infinity(), 5.0, -std::numeric_limits<double>::infinity(), -2.0,
        -1e300, 1e300, -0.05, 3.0, std::numeric_limits<double>::infinity(), 2.95, 7.0}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    new_run();
    run(with_lookups(s.ids, 100u + static_cast<unsigned>(s.ids.size())));
    if (HasFatalFailure()) return;
    EXPECT_EQ(indexed(), std::all_of(s.ids.begin(), s.ids.end(), [](double x) { return std::isfinite(x); }));
  }
  // Every outcome occurred.
  EXPECT_GT(by_status[1], 1000);
  EXPECT_GT(by_status[2], 1000);
}

// Every order of up to seven identifiers, each followed by searches at and between them.
TEST_F(PointTreeEquivalence, EveryOrderOfFewIdentifiers) {
  for (int n = 1; n <= 7; ++n) {
    std::vector<double> ids = ascending(n, 10.0, 10.0);
    do {
      new_run();
      std::vector<Op> ops = inserts(ids);
      for (int i = 0; i <= n + 1; ++i) {
        ops.push_back({10.0 * i, 2});
        ops.push_back({10.0 * i + 5.0, 2});
        ops.push_back({10.0 * i + 0.1, 2});
      }
      SCOPED_TRACE(::testing::PrintToString(ids));
      run(ops);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(indexed());
    } while (std::next_permutation(ids.begin(), ids.end()));
  }
}

// Searches before the first insert change nothing; the tables of an earlier run, its index
// included, give way to the next run's first insert; other modes only search.
TEST_F(PointTreeEquivalence, SearchesOnAnEmptyTableAndRunsAfterRuns) {
  run({{5.0, 2}, {5.0, 0}, {5.0, 3}});
  EXPECT_EQ(fast->zaehl.NPKT, 0);
  for (unsigned r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    new_run();
    std::vector<double> ids = r % 2 == 0 ? random_ids(800, 20 + r) : ascending(600 + 100 * static_cast<int>(r));
    std::vector<Op> ops = with_lookups(ids, 30 + r, 2);
    ops.insert(ops.begin(), Op{ids[0], 3});  // mode 3 on the empty table
    ops.push_back(Op{ids[1], 0});
    ops.push_back({ids[1] + 1.0, 3});
    run(ops);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(indexed());
  }
  // A run that ends after fewer points than the last one, whose root number it can share.
  new_run();
  run(inserts({10.0, 20.0, 30.0, 40.0}));
  new_run();
  run(with_lookups({40.0, 30.0, 20.0, 10.0, 25.0}, 40));
  EXPECT_TRUE(indexed());
}

TEST_F(PointTreeEquivalence, InsertsIntoAFullTable) {
  struct Case {
    int32_t maxpkt;
    std::vector<double> ids;
  };
  const Case cases[] = {
      {0, {1.0, 2.0}},
      {1, {1.0, 2.0, 1.0, 0.5}},
      {3, {10.0, 20.0, 30.0, 40.0, 5.0, 20.0}},
      {400, ascending(700)},
      {400, descending(700)},
      {400, shuffled(ascending(700), 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxpkt);
    new_run();
    set_capacity(c.maxpkt);
    by_status[3] = 0;
    run(with_lookups(c.ids, 51, 2));
    if (HasFatalFailure()) return;
    EXPECT_EQ(fast->zaehl.NPKT, std::min<int32_t>(c.maxpkt, static_cast<int32_t>(c.ids.size())));
    EXPECT_GT(by_status[3], 0);
    EXPECT_EQ(indexed(), c.maxpkt > 0);
  }
  set_capacity(kMaxPkt);
}

// A NaN matches no identifier and is hung below the root, which breaks the order; from then
// on the search walks the tree, with the same result as the descent.
TEST_F(PointTreeEquivalence, ANotANumberIdentifier) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<Op> ops = with_lookups(shuffled(ascending(300), 60), 61, 2);
  ops.insert(ops.begin() + 200, {{nan, 2}, {nan, 1}, {nan, 1}});
  std::vector<Op> more = with_lookups(shuffled(ascending(300, 1200005.0), 62), 63, 2);
  ops.insert(ops.end(), more.begin(), more.end());
  run(ops);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(indexed());
  new_run();
  run(with_lookups({nan, 5.0, 1.0, 9.0, 3.0}, 64));
  if (HasFatalFailure()) return;
  EXPECT_FALSE(indexed());
  new_run();  // the next run's first insert starts the index again
  run(with_lookups(ascending(500), 65, 2));
  EXPECT_TRUE(indexed());
}

// A tree the search did not build: linked by hand, or taken over from another table. The
// search must notice that its index does not belong to it.
TEST_F(PointTreeEquivalence, ATreeLinkedByOthers) {
  // The fast table first holds a run of its own, of the same size.
  run(inserts(shuffled(ascending(500, 9000000.0), 70)));
  if (HasFatalFailure()) return;
  // Another run built by the descent alone, copied over the fast table.
  new_run();
  for (const Op& op : inserts(shuffled(ascending(500), 71))) {
    int32_t k = 0;
    int32_t s = 0;
    descent_search(*ref, op.x, op.mode, k, s);
  }
  for (int32_t k = 1; k <= ref->zaehl.NPKT; ++k) {
    fast->pts.PPKZ(k) = ref->pts.PPKZ(k);
    fast->pts.KPBL(k) = ref->pts.KPBL(k);
    fast->pts.KPBG(k) = ref->pts.KPBG(k);
  }
  fast->zaehl.NPKT = ref->zaehl.NPKT;
  fast->pbaum.KPWURZ = ref->pbaum.KPWURZ;
  run(with_lookups(shuffled(ascending(300, 1200005.0), 72), 73, 2));
  if (HasFatalFailure()) return;
  EXPECT_FALSE(indexed());
  // Three points linked by hand as a chain 1 -> 2 -> 3, which no insert would leave.
  new_run();
  for (Model* m : {fast.get(), ref.get()}) {
    m->zaehl.NPKT = 3;
    m->pbaum.KPWURZ = 1;
    m->pts.PPKZ(1) = 10.0;
    m->pts.PPKZ(2) = 20.0;
    m->pts.PPKZ(3) = 30.0;
    m->pts.KPBL(1) = 0;
    m->pts.KPBG(1) = 2;
    m->pts.KPBL(2) = -1;
    m->pts.KPBG(2) = 3;
    m->pts.KPBL(3) = -2;
    m->pts.KPBG(3) = 0;
  }
  run(with_lookups({40.0, 35.0, 5.0, 25.0, 20.0, 50.0}, 74));
  EXPECT_FALSE(indexed());
}

// Long sequences: every call's result, the tables every 1000 calls. A table of the run's full
// size in mixed order, with inserts beyond it; the ascending order is kept shorter by the cost
// of the descent it is compared with.
TEST_F(PointTreeEquivalence, TablesOfTheFullSize) {
  std::vector<double> ids = random_ids(kMaxPkt + 2000, 80);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ASSERT_GT(ids.size(), static_cast<std::size_t>(kMaxPkt));
  std::vector<double> mixed = shuffled(ids, 81);
  std::vector<Op> ops = with_lookups(mixed, 82, 1);
  run(ops, 1000);
  if (HasFatalFailure()) return;
  EXPECT_EQ(fast->zaehl.NPKT, kMaxPkt);
  EXPECT_TRUE(indexed());
}

TEST_F(PointTreeEquivalence, LongAscendingSequence) {
  run(with_lookups(ascending(6000), 83, 1), 1000);
  EXPECT_TRUE(indexed());
}

}  // namespace
}  // namespace tarvo8

namespace tarvo8 {
namespace {

// A sections file names the end point of one section as the start point of the next: the
// search for the point it found last, exactly, comes first. The same point named again, just
// within or beyond the tolerance, and the same identifier after other searches and inserts.
TEST_F(PointTreeEquivalence, ThePointOfTheLastSearchNamedAgain) {
  for (const auto& ids : {shuffled(ascending(3000), 21), ascending(3000), runs_with_repeats(3000, 22)}) {
    new_run();
    std::vector<Op> ops;
    std::mt19937 gen(23);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      ops.push_back({ids[i], 1});
      ops.push_back({ids[i], 1});                 // again, exactly: an insert that finds it
      ops.push_back({ids[i], 2});                 // and a search
      if (gen() % 3 == 0) ops.push_back({ids[i] + 0.05, 1});   // within the tolerance
      if (gen() % 5 == 0) ops.push_back({ids[i] + 0.1001, 2});  // just beyond
      if (i > 0 && gen() % 4 == 0) ops.push_back({ids[i - 1], 1});
    }
    run(ops);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(indexed());
  }
}

}  // namespace
}  // namespace tarvo8

namespace tarvo8 {
namespace {

// The hash table's slots belong to the run that entered them: the next run holds one live slot
// per point entered and finds none of an earlier run's identifiers, also when the run numbers
// wrap around.
TEST_F(PointTreeEquivalence, TheHashTableStartsAfreshWithEveryRun) {
  const std::vector<double> first = shuffled(ascending(700, 5000000.0), 90);
  const std::vector<double> second = shuffled(ascending(700, 8000000.0), 91);
  // Live slots: exactly one per point entered.
  auto live = [&] {
    int n = 0;
    for (int s = 1; s <= kPointHashSize; ++s) n += fast->pts.KPHT(s).run == fast->pts.KPHR ? 1 : 0;
    return n;
  };
  for (const uint32_t run_number : {5u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(run_number);
    new_run();
    fast->pts.KPHR = run_number;
    run(with_lookups(first, 92, 1));
    if (HasFatalFailure()) return;
    // A search alone that passes the point found last takes every point in.
    fast->pts.KPIC = 0;
    call({first[0], 2});
    if (HasFatalFailure()) return;
    EXPECT_EQ(fast->pts.KPHN, fast->zaehl.NPKT);
    EXPECT_EQ(live(), fast->pts.KPHN);
    new_run();
    run(with_lookups(second, 93, 1));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(indexed());
    EXPECT_NE(fast->pts.KPHR, 0u);
    EXPECT_EQ(live(), fast->pts.KPHN);
    for (double x : first) EXPECT_EQ(hashed_point(fast->pts, fast->zaehl, x), 0) << x;
  }
}

}  // namespace
}  // namespace tarvo8
