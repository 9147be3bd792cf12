// The built keldrave among the files and processes around it: the WAD it
// never writes, symbolic links at output names, one run at a time in a
// folder, standard streams that go to the WAD or an output file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fs/error_code.h"
#include "io/runtime.h"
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

// While the run waits on a pipe that is not read, in its texture phase,
// another program's file is moved in at the name of the page or the
// listing: the run refuses it where it opens the file, and leaves it whole.
TEST(Keldrave, AFileMovedInAtThePagesNameDuringARunIsNeverWrittenOver) {
  const std::string kThesis = "my thesis, ten years of it\n";
  struct Case {
    const char* option;
    const char* name;
    const char* report;
    std::string words;
  } cases[] = {
      {"-g", "p.html", "Runtime error 026 at 0006:0080.\r\n",
       "keldrave: p.html exists and is not a keldrave page; the gallery is written only to a new file or "
       "over "
       "an earlier page\n"},
      {"-l", "p.json", "Runtime error 026 at 0007:0090.\r\n",
       "keldrave: p.json exists and is not a keldrave listing; the listing is written only to a new file or "
       "over an earlier listing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    dir.write("DOOM.WAD",
              game_wad({std::vector<TextureDef>(10000, TextureDef{"T"}), std::nullopt, {"P1"}, {"P1"}, {}})
                  .build());
    dir.write("thesis.txt", Bytes(kThesis.begin(), kThesis.end()));
    int out[2] = {}, err[2] = {};
    pid_t pid = start(dir.path(), {c.option, c.name}, out, err, 4096);
    ASSERT_TRUE(wait_until_full(out[0]));
    fs::rename(dir.path() / "thesis.txt", dir.path() / c.name);
    const std::string out_text = read_all(out[0]);
    const std::string err_text = read_all(err[0]);
    close(out[0]);
    close(err[0]);
    EXPECT_EQ(wait_status(pid), kFileInUse);
    EXPECT_TRUE(out_text.ends_with(c.report))
        << out_text.substr(out_text.size() - std::min<size_t>(200, out_text.size()));
    EXPECT_NE(err_text.find(c.words + "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"),
              std::string::npos)
        << err_text;
    const Bytes left = dir.read(c.name);
    EXPECT_EQ(std::string(left.begin(), left.end()), kThesis);
  }
}

