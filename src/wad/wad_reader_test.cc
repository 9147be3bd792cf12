/*
 * Checks how a WAD's header and directory are read and searched, and how a failed read ends the
 * run, with files and console held in memory. The search tests build a WAD, in some cases shorten
 * it or falsify its header fields, and pass the bytes to a helper that returns an entry index or a
 * negative marker, plus the console text. The last test calls the reader directly, so that it can
 * catch the exceptions itself and compare the status or failure they carry.
 */
#include "wad/wad_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

// Both markers are negative, so neither can be mistaken for an entry index, which starts at 0.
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
  Runtime runtime(fs, console);
  InputFile file(runtime, "DOOM.WAD");
  file.open();
  WadReader wad(runtime, file);
  Searched result{kMissing, ""};
  // The header is read in here too, not when the reader is constructed: a file too short for its
  // header must come back as a status, not as an exception that escapes the helper.
  int status = run_phase(runtime, [&] {
    std::optional<WadReader::Found> found = wad.find_lump(LumpName::of(name));
    if (found) {
      result.index = static_cast<int>(found->index);
      EXPECT_EQ(found->entry.name, LumpName::of(name));
    }
  });
  // A nonzero status replaces the initial kMissing, which keeps "searched to the end without a
  // match" apart from "could not finish the search".
  if (status != 0) {
    EXPECT_EQ(status, kReadErrorStatus);
    result.index = kStopped;
  }
  result.out = console.out;
  return result;
}

WadBuilder three_lumps_builder() {
  WadBuilder builder;
  // The lump bytes lie at offsets 12, 13 and 14, right after the 12-byte header. The directory
  // starts at 15 with three entries of 16 bytes, so the file is 63 bytes long. The second "B"
  // shows which duplicate wins.
  builder.lump("A", {1}).lump("B", {2}).lump("B", {3});
  return builder;
}

Bytes three_lumps() { return three_lumps_builder().build(); }

TEST(FindLump, FindsTheFirstEntryOfExactlyThatName) {
  // The explicit length 8 keeps the NUL and the X, which a plain literal would lose. The last
  // "PNAMES" duplicates entry 0 and must not be the one returned.
  Bytes names = WadBuilder()
                    .marker("PNAMES")
                    .marker(std::string("PNAMES\0X", 8))  // a byte after the NUL
                    .marker("pnames")
                    .marker("PNAMES")
                    .build();
  EXPECT_EQ(search(names, "PNAMES").index, 0);
  EXPECT_EQ(search(names, std::string("PNAMES\0X", 8)).index, 1);
  EXPECT_EQ(search(three_lumps(), "B").index, 1);
  EXPECT_EQ(search(three_lumps(), "b").index, kMissing);
}

TEST(FindLump, GivesTheEntrysOffsetAndSize) {
  MemoryFileSystem fs;
  MemoryConsole console;
  WadBuilder builder;
  builder.lump("A", {1, 2}).lump("TEXTURE1", {1, 2, 3});
  fs.put("W", builder.build());
  Runtime runtime(fs, console);
  InputFile file(runtime, "W");
  file.open();
  WadReader wad(runtime, file);
  std::optional<WadReader::Found> found = wad.find_lump(kTexture1);
  // ASSERT leaves the test here when nothing was found, since the lines below dereference the
  // result.
  ASSERT_TRUE(found);
  EXPECT_EQ(found->entry.offset, builder.offset_of(1));
  EXPECT_EQ(found->entry.size, 3);
  // The directory follows the 12 header bytes and the 2 + 3 lump bytes, so it starts at 17.
  EXPECT_EQ(wad.header().directory_offset, 12 + 5);
}

