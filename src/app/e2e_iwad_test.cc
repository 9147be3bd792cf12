// The built keldrave on a modder's texture PWAD over Freedoom 2, with
// freedoom2.wad as its IWAD and without, and in a set with a pack after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/gallery_page.h"
#include "testing/process.h"
#include "testing/scratch.h"
#include "testing/wad_builder.h"

namespace keldrave::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Keldrave, ATexturePwadOverFreedoom2IsReadAsTheGameSeesIt) {
  const fs::path iwad_path = fs::path(KELDRAVE_FREEDOOM_DIR) / "freedoom2.wad";
  if (!fs::exists(iwad_path)) {
    GTEST_SKIP() << iwad_path << " is missing: run scripts/fetch-freedoom to fetch the Freedoom WADs";
  }
  std::ifstream in(iwad_path, std::ios::binary);
  const Bytes iwad((std::istreambuf_iterator<char>(in)), {});
  Scratch with, without;
  for (Scratch* dir : {&with, &without}) {
    dir->write("mytex.wad", texture_pwad_of(iwad));
    fs::create_symlink(iwad_path, dir->path() / "freedoom2.wad");
  }
  Result a = run_keldrave(with.path(), {"--iwad", "freedoom2.wad", "mytex.wad", "-g", "page.html"});
  Result b = run_keldrave(without.path(), {"mytex.wad", "-g", "page.html"});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  for (const char* name : {"WALLLIST.DAT", "PATCINDX.DAT"})
    EXPECT_EQ(with.read(name), without.read(name)) << name;
  // The load order; every name but the new one is in the IWAD, and every
  // texture is drawn whole: one line.
  EXPECT_EQ(
      a.err,
      "keldrave: the game loads, in this order: freedoom2.wad, mytex.wad (the WAD being read)\n"
      "keldrave: 995 of the 996 patch names in PNAMES have no lump in mytex.wad but one in freedoom2.wad; "
      "their records are 0, 0, since the index points into mytex.wad alone\n"
      "keldrave: by the maps' use: Medusa drawn on 0, tutti-frutti on 113 sides of 9 maps, "
      "see-through on 78 sides of 2 maps, hall of mirrors on 244 sides of 14 maps\n");
  // Without the IWAD: the list, the hint and every texture but the new one
  // marked.
  EXPECT_TRUE(
      b.err.starts_with("keldrave: warning: 995 of the 996 patch names in PNAMES have no lump in the "
                        "WAD; PATCINDX.DAT gives them offset 0 and size 0:\n"))
      << b.err;
  EXPECT_NE(b.err.find(" and 923 more\n"
                       "keldrave: if mytex.wad is played with an IWAD, name it: keldrave --iwad doom2.wad "
                       "mytex.wad\n"
                       "keldrave: warning: the game would stop or misbehave on 903 textures:\n"),
            std::string::npos)
      << b.err;
  EXPECT_TRUE(
      b.err.ends_with("keldrave: page.html: 903 of 904 textures marked (missing or damaged patches); see "
                      "the page\n"))
      << b.err;

  const Bytes html = with.read("page.html");
  GalleryPage page = read_gallery_page({html.begin(), html.end()});
  ASSERT_EQ(page.figures.size(), 904u);
  EXPECT_EQ(page.marked, 0);
  size_t from_iwad = 0;
  for (const PageFigure& figure : page.figures) {
    EXPECT_TRUE(figure.image) << figure.name;
    if (figure.caption.find(" (freedoom2.wad) (") != std::string::npos) ++from_iwad;
    if (figure.name != kNewTexture) continue;
    // The new patch of the PWAD, in the colours of Freedoom 2's palette.
    EXPECT_EQ(figure.caption.find("freedoom2.wad"), std::string::npos);
    auto le32 = [&](size_t at) {
      return static_cast<size_t>(iwad[at] | iwad[at + 1] << 8 | iwad[at + 2] << 16 |
                                 static_cast<uint32_t>(iwad[at + 3]) << 24);
    };
    size_t playpal = 0;
    for (size_t i = 0, entry = le32(8); i < le32(4); ++i, entry += 16) {
      if (std::equal(iwad.begin() + static_cast<std::ptrdiff_t>(entry + 8),
                     iwad.begin() + static_cast<std::ptrdiff_t>(entry + 16), "PLAYPAL")) {
        playpal = le32(entry);  // the last, which the game loads
      }
    }
    ASSERT_NE(playpal, 0u);
    Image expected{8, 8, {}};
    for (const std::string& row : new_patch_rows()) {
      for (char c : row) {
        const size_t colour = playpal + size_t{3} * static_cast<uint8_t>(c);
        if (c == '.') {
          expected.rgba.insert(expected.rgba.end(), {0, 0, 0, 0});
        } else {
          expected.rgba.insert(expected.rgba.end(), {iwad[colour], iwad[colour + 1], iwad[colour + 2], 255});
        }
      }
    }
    ASSERT_TRUE(figure.image);
    EXPECT_EQ(*figure.image, expected);
  }
  EXPECT_EQ(from_iwad, 903u);
}

