// Threaded search tree over the point identifiers PPKZ, held in the two link arrays KPBL and
// KPBG of the point table: finds or inserts points and walks them in ascending order.
//
// A link > 0 is a child; a link <= 0 is a thread: minus the point that precedes (KPBL) or
// follows (KPBG) in ascending order, 0 at the smallest or largest point. Identifiers within
// 0.1 of each other are one point.
#pragma once

#include <cstdint>

#include "model/model.h"

namespace tarvo8 {

inline constexpr double kPointTolerance = 0.1;

// mode 1 searches and inserts, mode 2 only searches. status 1: found, K the point; 2: not
// found (mode 1: K the new point; mode 2: K = 0); 3: mode 1 found no room (NPKT = MAXPKT).
// The result and the links are those of the descent from the root; the point is found
// through an index over the identifiers (the work tables KPAR, KPI* of Points), so a search
// costs O(log NPKT) however deep the tree, and a search alone (mode 2) finds an identifier
// already in the tree through a hash table of their bits (KPHT) at about constant cost. The
// index follows the tree while only IPSUCH changes the tree's tables after the run's first
// insert; a search that finds it out of step walks the tree instead, and an insert then gives
// the index up until the next first insert.
void IPSUCH(Points& pts, ZAEHL& zaehl, PBAUM& pbaum, const KAPAZ& kapaz, double X, int32_t mode,
            int32_t& K, int32_t& status);

// The point of the run whose identifier has exactly the bits of X, through the search's hash
// table, which holds the points 1 to KPHN (IPSUCH enters the points inserted so far at a
// search without insert); 0 when the table names none. A point named counts only when it exists and still
// holds those bits, so whatever the table holds, a point returned has identifier X. IPSUCH
// trusts it only while its index is in step with the tree.
int32_t hashed_point(const Points& pts, const ZAEHL& zaehl, double X);

// The point after K in ascending order of identifiers (for K <= 0 the smallest point), 0 after
// the largest. An empty table (NPKT = 0) has no points to walk: the result is then 0.
int32_t IPSORT(int32_t K, const Points& pts, const ZAEHL& zaehl);

// A height-balanced tree over keys A with balance factors B (-1 left-heavy, 0, +1 right-heavy)
// and links R1 (left) and R2 (right), 0 for no child; arrays indexed from 1 up to `dim`.
// Kept for callers that build such a tree; the run's own point search does not use them.
void BALANC(const double* A, int32_t* B, int32_t* R1, int32_t* R2, int32_t dim, int32_t Q, int32_t R,
            int32_t& K, int32_t& S, int32_t P);
void AL(int32_t* B, int32_t* R1, int32_t* R2, int32_t dim, int32_t T, int32_t S, int32_t R);
void AR(int32_t* B, int32_t* R1, int32_t* R2, int32_t dim, int32_t T, int32_t S, int32_t R);
void BCDL(int32_t* B, int32_t* R1, int32_t* R2, int32_t dim, int32_t T, int32_t S, int32_t R);
void BCDR(int32_t* B, int32_t* R1, int32_t* R2, int32_t dim, int32_t T, int32_t S, int32_t R);

}  // namespace tarvo8
