// The gallery of whole runs on the in-memory file system: builder WADs,
// their page read back as another tool would, each image decoded and
// compared pixel for pixel.
#include "gallery/gallery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/composition.h"
#include "testing/gallery_page.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

struct Patch {
  std::string name;
  Bytes lump;
  bool in_wad = true;  // false: PNAMES names it, the WAD has no lump of it
};

// A WAD of a palette, one texture lump, PNAMES of the patches in order and
// the lumps of those in the WAD.
Bytes gallery_wad(const std::vector<TextureDef>& textures, const std::vector<Patch>& patches,
                  bool with_palette = true) {
  WadBuilder builder;
  if (with_palette) builder.lump("PLAYPAL", playpal_lump());
  builder.lump("TEXTURE1", texture_lump(textures));
  std::vector<std::string> names;
  for (const Patch& patch : patches) names.push_back(patch.name);
  builder.lump("PNAMES", pnames_lump(names)).marker("P_START");
  for (const Patch& patch : patches) {
    if (patch.in_wad) builder.lump(patch.name, patch.lump);
  }
  return builder.marker("P_END").build();
}

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

GalleryPage page_of_run(MemoryFileSystem& fs, const Bytes& wad) {
  fs.put("DOOM.WAD", wad);
  RunOutcome outcome = run_in_memory(fs, {"--gallery", "page.html"});
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  return read_gallery_page(text_of(fs.contents("page.html")));
}

Bytes without_last(Bytes bytes, size_t n) {
  bytes.resize(bytes.size() - n);
  return bytes;
}

Bytes with_column_offset(Bytes bytes, size_t column, int32_t offset) {
  Bytes value;
  put32(value, offset);
  std::copy(value.begin(), value.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(column_offset_at(column)));
  return bytes;
}

TEST(Gallery, TexturesAreComposedFromTheIndexPixelForPixel) {
  const Bytes ab_cd = picture_of({"ab", "cd"});
  // Column 1 of this picture ends with "f", its padding and the end of the
  // column: without those three bytes its post runs past the lump's end.
  const Bytes ab_cd_ef = picture_of({"ab", "cd", "ef"});
  struct Case {
    const char* what;
    TextureDef texture;
    std::vector<Patch> patches;
    std::vector<std::string> rows;  // the image; none: no image
    std::vector<std::string> marks;
  } cases[] = {
      {"one patch", {"T", 3, 2, {0}}, {{"P1", picture_of({"abc", "def"})}}, {"abc", "def"}, {}},
      {"two that overlap: the later covers the earlier where its posts are",
       {"T", 4, 3, {0, 1}, {{0, 0}, {2, 1}}},
       {{"P1", picture_of({"aaa", "aaa", "aaa"})}, {"P2", picture_of({"bb", ".b"})}},
       {"aaa.", "aabb", "aaab"},
       {}},
      {"negative origins",
       {"T", 2, 2, {0}, {{-1, -1}}},
       {{"P1", picture_of({"abc", "def", "ghi"})}},
       {"ef", "hi"},
       {}},
      // Each post keeps its pixels at their own rows: the one of column 1
      // starts above the top edge, and its first pixel is cut off, not
      // shifted down to row 0.
      {"clipped at each edge",
       {"T", 3, 3, {0}, {{-1, -1}}},
       {{"P1", picture_of({"abcde", "fghij", "klmno", "pqrst", "uvwxy"})}},
       {"ghi", "lmn", "qrs"},
       {}},
      {"a transparent gap between posts",
       {"T", 2, 4, {0, 1}},
       {{"P1", picture_of({"a", "a", "a", "a"})}, {"P2", picture_of({"bb", "..", "bb", "b."})}},
       {"bb", "a.", "bb", "b."},
       {}},
      {"a missing patch",
       {"T", 2, 2, {1, 0}},
       {{"P1", ab_cd}, {"GONE", {}, false}},
       {"ab", "cd"},
       {"patch GONE has no lump in the WAD (offset 0 and size 0 in PATCINDX.DAT)"}},
      {"a post past the end of its lump",
       {"T", 2, 3, {0}},
       {{"P1", without_last(ab_cd_ef, 3)}},
       {"ab", "cd", "e."},
       {"the picture of patch P1 is damaged: a post of column 1 runs past the end of its lump (" +
        std::to_string(ab_cd_ef.size() - 3) + " bytes)"}},
      {"a column offset outside its lump",
       {"T", 2, 2, {0}},
       {{"P1", with_column_offset(ab_cd, 0, 9999)}},
       {".b", ".d"},
       {"the picture of patch P1 is damaged: column 0 starts at byte 9999, outside its lump (" +
        std::to_string(ab_cd.size()) + " bytes)"}},
      {"a picture shorter than its column table",
       {"T", 2, 2, {0}},
       {{"P1", Bytes(ab_cd.begin(), ab_cd.begin() + 14)}},
       {"..", ".."},
       // The first damage of a picture is told.
       {"the picture of patch P1 is damaged: column 0 starts at byte 16, outside its lump (14 bytes)"}},
      {"a patch number past PNAMES",
       {"T", 2, 2, {0, 7}},
       {{"P1", ab_cd}},
       {"ab", "cd"},
       {"patch number 7 is not in PNAMES, which has 1 names"}},
      {"a width out of range",
       {"T", 5000, 2, {0}},
       {{"P1", ab_cd}},
       {},
       {"its width, 5000, is not between 1 and 4096: no image"}},
      {"a negative height",
       {"T", 2, static_cast<uint16_t>(-2), {0}},
       {{"P1", ab_cd}},
       {},
       {"its height, -2, is not between 1 and 4096: no image"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    GalleryPage page = page_of_run(fs, gallery_wad({c.texture}, c.patches));
    ASSERT_EQ(page.figures.size(), 1u);
    const PageFigure& figure = page.figures[0];
    EXPECT_EQ(figure.name, "T");
    EXPECT_EQ(figure.marks, c.marks);
    EXPECT_EQ(page.marked, c.marks.empty() ? 0 : 1);
    if (c.rows.empty()) {
      EXPECT_FALSE(figure.image);
      continue;
    }
    ASSERT_TRUE(figure.image);
    EXPECT_EQ(figure.width, figure.image->width);
    EXPECT_EQ(figure.height, figure.image->height);
    EXPECT_EQ(rows_of(*figure.image), c.rows);
    EXPECT_EQ(*figure.image, image_of(c.rows));
  }
}

}  // namespace
}  // namespace keldrave
