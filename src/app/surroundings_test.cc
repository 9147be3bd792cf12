// Whole runs in memory in surroundings that a run cannot take for granted:
// symbolic links at output names, another run in the folder, standard
// streams that go to the WAD or to an output file, a console that makes a
// write wait when Ctrl-C comes, a file deleted or cut by another program,
// and paths and names that would hide a character on standard error.
#include "app/surroundings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "app/arguments.h"
#include "fs/error_code.h"
#include "fs/path.h"
#include "io/printable.h"
#include "listing/listing.h"
#include "page/page.h"
#include "testing/expectations.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

// "Runtime error NNN at PLACE." and its line end.
std::string report(int code, const char* place) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "Runtime error %03d at %s.\r\n", code, place);
  return text.data();
}

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Surroundings, AnOutputNameThatIsASymbolicLinkIsRefusedAtItsCreate) {
  // To a file elsewhere, to no file, and to the WAD.
  for (const char* target : {"../other/victim", "../other/none", "DOOM.WAD"}) {
    for (const LinkRefusal& c : kLinkRefusals) {
      SCOPED_TRACE(testing::Message() << c.name << " -> " << target);
      MemoryFileSystem fs;
      fs.put("DOOM.WAD", small_wad());
      fs.put("../other/victim", {1, 2, 3});
      fs.make_symbolic_link(c.name, target);
      RunOutcome outcome = run_in_memory(fs);
      EXPECT_EQ(outcome.status, code_from_errno(ELOOP));
      EXPECT_TRUE(outcome.out.ends_with(report(code_from_errno(ELOOP), c.place))) << lines(outcome.out);
      EXPECT_EQ(outcome.err, std::string("keldrave: ") + c.name +
                                 " is a symbolic link; keldrave writes only ordinary files\n" + c.files_left);
      // The link, and what it leads to, as they were.
      EXPECT_TRUE(fs.is_symbolic_link(c.name));
      EXPECT_EQ(fs.contents("../other/victim"), (Bytes{1, 2, 3}));
      EXPECT_FALSE(fs.exists("../other/none"));
      EXPECT_EQ(fs.contents("DOOM.WAD"), small_wad());
    }
  }
}

TEST(Surroundings, AWadThatIsASymbolicLinkIsReadThroughIt) {
  MemoryFileSystem fs;
  fs.put("wads/doom.wad", small_wad());
  fs.make_symbolic_link("DOOM.WAD", "wads/doom.wad");
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, kSmallWadTranscript);
}