// The set a modder plays: freedoom2.wad, the texture PWAD, and after it a
// pack that draws the PWAD's new patch anew. The index and the transcript
// stay the PWAD's; the page draws the pack's picture of the new texture
// with the index's small beside it, and says where it comes from; with
// --no-index over the pack alone, the game's textures are Freedoom 2's.
TEST(Keldrave, AModdersSetOverFreedoom2IsReadAsTheGameLoadsIt) {
  const fs::path iwad_path = fs::path(KELDRAVE_FREEDOOM_DIR) / "freedoom2.wad";
  if (!fs::exists(iwad_path)) {
    GTEST_SKIP() << iwad_path << " is missing: run scripts/fetch-freedoom to fetch the Freedoom WADs";
  }
  std::ifstream in(iwad_path, std::ios::binary);
  const Bytes iwad((std::istreambuf_iterator<char>(in)), {});
  Scratch dir, alone;
  for (Scratch* at : {&dir, &alone}) {
    at->write("mytex.wad", texture_pwad_of(iwad));
    fs::create_symlink(iwad_path, at->path() / "freedoom2.wad");
  }
  dir.write("pack.wad", WadBuilder().lump(kNewPatch, picture_of({"ab", "cd"})).build());
  const Result set =
      run_keldrave(dir.path(), {"-i", "freedoom2.wad", "mytex.wad", "-f", "pack.wad", "-g", "page.html"});
  const Result plain = run_keldrave(alone.path(), {"-i", "freedoom2.wad", "mytex.wad"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, plain.out);
  for (const char* name : {"WALLLIST.DAT", "PATCINDX.DAT"})
    EXPECT_EQ(dir.read(name), alone.read(name)) << name;
  EXPECT_TRUE(set.err.starts_with(
      "keldrave: the game loads, in this order: freedoom2.wad, mytex.wad (the WAD being read), pack.wad\n"))
      << set.err;
  const Bytes html = dir.read("page.html");
  const GalleryPage page = read_gallery_page({html.begin(), html.end()});
  ASSERT_EQ(page.figures.size(), 904u);
  const auto mine = std::find_if(page.figures.begin(), page.figures.end(),
                                 [](const PageFigure& figure) { return figure.name == kNewTexture; });
  ASSERT_NE(mine, page.figures.end());
  EXPECT_NE(mine->checks.find("patch-differs"), std::string::npos) << mine->checks;
  ASSERT_TRUE(mine->image && mine->index_image);
  EXPECT_EQ(mine->image->width, 8);
  EXPECT_EQ(mine->index_image->width, 8);
  EXPECT_NE(mine->caption.find(
                "<span class=\"file\">from mytex.wad; its patch MYPATCH of pack.wad replaces that of "
                "mytex.wad</span>"),
            std::string::npos)
      << mine->caption;

  const Result shown =
      run_keldrave(dir.path(), {"-n", "-i", "freedoom2.wad", "pack.wad", "-g", "shown.html"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, "");
  const Bytes shown_html = dir.read("shown.html");
  EXPECT_EQ(read_gallery_page({shown_html.begin(), shown_html.end()}).figures.size(), 903u);
}

}  // namespace
}  // namespace keldrave::e2e
