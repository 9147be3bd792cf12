#include "picture/composition.h"

#include <gtest/gtest.h>

#include "testing/gallery_page.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

// A patch of its own problem for each number, and no picture.
class MissingPatches final : public PatchSource {
 public:
  const PatchPicture& picture(uint16_t patch) override {
    picture_ = {"P" + std::to_string(patch), {}, "patch " + std::to_string(patch) + " is missing"};
    return picture_;
  }

 private:
  PatchPicture picture_;
};

class OnePicture final : public PatchSource {
 public:
  explicit OnePicture(Bytes lump) : lump_(std::move(lump)) { picture_ = {"P", lump_, {}}; }
  const PatchPicture& picture(uint16_t) override { return picture_; }

 private:
  Bytes lump_;
  PatchPicture picture_;
};

// The pictures of patch 0, 1, ... in turn.
class Pictures final : public PatchSource {
 public:
  explicit Pictures(std::vector<Bytes> lumps) : lumps_(std::move(lumps)) {}
  const PatchPicture& picture(uint16_t patch) override {
    picture_ = {"P" + std::to_string(patch), lumps_.at(patch), {}};
    return picture_;
  }

 private:
  std::vector<Bytes> lumps_;
  PatchPicture picture_;
};

Palette test_palette() {
  Bytes playpal = playpal_lump();
  return Palette::from(std::span(playpal).first<Palette::kBytes>());
}

// A definition of this size and these patches, each with its number and its
// x and y origin.
TextureDefinition layout_of(int16_t width, int16_t height, const std::vector<TexturePatch>& patches) {
  TextureDefinition definition;
  definition.width = width;
  definition.height = height;
  definition.patch_count = static_cast<int16_t>(patches.size());
  definition.patches = patches;
  return definition;
}

TEST(Composition, DrawingStopsAtTheBudgetWhateverThePictureHolds) {
  // Every column of a picture 4,096 wide starts at one column of 200,000
  // empty posts: drawn in full, 800 million posts for one texture.
  constexpr size_t kPosts = 200000;
  Bytes lump;
  put16(lump, 4096);
  put16(lump, 1);
  put32(lump, 0);
  for (size_t column = 0; column < 4096; ++column) put32(lump, static_cast<int32_t>(column_offset_at(4096)));
  for (size_t post = 0; post < kPosts; ++post) lump.insert(lump.end(), {0, 0, 0, 0});
  lump.push_back(0xFF);
  OnePicture patches(lump);
  TextureDefinition layout = layout_of(4096, 1, {{0, 0, 0}});

  WorkBudget budget(uint64_t{1} << 20);
  Composed composed = compose(layout, patches, budget);
  EXPECT_FALSE(composed.image);
  EXPECT_EQ(composed.marks,
            std::vector<std::string>{"not drawn: the page has reached its limit of drawing work"});
  EXPECT_TRUE(budget.exhausted());

  // With the work it takes, a picture of one post per column is drawn: the
  // image's pixels, the patch, and per column its post, the post's pixel and
  // the column's end.
  OnePicture one_post(picture_of({std::string(4096, 'a')}));
  WorkBudget enough(4096 * WorkBudget::kPixelUnits + 1 + uint64_t{3} * 4096);
  composed = compose(layout, one_post, enough);
  ASSERT_TRUE(composed.image);
  EXPECT_EQ(coloured(*composed.image, test_palette()), image_of({std::string(4096, 'a')}));
}