// Entries are read in order and a match ends the search. With a count of 9 over three real
// entries, "B" is found at 1 before the file runs out, while "C" makes the search read on past the
// end and stop. A directory at offset 0 takes the header's own bytes as an entry, whose name
// begins with the zero bytes of the directory offset.
TEST(FindLump, DirectoryIsTheHeadersCountOfEntries) {
  struct Case {
    const char* what;
    Bytes wad;
    const char* name;
    int index;
  } cases[] = {
      {"count stops short of the entry", three_lumps_builder().lump_count(1).build(), "B", kMissing},
      {"count of zero", three_lumps_builder().lump_count(0).build(), "A", kMissing},
      {"negative count", three_lumps_builder().lump_count(-3).build(), "A", kMissing},
      {"count past the end of the file", three_lumps_builder().lump_count(9).build(), "B", 1},
      {"count past the end, name absent", three_lumps_builder().lump_count(9).build(), "C", kStopped},
      {"directory offset past the end", three_lumps_builder().directory_offset(5000).build(), "A", kStopped},
      {"negative directory offset", three_lumps_builder().directory_offset(-16).build(), "A", kStopped},
      {"directory inside the header", three_lumps_builder().directory_offset(0).lump_count(1).build(), "A",
       kMissing},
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
  // The header still counts three entries, so the search ends at byte 63 of the 79.
  EXPECT_EQ(search(wad, "C").index, kMissing);
}

TEST(FindLump, DirectoryCutInsideAnEntryServesTheEntriesBeforeTheCut) {
  Bytes wad = three_lumps();
  // Of 63 bytes 43 remain, 28 of them directory: entry 0 whole and 12 bytes of entry 1. The letter
  // B is still among those 12, yet a partial entry must not match.
  wad.resize(wad.size() - 20);  // the last entry gone, the second one cut
  EXPECT_EQ(search(wad, "A").index, 0);
  EXPECT_EQ(search(wad, "B").index, kStopped);
}

TEST(FindLump, ReadsADirectoryLargerThanOnePiece) {
  WadBuilder builder;
  for (int i = 0; i < 9000; ++i) builder.marker("M" + std::to_string(i));
  Bytes wad = builder.marker("LAST").build();
  EXPECT_EQ(search(wad, "M4500").index, 4500);
  EXPECT_EQ(search(wad, "LAST").index, 9000);
  EXPECT_EQ(search(wad, "NONE").index, kMissing);
  // This leaves entries 0 to 6000 while the header still counts 9001, so "M5000" is found and the
  // search for "LAST" runs into the end of the file.
  wad.resize(wad.size() - size_t{16} * 3000);  // the file ends in the third piece
  EXPECT_EQ(search(wad, "M5000").index, 5000);
  EXPECT_EQ(search(wad, "LAST").index, kStopped);
}

TEST(ReadHeader, FileShorterThanTheHeaderIsTheReadError) {
  Bytes wad = three_lumps();
  // One byte less than the 12-byte header.
  wad.resize(11);
  Searched result = search(wad, "A");
  EXPECT_EQ(result.index, kStopped);
  EXPECT_EQ(result.out, "Error reading DOOM.WAD\r\n");
}

TEST(ReadBytes, TheCallSaysWhatAFailedReadIs) {
  // The same read fails each time; what ends the run is the call's choice,
  // and a stop's words say "could not be read" only when its call says so.
  // The read error carries the failure its words name: its own read's, or
  // else the one pending when it came.
  enum class Call { read_or_stop, read_checked, stop_not_in_file };
  struct Case {
    Call call = Call::read_or_stop;
    bool write_failed_before = false;  // a failure of another file is pending
    std::optional<int> status;         // of a Stop; none: Unreadable
    // Compared as a prefix, so the offset that ends the last message need not be spelled out.
    const char* what = "";             // Unreadable's words
    std::optional<Failure> failure;    // the one Unreadable carries
  };
  const Failure read_failed{EIO, Operation::read, "DOOM.WAD"};
  const Failure write_failed{ENOSPC, Operation::write, "TEXTURE1.DAT"};
  const Case cases[] = {
      {Call::read_or_stop, false, std::nullopt, "the 4 bytes at offset 4 could not be read", read_failed},
      {Call::read_or_stop, true, std::nullopt, "the 4 bytes at offset 4 could not be read", read_failed},
      {Call::read_checked, false, EIO, "", std::nullopt},
      {Call::stop_not_in_file, false, std::nullopt,
       "the 4 bytes at offset 4 needs 4 bytes, and the file ends at offset ", std::nullopt},
      {Call::stop_not_in_file, true, std::nullopt,
       "the 4 bytes at offset 4 needs 4 bytes, and the file ends at offset ", write_failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.call)
                                    << (c.write_failed_before ? " after a write" : ""));
    MemoryFileSystem fs;
    MemoryConsole console;
    fs.put("DOOM.WAD", three_lumps());
    // The fault begins inside the range read, which covers offsets 4 to 7.
    fs.faults("DOOM.WAD") = {.read = EIO, .read_from = 5};
    Runtime runtime(fs, console);
    InputFile file(runtime, "DOOM.WAD");
    file.open().left_pending();
    WadReader wad(runtime, file);
    if (c.write_failed_before) runtime.record_failure(write_failed);
    std::array<uint8_t, 4> bytes{};
    std::optional<int> status;
    std::optional<Unreadable> unreadable;
    try {
      if (c.call == Call::read_or_stop) wad.read_or_stop(4, bytes, "the 4 bytes");
      if (c.call == Call::read_checked) wad.read_checked(4, bytes, {9, 1}, "the 4 bytes");
      if (c.call == Call::stop_not_in_file) {
        // This failed read does not become the pending failure: with no earlier write failure, the
        // stop that follows is expected to carry none.
        EXPECT_TRUE(wad.read(4, bytes).failed());
        wad.stop_at("the 4 bytes", 4, 4, WadReader::Shortfall::not_in_file());
      }
      // Reached only when the call returned instead of throwing.
      ADD_FAILURE() << "the run went on";
    } catch (const Stop& stop) {
      status = stop.status;
    } catch (const Unreadable& stopped) {
      unreadable = stopped;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(unreadable.has_value(), !c.status);
    // A Stop has no words or failure to compare, and EXPECT does not leave the loop body, so this
    // also guards the dereferences below.
    if (!unreadable) continue;
    EXPECT_TRUE(unreadable->what.starts_with(c.what)) << unreadable->what;
    EXPECT_EQ(unreadable->failure, c.failure);
  }
}

}  // namespace
}  // namespace keldrave
