/*
 * Checks that the buffer's views share the same bytes, count from 1 and are little-endian, and
 * that make_name pads short names.
 */
#include "wad/read_buffer.h"

#include <gtest/gtest.h>

namespace keldrave {
namespace {

TEST(ReadBuffer, ViewsOverlapLittleEndianFromOne) {
  ReadBuffer buffer;
  // Byte k holds 0xF0 + k - 1, so each expected value shows which bytes a view took.
  for (int k = 1; k <= 16; ++k) buffer.RBYTE(k) = static_cast<uint8_t>(0xF0 + k - 1);
  EXPECT_EQ(buffer.RWORD(1), 0xF1F0);
  EXPECT_EQ(buffer.RLONG(3), static_cast<int32_t>(0xFBFAF9F8));  // bytes 9..12, negative
  EXPECT_EQ(buffer.RNAME(2), (NAMET{0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}));
  // RLONG(2) covers bytes 5 to 8, the lowest first.
  buffer.set_RLONG(2, 0x01020304);
  EXPECT_EQ(buffer.RBYTE(5), 0x04);
  EXPECT_EQ(buffer.RBYTE(8), 0x01);
  EXPECT_EQ(buffer.RWORD(128), 0);  // the last word of the 256 bytes
}

TEST(MakeName, PadsWithNul) {
  EXPECT_EQ(make_name("P_START"), (NAMET{'P', '_', 'S', 'T', 'A', 'R', 'T', 0}));
  EXPECT_EQ(make_name("PNAMES"), (NAMET{'P', 'N', 'A', 'M', 'E', 'S', 0, 0}));
}

}  // namespace
}  // namespace keldrave
