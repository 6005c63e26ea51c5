// Fixed-capacity arrays indexed from 1, bounds-checked in Debug builds.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace tarvo8 {

template <class T, int N>
class Array1 {
 public:
  static constexpr int capacity = N;
  T& operator()(int i) {
    assert(i >= 1 && i <= N);
    return d_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= N);
    return d_[static_cast<std::size_t>(i - 1)];
  }
  // Element 1, for routines that take a plain pointer to a key list.
  T* data() { return d_.data(); }
  const T* data() const { return d_.data(); }
  void fill(const T& v) { d_.fill(v); }

 private:
  std::array<T, N> d_{};
};

// R rows per element, as in ITRU(4, L): (row, index), both from 1; the rows of one
// element lie next to each other.
template <class T, int R, int N>
class Array2 {
 public:
  static constexpr int rows = R;
  static constexpr int capacity = N;
  T& operator()(int r, int i) {
    assert(r >= 1 && r <= R && i >= 1 && i <= N);
    return d_[static_cast<std::size_t>(i - 1) * R + static_cast<std::size_t>(r - 1)];
  }
  const T& operator()(int r, int i) const {
    assert(r >= 1 && r <= R && i >= 1 && i <= N);
    return d_[static_cast<std::size_t>(i - 1) * R + static_cast<std::size_t>(r - 1)];
  }
  void fill(const T& v) { d_.fill(v); }

 private:
  std::array<T, static_cast<std::size_t>(R) * N> d_{};
};

}  // namespace tarvo8
