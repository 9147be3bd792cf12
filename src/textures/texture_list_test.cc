#include "textures/texture_list.h"

#include <gtest/gtest.h>

#include "io/little_endian.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"
#include "textures/wall_record.h"

namespace keldrave {
namespace {

struct PhaseRun {
  int status;  // 0 when the phases ran through
  std::string out;
};

// Runs phase 1, or phases 1 and 2, on the WAD "DOOM.WAD" of fs.
PhaseRun run_phases(MemoryFileSystem& fs, int phases) {
  MemoryConsole console;
  Runtime runtime(fs, console);
  InputFile file(runtime, "DOOM.WAD");
  file.open();
  WadReader wad(runtime, file);
  int status = run_phase(runtime, [&] {
    write_texture_list(runtime, wad, TextureLump::texture1, "TEXTURE1.DAT");
    if (phases == 2) write_texture_list(runtime, wad, TextureLump::texture2, "TEXTURE2.DAT");
  });
  return {status, console.out};
}

// Builds a WAD with a TEXTURE1 lump of these bytes, ending the file.
Bytes wad_ending_in_texture1(const Bytes& lump) {
  return WadBuilder().marker("A").lump("TEXTURE1", lump).directory_first().build();
}

int32_t texture1_offset(const Bytes& wad) {
  return load_le32(std::span(wad).subspan<12 + 16, 4>());  // offset field of the second entry
}

using RecordBytes = std::array<uint8_t, WallRecord::kBytes>;

RecordBytes record_at(const Bytes& list, size_t k) {
  RecordBytes record;
  std::copy_n(list.begin() + static_cast<std::ptrdiff_t>(16 * k), 16, record.begin());
  return record;
}

// The record of the definition whose first bytes are these.
RecordBytes record_of(std::span<const uint8_t> definition, int32_t offset) {
  return WallRecord::from_definition(definition.first<WallRecord::kDefinitionBytes>(), offset).encode();
}

TEST(TexturePhases, OneRecordPerTableEntryInTableOrder) {
  std::vector<TextureDef> textures = {
      {"ZETA", 300, 72, {5}}, {"alpha", 64, 256, {1, 2}}, {"ZETA", 300, 72, {5}}};
  WadBuilder builder = game_wad({textures, std::vector<TextureDef>{{"T2", 8, 8, {256}}}, {}, {}, {}});
  Bytes wad = builder.build();
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", wad);
  PhaseRun run = run_phases(fs, 2);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lines(run.out),
            "TEXTURE1 found.  Reading 3 textures.|...|TEXTURE2 found.  Reading 1 textures.|.|");