TEST(Composition, EachPixelIsThatOfTheLastPostThatCoversIt) {
  // A texture 70 by 67, over one tile of 64 each way: a picture 66 by 66
  // with gaps at (-1, -1), clipped at the left and top; a small one clipped
  // at the right and bottom edges; and the small one again over the first,
  // its gap keeping what is under it.
  const std::string colours = "abcde";
  auto big = [&](int x, int y) {
    return (x + y) % 7 == 0 ? '.' : colours[static_cast<size_t>(x + 2 * y) % 5];
  };
  std::vector<std::string> big_rows(66, std::string(66, '.'));
  for (int y = 0; y < 66; ++y)
    for (int x = 0; x < 66; ++x) big_rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = big(x, y);
  Pictures patches({picture_of(big_rows), picture_of({"fg.", "hij"})});
  const TextureDefinition layout = layout_of(70, 67, {{-1, -1, 0}, {68, 66, 1}, {63, 63, 1}});

  std::vector<std::string> expected(67, std::string(70, '.'));
  for (int y = 0; y < 65; ++y)
    for (int x = 0; x < 65; ++x) expected[static_cast<size_t>(y)][static_cast<size_t>(x)] = big(x + 1, y + 1);
  expected[66].replace(68, 2, "fg");
  expected[63].replace(63, 2, "fg");
  expected[64].replace(63, 3, "hij");

  WorkBudget budget(uint64_t{1} << 20);
  const Composed composed = compose(layout, patches, budget);
  ASSERT_TRUE(composed.image);
  EXPECT_EQ(composed.marks, std::vector<std::string>{});
  EXPECT_EQ(rows_of(coloured(*composed.image, test_palette())), expected);
}

TEST(Composition, EachStepOfTheWorkCounts) {
  // A texture of one pixel: its image's pixel, its patch, the post, the
  // post's pixel and the column's end. Short of any of them, no image.
  OnePicture patches(picture_of({"a"}));
  const TextureDefinition layout = layout_of(1, 1, {{0, 0, 0}});
  const uint64_t all = WorkBudget::kPixelUnits + 4;
  for (uint64_t units = all - 4; units <= all; ++units) {
    SCOPED_TRACE(units);
    WorkBudget budget(units);
    Composed composed = compose(layout, patches, budget);
    EXPECT_EQ(composed.image.has_value(), units == all);
    EXPECT_EQ(budget.exhausted(), units != all);
  }
}

TEST(Composition, AColumnThatStartsOutsideItsLumpCostsAUnit) {
  // A picture 4 wide, 24 bytes, every column at a byte far past its end,
  // placed three times: the image's pixels, and per placement its patch and
  // its 4 columns. Such columns cost nothing before, and a texture of 32,767
  // placements of one 4,096 wide took 6 s to draw however little work was
  // left.
  Bytes lump;
  put16(lump, 4);
  put16(lump, 1);
  put32(lump, 0);
  for (int column = 0; column < 4; ++column) put32(lump, 0x7FFFFFFF);
  OnePicture patches(lump);
  const TextureDefinition layout = layout_of(4, 1, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  const uint64_t all = 4 * WorkBudget::kPixelUnits + uint64_t{3} * (1 + 4);
  for (uint64_t units : {all - 1, all}) {
    SCOPED_TRACE(units);
    WorkBudget budget(units);
    const Composed composed = compose(layout, patches, budget);
    EXPECT_EQ(budget.exhausted(), units != all);
    if (units == all) {
      ASSERT_TRUE(composed.image);
      EXPECT_EQ(composed.image->opaque, std::vector<uint8_t>(4, 0));
      // The first column's words, once.
      EXPECT_EQ(composed.marks,
                std::vector<std::string>{"the picture of patch P is damaged: column 0 starts at "
                                         "byte 2147483647, outside its lump (24 bytes)"});
    } else {
      EXPECT_FALSE(composed.image);
      EXPECT_EQ(composed.marks.back(), kOutOfWorkMark);
    }
  }
}

TEST(Composition, AtMostEightMarksAndOneThatSaysThereAreMore) {
  MissingPatches patches;
  TextureDefinition layout = layout_of(1, 1, {});
  for (uint16_t patch = 0; patch < 12; ++patch) layout.patches.push_back({0, 0, patch});
  layout.patch_count = static_cast<int16_t>(layout.patches.size());
  layout.patches.push_back({0, 0, 0});  // told once
  WorkBudget budget(1000);
  Composed composed = compose(layout, patches, budget);
  ASSERT_EQ(composed.marks.size(), kMaxMarks + 1);
  EXPECT_EQ(composed.marks[0], "patch 0 is missing");
  EXPECT_EQ(composed.marks[kMaxMarks - 1], "patch 7 is missing");
  EXPECT_EQ(composed.marks[kMaxMarks], "and more problems than these");
}

}  // namespace
}  // namespace keldrave