// The empty page or listing made up front goes at Ctrl-C, and only that very
// file: one another program put at its name, or at the name a link put at
// its folder leads to, stays.
TEST(Keldrave, CtrlCRemovesOnlyTheEmptyPageTheRunMade) {
  if (kUnderWine)
    GTEST_SKIP() << "Wine does not turn SIGINT into Ctrl-C for a program whose output is a pipe";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(const fs::path&)> meanwhile;
    std::set<std::string> left;  // files and links beside DOOM.WAD and TEXTURE1.DAT
  } cases[] = {
      {"left as it was", {"-g", "p.html"}, [](const fs::path&) {}, {}},
      {"an empty file put at its name",
       {"-g", "p.html"},
       [](const fs::path& dir) {
         fs::remove(dir / "p.html");
         std::ofstream(dir / "p.html").close();
       },
       {"p.html"}},
      {"a link put at the page's folder",
       {"-g", "sub/p.html"},
       [](const fs::path& dir) {
         fs::rename(dir / "sub", dir / "sub.old");
         std::ofstream(dir / "victim/p.html").close();
         fs::create_directory_symlink("victim", dir / "sub");
       },
       {"sub", "victim/p.html"}},
      {"a link put at the listing's folder",
       {"-l", "sub/l.json"},
       [](const fs::path& dir) {
         fs::rename(dir / "sub", dir / "sub.old");
         std::ofstream(dir / "victim/l.json").close();
         fs::create_directory_symlink("victim", dir / "sub");
       },
       {"sub", "victim/l.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    dir.write("DOOM.WAD",
              game_wad({std::vector<TextureDef>(10000, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build());
    fs::create_directory(dir.path() / "sub");
    fs::create_directory(dir.path() / "victim");
    int out[2] = {}, err[2] = {};
    pid_t pid = start(dir.path(), c.args, out, err, 4096);
    ASSERT_TRUE(wait_until_full(out[0]));
    c.meanwhile(dir.path());
    kill(pid, SIGINT);
    read_all(out[0]);
    close(out[0]);
    EXPECT_EQ(status_within(pid, std::chrono::seconds(10)), std::optional<int>(kInterruptStatus));
    EXPECT_EQ(read_all(err[0]),
              "keldrave: interrupted\nkeldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT "
              "are untouched\n");
    close(err[0]);
    std::set<std::string> left;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path())) {
      if (entry.is_symlink() || entry.is_regular_file())
        left.insert(entry.path().lexically_relative(dir.path()).generic_string());
    }
    std::set<std::string> expected = c.left;
    expected.insert({"DOOM.WAD", "TEXTURE1.DAT"});
    EXPECT_EQ(left, expected);
  }
}

// Standard error's file, renamed by another program to the page's or the
// listing's name while the run waits on its standard output: refused at the
// open, and the file holds what it held.
TEST(Keldrave, StandardErrorMovedInAtThePagesNameIsRefusedAtItsOpen) {
  // Under Wine, a standard stream that a Linux process hands the program
  // does not give the identity of its file opened by name; the refusal at
  // the open is tested in memory (Surroundings) for Windows as for Linux.
  if (kUnderWine) GTEST_SKIP() << "Wine gives an inherited standard stream another identity than its file";
  struct Case {
    const char* option;
    const char* name;
    const char* report;
  } cases[] = {
      {"-g", "p.html", "Runtime error 026 at 0006:0080.\r\n"},
      {"-l", "p.json", "Runtime error 026 at 0007:0090.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    dir.write("DOOM.WAD",
              game_wad({std::vector<TextureDef>(10000, TextureDef{"T"}), std::nullopt, {"P1"}, {"P1"}, {}})
                  .build());
    dir.write("stream.txt", {'e', 'a', 'r', 'l', 'i', 'e', 'r', '\n'});
    int out[2] = {}, err[2] = {};
    pid_t pid = start(dir.path(), {c.option, c.name}, out, err, 4096, {.stderr_file = "stream.txt"});
    ASSERT_TRUE(wait_until_full(out[0]));
    fs::rename(dir.path() / "stream.txt", dir.path() / c.name);
    const std::string out_text = read_all(out[0]);
    close(out[0]);
    read_all(err[0]);
    close(err[0]);
    EXPECT_EQ(wait_status(pid), kFileInUse);
    EXPECT_TRUE(out_text.ends_with(c.report))
        << out_text.substr(out_text.size() - std::min<size_t>(200, out_text.size()));
    EXPECT_EQ(dir.read(c.name), (Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r', '\n'}));
  }
}

// The page's folder is held for the run: renamed, with a link to another
// folder put at its name, the page goes into the folder it was named in.
TEST(Keldrave, APagesFolderReplacedByALinkDuringARunKeepsThePage) {
  if (kUnderWine) GTEST_SKIP() << kWineFollowsLinks;
  Scratch dir;
  dir.write(
      "DOOM.WAD",
      game_wad({std::vector<TextureDef>(10000, TextureDef{"T"}), std::nullopt, {"P1"}, {"P1"}, {}}).build());
  fs::create_directory(dir.path() / "pages");
  fs::create_directory(dir.path() / "victim");
  int out[2] = {}, err[2] = {};
  pid_t pid = start(dir.path(), {"-g", "pages/p.html"}, out, err, 4096);
  ASSERT_TRUE(wait_until_full(out[0]));
  fs::rename(dir.path() / "pages", dir.path() / "moved");
  fs::create_directory_symlink("victim", dir.path() / "pages");
  read_all(out[0]);
  read_all(err[0]);
  close(out[0]);
  close(err[0]);
  EXPECT_EQ(wait_status(pid), 0);
  EXPECT_TRUE(fs::is_empty(dir.path() / "victim"));
  const Bytes page = dir.read("moved/p.html");
  EXPECT_TRUE(std::string(page.begin(), page.end())
                  .starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                               "<meta name=\"generator\" content=\"keldrave " KELDRAVE_VERSION
                               "\">        \n"));
}

// The page's folder is held without a lock: while one run waits with its
// page there, another writes a page beside it.
TEST(Keldrave, TwoRunsWriteTwoPagesInOneFolder) {
  Scratch dir;
  dir.write(
      "DOOM.WAD",
      game_wad({std::vector<TextureDef>(10000, TextureDef{"T"}), std::nullopt, {"P1"}, {"P1"}, {}}).build());
  dir.write("SMALL.WAD", small_wad());
  fs::create_directory(dir.path() / "pages");
  fs::create_directory(dir.path() / "other");
  int out[2] = {}, err[2] = {};
  pid_t first = start(dir.path(), {"-g", "pages/a.html"}, out, err, 4096);
  ASSERT_TRUE(wait_until_full(out[0]));
  Result second = run_keldrave(dir.path(), {"-o", "other", "-g", "pages/b.html", "SMALL.WAD"});
  EXPECT_EQ(second.status, 0) << second.err;
  read_all(out[0]);
  read_all(err[0]);
  close(out[0]);
  close(err[0]);
  EXPECT_EQ(wait_status(first), 0);
  for (const char* page : {"pages/a.html", "pages/b.html"}) {
    const Bytes bytes = dir.read(page);
    EXPECT_NE(
        std::string(bytes.begin(), bytes.end()).find("content=\"keldrave " KELDRAVE_VERSION "\">        \n"),
        std::string::npos)
        << page;
  }
}

// Refused before its first write, a run makes no folder and no file.
TEST(Keldrave, ARunRefusedBeforeItsFirstWriteMakesNothing) {
  const std::vector<std::vector<std::string>> refused = {
      {"-p", "newpng", "-o", "newout", "-g", "notes.txt"},
      {"-g", "p.html", "-p", "p.html"},
      {"-o", "x2", "-p", "x2/WALLLIST.DAT"},
  };
  for (const std::vector<std::string>& args : refused) {
    SCOPED_TRACE(args.back());
    Scratch dir;
    dir.write("DOOM.WAD", small_wad());
    dir.write("notes.txt", {'n', 'o', 't', 'e', 's'});
    EXPECT_EQ(run_keldrave(dir.path(), args).status, kFileInUse);
    EXPECT_EQ(dir.files(), (std::set<std::string>{"DOOM.WAD", "notes.txt"}));
  }
}

// Standard error on a PNG file of the export, and a misuse whose standard
// output is the WAD: refused before the first byte.
TEST(Keldrave, StandardStreamsOfAMisuseOrOnAPngFileAreRefused) {
  Scratch dir;
  dir.write("d2.wad", small_wad());
  fs::create_directory(dir.path() / "png");
  dir.write("png/WALL.png", {'m', 'i', 'n', 'e'});
  Result on_png = run_keldrave(dir.path(), {"-p", "png", "d2.wad"}, {.stderr_file = "png/WALL.png"});
  EXPECT_EQ(on_png.status, kFileInUse);
  EXPECT_EQ(on_png.out, "Runtime error 026 at 0001:00B0.\r\n");
  EXPECT_EQ(dir.read("png/WALL.png"), (Bytes{'m', 'i', 'n', 'e'}));
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-x", "d2.wad"}, {"--help", "d2.wad"}, {"d2.wad", "-g"}}) {
    SCOPED_TRACE(args.front());
    Result misused = run_keldrave(dir.path(), args, {.stdout_file = "d2.wad", .stdout_flags = O_RDWR});
    EXPECT_EQ(misused.status, kFileInUse);
    expect_words(misused.err,
                 "keldrave: standard output is d2.wad, the WAD being read, which keldrave never writes to\n",
                 dir.path());
    EXPECT_EQ(dir.read("d2.wad"), small_wad());
  }
}

}  // namespace
}  // namespace keldrave::e2e
