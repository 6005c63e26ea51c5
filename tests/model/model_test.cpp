#include <gtest/gtest.h>

#include <cstdint>

#include "model/model.h"

namespace tarvo8 {
namespace {

// The code field holds seven columns, so codes run from -999999 to 9999999; the order is the
// digit in front of AA II LL, and every code without that digit, negative ones included,
// belongs to order 0 (a floor division would give them order -1, outside the order flags).
TEST(ErrorLimitOrder, IsTheDigitBeforeTheSixOfAaIiLl) {
  struct Case {
    int32_t code;
    int32_t order;
  };
  const Case cases[] = {
      {0, 0},        {1, 0},       {999999, 0},  {1000000, 1}, {1999999, 1}, {2010203, 2},
      {8000000, 8},  {9999999, 9}, {-1, 0},      {-999999, 0}, {-10101, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(error_limit_order(c.code), c.order) << "code " << c.code;
}

}  // namespace
}  // namespace tarvo8
