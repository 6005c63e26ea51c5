// Fixed-width, blank-padded texts of single bytes (Latin-1), columns counted from 1.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tarvo8 {

// Compares two texts as if the shorter one were padded with blanks.
inline bool text_eq(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char ca = i < a.size() ? a[i] : ' ';
    const char cb = i < b.size() ? b[i] : ' ';
    if (ca != cb) return false;
  }
  return true;
}

// The text without its trailing blanks.
inline std::string_view rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

inline bool all_blank(std::string_view s) { return rtrim(s).empty(); }

template <int N>
struct Text {
  static_assert(N > 0);
  static constexpr int size = N;
  std::array<char, N> c;

  Text() { c.fill(' '); }
  Text(std::string_view s) { assign(s); }  // NOLINT: texts convert from literals on purpose

  // Blank-fills the text and copies at most N bytes of s to its start.
  void assign(std::string_view s) {
    c.fill(' ');
    std::copy_n(s.data(), std::min<std::size_t>(s.size(), N), c.data());
  }
  void blank() { c.fill(' '); }

  // Column col (1 to N).
  char& operator()(int col) { return c[static_cast<std::size_t>(col - 1)]; }
  char operator()(int col) const { return c[static_cast<std::size_t>(col - 1)]; }

  char* data() { return c.data(); }
  const char* data() const { return c.data(); }
  std::string_view view() const { return {c.data(), static_cast<std::size_t>(N)}; }
  operator std::string_view() const { return view(); }  // NOLINT

  // Columns a to b (1-based, inclusive), clipped to the text.
  std::string_view sub(int a, int b) const {
    a = std::max(a, 1);
    b = std::min(b, N);
    if (b < a) return {};
    return {c.data() + a - 1, static_cast<std::size_t>(b - a + 1)};
  }
  // Writes s from column col on, clipped at column N.
  void put(int col, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const int k = col + static_cast<int>(i);
      if (k < 1) continue;
      if (k > N) break;
      c[static_cast<std::size_t>(k - 1)] = s[i];
    }
  }
  bool is_blank() const { return all_blank(view()); }
  std::string_view trimmed() const { return rtrim(view()); }
};

template <int N, int M>
bool operator==(const Text<N>& a, const Text<M>& b) {
  return text_eq(a.view(), b.view());
}
template <int N>
bool operator==(const Text<N>& a, std::string_view b) {
  return text_eq(a.view(), b);
}
template <int N>
bool operator==(const Text<N>& a, const char* b) {
  return text_eq(a.view(), std::string_view(b));
}

// A listing rule: a blank carriage control and n copies of one character. Made at compile
// time, so that a rule at namespace scope costs the library no allocation when it is loaded.
template <std::size_t N>
struct RuleText {
  std::array<char, N + 1> c{};
  constexpr explicit RuleText(char fill) {
    c[0] = ' ';
    for (std::size_t i = 1; i <= N; ++i) c[i] = fill;
  }
  constexpr std::string_view view() const { return {c.data(), c.size()}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
};

}  // namespace tarvo8
