#include "testing/check_cases.h"

namespace keldrave {

// A post of `length` pixels from row `top`.
PicturePost post(int top, int length) {
  return {static_cast<uint8_t>(top), std::vector<uint8_t>(static_cast<size_t>(length), 7)};
}

// A picture of `width` columns, each of these posts: one column's data,
// which every entry of the table points at, so that a wide picture stays
// small.
Bytes columns_of(int width, const std::vector<PicturePost>& posts, int height) {
  Bytes lump = picture_lump({posts}, static_cast<uint16_t>(height));
  const Bytes column(lump.begin() + static_cast<std::ptrdiff_t>(column_offset_at(1)), lump.end());
  lump.resize(PictureHeader::kBytes);
  lump[0] = static_cast<uint8_t>(width);
  lump[1] = static_cast<uint8_t>(width >> 8);
  const auto data_at = static_cast<int32_t>(column_offset_at(static_cast<size_t>(width)));
  for (int x = 0; x < width; ++x) put32(lump, data_at);
  lump.insert(lump.end(), column.begin(), column.end());
  return lump;
}

// A picture of `width` columns, each one post from row 0 to its height.
Bytes solid(int width, int height) { return columns_of(width, {post(0, height)}, height); }

const TextureDef kFirst{"FIRST", 64, 128, {0}};

Bytes definition_bytes(const TextureDef& def) {
  const Bytes lump = texture_lump({def});
  return {lump.begin() + 8, lump.end()};  // after the count and the one offset
}

Bytes wad_of(const CheckCase& row) {
  WadBuilder wad;
  if (row.past_lump_end) {
    // FIRST, then T's definition after the lump.
    Bytes lump;
    put32(lump, 2);
    put32(lump, 12);
    const Bytes first = definition_bytes(kFirst);
    put32(lump, static_cast<int32_t>(12 + first.size()) + *row.past_lump_end);
    lump.insert(lump.end(), first.begin(), first.end());
    Bytes after(static_cast<size_t>(*row.past_lump_end), 0);
    const Bytes t = definition_bytes(row.texture1.at(0));
    after.insert(after.end(), t.begin(), t.end());
    wad.lump("TEXTURE1", lump).lump("EXTRA", after);
  } else {
    std::vector<TextureDef> texture1{kFirst};
    texture1.insert(texture1.end(), row.texture1.begin(), row.texture1.end());
    wad.lump("TEXTURE1", texture_lump(texture1));
  }
  if (!row.texture2.empty()) wad.lump("TEXTURE2", texture_lump(row.texture2));
  std::vector<std::string> names{"CLEAN"};
  for (const TestPatch& patch : row.patches) names.push_back(patch.name);
  wad.lump("PNAMES", pnames_lump(names));
  for (size_t i = 0; i < row.filler; ++i) wad.entry("FILLER", 0, 0);
  wad.marker("P_START").lump("CLEAN", solid(64));
  for (const TestPatch& patch : row.patches) {
    if (patch.lump) wad.lump(patch.stored.empty() ? patch.name : patch.stored, *patch.lump);
  }
  wad.marker("P_END");
  for (const TestPatch& patch : row.patches) {
    if (patch.again) wad.lump(patch.name, *patch.again);
  }
  return wad.build();
}

TextureDef texture(const std::string& name, int width, int height, std::vector<uint16_t> patches,
                   std::vector<std::pair<int16_t, int16_t>> origins) {
  return {name, static_cast<uint16_t>(width), static_cast<uint16_t>(height), std::move(patches),
          std::move(origins)};
}

namespace {

// Patch 1 as T's one patch, at (0, 0).
CheckCase one_patch(const std::string& what, Bytes picture, std::string expected, int width = 64,
                    int height = 128) {
  return {what, {texture("T", width, height, {1})}, {{"P1", std::move(picture)}}, std::move(expected)};
}

// Patches 1 and 2 over all of T's 64 columns, at these origins.
CheckCase two_patches(const std::string& what, Bytes first, Bytes second,
                      std::pair<int16_t, int16_t> second_at, std::string expected) {
  return {what,
          {texture("T", 64, 128, {1, 2}, {{0, 0}, second_at})},
          {{"P1", std::move(first)}, {"P2", std::move(second)}},
          std::move(expected)};
}

// A picture of one column whose posts begin `at` bytes into the lump.
Bytes column_starting_at(int32_t at) {
  Bytes lump;
  put16(lump, 1);
  put16(lump, 128);
  put16(lump, 0);
  put16(lump, 0);
  put32(lump, at);
  lump.resize(static_cast<size_t>(at), 0);
  lump.insert(lump.end(), {0, 128, 0});
  lump.insert(lump.end(), 128, 7);
  lump.insert(lump.end(), {0, 0xFF});
  return lump;
}

}  // namespace

std::vector<CheckCase> check_cases() {
  const std::vector<uint16_t> p256(256, 1), p255(255, 1), p257(257, 1);
  return {
      {"one patch on each column",
       {texture("T", 64, 128, {1, 2}, {{0, 0}, {32, 0}})},
       {{"P1", solid(32)}, {"P2", solid(32)}},
       "T: clean"},
      {"a column covered by two patches",
       {texture("T", 64, 128, {1, 2}, {{0, 0}, {31, 0}})},
       {{"P1", solid(32)}, {"P2", solid(33)}},
       "T: medusa 31"},
      one_patch("one patch, its first post at row 1: drawn from row 0", columns_of(64, {post(1, 128)}),
                "T: clean"),
      two_patches("composite, a first post at row 0", solid(64), columns_of(64, {post(1, 127)}), {0, 0},
                  "T: medusa 0-63"),
      two_patches("composite, both first posts at row 1: row 0 never written", columns_of(64, {post(1, 127)}),
                  columns_of(64, {post(1, 127)}), {0, 0}, "T: medusa 0-63; see-through 0-63"),
      one_patch("a post one pixel short of the height", columns_of(64, {post(0, 127)}),
                "T: see-through 0-63"),
      one_patch("a post of 128 pixels, height 200", solid(64, 128), "T: taller-than-128", 64, 200),
      one_patch("a post of 127 pixels, height 200", solid(64, 127), "T: see-through 0-63; taller-than-128",
                64, 200),
      one_patch("a post as long as a height of 64", solid(64, 64), "T: under-128", 64, 64),
      one_patch("a post one pixel short of a height of 64", solid(64, 63), "T: see-through 0-63; under-128",
                64, 64),
      {"one patch at y origin 5",
       {texture("T", 64, 128, {1}, {{0, 5}})},
       {{"P1", solid(64)}},
       "T: y-origin-ignored 0-63"},
      {"one patch at y origin -5",
       {texture("T", 64, 128, {1}, {{0, -5}})},
       {{"P1", solid(64)}},
       "T: y-origin-ignored 0-63"},
      two_patches("composite, a patch at y origin 5", solid(64), solid(64), {0, 5}, "T: medusa 0-63"),
      two_patches("composite, a post from above the top edge into the texture", solid(64), solid(64),
                  {0, -10}, "T: medusa 0-63; post-shift 0-63"),
      two_patches("composite, a post that ends at the top edge", solid(64), solid(64), {0, -128},
                  "T: medusa 0-63"),
      one_patch("posts that start lower and lower", columns_of(64, {post(0, 128), post(128, 10)}),
                "T: clean"),
      one_patch("a post that starts where the one before it did", columns_of(64, {post(0, 128), post(0, 10)}),
                "T: tall-patch 0-63"),
      one_patch("column data 65,532 bytes into the lump", column_starting_at(65532), "T: clean", 1),
      one_patch("column data 65,533 bytes into the lump", column_starting_at(65533),
                "T: column-offset-wraps 0", 1),
      {"a patch of lump number 32,767",
       {texture("T", 64, 128, {1})},
       {{"P1", solid(64)}},
       "T: clean",
       {},
       32763},
      {"a patch of lump number 32,768",
       {texture("T", 64, 128, {1})},
       {{"P1", solid(64)}},
       "T: lump-number-wraps 0-63",
       {},
       32764},
      one_patch("width 96", solid(96), "T: width-wrap 64-95", 96),
      one_patch("height 127", solid(64, 127), "T: under-128", 64, 127),
      one_patch("height 128", solid(64, 128), "T: clean", 64, 128),
      one_patch("height 129", solid(64, 129), "T: taller-than-128", 64, 129),
      one_patch("a patch half as wide as the texture", solid(32), "T: hole 32-63"),
      {"columns covered twice after a hole: not composite",
       {texture("T", 64, 128, {1, 1, 1}, {{0, 0}, {32, 0}, {32, 0}})},
       {{"P1", solid(16)}},
       "T: hole 16-31,48-63"},
      {"columns covered twice, no hole before them",
       {texture("T", 64, 128, {1, 2, 2, 2}, {{0, 0}, {32, 0}, {32, 0}, {48, 0}})},
       {{"P1", solid(32)}, {"P2", solid(16)}},
       "T: medusa 32-47"},
      {"255 patches on one column", {texture("T", 1, 128, p255)}, {{"P1", solid(1)}}, "T: medusa 0"},
      {"256 patches on one column: the count wraps to 0",
       {texture("T", 1, 128, p256)},
       {{"P1", solid(1)}},
       "T: hole 0"},
      {"257 patches on one column: the count wraps to 1",
       {texture("T", 1, 128, p257)},
       {{"P1", solid(1)}},
       "T: clean"},
      {"65,536 bytes of composite columns",
       {texture("T", 1024, 128, {1, 2})},
       {{"P1", solid(1024)}, {"P2", solid(512)}},
       "T: medusa 0-511"},
      {"one composite column more",
       {texture("T", 1024, 128, {1, 2})},
       {{"P1", solid(1024)}, {"P2", solid(513)}},
       "T: over-64k; medusa 0-512"},
      {"the first texture of TEXTURE2",
       {texture("T", 64, 128, {0})},
       {},
       "T: clean / U: clean",
       {texture("U", 64, 128, {0})}},
      {"a patch without a lump",
       {texture("T", 64, 128, {1})},
       {{"GONE", std::nullopt}},
       "T: missing-patch; hole 0-63"},
      {"a lump of the patch's name in lower case",
       {texture("T", 64, 128, {1})},
       {{"PLOW", solid(64), "plow"}},
       "T: missing-patch; hole 0-63"},
      {"a PNAMES name in lower case",
       {texture("T", 64, 128, {1})},
       {{"plow", solid(64), "PLOW"}},
       "T: clean"},
      {"a patch number past PNAMES",
       {texture("T", 64, 128, {2})},
       {{"P1", solid(64)}},
       "T: bad-patch-index; hole 0-63"},
      {"a patch number of PNAMES' last name", {texture("T", 64, 128, {1})}, {{"P1", solid(64)}}, "T: clean"},
      {"an offset at the texture lump's end", {texture("T", 64, 128, {0})}, {}, "T: clean", {}, 0, 0},
      {"an offset past the texture lump's end",
       {texture("T", 64, 128, {0})},
       {},
       "T: bad-directory",
       {},
       0,
       1},
      {"two names that differ",
       {texture("DUP", 64, 128, {0}), texture("DUP2", 64, 128, {0})},
       {},
       "DUP: clean / DUP2: clean"},
      {"a name again in lower case",
       {texture("DUP", 64, 128, {0}), texture("dup", 64, 128, {0})},
       {},
       "DUP: clean / dup: shadowed"},
      {"a patch lump once", {texture("T", 64, 128, {1})}, {{"P1", solid(64)}}, "T: clean"},
      {"a patch lump again after P_END",
       {texture("T", 64, 128, {1})},
       {{"P1", solid(64), "", solid(64, 128)}},
       "T: patch-differs"},
  };
}

}  // namespace keldrave
