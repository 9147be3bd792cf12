#include "io/work_limit.h"

#include <gtest/gtest.h>

namespace keldrave {
namespace {

TEST(WorkLimit, ARequestItCannotPayEndsItForEveryRequestAfter) {
  WorkLimit limit(100);
  EXPECT_TRUE(limit.spend(60));
  EXPECT_EQ(limit.left(), 40u);
  EXPECT_FALSE(limit.exhausted());
  // One large request refused: nothing is taken, and no small one after
  // passes, though the units left would pay for it.
  EXPECT_FALSE(limit.spend(41));
  EXPECT_TRUE(limit.exhausted());
  EXPECT_EQ(limit.left(), 40u);
  EXPECT_FALSE(limit.spend(1));
  EXPECT_FALSE(limit.spend(0));

  // Spent to the last unit, it is not exhausted until a request passes it.
  WorkLimit exact(10);
  EXPECT_TRUE(exact.spend(10));
  EXPECT_FALSE(exact.exhausted());
  EXPECT_TRUE(exact.spend(0));
  EXPECT_FALSE(exact.spend(1));
  EXPECT_TRUE(exact.exhausted());
}

}  // namespace
}  // namespace keldrave
