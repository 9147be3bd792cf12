#include "fs/error_code.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace keldrave {
namespace {

TEST(CodeFromErrno, KeepsTheCodesOfTheFileLayerAndTheUsageFree) {
  EXPECT_EQ(code_from_errno(ENOENT), 2);
  EXPECT_EQ(code_from_errno(EISDIR), 21);
  EXPECT_EQ(code_from_errno(EPERM), 244);  // 1 is the status of the usage text
  for (int e = 100; e <= 103; ++e) EXPECT_EQ(code_from_errno(e), 240 + e - 100);
  EXPECT_EQ(code_from_errno(4000), 250);
}

}  // namespace
}  // namespace keldrave