  Bytes list1 = fs.contents("TEXTURE1.DAT");
  ASSERT_EQ(list1.size(), 48u);
  int32_t lump = builder.offset_of(2);  // S_START, S_END, TEXTURE1
  Bytes lump_bytes = texture_lump(textures);
  for (size_t k = 0; k < 3; ++k) {
    int32_t definition = lump + load_le32(std::span(lump_bytes).subspan(4 + 4 * k).first<4>());
    EXPECT_EQ(record_at(list1, k),
              record_of(std::span(wad).subspan(static_cast<size_t>(definition)), definition));
  }
  EXPECT_EQ(record_at(list1, 0)[15], 1);  // one patch, number 5
  EXPECT_EQ(record_at(list1, 1)[12], 64);
  EXPECT_EQ(fs.contents("TEXTURE2.DAT").size(), 16u);
  EXPECT_EQ(fs.contents("TEXTURE2.DAT")[15], 1);  // one patch, number 256
}

TEST(TexturePhases, TextureCountsOfNoneAndTooMany) {
  struct Case {
    const char* what;
    int32_t count;
    const char* out;
    int status;
    size_t records;
  } cases[] = {
      {"zero", 0, "TEXTURE1 found.  Reading 0 textures.||TEXTURE2 not found.||", 0, 0},
      {"negative", -2, "TEXTURE1 found.  Reading -2 textures.||TEXTURE2 not found.||", 0, 0},
      // The third table entry is the first definition's name, "AAAA", which
      // points far past the end of the file.
      {"past the table", 3, "TEXTURE1 found.  Reading 3 textures.|..Error reading DOOM.WAD|",
       kReadErrorStatus, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes lump = texture_lump({{"AAAA"}, {"BBBB"}});
    store_le32(std::span(lump).first<4>(), c.count);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", WadBuilder().lump("TEXTURE1", lump).build());
    PhaseRun run = run_phases(fs, 2);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(lines(run.out), c.out);
    EXPECT_EQ(fs.contents("TEXTURE1.DAT").size(), 16 * c.records);
  }
}

TEST(TexturePhases, TableRunningIntoTheEndOfTheFileKeepsTheRecordsBefore) {
  // The definition lies in a lump before TEXTURE1, whose table claims three
  // entries and ends the file two bytes into the second.
  Bytes lump = texture_lump({{"AAAA"}});
  Bytes definition(lump.begin() + 8, lump.end());
  Bytes table;
  put32(table, 3);
  put32(table, -static_cast<int32_t>(definition.size()));
  table.push_back(0);
  table.push_back(0);
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", WadBuilder().lump("DEF", definition).lump("TEXTURE1", table).directory_first().build());
  PhaseRun run = run_phases(fs, 1);
  EXPECT_EQ(run.status, kReadErrorStatus);
  EXPECT_EQ(lines(run.out), "TEXTURE1 found.  Reading 3 textures.|.Error reading DOOM.WAD|");
  EXPECT_EQ(fs.contents("TEXTURE1.DAT").size(), 16u);
}

TEST(TexturePhases, DefinitionCutByTheEndOfTheFile) {
  // A definition of 26 bytes (no patches, so 22) plus bytes; the file ends
  // `delivered` bytes into it.
  for (size_t delivered : {21u, 22u, 27u, 28u}) {
    SCOPED_TRACE(delivered);
    Bytes lump;
    put32(lump, 1);
    put32(lump, 8);
    Bytes def = texture_lump({{"CUTCUT", 300, 2, {5}}});
    lump.insert(lump.end(), def.begin() + 8, def.begin() + 8 + static_cast<std::ptrdiff_t>(delivered));
    MemoryFileSystem fs;
    Bytes wad = wad_ending_in_texture1(lump);
    fs.put("DOOM.WAD", wad);
    PhaseRun run = run_phases(fs, 1);
    Bytes list = fs.contents("TEXTURE1.DAT");
    if (delivered < TextureDefinition::kFixedBytes) {
      EXPECT_EQ(run.status, kReadErrorStatus);
      EXPECT_EQ(lines(run.out), "TEXTURE1 found.  Reading 1 textures.|Error reading DOOM.WAD|");
      EXPECT_TRUE(list.empty());
      continue;
    }
    ASSERT_EQ(list.size(), 16u);
    std::array<uint8_t, WallRecord::kDefinitionBytes> padded{};
    std::copy_n(def.begin() + 8, delivered, padded.begin());
    int32_t pos = texture1_offset(wad) + 8;
    EXPECT_EQ(record_at(list, 0), record_of(padded, pos));
    EXPECT_EQ(record_at(list, 0)[15], delivered >= 27 ? 1 : 0);  // patch 5 read, or zero
  }
}

TEST(TexturePhases, MissingTextureLumps) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", WadBuilder().lump("TEXTURE1", texture_lump({{"A"}})).build());
  PhaseRun run = run_phases(fs, 2);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lines(run.out), "TEXTURE1 found.  Reading 1 textures.|.|TEXTURE2 not found.||");
  EXPECT_TRUE(fs.exists("TEXTURE2.DAT"));
  EXPECT_TRUE(fs.contents("TEXTURE2.DAT").empty());

  MemoryFileSystem no_texture1;
  no_texture1.put("DOOM.WAD", WadBuilder().lump("TEXTURE2", texture_lump({{"A"}})).build());
  run = run_phases(no_texture1, 2);
  EXPECT_EQ(run.status, kReadErrorStatus);
  EXPECT_EQ(lines(run.out), "Error reading DOOM.WAD|");
  EXPECT_TRUE(no_texture1.exists("TEXTURE1.DAT"));
  EXPECT_FALSE(no_texture1.exists("TEXTURE2.DAT"));
}

TEST(TexturePhases, FailedRecordWriteIsReportedAfterTheClose) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", WadBuilder().lump("TEXTURE1", texture_lump({{"A"}, {"B"}, {"C"}, {"D"}})).build());
  fs.set_space_left(40);  // two records and half of the third
  PhaseRun run = run_phases(fs, 2);
  EXPECT_EQ(run.status, kShortWrite);
  EXPECT_EQ(lines(run.out), "TEXTURE1 found.  Reading 4 textures.|..Runtime error 101 at 0003:0030.|");
  EXPECT_EQ(fs.contents("TEXTURE1.DAT").size(), 40u);
}

