#include "wad/wad_reader.h"

#include <gtest/gtest.h>

#include "driver/memory_console.h"
#include "driver/memory_file_system.h"
#include "wad/lump_index.h"
#include "wad/wad_builder.h"

namespace keldrave {
namespace {

constexpr int kMissing = -1;
constexpr int kStopped = -2;

struct Searched {
  int index;  // the entry found, kMissing or kStopped
  std::string out;
};

// Reads the header of the WAD and searches its directory for the name.
Searched search(const Bytes& wad_bytes, const std::string& name) {
  MemoryFileSystem fs;
  MemoryConsole console;
  fs.put("DOOM.WAD", wad_bytes);
  Io io(fs, console);
  Wad wad;
  Io::bind(wad.IWAD, "DOOM.WAD");
  io.open_for_reading(wad.IWAD, 1);
  Searched result{kMissing, ""};
  try {
    READHEADER(io, wad);
    std::optional<size_t> found = FINDLUMP(io, wad, make_name(name));
    if (found) {
      result.index = static_cast<int>(*found);
      EXPECT_EQ(wad.buffer.RNAME(2), make_name(name));
    }
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.status, kReadErrorStatus);
    io.write_out_at_stop();
    result.index = kStopped;
  }
  result.out = console.out;
  return result;
}

WadBuilder three_lumps_builder() {
  WadBuilder builder;
  builder.lump("A", {1}).lump("B", {2}).lump("B", {3});
  return builder;
}

Bytes three_lumps() { return three_lumps_builder().build(); }

TEST(FindLump, FindsTheFirstEntryOfExactlyThatName) {
  Bytes names = WadBuilder()
                    .marker("PNAMES")
                    .marker(std::string("PNAMES\0X", 8))  // a byte after the NUL
                    .marker("pnames")
                    .marker("PNAMES")
                    .build();
  EXPECT_EQ(search(names, "PNAMES").index, 0);
  EXPECT_EQ(search(three_lumps(), "B").index, 1);
  EXPECT_EQ(search(three_lumps(), "b").index, kMissing);
}

TEST(FindLump, EntryComesIntoTheBuffer) {
  MemoryFileSystem fs;
  MemoryConsole console;
  WadBuilder builder;
  builder.lump("A", {1, 2}).lump("TEXTURE1", {1, 2, 3});
  fs.put("W", builder.build());
  Io io(fs, console);
  Wad wad;
  Io::bind(wad.IWAD, "W");
  io.open_for_reading(wad.IWAD, 1);
  READHEADER(io, wad);
  ASSERT_TRUE(FINDLUMP(io, wad, kTexture1));
  EXPECT_EQ(wad.buffer.RLONG(1), builder.offset_of(1));
  EXPECT_EQ(wad.buffer.RLONG(2), 3);
  EXPECT_EQ(wad.POS, 12 + 5);
}

TEST(FindLump, DirectoryIsTheHeadersCountOfEntries) {
  struct Case {
    const char* what;
    Bytes wad;
    const char* name;
    int index;
  } cases[] = {
      {"count stops short of the entry", three_lumps_builder().lump_count(1).build(), "B",
       kMissing},
      {"count of zero", three_lumps_builder().lump_count(0).build(), "A", kMissing},
      {"negative count", three_lumps_builder().lump_count(-3).build(), "A", kMissing},
      {"count past the end of the file", three_lumps_builder().lump_count(9).build(),
       "B", 1},
      {"count past the end, name absent", three_lumps_builder().lump_count(9).build(),
       "C", kStopped},
      {"directory offset past the end", three_lumps_builder().directory_offset(5000).build(),
       "A", kStopped},
      {"negative directory offset", three_lumps_builder().directory_offset(-16).build(),
       "A", kStopped},
      {"directory inside the header", three_lumps_builder().directory_offset(0).lump_count(1).build(),
       "A", kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Searched result = search(c.wad, c.name);
    EXPECT_EQ(result.index, c.index);
    EXPECT_EQ(result.out, c.index == kStopped ? "Error reading DOOM.WAD\r\n" : "");
  }
}

TEST(FindLump, BytesAfterTheLastEntryAreNeverAnEntry) {
  // The directory is followed by 16 bytes that look like an entry of "C".
  Bytes wad = three_lumps();
  put32(wad, 0);
  put32(wad, 0);
  put_name(wad, "C");
  EXPECT_EQ(search(wad, "C").index, kMissing);
}

TEST(FindLump, DirectoryCutInsideAnEntryServesTheEntriesBeforeTheCut) {
  Bytes wad = three_lumps();
  wad.resize(wad.size() - 20);  // the last entry gone, the second one cut
  EXPECT_EQ(search(wad, "A").index, 0);
  EXPECT_EQ(search(wad, "B").index, kStopped);
}

TEST(ReadHeader, FileShorterThanTheHeaderIsTheReadError) {
  Bytes wad = three_lumps();
  wad.resize(11);
  Searched result = search(wad, "A");
  EXPECT_EQ(result.index, kStopped);
  EXPECT_EQ(result.out, "Error reading DOOM.WAD\r\n");
}

TEST(LumpIndex, FindsAsTheSearchFromAnEntryWould) {
  Bytes wad = WadBuilder().lump("A", {1}).lump("B", {2}).lump("A", {3}).lump("B", {4}).build();
  Directory directory(Bytes(wad.end() - 64, wad.end()), 4);
  LumpIndex index(directory);
  EXPECT_EQ(index.first_from(make_name("A"), 0), 0u);
  EXPECT_EQ(index.first_from(make_name("A"), 1), 2u);
  EXPECT_EQ(index.first_from(make_name("A"), 3), std::nullopt);
  EXPECT_EQ(index.last(make_name("B")), 3u);
  EXPECT_EQ(index.last(make_name("C")), std::nullopt);
  EXPECT_EQ(index.first_from(make_name("C"), 0), std::nullopt);
}

}  // namespace
}  // namespace keldrave
