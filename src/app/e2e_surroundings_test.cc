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
  const int kBusy = kUnderWine ? 170 : EWOULDBLOCK;  // ERROR_BUSY
  EXPECT_EQ(second.status, kBusy);
  EXPECT_EQ(second.out,
            kUnderWine ? "Runtime error 170 at 0001:00C0.\r\n" : "Runtime error 011 at 0001:00C0.\r\n");
  expect_words(second.err,
               "keldrave: another keldrave run is writing in {dir}; one run at a time writes in a folder\n",
               dir.path());
  EXPECT_EQ(dir.files(), files);
  // A run in another folder goes on meanwhile, and so does one that only
  // reads here and writes elsewhere.
  Scratch other;
  other.write("DOOM.WAD", small_wad());
  EXPECT_EQ(run_keldrave(other.path()).status, 0);
  Result elsewhere = run_keldrave(dir.path(), {"SMALL.WAD", "-o", other.path().string()});
  EXPECT_EQ(elsewhere.status, 0);
  EXPECT_EQ(elsewhere.err, "");
  // The folder held is the output folder, not the current one.
  fs::create_directory(other.path() / "out");
  int out2[2] = {}, err2[2] = {};
  pid_t in_out = start(other.path(), {(dir.path() / "DOOM.WAD").string(), "-o", "out"}, out2, err2, 4096);
  ASSERT_TRUE(wait_until_full(out2[0]));
  Result refused = run_keldrave(dir.path(), {"SMALL.WAD", "-o", (other.path() / "out").string()});
  EXPECT_EQ(refused.status, kBusy);
  expect_words(refused.err,
               "keldrave: another keldrave run is writing in {dir}" + std::string(kUnderWine ? "\\" : "/") +
                   "out; one run at a time writes in a folder\n",
               other.path());
  kill(in_out, SIGKILL);
  EXPECT_EQ(wait_status(in_out), 1000 + SIGKILL);
  for (int fd : {out2[0], err2[0]}) close(fd);
  // A run killed leaves nothing of its lock.
  kill(first, SIGKILL);
  EXPECT_EQ(wait_status(first), 1000 + SIGKILL);
  for (int fd : {out[0], err[0]}) close(fd);
  Result third = run_keldrave(dir.path(), {"SMALL.WAD"});
  EXPECT_EQ(third.status, 0);
  EXPECT_EQ(third.out, kSmallWadTranscript);
}

