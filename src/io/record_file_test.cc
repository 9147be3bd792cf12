// Record files write behind, and no outcome may show it: every run here is
// made twice, writing behind and writing one call per record, and the two
// must end alike in everything a user sees.
#include "io/record_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <new>
#include <optional>

#include "app/run.h"
#include "fs/error_code.h"
#include "testing/expectations.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

// Enough records that each output file spans several console buffers.
Bytes many_records_wad() {
  std::vector<TextureDef> texture1, texture2;
  for (int i = 0; i < 60; ++i) texture1.push_back({"W" + std::to_string((i * 37) % 60), 64, 64, {5}});
  for (int i = 0; i < 45; ++i) texture2.push_back({"W" + std::to_string((i * 11) % 45), 64, 64, {1, 2}});
  std::vector<std::string> patches, names;
  for (int i = 0; i < 70; ++i) {
    patches.push_back("P" + std::to_string(i));
    names.push_back(i % 10 == 5 ? "GONE" : patches.back());  // a warning each
  }
  return game_wad({texture1, texture2, names, patches, {}}).build();
}

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
  std::map<std::string, Bytes> files;
  bool operator==(const Outcome&) const = default;
};

using Setup = std::function<void(MemoryFileSystem&, MemoryConsole&)>;

Outcome run_with(const Bytes& wad, WriteMode mode, const Setup& setup) {
  MemoryFileSystem fs;
  MemoryConsole console;
  fs.put("DOOM.WAD", wad);
  setup(fs, console);
  RunOutcome run = run_in_memory(fs, console, {}, mode);
  return {run.status, run.out, run.err, fs.files()};
}

// Runs the case both ways; gives the outcome, which must be the same.
Outcome expect_alike(const Bytes& wad, const Setup& setup) {
  Outcome direct = run_with(wad, WriteMode::direct, setup);
  Outcome behind = run_with(wad, WriteMode::behind, setup);
  EXPECT_EQ(behind.status, direct.status);
  EXPECT_EQ(lines(behind.out), lines(direct.out));
  EXPECT_EQ(behind.err, direct.err);
  EXPECT_TRUE(behind.files == direct.files) << "the files differ";
  return direct;
}

const char* const kOutputs[] = {"TEXTURE1.DAT", "TEXTURE2.DAT", "WALLLIST.DAT", "PATCINDX.DAT"};

// Where each output file starts on a disk that holds only the run's files,
// and how many bytes it receives in a complete run. The list files give their
// room back once the wall list is written and they are deleted and closed.
std::map<std::string, std::pair<size_t, size_t>> output_spans(const Bytes& wad) {
  Outcome complete = run_with(wad, WriteMode::direct, [](MemoryFileSystem&, MemoryConsole&) {});
  EXPECT_EQ(complete.status, 0);
  size_t list1 = size_t{16} * 60;
  size_t list2 = size_t{16} * 45;
  std::map<std::string, std::pair<size_t, size_t>> spans = {
      {"TEXTURE1.DAT", {0, list1}},
      {"TEXTURE2.DAT", {list1, list2}},
      {"WALLLIST.DAT", {list1 + list2, complete.files["WALLLIST.DAT"].size()}},
      {"PATCINDX.DAT", {list1 + list2, complete.files["PATCINDX.DAT"].size()}},
  };
  EXPECT_EQ(spans["WALLLIST.DAT"].second, list1 + list2);
  return spans;
}

// Where in a file of this size a failure is put: at its start, middle and
// end, on a record boundary and inside a record.
std::vector<size_t> failure_points(size_t size) {
  return {0, 2, size / 2 / 4 * 4, size / 2 / 4 * 4 + 3, size - 4, size - 1};
}

