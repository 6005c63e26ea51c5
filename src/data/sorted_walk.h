// The walks over the points in ascending order of identifiers, through the point tree's
// IPSORT: the plain one, and one that finds the next points ahead of the visit so that the
// visit can ask early for rows spread over the tables.
#pragma once

#include <cstdint>

#include "data/point_tree.h"
#include "model/model.h"

namespace tarvo8 {

// Visits every point once in ascending order of identifiers; the walk stops after NPKT
// points, so a damaged tree cannot keep it going.
template <class Visit>
void for_each_point_sorted(const Points& pts, const ZAEHL& zaehl, Visit&& visit) {
  int32_t n = 0;
  int32_t k = IPSORT(0, pts, zaehl);
  while (k != 0 && n < zaehl.NPKT) {
    ++n;
    visit(k);
    k = IPSORT(k, pts, zaehl);
  }
}

// The same walk, with the next points found ahead of the visit, so that a visit to points
// spread over the tables (identifiers in mixed order) can ask for their data early: far(k)
// is called while eight points still come before k, near(k) while four do (far data may by
// then hold the links to what near asks for). The points, their order and the bound are
// those of for_each_point_sorted.
template <class Far, class Near, class Visit>
void for_each_point_sorted_ahead(const Points& pts, const ZAEHL& zaehl, Far&& far, Near&& near, Visit&& visit) {
  constexpr int32_t kFar = 8;  // size of the ring of points found but not yet visited
  constexpr int32_t kNear = 4;
  int32_t ring[kFar];
  int32_t found = 0;  // points found so far, at most NPKT
  int32_t k = IPSORT(0, pts, zaehl);
  auto find = [&] {
    if (k == 0 || found >= zaehl.NPKT) return;
    ring[found % kFar] = k;
    far(k);
    ++found;
    k = IPSORT(k, pts, zaehl);
  };
  for (int32_t n = 0; n < kFar; ++n) find();
  for (int32_t n = 0; n < kNear && n < found; ++n) near(ring[n]);
  for (int32_t n = 0; n < found; ++n) {
    if (n + kNear < found) near(ring[(n + kNear) % kFar]);
    visit(ring[n % kFar]);
    find();
  }
}

}  // namespace tarvo8
