// LLU by a point-indexed map against the search of every node for every line end.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "network/line_quantities.h"

namespace tarvo8 {
namespace {

TEST(LineEnds, MapGivesWhatTheSearchGivesAndLeavesItsWorkTableZero) {
  std::mt19937 rng(4711);
  auto fast = std::make_unique<Model>();
  auto ref = std::make_unique<Model>();
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    const int32_t npkt = 10 + static_cast<int32_t>(rng() % 3000);
    const int32_t nknot = 1 + static_cast<int32_t>(rng() % std::min<uint32_t>(1500, npkt));
    const int32_t nlin = static_cast<int32_t>(rng() % 4001);
    std::uniform_int_distribution<int32_t> point(1, npkt), node(1, nknot);
    for (Model* m : {fast.get(), ref.get()}) {
      m->zaehl.NKNOT = nknot;
      m->zaehl.NLIN = nlin;
    }
    for (int32_t j = 1; j <= nknot; ++j) {
      // Mostly distinct node points, now and then one twice (the later position counts).
      const int32_t p = rng() % 50 == 0 && j > 1 ? fast->nod.LUP(node(rng) % (j - 1) + 1) : point(rng);
      fast->nod.LUP(j) = ref->nod.LUP(j) = p;
    }
    for (int32_t l = 1; l <= nlin; ++l) {
      // Ends at nodes; sometimes at a point that is no node or at no point at all, where the
      // old unknown number stays.
      auto end = [&]() -> int32_t {
        const uint32_t r = rng() % 20;
        if (r == 0) return point(rng);
        if (r == 1) return 0;
        return fast->nod.LUP(node(rng));
      };
      const int32_t p1 = end(), p2 = end();
      const int32_t old1 = static_cast<int32_t>(rng() % 100), old2 = static_cast<int32_t>(rng() % 100);
      for (Model* m : {fast.get(), ref.get()}) {
        m->lin.LLP1(l) = p1;
        m->lin.LLP2(l) = p2;
        m->lin.LLU1(l) = old1;
        m->lin.LLU2(l) = old2;
      }
    }
    LLU(fast->lin, fast->nod, fast->zaehl, fast->pts.KPUN);
    LLU_by_search(ref->lin, ref->nod, ref->zaehl);
    for (int32_t l = 1; l <= nlin; ++l) {
      ASSERT_EQ(fast->lin.LLU1(l), ref->lin.LLU1(l)) << "line " << l;
      ASSERT_EQ(fast->lin.LLU2(l), ref->lin.LLU2(l)) << "line " << l;
    }
    for (int32_t k = 1; k <= kMaxPkt; ++k) ASSERT_EQ(fast->pts.KPUN(k), 0) << "point " << k;
  }
}

}  // namespace
}  // namespace tarvo8