TEST(WriteBehind, ADiskThatFillsAtAnyRecordEndsAsOneCallPerRecord) {
  const Bytes wad = many_records_wad();
  for (const auto& [file, span] : output_spans(wad)) {
    for (size_t at : failure_points(span.second)) {
      for (bool terminal : {false, true}) {
        SCOPED_TRACE(testing::Message() << file << " full at byte " << at << (terminal ? ", terminal" : ""));
        size_t space = span.first + at;
        Outcome outcome = expect_alike(wad, [&](MemoryFileSystem& fs, MemoryConsole& console) {
          fs.set_space_left(space);
          console.terminal = terminal;
        });
        EXPECT_NE(outcome.status, 0);
      }
    }
  }
}

TEST(WriteBehind, AWriteThatFailsWithACodeEndsAsOneCallPerRecord) {
  const Bytes wad = many_records_wad();
  for (const auto& [file, span] : output_spans(wad)) {
    for (size_t at : failure_points(span.second)) {
      SCOPED_TRACE(testing::Message() << file << " fails from byte " << at);
      Outcome outcome = expect_alike(wad, [&, name = file](MemoryFileSystem& fs, MemoryConsole&) {
        fs.faults(name).write = EIO;
        fs.faults(name).write_from = at;
      });
      EXPECT_NE(outcome.status, 0);
    }
  }
}

TEST(WriteBehind, FailuresOfTheConsoleAndOfCloseEndAsOneCallPerRecord) {
  const Bytes wad = many_records_wad();
  for (size_t console_space : {0, 100, 500, 1200, 2000}) {
    for (size_t disk_space : {1000, 3000, 4600}) {
      SCOPED_TRACE(testing::Message() << "console takes " << console_space << ", disk " << disk_space);
      expect_alike(wad, [&](MemoryFileSystem& fs, MemoryConsole& console) {
        console.space_left = console_space;
        fs.set_space_left(disk_space);
      });
    }
  }
  for (const char* file : kOutputs) {
    SCOPED_TRACE(file);
    Outcome outcome =
        expect_alike(wad, [&](MemoryFileSystem& fs, MemoryConsole&) { fs.faults(file).close = EIO; });
    EXPECT_EQ(outcome.status, EIO);
  }
}

TEST(WriteBehind, AnInterruptWithRecordsWaitingEndsAsOneCallPerRecord) {
  const Bytes wad = many_records_wad();
  // Each look at the keyboard is a place the interrupt can come.
  MemoryFileSystem fs;
  MemoryConsole counting;
  fs.put("DOOM.WAD", wad);
  run_in_memory(fs, counting);
  size_t looks = counting.looks;
  ASSERT_GT(looks, 500u);
  for (size_t at = 1; at < looks; at += looks / 23) {
    for (bool full_disk : {false, true}) {
      SCOPED_TRACE(testing::Message() << "interrupt at look " << at << (full_disk ? ", full disk" : ""));
      Outcome outcome = expect_alike(wad, [&](MemoryFileSystem& disk, MemoryConsole& console) {
        console.interrupt_after_looks = at;
        if (full_disk) disk.set_space_left(2500);
      });
      if (!full_disk) {
        EXPECT_EQ(outcome.status, kInterruptStatus);
      }
    }
  }
}

TEST(WriteBehind, AFailedAllocationWithRecordsWaitingEndsAsOneCallPerRecord) {
  // The allocation fails at the read of the second piece of a long offset
  // table, when the records of the first piece are written but not all out.
  struct Exhausted : MemoryFileSystem {
    int64_t at = 0;
    IoResult read_at(int handle, int64_t pos, std::span<uint8_t> dst) override {
      if (pos == at) throw std::bad_alloc();
      return MemoryFileSystem::read_at(handle, pos, dst);
    }
  };
  WadBuilder builder = game_wad({std::vector<TextureDef>(17000, TextureDef{"T"}), std::nullopt, {}, {}, {}});
  const Bytes wad = builder.build();
  std::map<WriteMode, Outcome> outcomes;
  for (WriteMode mode : {WriteMode::direct, WriteMode::behind}) {
    Exhausted fs;
    fs.at = builder.offset_of(2) + 4 + 4 * 16384;  // S_START, S_END, TEXTURE1
    fs.put("DOOM.WAD", wad);
    MemoryConsole console;
    RunOutcome run = run_in_memory(fs, console, {}, mode);
    outcomes[mode] = {run.status, run.out, run.err, {{"TEXTURE1.DAT", fs.contents("TEXTURE1.DAT")}}};
  }
  EXPECT_EQ(outcomes[WriteMode::behind].status, 12);
  EXPECT_EQ(outcomes[WriteMode::behind].files["TEXTURE1.DAT"].size(), size_t{16} * 16384);
  EXPECT_TRUE(outcomes[WriteMode::behind] == outcomes[WriteMode::direct]);
}

