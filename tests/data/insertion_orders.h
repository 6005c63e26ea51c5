// Orders in which identifiers (district * 100000 + number) are inserted into the point tree.
#pragma once

#include <algorithm>
#include <random>
#include <vector>

namespace tarvo8::testing_support {

// With the defaults this gives district 12 and the numbers 0, 10, 20 and so on. A count of zero or
// less gives an empty list.
inline std::vector<double> ascending(int n, double base = 1200000.0, double step = 10.0) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(base + step * i);
  return v;
}

inline std::vector<double> descending(int n) {
  std::vector<double> v = ascending(n);
  std::reverse(v.begin(), v.end());
  return v;
}

// Smallest, largest, second smallest, ...
inline std::vector<double> zigzag(int n) {
  const std::vector<double> a = ascending(n);
  std::vector<double> v;
  // For n = 5 the places are taken as 0, 4, 1, 3, 2.
  for (int lo = 0, hi = n - 1; lo <= hi; ++lo, --hi) {
    v.push_back(a[static_cast<std::size_t>(lo)]);
    // The middle value of an odd count is added once, not twice.
    if (hi != lo) v.push_back(a[static_cast<std::size_t>(hi)]);
  }
  return v;
}

// Works on a copy. The given seed makes the order repeatable with the same standard library.
inline std::vector<double> shuffled(std::vector<double> v, unsigned seed) {
  std::mt19937 gen(seed);
  std::shuffle(v.begin(), v.end(), gen);
  return v;
}

}  // namespace tarvo8::testing_support
