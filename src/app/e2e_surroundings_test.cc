// The built keldrave among the files and processes around it: the WAD it
// never writes, symbolic links at output names, one run at a time in a
// folder, standard streams that go to the WAD or an output file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fs/error_code.h"
#include "testing/expectations.h"
#include "testing/process.h"
#include "testing/process_expectations.h"
#include "testing/program_under_test.h"
#include "testing/scratch.h"
#include "testing/wad_builder.h"

namespace keldrave::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Keldrave, NeverOverwritesTheWadItReads) {
  Scratch dir;
  dir.write("TEXTURE2.DAT", small_wad());
  Result result = run_keldrave(dir.path(), {"TEXTURE2.DAT"});
  EXPECT_EQ(result.status, 26);
  EXPECT_EQ(result.out, "TEXTURE1 found.  Reading 2 textures.\r\n..\r\nRuntime error 026 at 0003:0050.\r\n");
  EXPECT_EQ(dir.read("TEXTURE2.DAT"), small_wad());
}

TEST(Keldrave, AnOutputFolderHoldingTheWadNeverWritesIt) {
  // The WAD lies in the output folder under an output file's name: refused
  // at that file's create, named directly or through a link to the folder.
  Scratch dir;
  fs::create_directories(dir.path() / "wads");
  dir.write("wads/WALLLIST.DAT", small_wad());
  std::vector<std::vector<std::string>> runs = {{"-o", "wads", "wads/WALLLIST.DAT"}};
  if (!kUnderWine) {
    fs::create_directory_symlink("wads", dir.path() / "link");
    runs.push_back({"wads/WALLLIST.DAT", "-o", "link/"});
  }
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.back());
    Result result = run_keldrave(dir.path(), args);
    EXPECT_EQ(result.status, 26);
    EXPECT_TRUE(result.out.ends_with("Runtime error 026 at 0004:0040.\r\n")) << result.out;
    EXPECT_EQ(dir.read("wads/WALLLIST.DAT"), small_wad());
  }
}

TEST(Keldrave, OutputFilesAreNeverWrittenThroughASymbolicLink) {
  if (kUnderWine) GTEST_SKIP() << kWineFollowsLinks;
  // To a file elsewhere, to no file, and to the WAD.
  for (const char* target : {"../elsewhere/victim", "../elsewhere/none", "DOOM.WAD"}) {
    for (const LinkRefusal& c : kLinkRefusals) {
      SCOPED_TRACE(testing::Message() << c.name << " -> " << target);
      Scratch root;
      fs::create_directory(root.path() / "run");
      fs::create_directory(root.path() / "elsewhere");
      root.write("elsewhere/victim", {1, 2, 3});
      fs::path dir = root.path() / "run";
      std::ofstream(dir / "DOOM.WAD", std::ios::binary)
          .write(reinterpret_cast<const char*>(small_wad().data()),
                 static_cast<std::streamsize>(small_wad().size()));
      fs::create_symlink(target, dir / c.name);
      Result result = run_keldrave(dir);
      char report[48];
      std::snprintf(report, sizeof report, "Runtime error %03d at %s.\r\n", kLinkRefused, c.place);
      EXPECT_EQ(result.status, kLinkRefused);
      EXPECT_TRUE(result.out.ends_with(report)) << result.out;
      expect_words(result.err,
                   std::string("keldrave: ") + c.name +
                       " is a symbolic link; keldrave writes only ordinary files\n" + c.files_left,
                   dir);
      // The link, and what it leads to, as they were.
      EXPECT_TRUE(fs::is_symlink(dir / c.name));
      EXPECT_EQ(root.read("elsewhere/victim"), (Bytes{1, 2, 3}));
      EXPECT_FALSE(fs::exists(root.path() / "elsewhere/none"));
      EXPECT_EQ(read_file(dir / "DOOM.WAD"), small_wad());
    }
  }
}

TEST(Keldrave, OneRunAtATimeWritesInAFolder) {
  // The first run holds the folder, blocked on a pipe that is not read.
  Scratch dir;
  dir.write("DOOM.WAD",
            game_wad({std::vector<TextureDef>(10000, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build());
  dir.write("SMALL.WAD", small_wad());
  int out[2] = {}, err[2] = {};
  pid_t first = start(dir.path(), {}, out, err, 4096);
  ASSERT_TRUE(wait_until_full(out[0]));
  std::set<std::string> files = dir.files();
  Result second = run_keldrave(dir.path(), {"SMALL.WAD"});
  constexpr int kBusy = kUnderWine ? 170 : EWOULDBLOCK;  // ERROR_BUSY
  EXPECT_EQ(second.status, kBusy);
  EXPECT_EQ(second.out,
            kUnderWine ? "Runtime error 170 at 0001:00C0.\r\n" : "Runtime error 011 at 0001:00C0.\r\n");
  expect_words(second.err,
               "keldrave: another keldrave run is writing in {dir}; one run at a time writes in a folder\n",
               dir.path());
  EXPECT_EQ(dir.files(), files);
  // A run in another folder goes on meanwhile.
  Scratch other;
  other.write("DOOM.WAD", small_wad());
  EXPECT_EQ(run_keldrave(other.path()).status, 0);
  // A run killed leaves nothing of its lock.
  kill(first, SIGKILL);
  EXPECT_EQ(wait_status(first), 1000 + SIGKILL);
  for (int fd : {out[0], err[0]}) close(fd);
  Result third = run_keldrave(dir.path(), {"SMALL.WAD"});
  EXPECT_EQ(third.status, 0);
  EXPECT_EQ(third.out, kSmallWadTranscript);
}

TEST(Keldrave, StandardStreamsThatGoToTheWadOrAnOutputFileAreRefused) {
  const std::string kOutputIsTheWad =
      "keldrave: standard output is DOOM.WAD, the WAD being read, which keldrave never writes to\n";
  struct Case {
    const char* what;
    Launch launch;
    std::string out;  // what reached the pipe of standard output
    std::string err;  // what reached the pipe of standard error
    std::set<std::string> files;
  } cases[] = {
      {"1<>DOOM.WAD", {.stdout_file = "DOOM.WAD", .stdout_flags = O_RDWR}, "", kOutputIsTheWad, {"DOOM.WAD"}},
      {">>DOOM.WAD",
       {.stdout_file = "DOOM.WAD", .stdout_flags = O_WRONLY | O_APPEND},
       "",
       kOutputIsTheWad,
       {"DOOM.WAD"}},
      {">WALLLIST.DAT",
       {.stdout_file = "WALLLIST.DAT", .stdout_flags = O_WRONLY | O_CREAT | O_TRUNC},
       "",
       "keldrave: standard output is WALLLIST.DAT, an output file of this run; the transcript and the index "
       "cannot share a file\n",
       {"DOOM.WAD", "WALLLIST.DAT"}},
      {"2>>DOOM.WAD", {.stderr_file = "DOOM.WAD"}, "Runtime error 026 at 0001:00B0.\r\n", "", {"DOOM.WAD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    dir.write("DOOM.WAD", small_wad());
    Result result = run_keldrave(dir.path(), {"DOOM.WAD", "extra"}, c.launch);
    EXPECT_EQ(result.status, kFileInUse);
    EXPECT_EQ(result.out, c.out);
    expect_words(result.err, c.err, dir.path());
    EXPECT_EQ(dir.read("DOOM.WAD"), small_wad());
    EXPECT_EQ(dir.files(), c.files);
    if (c.files.count("WALLLIST.DAT") != 0) {
      EXPECT_TRUE(dir.read("WALLLIST.DAT").empty());
    }
  }
}

}  // namespace
}  // namespace keldrave::e2e