TEST(WriteBehind, TheReadErrorIsWrittenAfterARecordWriteFailed) {
  // The disk fills inside TEXTURE1.DAT, then its last definition is cut by
  // the end of the file: the waiting records go out, then the text.
  Bytes wad = WadBuilder()
                  .lump("TEXTURE1", texture_lump(std::vector<TextureDef>(600, TextureDef{"T"})))
                  .directory_first()
                  .build();
  wad.resize(wad.size() - 20);
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "terminal" : "file");
    Outcome outcome = expect_alike(wad, [&](MemoryFileSystem& fs, MemoryConsole& console) {
      fs.set_space_left(4096);
      console.terminal = terminal;
    });
    EXPECT_EQ(outcome.status, kReadErrorStatus);
    EXPECT_TRUE(outcome.out.ends_with(std::string(256, '.') + "Error reading DOOM.WAD\r\n")) << outcome.out;
    EXPECT_EQ(outcome.files["TEXTURE1.DAT"].size(), 4096u);
  }
}

TEST(WriteBehind, AWriteOutGivesWhatFailedAndTheRuntimeActsOnIt) {
  // Two records of 4 bytes on a disk with room for 6; console text before
  // each, and after both; then a check while they wait.
  auto records_waiting = [](Runtime& runtime, RecordFile& file) {
    runtime.check({9, 1}, file.create());
    runtime.write("ab").left_pending();
    file.write_record(1).left_pending();
    runtime.write("cd").left_pending();
    file.write_record(2).left_pending();
    runtime.write("ef").left_pending();
    runtime.check({9, 2});
  };
  {
    MemoryFileSystem fs;
    MemoryConsole console;
    fs.set_space_left(6);
    Runtime runtime(fs, console);
    RecordFile file(runtime, "F");
    records_waiting(runtime, file);
    WriteOut out = file.write_pending(1);
    EXPECT_EQ(out.bytes_written, 6u);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->code, kShortWrite);
    EXPECT_EQ(out.failure->file, "F");
    EXPECT_EQ(out.failure->short_write, (ShortWrite{code_from_errno(ENOSPC), 2, 4}));
    EXPECT_EQ(out.console_cut, 4u);  // the second record's mark: "abcd"
    EXPECT_EQ(out.stop_at_check, 0u);
    EXPECT_EQ(runtime.pending_code(), 0);  // the file only writes
    EXPECT_FALSE(file.has_pending());
  }
  MemoryFileSystem fs;
  MemoryConsole console;
  fs.set_space_left(6);
  Runtime runtime(fs, console);
  RecordFile file(runtime, "F");
  records_waiting(runtime, file);
  std::optional<Stop> stopped;
  try {
    runtime.keep([] {});  // what waits goes out before a fact is kept
  } catch (const Stop& stop) {
    stopped = stop;
  }
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->status, kShortWrite);
  EXPECT_EQ(stopped->place, (Place{9, 2}));
  EXPECT_EQ(console.out, "abcdRuntime error 101 at 0009:0002.\r\n");
  EXPECT_EQ(fs.contents("F").size(), 6u);
}

TEST(WriteBehind, ACompleteRunWritesEachFileInAFewCalls) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", many_records_wad());
  RunOutcome outcome = run_in_memory(fs);
  ASSERT_EQ(outcome.status, 0);
  // The console text goes out 128 bytes at a time, each time after the
  // records written before it: about one write of records per console write.
  EXPECT_LE(fs.writes, 40u);
}

}  // namespace
}  // namespace keldrave
