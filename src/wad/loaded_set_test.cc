#include "wad/loaded_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

// A set of three builder WADs, in this load order: doom2.wad (the IWAD),
// pack.wad, then mod.wad, the WAD being indexed, opened as the run opens it.
struct ThreeFiles {
  MemoryFileSystem fs;
  MemoryConsole console;
  Runtime runtime{fs, console};
  InputFile wad{runtime, "mod.wad"};
  LoadedSet set{runtime};

  ThreeFiles() {
    fs.put("doom2.wad", WadBuilder()
                            .lump("PLAYPAL", Bytes(768, 1))
                            .lump("TEXTURE1", {1})
                            .lump("TEXTURE2", {2})
                            .lump("PNAMES", {3})
                            .lump("WALL", {4})
                            .build());
    // The pack replaces TEXTURE1 and WALL, and holds no PNAMES of its own.
    fs.put("pack.wad", WadBuilder().lump("TEXTURE1", {5, 5}).lump("WALL", {6, 6}).lump("wall", {7}).build());
    fs.put("mod.wad", WadBuilder().lump("PNAMES", {8, 8, 8}).lump("WALL", {9, 9, 9, 9}).build());
    set.add("doom2.wad");
    set.add("pack.wad");
    wad.open();
    set.add_wad(wad);
    set.file(0).open();
    set.file(1).open();
  }
};

TEST(LoadedSet, TheGameTakesTheLastOfEachNameEachFoundOnItsOwn) {
  ThreeFiles files;
  LoadedSet& set = files.set;
  ASSERT_EQ(set.size(), 3U);
  EXPECT_EQ(set.wad(), 2U);
  EXPECT_TRUE(set.has_others());
  EXPECT_EQ(set.path(1), "pack.wad");
  set.find_game_lumps();
  const GameLumps& game = set.game();
  // TEXTURE1 is the pack's, TEXTURE2 and PLAYPAL the IWAD's, PNAMES the mod's.
  ASSERT_TRUE(game.texture1 && game.texture2 && game.pnames && game.palette);
  EXPECT_EQ(game.texture1->file, 1U);
  EXPECT_EQ(game.texture1->entry.size, 2);
  EXPECT_EQ(game.texture2->file, 0U);
  EXPECT_EQ(game.texture2->index, 2U);
  EXPECT_EQ(game.pnames->file, 2U);
  EXPECT_EQ(game.palette->file, 0U);
  // The bytes of every file count.
  EXPECT_EQ(set.bytes(), set.file(0).size() + set.file(1).size() + set.file(2).size());
  EXPECT_EQ(set.file(1).size(), 12 + 2 + 2 + 1 + 3 * 16);
  EXPECT_EQ(files.runtime.pending_code(), 0);
}

TEST(LoadedSet, EveryLumpStaysReachableInLoadOrder) {
  ThreeFiles files;
  std::vector<std::string> seen;
  EXPECT_TRUE(files.set.scan([&](const SetLump& lump) {
    seen.push_back(std::to_string(lump.file) + ":" + std::to_string(lump.index) + ":" +
                   printable_name(lump.entry.name) + ":" + std::to_string(lump.entry.size));
    return true;
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"0:0:PLAYPAL:768", "0:1:TEXTURE1:1", "0:2:TEXTURE2:1",
                                            "0:3:PNAMES:1", "0:4:WALL:1", "1:0:TEXTURE1:2", "1:1:WALL:2",
                                            "1:2:wall:1", "2:0:PNAMES:3", "2:1:WALL:4"}));
  // A visit that stops ends there.
  size_t visited = 0;
  EXPECT_FALSE(files.set.scan([&](const SetLump&) { return ++visited < 3; }));
  EXPECT_EQ(visited, 3U);
}

TEST(LoadedSet, TheLastLumpOfEachNameInTheOtherFiles) {
  ThreeFiles files;
  const std::vector<LumpName> names{LumpName::of("WALL"), LumpName::of("GONE"), LumpName::of("WALL"),
                                    LumpName::of("wall")};
  const std::vector<std::optional<SetLump>> everywhere = files.set.last_of(names);
  ASSERT_EQ(everywhere.size(), 4U);
  ASSERT_TRUE(everywhere[0]);
  EXPECT_EQ(everywhere[0]->file, 2U);  // the mod's, last
  EXPECT_FALSE(everywhere[1]);
  EXPECT_EQ(everywhere[2], everywhere[0]);
  ASSERT_TRUE(everywhere[3]);  // names compared byte for byte
  EXPECT_EQ(everywhere[3]->index, 2U);
  // Without the WAD's: the pack's WALL.
  const std::vector<std::optional<SetLump>> others = files.set.last_of(names, files.set.wad());
  ASSERT_TRUE(others[0]);
  EXPECT_EQ(others[0]->file, 1U);
  EXPECT_EQ(others[0]->entry.size, 2);
}

}  // namespace
}  // namespace keldrave