TEST(TexturePhases, AFailedReadOfADefinitionIsNamedWhateverRecordFailedBefore) {
  // Two definitions, far enough apart to be read in two calls; the table
  // names the nearer one first. The read of the farther one fails, or the
  // file ends inside it, while the disk takes no record: the record of the
  // first definition fails, whether it is written at once or behind. The
  // stop says what its own read did, and names its failure.
  const Bytes lumps = texture_lump({{"NEAR"}, {"FAR"}});
  const size_t definition_bytes = (lumps.size() - 12) / 2;
  const Bytes near(lumps.begin() + 12, lumps.end() - static_cast<std::ptrdiff_t>(definition_bytes));
  const Bytes far(lumps.end() - static_cast<std::ptrdiff_t>(definition_bytes), lumps.end());
  const auto far_at = static_cast<int32_t>(12 + near.size() + 600);
  Bytes lump;
  put32(lump, 2);
  put32(lump, 12);
  put32(lump, far_at);
  lump.insert(lump.end(), near.begin(), near.end());
  lump.resize(static_cast<size_t>(far_at));
  lump.insert(lump.end(), far.begin(), far.end());
  const Bytes wad = wad_ending_in_texture1(lump);
  const size_t far_pos = static_cast<size_t>(texture1_offset(wad)) + static_cast<size_t>(far_at);
  const std::string far_words =
      "keldrave: DOOM.WAD: texture 2 of TEXTURE1 at offset " + std::to_string(far_pos);
  struct Case {
    const char* what;
    bool read_fails;  // else the file ends 10 bytes into the farther definition
    bool disk_full;
    std::string err;
  } cases[] = {
      {"read failed, disk full", true, true,
       far_words + " could not be read\n"
                   "keldrave: cannot read DOOM.WAD: Input/output error\n"
                   "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"read failed", true, false,
       far_words + " could not be read\n"
                   "keldrave: cannot read DOOM.WAD: Input/output error\n"
                   "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"file cut, disk full", false, true,
       far_words + " needs 22 bytes, and the file ends at offset " + std::to_string(far_pos + 10) +
           "\n"
           "keldrave: cannot write TEXTURE1.DAT: No space left on device\n"
           "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"file cut", false, false,
       far_words + " needs 22 bytes, and the file ends at offset " + std::to_string(far_pos + 10) +
           "\n"
           "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
  };
  for (const Case& c : cases) {
    for (WriteMode mode : {WriteMode::behind, WriteMode::direct}) {
      SCOPED_TRACE(testing::Message() << c.what << (mode == WriteMode::direct ? ", direct" : ", behind"));
      MemoryFileSystem fs;
      Bytes bytes = wad;
      if (!c.read_fails) bytes.resize(far_pos + 10);
      fs.put("DOOM.WAD", bytes);
      if (c.read_fails) fs.faults("DOOM.WAD") = {.read = EIO, .read_from = far_pos};
      if (c.disk_full) fs.set_space_left(0);
      MemoryConsole console;
      RunOutcome run = run_in_memory(fs, console, {}, mode);
      EXPECT_EQ(run.status, kReadErrorStatus);
      // No dot follows a failed read, nor a failed record; the record
      // before the stop is written.
      EXPECT_EQ(lines(run.out), std::string("TEXTURE1 found.  Reading 2 textures.|") +
                                    (c.read_fails || c.disk_full ? "" : ".") + "Error reading DOOM.WAD|");
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(fs.contents("TEXTURE1.DAT").size(), c.disk_full ? 0u : 16u);
    }
  }
}

TEST(TexturePhases, ReadsTheWadInAFewCallsWhateverTheTextureCount) {
  std::vector<TextureDef> textures;
  textures.reserve(5000);
  for (int i = 0; i < 5000; ++i) textures.push_back({"T" + std::to_string(i), 64, 64, {1, 2, 3}});
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", game_wad({textures, textures, {}, {}, {}}).build());
  PhaseRun run = run_phases(fs, 2);
  EXPECT_EQ(run.status, 0);
  EXPECT_LE(fs.reads, 20u);
}

}  // namespace
}  // namespace keldrave
