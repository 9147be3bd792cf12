#include "wad/patch_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace keldrave {
namespace {

// Two columns: the first of two posts, the second of none.
Picture two_columns() { return {{2, 9, -3, 300}, {{{0, {1, 2}}, {5, {255}}}, {}}}; }

TEST(PatchPicture, EncodesHeaderTableAndPostsAndDecodesBack) {
  const std::vector<uint8_t> bytes = two_columns().encode();
  const std::vector<uint8_t> expected = {
      2,    0, 9, 0,   0xFD, 0xFF, 0x2C, 1,  // width 2, height 9, left -3, top 300
      16,   0, 0, 0,   28,   0,    0,    0,  // the columns' offsets
      0,    2, 0, 1,   2,    0,              // post at row 0: length 2, padding, pixels, padding
      5,    1, 0, 255, 0,                    // post at row 5, of palette index 255
      0xFF,                                  // end of the first column
      0xFF,                                  // the second column: no post
  };
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(Picture::decode(bytes), two_columns());
  EXPECT_EQ(column_offset(bytes, 1), 28);
  EXPECT_EQ(column_offset(std::span(bytes).first(15), 1), std::nullopt) << "its entry cut short";
}

// The steps of one column, as words: "post 0+2" (row, pixels held; "of 3"
// and no more steps when the lump ends inside them), "end", "past end",
// "cut post".
std::string walk(std::span<const uint8_t> lump, int64_t at) {
  PostReader reader(lump, at);
  PostReader::Post post;
  std::string steps;
  for (int i = 0; i < 8; ++i) {
    const PostReader::Step step = reader.next(post);
    if (!steps.empty()) steps += ", ";
    if (step == PostReader::Step::end) return steps + "end";
    if (step == PostReader::Step::past_end) return steps + "past end";
    if (step == PostReader::Step::cut_post) return steps + "cut post";
    steps += "post " + std::to_string(post.top) + "+" + std::to_string(post.pixels.size());
    if (post.pixels.size() < static_cast<size_t>(post.length))
      return steps + " of " + std::to_string(post.length);
  }
  return steps;
}

TEST(PatchPicture, DamagedColumnsAreReadAsFarAsTheBytesHold) {
  const std::vector<uint8_t> whole = two_columns().encode();
  struct Case {
    const char* what;
    size_t bytes;  // of the whole picture, from its start
    int64_t at;    // where the column is read from
    std::string steps;
  } cases[] = {
      {"whole", whole.size(), 16, "post 0+2, post 5+1, end"},
      {"an empty column", whole.size(), 28, "end"},
      {"without its column's end", 27, 16, "post 0+2, post 5+1, past end"},
      {"cut inside the second post's pixels", 25, 16, "post 0+2, post 5+0 of 1"},
      {"cut after the second post's row", 23, 16, "post 0+2, cut post"},
      {"cut before the second post", 22, 16, "post 0+2, past end"},
      {"a column that starts outside", whole.size(), 29, "past end"},
      {"a column that starts before the lump", whole.size(), -1, "past end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::span<const uint8_t> lump = std::span(whole).first(c.bytes);
    EXPECT_EQ(walk(lump, c.at), c.steps);
    if (c.bytes < whole.size()) {
      EXPECT_EQ(Picture::decode(lump), std::nullopt);
    }
  }
}

TEST(PatchPicture, APictureWithoutItsHeaderOrTableIsNotDecoded) {
  const std::vector<uint8_t> whole = two_columns().encode();
  EXPECT_EQ(Picture::decode(std::span(whole).first(7)), std::nullopt);
  EXPECT_EQ(Picture::decode(std::span(whole).first(column_offset_at(2) - 1)), std::nullopt);
  std::vector<uint8_t> negative = whole;
  negative[1] = 0x80;  // width -32766
  EXPECT_EQ(Picture::decode(negative), std::nullopt);
}

}  // namespace
}  // namespace keldrave
