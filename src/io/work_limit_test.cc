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

TEST(WorkLimit, LooksForCtrlCOnceEveryLookUnitsTakenAndAtEachLookAsked) {
  size_t looks = 0;
  WorkLimit limit(10 * kLookUnits, [&] { ++looks; });
  // Small requests: a look when their sum reaches kLookUnits.
  for (uint64_t i = 0; i + 1 < kLookUnits; ++i) limit.spend(1);
  EXPECT_EQ(looks, 0u);
  limit.spend(1);
  EXPECT_EQ(looks, 1u);
  // A large request is one look, and the count starts again after it.
  limit.spend(3 * kLookUnits);
  EXPECT_EQ(looks, 2u);
  limit.spend(kLookUnits - 1);
  EXPECT_EQ(looks, 2u);
  // A look asked for starts the count again too.
  limit.look();
  EXPECT_EQ(looks, 3u);
  limit.spend(kLookUnits - 1);
  EXPECT_EQ(looks, 3u);
  // A request refused takes nothing, so it looks for nothing.
  EXPECT_FALSE(limit.spend(10 * kLookUnits));
  EXPECT_EQ(looks, 3u);

  // Without a look to call, the work goes on as before.
  WorkLimit plain(10 * kLookUnits);
  EXPECT_TRUE(plain.spend(2 * kLookUnits));
  plain.look();
  EXPECT_EQ(plain.left(), 8 * kLookUnits);
}

}  // namespace
}  // namespace keldrave
