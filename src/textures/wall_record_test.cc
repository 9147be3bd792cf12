#include "textures/wall_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace keldrave {
namespace {

std::array<uint8_t, WallRecord::kDefinitionBytes> definition(const std::string& name, uint16_t width,
                                                             uint16_t height, uint16_t patch_count,
                                                             uint16_t first_patch) {
  std::array<uint8_t, WallRecord::kDefinitionBytes> bytes{};
  std::memcpy(bytes.data(), name.data(), std::min<size_t>(name.size(), 8));
  bytes[8] = 0xAA;  // masked flag: not carried into the record
  bytes[12] = static_cast<uint8_t>(width);
  bytes[13] = static_cast<uint8_t>(width >> 8);
  bytes[14] = static_cast<uint8_t>(height);
  bytes[15] = static_cast<uint8_t>(height >> 8);
  bytes[20] = static_cast<uint8_t>(patch_count);
  bytes[21] = static_cast<uint8_t>(patch_count >> 8);
  bytes[26] = static_cast<uint8_t>(first_patch);
  bytes[27] = static_cast<uint8_t>(first_patch >> 8);
  return bytes;
}

TEST(WallRecord, TakesLowBytesAndMarksOnePatchTexturesOfMarkedPatches) {
  struct Case {
    uint16_t width, height, patch_count, first_patch;
    uint8_t width_byte, height_byte, count_byte, mark;
  } cases[] = {
      {256, 300, 1, 7, 0, 44, 1, 0},    {300, 256, 1, 5, 44, 0, 1, 1},
      {64, 128, 257, 5, 64, 128, 1, 1},                                    // patch count 257: low byte 1
      {64, 128, 1, 256, 64, 128, 1, 1}, {64, 128, 1, 261, 64, 128, 1, 0},  // 261 = 0x105
      {64, 128, 2, 5, 64, 128, 2, 0},   {64, 128, 0, 5, 64, 128, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.patch_count << " patch " << c.first_patch);
    auto bytes = definition("WALL", c.width, c.height, c.patch_count, c.first_patch);
    std::array<uint8_t, WallRecord::kBytes> record = WallRecord::from_definition(bytes, 0x12345678).encode();
    EXPECT_EQ(record[12], c.width_byte);
    EXPECT_EQ(record[13], c.height_byte);
    EXPECT_EQ(record[14], c.count_byte);
    EXPECT_EQ(record[15], c.mark);
  }
}

TEST(WallRecord, CopiesTheNameAsStoredAndTheOffset) {
  auto bytes = definition(std::string("lo\0wER\xC1Z", 8), 1, 1, 1, 0);
  std::array<uint8_t, WallRecord::kBytes> record = WallRecord::from_definition(bytes, -2).encode();
  EXPECT_EQ(std::string(record.begin(), record.begin() + 8), std::string("lo\0wER\xC1Z", 8));
  EXPECT_EQ(record[8], 0xFE);
  EXPECT_EQ(record[11], 0xFF);
  EXPECT_EQ(WallRecord::decode(record).encode(), record);
}

TEST(MarkedSet, HoldsExactlyItsElevenNumbers) {
  std::set<int> marked = {5, 6, 11, 12, 13, 14, 15, 177, 178, 255, 256};
  for (int patch = 0; patch <= 0xFFFF; ++patch) {
    EXPECT_EQ(in_marked_set(static_cast<uint16_t>(patch)), marked.count(patch) == 1) << patch;
  }
}

}  // namespace
}  // namespace keldrave
