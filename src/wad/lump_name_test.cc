/*
 * Checks that printable_name drops trailing NULs but writes an inner one as \x00, and escapes
 * quotes, backslashes and control characters.
 */
#include "wad/lump_name.h"

#include <gtest/gtest.h>

namespace keldrave {
namespace {

TEST(PrintableName, EscapesWhatATerminalWouldNotShow) {
  EXPECT_EQ(printable_name(LumpName::of("TFOGF0")), "TFOGF0");
  EXPECT_EQ(printable_name(LumpName{{'A', 0, 'B', 0x1B, '"', '\\', 0xC1, 0}}), "A\\x00B\\x1B\\\"\\\\\\xC1");
  // C3 AB is the UTF-8 of U+00EB and stays as it is.
  EXPECT_EQ(printable_name(LumpName{{'Z', 'o', 0xC3, 0xAB, 0xC2, 0x9B, 0, 0}}), "Zo\u00eb\\u009B");
  EXPECT_EQ(printable_name(LumpName{{' ', '~', 0x7F, 0x1F, 0xFF, 0, 0, 0}}), " ~\\x7F\\x1F\\xFF");
}

}  // namespace
}  // namespace keldrave
