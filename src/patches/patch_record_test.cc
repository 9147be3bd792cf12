#include "patches/patch_record.h"

#include <gtest/gtest.h>

namespace keldrave {
namespace {

TEST(PatchRecord, EncodesOffsetThenSizeLittleEndianAndDecodesBack) {
  const PatchRecord record{0x01020304, -2};
  const std::array<uint8_t, PatchRecord::kBytes> bytes = record.encode();
  EXPECT_EQ(bytes, (std::array<uint8_t, 8>{4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(PatchRecord::decode(bytes), record);
  EXPECT_EQ(PatchRecord::decode(PatchRecord{}.encode()), PatchRecord{}) << "no lump: offset 0 and size 0";
}

}  // namespace
}  // namespace keldrave