// While a run is blocked in its texture phase, another program renames its
// output folder and puts a symbolic link to a folder of its own, or a new
// folder, in its place, where a second run then writes.
TEST(Keldrave, AnOutputFolderRenamedDuringARunKeepsEveryFileOfIt) {
  if (kUnderWine) {
    GTEST_SKIP() << "Wine keeps Windows' sharing among its own processes only: this test renames the folder "
                    "from Linux all the same";
  }
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "a symbolic link in its place" : "a new folder in its place");
    Scratch dir;
    dir.write("DOOM.WAD",
              game_wad({std::vector<TextureDef>(10000, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build());
    dir.write("SMALL.WAD", small_wad());
    fs::create_directory(dir.path() / "out");
    fs::create_directory(dir.path() / "victim");
    dir.write("victim/TEXTURE2.DAT", {1, 2, 3});
    int out[2] = {}, err[2] = {};
    pid_t first = start(dir.path(), {"-o", "out"}, out, err, 4096);
    ASSERT_TRUE(wait_until_full(out[0]));
    fs::rename(dir.path() / "out", dir.path() / "moved");
    std::optional<Result> second;
    if (link) {
      fs::create_directory_symlink(dir.path() / "victim", dir.path() / "out");
    } else {
      fs::create_directory(dir.path() / "out");
      second = run_keldrave(dir.path(), {"SMALL.WAD", "-o", "out"});
    }
    std::string text = read_all(out[0]);
    close(out[0]);
    EXPECT_EQ(wait_status(first), 0);
    EXPECT_EQ(read_all(err[0]), "");
    close(err[0]);
    EXPECT_TRUE(text.ends_with("PATCINDX.DAT Done.\r\n"))
        << text.substr(text.size() - std::min<size_t>(text.size(), 80));
    const fs::path kept = dir.path() / "moved";
    EXPECT_EQ(files_in(kept), (std::set<std::string>{"PATCINDX.DAT", "WALLLIST.DAT"}));
    EXPECT_EQ(read_file(kept / "WALLLIST.DAT").size(), 10000u * 16);
    EXPECT_EQ(files_in(dir.path() / "victim"), std::set<std::string>{"TEXTURE2.DAT"});
    EXPECT_EQ(dir.read("victim/TEXTURE2.DAT"), (Bytes{1, 2, 3}));
    if (second) {
      EXPECT_EQ(second->status, 0);
      EXPECT_EQ(second->err, "");
      EXPECT_EQ(read_file(dir.path() / "out" / "WALLLIST.DAT").size(), 48u);
    }
  }
}

// A folder that may be written but not read (mode 0333): the run cannot
// lock it, says so, and goes on.
TEST(Keldrave, AFolderThatCannotBeLockedIsSaidOnce) {
  if (kUnderWine) GTEST_SKIP() << "Windows has no folder that may be written but not read";
  if (geteuid() != 0) {
    GTEST_SKIP() << "root can always read a folder: this runs keldrave as the user nobody, which takes root";
  }
  Scratch bin;
  const std::string program = program_anyone_may_run(bin);
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  fs::permissions(dir.path(), kAnyoneMayEnter);
  fs::create_directory(dir.path() / "drop");
  fs::permissions(dir.path() / "drop", fs::perms::owner_write | fs::perms::owner_exec |
                                           fs::perms::group_write | fs::perms::group_exec |
                                           fs::perms::others_write | fs::perms::others_exec);
  Result result =
      run_keldrave(dir.path(), {"-o", "drop"}, {.unprivileged = true, .program = program.c_str()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kSmallWadTranscript);
  EXPECT_EQ(result.err,
            "keldrave: warning: cannot lock the folder drop (Permission denied): another keldrave run in it "
            "would not be stopped\n");
  EXPECT_EQ(files_in(dir.path() / "drop"), (std::set<std::string>{"PATCINDX.DAT", "WALLLIST.DAT"}));
  // The folder that may be read too is locked, and nothing is said.
  fs::permissions(dir.path() / "drop", fs::perms::others_read, fs::perm_options::add);
  Result readable =
      run_keldrave(dir.path(), {"-o", "drop"}, {.unprivileged = true, .program = program.c_str()});
  EXPECT_EQ(readable.status, 0);
  EXPECT_EQ(readable.err, "");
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
      // The page, which the run would write after the transcript.
      {">page.html",
       {.stdout_file = "page.html", .stdout_flags = O_WRONLY | O_CREAT | O_TRUNC},
       "",
       "keldrave: standard output is page.html, the gallery page of this run; the transcript and the page "
       "cannot share a file\n",
       {"DOOM.WAD", "page.html"}},
      {"2>page.html",
       {.stderr_file = "page.html"},
       "Runtime error 026 at 0001:00B0.\r\n",
       "",
       {"DOOM.WAD", "page.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    dir.write("DOOM.WAD", small_wad());
    if (c.launch.stderr_file != nullptr && c.files.count("page.html") != 0) dir.write("page.html", {});
    Result result = run_keldrave(dir.path(), {"-g", "page.html", "DOOM.WAD", "extra"}, c.launch);
    EXPECT_EQ(result.status, kFileInUse);
    EXPECT_EQ(result.out, c.out);
    expect_words(result.err, c.err, dir.path());
    EXPECT_EQ(dir.read("DOOM.WAD"), small_wad());
    EXPECT_EQ(dir.files(), c.files);
    for (const char* made : {"WALLLIST.DAT", "page.html"}) {
      if (c.files.count(made) != 0) {
        EXPECT_TRUE(dir.read(made).empty()) << made;
      }
    }
  }
}

}  // namespace
}  // namespace keldrave::e2e
