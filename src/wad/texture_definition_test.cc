/*
 * Tests the byte layout of a texture definition and what decoding makes of a damaged one. Both
 * tests start from two_patches(): the first compares its encoding byte by byte and decodes it
 * back, the second cuts that encoding short or changes its patch count and looks at which patches
 * remain.
 */
#include "wad/texture_definition.h"

#include <gtest/gtest.h>

namespace keldrave {
namespace {

// The values are chosen to expose a wrong byte order or a lost sign: 256 has its one set bit in
// the high byte, height and two origins are negative, and patch 65535 would read as -1 if it were
// taken as signed.
TextureDefinition two_patches() {
  TextureDefinition definition;
  definition.name = LumpName::of("BRICK\xC1");
  definition.masked = 1;
  definition.width = 256;
  definition.height = -2;
  definition.column_directory = 0x01020304;
  definition.patch_count = 2;
  definition.patches = {{-5, 300, 65535, 1, 0}, {7, -1, 2, 0x1234, 9}};
  return definition;
}

TEST(TextureDefinition, EncodesEachFieldAtItsByteAndDecodesBack) {
  const std::vector<uint8_t> bytes = two_patches().encode();
  const std::vector<uint8_t> expected = {
      'B',  'R',  'I',  'C',  'K',  0xC1, 0,    0,           // name
      1,    0,    0,    0,                                   // masked
      0,    1,    0xFE, 0xFF,                                // width 256, height -2
      4,    3,    2,    1,                                   // column directory
      2,    0,                                               // patch count
      0xFB, 0xFF, 0x2C, 1,    0xFF, 0xFF, 1,    0,    0, 0,  // x -5, y 300, patch 65535, step 1, colour map 0
      7,    0,    0xFF, 0xFF, 2,    0,    0x34, 0x12, 9, 0,  // x 7, y -1, patch 2, step 0x1234, colour map 9
  };
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(TextureDefinition::decode(bytes), two_patches());
  // The second entry follows the fixed part and one patch: 22 + 10 = 32.
  EXPECT_EQ(TextureDefinition::patch_at(1), 32u);
}

TEST(TextureDefinition, DamagedDefinitionsGiveTheWholePatchesTheBytesHold) {
  // Encoded once; each case below changes its own copy, so no case sees another's damage.
  const std::vector<uint8_t> whole = two_patches().encode();
  struct Case {
    const char* what;
    size_t bytes;         // of the whole definition, from its start
    int16_t patch_count;  // as stored
    size_t patches;       // decoded
  } cases[] = {
      {"the fixed part alone", TextureDefinition::kFixedBytes, 2, 0},
      {"cut inside the first patch", TextureDefinition::kFixedBytes + 9, 2, 0},
      {"cut inside the second patch", TextureDefinition::kFixedBytes + 19, 2, 1},
      {"whole", whole.size(), 2, 2},
      {"a count of fewer patches than the bytes hold", whole.size(), 1, 1},
      {"a count of none", whole.size(), 0, 0},
      {"a negative count", whole.size(), -1, 0},
      {"a count of more patches than the bytes hold", whole.size(), 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.bytes));
    // Overwrites the stored count in place, low byte first. It lies in the fixed part, which even
    // the shortest case keeps.
    bytes[TextureDefinition::kPatchCountAt] = static_cast<uint8_t>(c.patch_count);
    // A count of -1 becomes 0xFFFF before the shift, so both of its bytes are 0xFF.
    bytes[TextureDefinition::kPatchCountAt + 1] =
        static_cast<uint8_t>(static_cast<uint16_t>(c.patch_count) >> 8);
    const TextureDefinition definition = TextureDefinition::decode(bytes);
    EXPECT_EQ(definition.patch_count, c.patch_count);
    // An assertion that ends the test, because the loop below indexes the decoded patches up to
    // the expected number.
    ASSERT_EQ(definition.patches.size(), c.patches);
    for (size_t i = 0; i < c.patches; ++i) EXPECT_EQ(definition.patches[i], two_patches().patches[i]);
    // The fixed fields must come through whatever happened to the patches.
    EXPECT_EQ(definition.width, 256);
    EXPECT_EQ(definition.height, -2);
  }
}

}  // namespace
}  // namespace keldrave
