#include "fs/error_code.h"

#ifdef _WIN32
#include "fs/win32_file_system.h"
#endif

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
  EXPECT_EQ(code_from_errno(-1), 250);
  // And back, for the system's words; 250's number is lost.
  for (int e : {ENOENT, EPERM, 100, 103, 254}) EXPECT_EQ(errno_from_code(code_from_errno(e)), e);
  EXPECT_EQ(errno_from_code(250), 0);
}

#ifdef _WIN32
TEST(CodeFromWin32Error, KeepsTheCodesOfTheFileLayerAndTheUsageFree) {
  EXPECT_EQ(code_from_win32_error(2), 2);    // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(code_from_win32_error(5), 5);    // ERROR_ACCESS_DENIED
  EXPECT_EQ(code_from_win32_error(32), 32);  // ERROR_SHARING_VIOLATION
  EXPECT_EQ(code_from_win32_error(1), 244);  // 1 is the status of the usage text
  EXPECT_EQ(code_from_win32_error(100), 240);
  EXPECT_EQ(code_from_win32_error(112), 112);  // a full disk: written short before it is a code
  for (unsigned long pipe : {109ul, 232ul, 233ul}) EXPECT_EQ(code_from_win32_error(pipe), 109);
  EXPECT_EQ(code_from_win32_error(1224), 250);
}
#endif

}  // namespace
}  // namespace keldrave