TEST(Surroundings, ARunInAFolderThatAnotherRunHoldsWritesNothing) {
  // The lock is the output folder's: another run in the current folder
  // keeps out only a run that writes there.
  struct Case {
    const char* what;
    const char* held;
    std::vector<std::string> args;
    bool refused;
    const char* shown;
  } cases[] = {
      {"the current folder", ".", {"DOOM.WAD"}, true, "/home/doomer/wads"},
      {"the output folder", "out", {"-o", "out"}, true, "out"},
      {"the current folder, the output elsewhere", ".", {"-o", "out"}, false, ""},
      {"another folder", "out", {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    fs.make_directory("out");
    fs.lock_elsewhere(c.held);
    RunOutcome outcome = run_in_memory(fs, c.args);
    if (!c.refused) {
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.err, "");
      continue;
    }
    EXPECT_EQ(outcome.status, code_from_errno(EWOULDBLOCK));
    EXPECT_EQ(outcome.out, report(code_from_errno(EWOULDBLOCK), "0001:00C0"));
    EXPECT_EQ(outcome.err, std::string("keldrave: another keldrave run is writing in ") + c.shown +
                               "; one run at a time writes in a folder\n");
    EXPECT_EQ(fs.names(), std::vector<std::string>{"DOOM.WAD"});
  }
}

TEST(Surroundings, AFolderThatCannotBeLockedIsSaidOnceAndTheRunGoesOn) {
  struct Case {
    const char* folder;  // none: the current one
    int code;
    std::string err;
  } cases[] = {
      {"drop", EACCES,
       "keldrave: warning: cannot lock the folder drop (" + std::string(std::strerror(EACCES)) +
           "): another keldrave run in it would not be stopped\n"},
      {nullptr, ENOLCK,
       "keldrave: warning: cannot lock the folder /home/doomer/wads (" + std::string(std::strerror(ENOLCK)) +
           "): another keldrave run in it would not be stopped\n"},
      // A name that would hide a character is shown as every path is.
      {"drop\x1b[2J", 0,
       "keldrave: warning: cannot lock the folder drop\\x1B[2J: another keldrave run in it would not be "
       "stopped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    std::vector<std::string> args;
    if (c.folder != nullptr) {
      fs.make_directory(c.folder);
      args = {"-o", c.folder};
    }
    fs.cannot_lock(c.folder != nullptr ? c.folder : ".", c.code != 0 ? code_from_errno(c.code) : 0);
    RunOutcome outcome = run_in_memory(fs, args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, kSmallWadTranscript);
    EXPECT_EQ(outcome.err, c.err);
  }
}

// Another program renames the output folder once the run has made its
// first file, and puts a symbolic link to a folder of its own, or a new
// folder, in its place; a second run then writes into the new one.
TEST(Surroundings, AnOutputFolderRenamedDuringARunKeepsEveryFileOfIt) {
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "a symbolic link in its place" : "a new folder in its place");
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    fs.make_directory("out");
    fs.make_directory("victim");
    fs.put("victim/TEXTURE2.DAT", {1, 2, 3});
    bool swapped = false;
    std::optional<RunOutcome> second;
    fs.after_create = [&](const std::string& name) {
      if (name != "TEXTURE1.DAT" || swapped) return;
      swapped = true;
      fs.rename_folder("out", "moved");
      if (link) {
        fs.make_symbolic_link("out", "victim");
      } else {
        fs.make_directory("out");
        second = run_in_memory(fs, {"-o", "out"});
      }
    };
    RunOutcome first = run_in_memory(fs, {"-o", "out"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, kSmallWadTranscript);
    EXPECT_EQ(first.err, "");
    EXPECT_TRUE(swapped);
    std::vector<std::string> files = {"DOOM.WAD", "moved/PATCINDX.DAT", "moved/WALLLIST.DAT", "out",
                                      "victim/TEXTURE2.DAT"};
    if (!link) {
      ASSERT_TRUE(second.has_value());
      EXPECT_EQ(second->status, 0);
      EXPECT_EQ(second->err, "");
      files = {"DOOM.WAD",         "moved/PATCINDX.DAT", "moved/WALLLIST.DAT",
               "out/PATCINDX.DAT", "out/WALLLIST.DAT",   "victim/TEXTURE2.DAT"};
      EXPECT_EQ(fs.contents("out/WALLLIST.DAT"), fs.contents("moved/WALLLIST.DAT"));
    }
    EXPECT_EQ(fs.names(), files);
    EXPECT_EQ(fs.contents("moved/WALLLIST.DAT").size(), 48u);
    EXPECT_EQ(fs.contents("victim/TEXTURE2.DAT"), (Bytes{1, 2, 3}));
  }
}

TEST(Surroundings, AMissingOutputFolderIsMadeWhenItsParentExists) {
  // The system joins the folder and the name with its own separator.
  const std::string kSep = kWindows ? "\\" : "/";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(MemoryFileSystem&)> arrange;
    int status;
    std::string err;
    std::vector<std::string> files;
  } cases[] = {
      {"missing",
       {"-o", "idx"},
       {},
       0,
       "keldrave: made the folder idx\n",
       {"DOOM.WAD", "idx/PATCINDX.DAT", "idx/WALLLIST.DAT"}},
      {"missing, in a folder",
       {"-o", "out/idx/"},
       [](MemoryFileSystem& fs) { fs.make_directory("out"); },
       0,
       "keldrave: made the folder out/idx/\n",
       {"DOOM.WAD", "out/idx/PATCINDX.DAT", "out/idx/WALLLIST.DAT"}},
      {"there",
       {"-o", "idx"},
       [](MemoryFileSystem& fs) { fs.make_directory("idx"); },
       0,
       "",
       {"DOOM.WAD", "idx/PATCINDX.DAT", "idx/WALLLIST.DAT"}},
      {"its parent missing too",
       {"-o", "none/idx"},
       {},
       ENOENT,
       "keldrave: cannot create TEXTURE1.DAT: there is no folder /home/doomer/wads" + kSep + "none/idx\n" +
           "keldrave: none/idx" + kSep + "WALLLIST.DAT and none/idx" + kSep + "PATCINDX.DAT are untouched\n",
       {"DOOM.WAD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    if (c.arrange) c.arrange(fs);
    RunOutcome outcome = run_in_memory(fs, c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.names(), c.files);
  }
  // Another run makes it between this one's look and its make: no failure,
  // and this run did not make it.
  struct MadeMeanwhile : MemoryFileSystem {
    int make_folder(const std::string& path) override {
      make_directory(path);
      return MemoryFileSystem::make_folder(path);
    }
  } fs;
  fs.put("DOOM.WAD", small_wad());
  RunOutcome outcome = run_in_memory(fs, {"-o", "idx"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(fs.names(), (std::vector<std::string>{"DOOM.WAD", "idx/PATCINDX.DAT", "idx/WALLLIST.DAT"}));
}

TEST(Surroundings, ARunHoldsItsFolderWhileItWritesAndLeavesNothingOfTheLock) {
  // The console looks whether another run could take the folder at each of
  // its writes: the first comes in the middle of the run.
  struct Probe : MemoryConsole {
    explicit Probe(FileSystem& fs) : fs(fs) {}
    FileSystem& fs;
    std::vector<int> codes;
    IoResult write_out(std::span<const uint8_t> src) override {
      FolderResult held = fs.hold_folder(".");
      LockResult other = fs.lock_folder(held.handle);
      codes.push_back(other.code);
      if (other.handle >= 0) fs.close(other.handle);
      fs.close(held.handle);
      return MemoryConsole::write_out(src);
    }
  };
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", small_wad());
  Probe console(fs);
  EXPECT_EQ(run_in_memory(fs, console).status, 0);
  ASSERT_FALSE(console.codes.empty());
  EXPECT_EQ(console.codes.front(), code_from_errno(EWOULDBLOCK));
  EXPECT_EQ(fs.open_handles(), 0u);
  EXPECT_EQ(run_in_memory(fs).status, 0);  // the next run takes the folder
}

TEST(Surroundings, StandardStreamsNeverGoToTheWadOrAnOutputFile) {
  struct Case {
    const char* what;
    std::optional<std::string> output_file;
    std::optional<std::string> error_file;
    std::string out;
    std::string err;
  } cases[] = {
      {"standard output the WAD", "DOOM.WAD", std::nullopt, "",
       "keldrave: standard output is DOOM.WAD, the WAD being read, which keldrave never writes to\n"},
      {"standard output the first list", "TEXTURE1.DAT", std::nullopt, "",
       "keldrave: standard output is TEXTURE1.DAT, an output file of this run; the transcript and the index "
       "cannot share a file\n"},
      {"standard output the second list", "TEXTURE2.DAT", std::nullopt, "",
       "keldrave: standard output is TEXTURE2.DAT, an output file of this run; the transcript and the index "
       "cannot share a file\n"},
      {"standard output the wall list", "WALLLIST.DAT", std::nullopt, "",
       "keldrave: standard output is WALLLIST.DAT, an output file of this run; the transcript and the index "
       "cannot share a file\n"},
      {"standard output the patch index", "PATCINDX.DAT", std::nullopt, "",
       "keldrave: standard output is PATCINDX.DAT, an output file of this run; the transcript and the index "
       "cannot share a file\n"},
      {"standard output the page", "page.html", std::nullopt, "",
       "keldrave: standard output is page.html, the gallery page of this run; the transcript and the page "
       "cannot share a file\n"},
      {"standard output the IWAD", "doom2.wad", std::nullopt, "",
       "keldrave: standard output is doom2.wad, the IWAD, which keldrave never writes to\n"},
      {"standard error the WAD", std::nullopt, "DOOM.WAD", report(kFileInUse, "0001:00B0"), ""},
      {"standard error the IWAD", std::nullopt, "doom2.wad", report(kFileInUse, "0001:00B0"), ""},
      {"standard error a list file", std::nullopt, "TEXTURE2.DAT", report(kFileInUse, "0001:00B0"), ""},
      {"standard error the page", std::nullopt, "page.html", report(kFileInUse, "0001:00B0"), ""},
      {"both the WAD", "DOOM.WAD", "DOOM.WAD", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    fs.put("doom2.wad", small_wad());
    MemoryConsole console;
    console.output_file = c.output_file;
    console.error_file = c.error_file;
    // An argument that would be named on standard error, before anything else.
    RunOutcome outcome =
        run_in_memory(fs, console, {"-g", "page.html", "-i", "doom2.wad", "DOOM.WAD", "extra"});
    EXPECT_EQ(outcome.status, kFileInUse);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.names(), (std::vector<std::string>{"DOOM.WAD", "doom2.wad"}));
  }
  // Only the files of the run are refused.
  MemoryFileSystem fs;
  MemoryConsole console;
  fs.put("DOOM.WAD", small_wad());
  console.output_file = "other.html";
  console.error_file = "other.html";
  EXPECT_EQ(run_in_memory(fs, console, {"-g", "page.html"}).status, 0);
}

// A misuse, the help and the version are refused as a run is, before their
// first byte, and without the usage text; so is a stream that goes to any
// file in the folder of the PNG files, whose names are known only later.
TEST(Surroundings, StandardStreamsAreCheckedBeforeTheFirstByteOfEveryRun) {
  const std::string kOnD2 =
      "keldrave: standard output is d2.wad, the WAD being read, which keldrave never writes to\n";
  const std::string kInPng = std::string("keldrave: standard output is png") + (kWindows ? "\\" : "/") +
                             "%s, a file in the folder of the PNG files of this run; the transcript and "
                             "the PNG files cannot share a folder\n";
  auto in_png = [&](const char* name) {
    std::string words = kInPng;
    return words.replace(words.find("%s"), 2, name);
  };
  const std::string png_file = join("png", "WALL.png");
  const std::string png_notes = join("png", "notes.txt");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::string> output_file;
    std::optional<std::string> error_file;
    std::string out;
    std::string err;
  } cases[] = {
      {"an unknown option", {"-x", "d2.wad"}, "d2.wad", std::nullopt, "", kOnD2},
      {"an option without its file", {"d2.wad", "-g"}, "d2.wad", std::nullopt, "", kOnD2},
      {"a second IWAD", {"-i", "a", "-i", "a", "d2.wad"}, "d2.wad", std::nullopt, "", kOnD2},
      {"the help", {"--help", "d2.wad"}, "d2.wad", std::nullopt, "", kOnD2},
      {"the version",
       {"--version"},
       "DOOM.WAD",
       std::nullopt,
       "",
       "keldrave: standard output is DOOM.WAD, the WAD being read, which keldrave never writes to\n"},
      {"standard error on the WAD, the help",
       {"--help"},
       std::nullopt,
       "DOOM.WAD",
       report(kFileInUse, "0001:00B0"),
       ""},
      {"standard error on an index file, a misuse",
       {"-x"},
       std::nullopt,
       "WALLLIST.DAT",
       report(kFileInUse, "0001:00B0"),
       ""},
      {"standard output on a PNG file",
       {"-p", "png", "d2.wad"},
       png_file,
       std::nullopt,
       "",
       in_png("WALL.png")},
      {"standard error on a PNG file",
       {"-p", "png", "d2.wad"},
       std::nullopt,
       png_file,
       report(kFileInUse, "0001:00B0"),
       ""},
      {"standard output on another file in their folder",
       {"d2.wad", "-p", "png"},
       png_notes,
       std::nullopt,
       "",
       in_png("notes.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    fs.put("d2.wad", small_wad());
    fs.make_directory("png");
    fs.put(png_file, bytes_of("an earlier picture"));
    fs.put(png_notes, bytes_of("notes"));
    const auto before = fs.files();
    MemoryConsole console;
    console.output_file = c.output_file;
    console.error_file = c.error_file;
    RunOutcome outcome = run_in_memory(fs, console, c.args);
    EXPECT_EQ(outcome.status, kFileInUse);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.files(), before);
  }
  // A misuse whose streams go elsewhere gets its usage text.
  MemoryFileSystem fs;
  MemoryConsole console;
  console.output_file = "other.txt";
  const RunOutcome misused = run_in_memory(fs, console, {"-x", "d2.wad"});
  EXPECT_EQ(misused.status, 1);
  EXPECT_TRUE(misused.out.starts_with("ERROR: Unable to open DOOM.WAD\r\n")) << misused.out;
}

// The page's name holds an empty file, made to be locked, from the checks
// on; another program puts a file of its own there during the run, which
// then stops before the page: that file stays, empty or not, and so does one
// that a link put at the page's folder leads to. The run's own empty file
// goes, in the folder where it made it.
TEST(Surroundings, AFileSetAtThePagesNameDuringARunOutlivesItsStop) {
  // A WAD without PNAMES: the run stops at the patch phase.
  const Bytes stops = WadBuilder().lump("TEXTURE1", texture_lump({{"A"}})).build();
  const Bytes kMine = {'m', 'i', 'n', 'e'};
  struct Case {
    const char* what;
    std::string page;
    std::function<void(MemoryFileSystem&)> meanwhile;
    std::map<std::string, Bytes> left;  // beside the WAD and the index files
  } cases[] = {
      {"left as it was", "page.html", [](MemoryFileSystem&) {}, {}},
      {"a file put in its place",
       "page.html",
       [&](MemoryFileSystem& fs) { fs.put("page.html", kMine); },
       {{"page.html", kMine}}},
      {"an empty file put in its place",
       "page.html",
       [](MemoryFileSystem& fs) { fs.put("page.html", {}); },
       {{"page.html", {}}}},
      {"its folder moved and a link put at its name",
       "sub/page.html",
       [](MemoryFileSystem& fs) {
         fs.rename_folder("sub", "sub.old");
         fs.put("victim/page.html", {});
         fs.make_symbolic_link("sub", "victim");
       },
       {{"sub", {}}, {"victim/page.html", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", stops);
    fs.make_directory("sub");
    fs.make_directory("victim");
    fs.after_create = [&](const std::string& name) {
      if (name == "TEXTURE1.DAT") c.meanwhile(fs);
    };
    RunOutcome outcome = run_in_memory(fs, {"-g", c.page});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              "keldrave: DOOM.WAD has no lump named PNAMES\n"
              "keldrave: a PWAD must carry TEXTURE1 and PNAMES itself, since the index points into this one "
              "file\n"
              "keldrave: PATCINDX.DAT is incomplete; WALLLIST.DAT is complete\n");
    std::map<std::string, Bytes> left = fs.files();
    for (const char* name : {"DOOM.WAD", "WALLLIST.DAT", "PATCINDX.DAT"}) EXPECT_EQ(left.erase(name), 1u);
    EXPECT_EQ(left, c.left);
  }
}

TEST(Surroundings, APageThatAnotherRunWritesOrWhoseFolderItHoldsIsRefusedBeforeAnythingIsWritten) {
  const std::string kBusy = report(code_from_errno(EWOULDBLOCK), "0001:00D0");
  const std::string kUntouched = "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n";
  const std::string kOutUntouched = "keldrave: out" + std::string(kWindows ? "\\" : "/") +
                                    "WALLLIST.DAT and out" + (kWindows ? "\\" : "/") +
                                    "PATCINDX.DAT are untouched\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* held_elsewhere;
    std::string out;  // after the transcript, when there is one
    std::string err;
  } cases[] = {
      {"the page",
       {"-g", "same.html"},
       "same.html",
       kBusy,
       "keldrave: another keldrave run is writing same.html; one run at a time writes a page\n" + kUntouched},
      {"the listing",
       {"-l", "same.json"},
       "same.json",
       kBusy,
       "keldrave: another keldrave run is writing same.json; one run at a time writes a listing\n" +
           kUntouched},
      {"the page's folder",
       {"-g", "out/WALLLIST.DAT"},
       "out",
       kBusy,
       "keldrave: another keldrave run is writing in out; one run at a time writes in a folder\n" +
           kUntouched},
      // Another page in the same folder; a page in the run's own folder.
      {"another page",
       {"-g", "mine.html"},
       "theirs.html",
       kSmallWadTranscript,
       "keldrave: mine.html: 3 of 3 textures marked (missing or damaged patches); see the page\n"},
      {"another folder, the page in the run's own",
       {"-o", "out", "-g", "out/p.html"},
       "elsewhere",
       kSmallWadTranscript,
       "keldrave: out/p.html: 3 of 3 textures marked (missing or damaged patches); see the page\n"},
      {"the run's own folder, the page elsewhere",
       {"-o", "out", "-g", "p.html"},
       ".",
       kBusy,
       "keldrave: another keldrave run is writing in /home/doomer/wads; one run at a time writes in a "
       "folder\n" +
           kOutUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    fs.make_directory("out");
    fs.lock_elsewhere(c.held_elsewhere);
    RunOutcome outcome = run_in_memory(fs, c.args);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.open_handles(), 0u);
    if (c.out == kSmallWadTranscript) {
      EXPECT_EQ(outcome.status, 0);
      continue;
    }
    EXPECT_EQ(outcome.status, code_from_errno(EWOULDBLOCK));
    EXPECT_EQ(fs.names(), std::vector<std::string>{"DOOM.WAD"});
  }
}

// Another program's file moved in at the name of the page, the listing or a
// PNG file during the run: the run looks at what the handle it writes
// through holds, refuses that file, and leaves it as it was; one moved in
// once the handle is open takes the name from the run's file.
TEST(Surroundings, AFileMovedInAtAnOutputNameDuringTheRunIsNeverWrittenOver) {
  const Bytes kThesis = {'t', 'h', 'e', 's', 'i', 's'};
  const std::string kComplete = "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n";
  const std::string png0 = join("png", "WALL0.png");
  const std::string png1 = join("png", "WALL1.png");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string moved_in;  // the name the thesis takes
    std::string when;      // as the run makes this file, named in its folder
    int status;
    std::string report;
    std::string err;
  } cases[] = {
      {"the page",
       {"-g", "p.html"},
       "p.html",
       "TEXTURE1.DAT",
       kFileInUse,
       report(kFileInUse, "0006:0080"),
       "keldrave: p.html exists and is not a keldrave page; the gallery is written only to a new file or "
       "over an earlier page\n" +
           kComplete},
      {"the listing",
       {"-l", "p.json"},
       "p.json",
       "TEXTURE1.DAT",
       kFileInUse,
       report(kFileInUse, "0007:0090"),
       "keldrave: p.json exists and is not a keldrave listing; the listing is written only to a new file or "
       "over an earlier listing\n" +
           kComplete},
      {"a PNG file, after the first was made",
       {"-p", "png"},
       png1,
       "WALL0.png",
       kFileInUse,
       report(kFileInUse, "0006:00F0"),
       "keldrave: " + png1 +
           " exists and is not a PNG file of keldrave; --png writes a texture only to a new file, an empty "
           "one "
           "or one that keldrave wrote\n"
           "keldrave: 1 PNG file was written in " +
           join("png", "") + " before the stop\n" + kComplete},
      // Moved in once the run's page is open: the run writes its own file.
      {"the page, once open", {"-g", "p.html"}, "p.html", "p.html", 0, "", ""},
  };
  const Bytes wad =
      gallery_wad({{"WALL0", 2, 2, {0}}, {"WALL1", 2, 2, {0}}}, {{"P1", picture_of({"ab", "cd"})}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad);
    fs.make_directory("png");
    bool moved = false;
    fs.after_create = [&](const std::string& name) {
      if (name != c.when || moved) return;
      moved = true;
      fs.put(c.moved_in, kThesis);
    };
    RunOutcome outcome = run_in_memory(fs, c.args);
    EXPECT_TRUE(moved);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(outcome.out.ends_with(c.report)) << lines(outcome.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.contents(c.moved_in), kThesis);
  }
}

// A standard stream's file, renamed by another program to an output's name
// once the checks before the run have passed: refused at its open, by its
// identity, and not a byte written into it. Standard error refused says no
// more.
TEST(Surroundings, AStandardStreamMovedInAtAnOutputNameIsRefusedAtItsOpen) {
  const std::string png1 = join("png", "WALL1.png");
  struct Case {
    const char* what;
    Stream stream;
    std::vector<std::string> args;
    std::string moved_in;  // the name the stream's file takes
    std::string when;      // as the run makes this file
    std::string report;
    std::string err;
  } cases[] = {
      {"standard error at the page",
       Stream::error,
       {"-g", "p.html"},
       "p.html",
       "TEXTURE1.DAT",
       report(kFileInUse, "0006:0080"),
       ""},
      {"standard error at the listing",
       Stream::error,
       {"-l", "p.json"},
       "p.json",
       "TEXTURE1.DAT",
       report(kFileInUse, "0007:0090"),
       ""},
      {"standard error at a PNG file",
       Stream::error,
       {"-p", "png"},
       png1,
       "WALL0.png",
       report(kFileInUse, "0006:00F0"),
       ""},
      {"standard output at the page",
       Stream::output,
       {"-g", "p.html"},
       "p.html",
       "TEXTURE1.DAT",
       report(kFileInUse, "0006:0080"),
       "keldrave: cannot create p.html in /home/doomer/wads: it is this run's standard output\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      {"standard output at a PNG file",
       Stream::output,
       {"-p", "png"},
       png1,
       "WALL0.png",
       report(kFileInUse, "0006:00F0"),
       "keldrave: cannot create WALL1.png in " + join("/home/doomer/wads", "png") +
           ": it is this run's standard output\n"
           "keldrave: 1 PNG file was written in " +
           join("png", "") +
           " before the stop\n"
           "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"},
  };
  const Bytes wad =
      gallery_wad({{"WALL0", 2, 2, {0}}, {"WALL1", 2, 2, {0}}}, {{"P1", picture_of({"ab", "cd"})}});
  const Bytes kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r', '\n'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad);
    fs.make_directory("png");
    fs.put("stream.txt", kEarlier);
    MemoryConsole console;
    (c.stream == Stream::output ? console.output_file : console.error_file) = "stream.txt";
    (c.stream == Stream::output ? console.output_id : console.error_id) = fs.file_id("stream.txt");
    bool moved = false;
    fs.after_create = [&](const std::string& name) {
      if (name != c.when || moved) return;
      moved = true;
      fs.rename_file("stream.txt", c.moved_in);
    };
    RunOutcome outcome = run_in_memory(fs, console, c.args);
    EXPECT_TRUE(moved);
    EXPECT_EQ(outcome.status, kFileInUse);
    EXPECT_TRUE(outcome.out.ends_with(c.report)) << lines(outcome.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.contents(c.moved_in), kEarlier);
  }
}

// The page's folder is held for the run, as the output folder is, without
// its lock: a link put at its name sends no byte where it leads.
TEST(Surroundings, APagesFolderReplacedByALinkDuringTheRunKeepsThePage) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", small_wad());
  fs.make_directory("pages");
  fs.make_directory("victim");
  fs.after_create = [&](const std::string& name) {
    if (name != "TEXTURE1.DAT") return;
    fs.rename_folder("pages", "moved");
    fs.make_symbolic_link("pages", "victim");
  };
  RunOutcome outcome = run_in_memory(fs, {"-g", "pages/p.html", "-l", "pages/p.json"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, kSmallWadTranscript);
  EXPECT_EQ(fs.names(), (std::vector<std::string>{"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT", "moved/p.html",
                                                  "moved/p.json", "pages"}));
  EXPECT_EQ(page_mark(text_of(fs.contents("moved/p.html"))), Mark::whole);
  EXPECT_EQ(listing_mark(text_of(fs.contents("moved/p.json"))), Mark::whole);
}

// The page's folder is held, not locked: a run that writes another page
// there meanwhile goes on, as this one does.
TEST(Surroundings, TwoRunsWriteTwoPagesInOneFolder) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", small_wad());
  fs.make_directory("pages");
  fs.make_directory("other");
  std::optional<RunOutcome> second;
  fs.after_create = [&](const std::string& name) {
    if (name == "TEXTURE1.DAT" && !second) second = run_in_memory(fs, {"-o", "other", "-g", "pages/b.html"});
  };
  const RunOutcome first = run_in_memory(fs, {"-g", "pages/a.html"});
  ASSERT_TRUE(second.has_value());
  for (const RunOutcome* run : {&first, static_cast<const RunOutcome*>(&*second)}) {
    EXPECT_EQ(run->status, 0);
    EXPECT_EQ(run->out, kSmallWadTranscript);
  }
  EXPECT_EQ(page_mark(text_of(fs.contents("pages/a.html"))), Mark::whole);
  EXPECT_EQ(page_mark(text_of(fs.contents("pages/b.html"))), Mark::whole);
}

// A page or a listing that a stop cut short says so in its mark, which the
// next run writes over as its own.
TEST(Surroundings, APageOrAListingCutShortCarriesTheMarkOfAPart) {
  const std::string kHead = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  const Bytes large =
      game_wad({std::vector<TextureDef>(2000, TextureDef{"T"}), std::nullopt, {"P1"}, {"P1"}, {}}).build();
  struct Case {
    const char* name;
    const char* option;
    std::string start;
    Mark (*mark)(std::string_view);
  } cases[] = {
      {"p.html", "-g",
       kHead + "<meta name=\"generator\" content=\"keldrave " KELDRAVE_VERSION " partial\">\n<title>",
       page_mark},
      {"p.json", "-l", R"({"generator":"keldrave )" KELDRAVE_VERSION R"( partial","wad":"DOOM.WAD",)",
       listing_mark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", large);
    fs.faults(c.name) = {.write = EIO, .write_from = 70000};  // after the first 64 KB
    RunOutcome cut = run_in_memory(fs, {c.option, c.name});
    EXPECT_EQ(cut.status, kShortWrite);
    const std::string left = text_of(fs.contents(c.name));
    EXPECT_TRUE(left.starts_with(c.start)) << left.substr(0, 200);
    EXPECT_EQ(c.mark(left), Mark::partial);
    fs.faults(c.name) = {};
    EXPECT_EQ(run_in_memory(fs, {c.option, c.name}).status, 0);
    EXPECT_EQ(c.mark(text_of(fs.contents(c.name))), Mark::whole);
  }
}

// A run refused before its first write makes no folder and no file.
TEST(Surroundings, ARunRefusedBeforeItsFirstWriteMakesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"a page that is another program's file",
       {"-p", "newpng", "-o", "newout", "-g", "notes.txt"},
       kFileInUse,
       report(kFileInUse, "0006:0010"),
       "keldrave: notes.txt exists and is not a keldrave page; the gallery is written only to a new file or "
       "over an earlier page (-g takes the page's name: keldrave -g page.html notes.txt)\n"
       "keldrave: " +
           join("newout", "WALLLIST.DAT") + " and " + join("newout", "PATCINDX.DAT") + " are untouched\n"},
      {"the folder of the PNG files the page's name",
       {"-g", "p.html", "-p", "p.html"},
       kFileInUse,
       report(kFileInUse, "0001:0100"),
       "keldrave: p.html is the gallery page of this run; -p takes a folder of its own for the PNG files\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"the folder of the PNG files an index file",
       {"-o", "x2", "-p", join("x2", "WALLLIST.DAT")},
       kFileInUse,
       report(kFileInUse, "0001:0100"),
       "keldrave: " + join("x2", "WALLLIST.DAT") +
           " is an output file of this run; -p takes a folder of its own for the PNG files\n"
           "keldrave: " +
           join("x2", "WALLLIST.DAT") + " and " + join("x2", "PATCINDX.DAT") + " are untouched\n"},
      {"a page named as an index file in the folder of -o",
       {"-o", "newout", "-p", "newpng", "-g", join("newout", "WALLLIST.DAT")},
       kFileInUse,
       report(kFileInUse, "0006:0010"),
       "keldrave: cannot create WALLLIST.DAT in " + join("/home/doomer/wads", "newout") + ": it is " +
           join("newout", "WALLLIST.DAT") + ", which this run writes\nkeldrave: " +
           join("newout", "WALLLIST.DAT") + " and " + join("newout", "PATCINDX.DAT") + " are untouched\n"},
      {"a page named as the folder of -o",
       {"-o", "newout", "-p", "newpng", "-g", "newout"},
       kFileInUse,
       report(kFileInUse, "0006:0010"),
       "keldrave: cannot create newout in /home/doomer/wads: it is the folder of the index files, which this "
       "run writes into\nkeldrave: " +
           join("newout", "WALLLIST.DAT") + " and " + join("newout", "PATCINDX.DAT") + " are untouched\n"},
      {"a listing named as the folder of the PNG files",
       {"-o", "newout", "-p", "newpng", "-l", "newpng"},
       kFileInUse,
       report(kFileInUse, "0001:0100"),
       "keldrave: newpng is the listing of this run; -p takes a folder of its own for the PNG "
       "files\nkeldrave: " +
           join("newout", "WALLLIST.DAT") + " and " + join("newout", "PATCINDX.DAT") + " are untouched\n"},
      {"a page in a folder that is not there",
       {"-o", "newout", "-g", "nowhere/p.html"},
       ENOENT,
       report(ENOENT, "0001:00D0"),
       "keldrave: cannot create p.html: there is no folder " + join("/home/doomer/wads", "nowhere") +
           "\nkeldrave: " + join("newout", "WALLLIST.DAT") + " and " + join("newout", "PATCINDX.DAT") +
           " are untouched\n"},
      {"a page that is a symbolic link",
       {"-o", "newout", "-g", "link.html"},
       ELOOP,
       report(ELOOP, "0001:00D0"),
       "keldrave: link.html is a symbolic link; keldrave writes only ordinary files\n"
       "keldrave: " +
           join("newout", "WALLLIST.DAT") + " and " + join("newout", "PATCINDX.DAT") + " are untouched\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    fs.put("notes.txt", bytes_of("my notes"));
    fs.make_symbolic_link("link.html", "notes.txt");
    const auto before = fs.files();
    RunOutcome outcome = run_in_memory(fs, c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.files(), before);
    for (const char* folder : {"newpng", "newout", "p.html", "x2"})
      EXPECT_EQ(fs.kind_of(folder), FileKind::none) << folder;
  }
}

TEST(Surroundings, CtrlCWhileTheConsoleWaitsEndsTheRunAtOnce) {
  const Bytes long_wad =
      game_wad({std::vector<TextureDef>(600, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build();
  const std::string kTexture1Left =
      "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n";
  struct Case {
    const char* what;
    Bytes wad;
    size_t waits_after;  // standard output takes this many bytes, then waits
    std::optional<size_t> disk_space;
    std::string err;
    std::vector<std::string> files;
  } cases[] = {
      {"in the texture phase",
       long_wad,
       256,
       std::nullopt,
       "keldrave: interrupted\n" + kTexture1Left,
       {"DOOM.WAD", "TEXTURE1.DAT"}},
      // The transcript of the small WAD is 190 bytes: its last 62 go out once
      // the run has written everything else.
      {"the last write-out of a complete run",
       small_wad(),
       128,
       std::nullopt,
       "keldrave: interrupted\nkeldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n",
       {"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"}},
      {"the report of a full disk",
       small_wad(),
       0,
       6,
       "keldrave: interrupted\n" + kTexture1Left,
       {"DOOM.WAD", "TEXTURE1.DAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", c.wad);
    if (c.disk_space) fs.set_space_left(*c.disk_space);
    MemoryConsole console;
    console.waits_after = c.waits_after;
    RunOutcome outcome = run_in_memory(fs, console);
    EXPECT_EQ(outcome.status, kInterruptStatus);
    // What the console had not taken is dropped, the report with it.
    EXPECT_EQ(outcome.out.size(), c.waits_after);
    EXPECT_EQ(outcome.out.find("Runtime error"), std::string::npos);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.names(), c.files);
  }
}

TEST(Surroundings, CtrlCWhileStandardErrorWaitsEndsTheRunAtOnce) {
  const Bytes missing_patch = game_wad({{{"A"}}, std::nullopt, {"GONE"}, {}, {}}).build();
  const std::string warning =
      "keldrave: warning: 1 of the 1 patch names in PNAMES has no lump in the WAD; PATCINDX.DAT gives it "
      "offset 0 and size 0:\n"
      "keldrave: GONE\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    size_t waits_after;  // standard error takes this many bytes, then waits
    int status;
    std::string err;
    std::vector<std::string> files;
  } cases[] = {
      // Before anything is written: no file is made.
      {"naming an ignored argument", {"DOOM.WAD", "extra"}, 10, kInterruptStatus, "keldrave: ", {"DOOM.WAD"}},
      // After the index: its files stay complete.
      {"the warnings of a complete run",
       {},
       30,
       kInterruptStatus,
       warning.substr(0, 30),
       {"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"}},
      {"room for every line", {}, warning.size(), 0, warning, {"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", missing_patch);
    MemoryConsole console;
    console.error_waits_after = c.waits_after;
    RunOutcome outcome = run_in_memory(fs, console, c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(fs.names(), c.files);
  }
}

TEST(Surroundings, AListFileThatAnotherProgramDeletedIsNotSaidToBeLeftOver) {
  // TEXTURE1.DAT is gone when the run deletes it.
  struct DeletedElsewhere : MemoryFileSystem {
    int remove_in(int folder, const std::string& name) override {
      if (name == "TEXTURE1.DAT") MemoryFileSystem::remove_in(folder, name);
      return MemoryFileSystem::remove_in(folder, name);
    }
  };
  DeletedElsewhere fs;
  fs.put("DOOM.WAD", small_wad());
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, kNoSuchFile);
  EXPECT_EQ(outcome.err, "keldrave: cannot delete TEXTURE1.DAT: " + std::string(std::strerror(ENOENT)) +
                             "\n"
                             "keldrave: TEXTURE2.DAT is left over; WALLLIST.DAT is complete; PATCINDX.DAT is "
                             "untouched\n");
  EXPECT_EQ(fs.names(), (std::vector<std::string>{"DOOM.WAD", "TEXTURE2.DAT", "WALLLIST.DAT"}));
}

TEST(Surroundings, AWadCutWhileItIsReadIsDescribedWithItsSizeThen) {
  // Once the texture phase has read TEXTURE1, another program cuts the WAD
  // to 100 bytes: the search for TEXTURE2 finds the directory gone.
  const Bytes wad = small_wad();
  struct CutLater : MemoryFileSystem {
    int64_t directory = 0;
    int directory_reads = 0;
    IoResult read_at(int handle, int64_t pos, std::span<uint8_t> dst) override {
      if (pos == directory && ++directory_reads == 2) cut("DOOM.WAD", 100);
      return MemoryFileSystem::read_at(handle, pos, dst);
    }
  };
  CutLater fs;
  fs.put("DOOM.WAD", wad);
  fs.directory = static_cast<int64_t>(wad.size()) - int64_t{8} * 16;
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, kReadErrorStatus);
  EXPECT_EQ(outcome.err, "keldrave: DOOM.WAD: the directory of 8 entries at offset " +
                             std::to_string(fs.directory) +
                             " lies past the end of the file (100 bytes); the file looks cut short, as "
                             "by an incomplete download\n"
                             "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT and "
                             "PATCINDX.DAT are untouched\n");
}

TEST(Surroundings, NamesOnStandardErrorCannotHideACharacter) {
  struct Case {
    const char* what;
    std::string path;
    std::string shown;
  } cases[] = {
      {"a C1 control", "c1-\xC2\x9B[2J.wad", "c1-\\u009B[2J.wad"},
      {"a right-to-left override", "rlo-\u202Edaw.exe", "rlo-\\u202Edaw.exe"},
      {"a line separator", "ls-\u2028.wad", "ls-\\u2028.wad"},
      // On Windows, a folder's separator, shown as it is.
      {"a backslash before what reads as an escape", "bs\\x1B.wad",
       kBackslashInPaths == Backslash::escaped ? "bs\\\\x1B.wad" : "bs\\x1B.wad"},
      {"an escape character", "esc-\x1B.wad", "esc-\\x1B.wad"},
      {"a control byte and DEL", "ctl-\x01\x7F.wad", R"(ctl-\x01\x7F.wad)"},
      {"bytes that are not UTF-8", "bad-\xFF\xC3.wad", R"(bad-\xFF\xC3.wad)"},
      {"an overlong slash", "over-\xC0\xAF\xE0\x80\xAF.wad", R"(over-\xC0\xAF\xE0\x80\xAF.wad)"},
      {"a surrogate", "sur-\xED\xA0\x80.wad", R"(sur-\xED\xA0\x80.wad)"},
      {"a double quote", "q-\"x\".wad", R"(q-\"x\".wad)"},
      {"letters beyond ASCII", "Zo\u00eb \u00e9dition.wad", "Zo\u00eb \u00e9dition.wad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    EXPECT_EQ(run_in_memory(fs, {"DOOM.WAD", c.path}).err, "keldrave: ignoring " + c.shown + "\n");
    EXPECT_EQ(run_in_memory(fs, {c.path}).err,
              "keldrave: cannot open " + c.shown + ": " + std::strerror(ENOENT) + "\n");
  }
  // Patch names with a backslash and a quote, a control byte, bytes that
  // are not UTF-8 or an overlong form, a C1 control and an override, each
  // inside the quotes of a warning.
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", game_wad({{{"A"}},
                               std::nullopt,
                               {"P\\\"Q", "\x01X", "\xFFY", "\xC0\xAF", "\xC2\x9B", "\xE2\x80\xAE"},
                               {},
                               {}})
                         .build());
  EXPECT_EQ(run_in_memory(fs).err,
            "keldrave: warning: 6 of the 6 patch names in PNAMES have no lump in the WAD; PATCINDX.DAT gives "
            "them offset 0 and size 0:\n"
            "keldrave: \"P\\\\\\\"Q\" \"\\x01X\" \"\\xFFY\" \"\\xC0\\xAF\" \"\\u009B\" \"\\u202E\"\n");
}

}  // namespace
}  // namespace keldrave
