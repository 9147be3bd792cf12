// The built keldrave where the system or the WAD fails it: broken WADs and
// hostile headers, a full disk, a limit on file size, a folder it may not
// write, a WAD cut while it is read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "io/failure.h"
#include "testing/backends.h"
#include "testing/bad_wads.h"
#include "testing/expectations.h"
#include "testing/process.h"
#include "testing/process_expectations.h"
#include "testing/program_under_test.h"
#include "testing/scratch.h"
#include "testing/wad_builder.h"

namespace keldrave::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Keldrave, BrokenWadsEndAsTheyDoInMemory) {
  // Among them hostile headers (a huge lump count, a negative or huge
  // directory offset): each ends in little memory and time.
  for (const BadWad& c : bad_wads()) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    dir.write("DOOM.WAD", c.wad);
    dir.write("WALLLIST.DAT", kOldWallList);
    Result result = run_keldrave(dir.path(), {}, kLimited);
    EXPECT_EQ(result.status, c.status);
    expect_as_in_memory(dir.path(), result, in_memory({{"DOOM.WAD", c.wad}, {"WALLLIST.DAT", kOldWallList}}));
  }
}

TEST(Keldrave, ADiskThatFillsUpEndsAsItDoesInMemory) {
  // A tmpfs counts whole pages of 4096 bytes, so the files here are whole
  // pages: TEXTURE1.DAT two, TEXTURE2.DAT one, WALLLIST.DAT three. The disk
  // fills in the middle of TEXTURE1.DAT, at the start of WALLLIST.DAT, and in
  // its middle.
  Bytes wad = game_wad({std::vector<TextureDef>(512, TextureDef{"T"}),
                        std::vector<TextureDef>(256, TextureDef{"U"}),
                        {},
                        {},
                        {}})
                  .build();
  // 600 textures, the last definition cut by the end of the file.
  Bytes cut = WadBuilder()
                  .lump("TEXTURE1", texture_lump(std::vector<TextureDef>(600, TextureDef{"T"})))
                  .directory_first()
                  .build();
  cut.resize(cut.size() - 20);
  Bytes uncut = game_wad({std::vector<TextureDef>(600, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build();
  struct Case {
    const char* what;
    const Bytes& wad;
    size_t space;
    bool stdout_closed;
    int status;
    const char* out_end;
  } cases[] = {
      {"full in TEXTURE1.DAT", wad, 4096, false, kShortWrite, "Runtime error 101 at 0003:0030.\r\n"},
      {"full at the start of WALLLIST.DAT", wad, 12288, false, kShortWrite,
       "Runtime error 101 at 0004:0060.\r\n"},
      {"full inside WALLLIST.DAT", wad, 16384, false, kShortWrite, "Runtime error 101 at 0004:0060.\r\n"},
      // The waiting records go out first, then the text: it is written
      // after the write that failed.
      {"full, then the read error", cut, 4096, false, 1, "Error reading DOOM.WAD\r\n"},
      // Standard output fails first, the disk later: the later is reported.
      {"closed pipe, then full", uncut, 4096, true, kShortWrite, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OsBackend disk;
    if (std::string why = disk.limit_space(c.space); !why.empty()) GTEST_SKIP() << why;
    Scratch wad_dir;
    wad_dir.write("DOOM.WAD", c.wad);
    Result result = run_keldrave(disk.path("."), {(wad_dir.path() / "DOOM.WAD").string()},
                                 {.stdout_closed = c.stdout_closed});
    Expected expected = in_memory({{"DOOM.WAD", c.wad}}, c.space, c.stdout_closed);
    expected.files.erase("DOOM.WAD");  // it lies elsewhere here
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.out.ends_with(c.out_end)) << result.out;
    if (c.status == kShortWrite) {
      // The same words, the system's for a full disk among them.
      std::string err = expected.err;
      const std::string full = std::strerror(ENOSPC);
      if (size_t at = err.find(full); at != std::string::npos)
        err.replace(at, full.size(), reason(ENOSPC, 112));
      EXPECT_EQ(result.err, err);
    }
    expect_as_in_memory(disk.path("."), result, expected);
  }
}

TEST(Keldrave, AWriteCutShortByAFileSizeLimitIsAShortWrite) {
  // A limit on the size of files (ulimit -f), which the harness leaves as
  // the kernel has it: SIGXFSZ would kill the program but that it ignores
  // it. A write that stops short is the short write, whatever stopped it.
  std::vector<TextureDef> forty(40, TextureDef{"T"});
  struct Case {
    const char* what;
    Bytes wad;
    rlim_t limit;
    const char* file;
    const char* out_end;
  } cases[] = {
      // Each list file is 640 bytes, WALLLIST.DAT would be 1280: the limit
      // ends inside the last integer of its 63rd record, reported at the
      // check after that record.
      {"inside a record", game_wad({forty, forty, {}, {}, {}}).build(), 1006, "WALLLIST.DAT",
       "Runtime error 101 at 0004:0060.\r\n"},
      // TEXTURE1.DAT would be 80000 bytes, written 65536 at a time: the second
      // write begins at the limit, and puts out nothing.
      {"at the start of a write",
       game_wad({std::vector<TextureDef>(5000, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build(), 65536,
       "TEXTURE1.DAT", "Runtime error 101 at 0003:0030.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Windows has no such limit; Wine turns EFBIG into ERROR_GEN_FAILURE.
    if (kUnderWine && c.limit == 65536) continue;
    Scratch dir;
    dir.write("DOOM.WAD", c.wad);
    Result result = run_keldrave(dir.path(), {}, {.file_bytes = c.limit});
    EXPECT_EQ(result.status, kShortWrite);
    EXPECT_TRUE(result.out.ends_with(c.out_end)) << result.out;
    EXPECT_EQ(dir.read(c.file).size(), c.limit);
    expect_words(
        result.err,
        std::string("keldrave: cannot write ") + c.file + ": " + std::strerror(EFBIG) +
            (c.file == std::string("TEXTURE1.DAT") ? "" : " (2 of 4 bytes went out)") + "\n" +
            (c.file == std::string("TEXTURE1.DAT")
                 ? "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n"
                 : "keldrave: WALLLIST.DAT is incomplete; TEXTURE1.DAT and TEXTURE2.DAT are left over; "
                   "PATCINDX.DAT is untouched\n"),
        dir.path());
  }
}

TEST(Keldrave, StandardOutputPastAFileSizeLimitIsAShortWrite) {
  if (kUnderWine) GTEST_SKIP() << "Windows has no limit on the size of files";
  // Standard output appended to a file that is at the limit already.
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  dir.write("log", Bytes(1024, 'x'));
  const std::string log = (dir.path() / "log").string();
  Result result = run_keldrave(
      dir.path(), {}, {.file_bytes = 1024, .stdout_file = log.c_str(), .stdout_flags = O_WRONLY | O_APPEND});
  EXPECT_EQ(result.status, kShortWrite);
  EXPECT_EQ(result.err,
            "keldrave: cannot write to standard output: " + std::string(std::strerror(EFBIG)) +
                "\nkeldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT is complete; "
                "PATCINDX.DAT is untouched\n");
  EXPECT_EQ(dir.read("log"), Bytes(1024, 'x'));
}

TEST(Keldrave, ADirectoryThatCannotBeWrittenStopsAtTheFirstCreate) {
  if (kUnderWine && geteuid() == 0) {
    GTEST_SKIP() << "Wine starts only as the owner of its prefix, so not as an unprivileged user here";
  }
  Scratch bin;
  const std::string program = program_anyone_may_run(bin);
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  fs::permissions(dir.path(), kAnyoneMayEnter);
  Result result = run_keldrave(dir.path(), {}, {.unprivileged = true, .program = program.c_str()});
  EXPECT_EQ(result.status, kAccessDenied);
  EXPECT_EQ(result.out,
            kUnderWine ? "Runtime error 005 at 0003:0010.\r\n" : "Runtime error 013 at 0003:0010.\r\n");
  expect_words(result.err,
               "keldrave: cannot create TEXTURE1.DAT in {dir}: Permission denied\n"
               "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n",
               dir.path());
  EXPECT_EQ(dir.files(), std::set<std::string>{"DOOM.WAD"});
}

TEST(Keldrave, HostileHeadersOfALargeFileEndQuicklyInLittleMemory) {
  // A file of 1 GiB (sparse: it takes no disk) whose header claims far more
  // directory than the file holds, as any large file that is not a WAD can.
  // Under the sanitizers and qemu, which run without the memory limit and
  // read it many times slower, 64 MiB.
  const int32_t kSize = kSanitized || kUnderQemu ? 64 << 20 : 1 << 30;
  struct Case {
    const char* what;
    int32_t lump_count;
    int32_t directory_offset;
  } cases[] = {
      {"every lump count", INT32_MAX, 12},
      {"directory at the end", INT32_MAX, kSize - 16},
      {"negative directory offset", INT32_MAX, -kSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    Bytes header = {'P', 'W', 'A', 'D'};
    put32(header, c.lump_count);
    put32(header, c.directory_offset);
    dir.write("BIG.WAD", header);
    fs::resize_file(dir.path() / "BIG.WAD", kSize);
    // Past the limits the process dies of SIGSEGV, SIGABRT or SIGXCPU.
    Result result = run_keldrave(dir.path(), {"--gallery", "g.html", "BIG.WAD"}, kLimited);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "Error reading DOOM.WAD\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / "g.html"));  // the index is not complete
  }
}

TEST(Keldrave, AWadCutWhileItIsReadIsDescribedWithItsSizeThen) {
  // While the run is blocked on a full pipe in its texture phase, the WAD is
  // cut before its directory, which the search for TEXTURE2 then reads.
  Scratch dir;
  Bytes wad = game_wad({std::vector<TextureDef>(10000, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build();
  dir.write("DOOM.WAD", wad);
  int out[2] = {}, err[2] = {};
  pid_t pid = start(dir.path(), {}, out, err, 4096);
  ASSERT_TRUE(wait_until_full(out[0]));
  fs::resize_file(dir.path() / "DOOM.WAD", 300000);
  std::string out_text = read_all(out[0]);
  std::string err_text = read_all(err[0]);
  close(out[0]);
  close(err[0]);
  EXPECT_EQ(wait_status(pid), 1);
  auto le32_at = [&](size_t at) {
    return static_cast<int32_t>(wad[at] | wad[at + 1] << 8 | wad[at + 2] << 16 |
                                static_cast<uint32_t>(wad[at + 3]) << 24);
  };
  int32_t count = le32_at(4);
  int32_t directory = le32_at(8);
  expect_words(err_text,
               "keldrave: DOOM.WAD: the directory of " + std::to_string(count) + " entries at offset " +
                   std::to_string(directory) +
                   " lies past the end of the file (300000 bytes); the file looks cut short, as by an "
                   "incomplete download\n"
                   "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT and PATCINDX.DAT are "
                   "untouched\n",
               dir.path());
}

}  // namespace
}  // namespace keldrave::e2e
