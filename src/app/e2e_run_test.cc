// Runs the built keldrave in a temporary directory, as a user would: complete
// runs, the help and the version, the statuses and words of runs that fail,
// the output folder and the names of files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "io/failure.h"
#include "testing/expectations.h"
#include "testing/process.h"
#include "testing/process_expectations.h"
#include "testing/program_under_test.h"
#include "testing/scratch.h"
#include "testing/wad_builder.h"

namespace keldrave::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Keldrave, TheSystemsWordsOnStandardError) {
  const std::string kNoWadNamed =
      "keldrave: with no WAD named, keldrave reads DOOM.WAD in the current folder\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    Launch launch;
    int status;
    std::string err;
  } cases[] = {
      // Only ordinary files are read: a device or a pipe is refused at its
      // open, in keldrave's own words, not the system's of a failed seek.
      {"a device as the WAD",
       {"/dev/null"},
       {},
       1,
       "keldrave: cannot open /dev/null: not an ordinary file\n"},
      {"a pipe as the WAD", {"fifo"}, {}, 1, "keldrave: cannot open fifo: not an ordinary file\n"},
      {"no WAD", {}, {}, 1, "keldrave: cannot open DOOM.WAD: " + reason(ENOENT, 2) + "\n" + kNoWadNamed},
      {"a WAD in a folder that is not there",
       {"missing/doom.wad"},
       {},
       1,
       "keldrave: cannot open missing/doom.wad: " + reason(ENOENT, 3) + "\n"},
      {"the version on a full device",
       {"--version"},
       {.stdout_file = "/dev/full"},
       kShortWrite,
       "keldrave: cannot write to standard output: " + reason(ENOSPC, 112) + "\n"},
      {"the help on a full device",
       {"--help"},
       {.stdout_file = "/dev/full"},
       kShortWrite,
       "keldrave: cannot write to standard output: " + reason(ENOSPC, 112) + "\n"},
      // The reader of the help or the version that went away wanted no more.
      {"the version into a closed pipe", {"--version"}, {.stdout_closed = true}, kBrokenPipe, ""},
      {"the help into a closed pipe", {"--help"}, {.stdout_closed = true}, kBrokenPipe, ""},
      {"a run into a closed pipe",
       {"small.wad"},
       {.stdout_closed = true},
       kBrokenPipe,
       "keldrave: cannot write to standard output: " + reason(EPIPE, 109) +
           "\n"
           "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT is complete; PATCINDX.DAT is "
           "untouched\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    dir.write("small.wad", small_wad());
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0666), 0);
    Result result = run_keldrave(dir.path(), c.args, c.launch);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(Keldrave, CompleteRunOnABuiltWad) {
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  Result result = run_keldrave(dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kSmallWadTranscript);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.files(), (std::set<std::string>{"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"}));
  EXPECT_EQ(dir.read("WALLLIST.DAT").size(), 48u);
  EXPECT_EQ(dir.read("DOOM.WAD"), small_wad());
}

TEST(Keldrave, DefinedOutcomesOfFailedRuns) {
  // What the current directory holds before the run, besides the WAD.
  enum class Before {
    nothing,
    list_directory,  // a directory named TEXTURE1.DAT
    wall_list_link,  // WALLLIST.DAT a symbolic link to TEXTURE1.DAT
    second_name,     // WALLLIST.DAT a second name of an old TEXTURE1.DAT (a hard link)
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::optional<Bytes> wad;  // written as DOOM.WAD
    Before before;
    int status;
    std::string out;
    std::set<std::string> files;
    // Standard error on a POSIX system, {dir} for the current directory.
    // Under Wine the reasons are Windows' words: there the lines are counted.
    std::string err;
  } cases[] = {
      {"no WAD",
       {},
       std::nullopt,
       Before::nothing,
       1,
       kUsageText,
       {},
       "keldrave: cannot open DOOM.WAD: No such file or directory\n"
       "keldrave: with no WAD named, keldrave reads DOOM.WAD in the current folder\n"},
      {"WAD is a directory",
       {"."},
       std::nullopt,
       Before::nothing,
       1,
       kUsageText,
       {},
       "keldrave: cannot open .: it is a folder\n"},
      {"WAD shorter than its header",
       {},
       Bytes{'I', 'W', 'A', 'D', 0},
       Before::nothing,
       1,
       "Error reading DOOM.WAD\r\n",
       {"DOOM.WAD", "TEXTURE1.DAT"},
       "keldrave: DOOM.WAD: the 12-byte header at offset 0 runs past the end of the file (5 bytes)\n"
       "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"directory in the way of a list file",
       {},
       small_wad(),
       Before::list_directory,
       kIsADirectory,
       kUnderWine ? "Runtime error 005 at 0003:0010.\r\n" : "Runtime error 021 at 0003:0010.\r\n",
       {"DOOM.WAD", "TEXTURE1.DAT"},
       "keldrave: cannot create TEXTURE1.DAT in {dir}: there is a folder of that name\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      // An output file is never written through a symbolic link: the create
      // of the wall list refuses it, and the list file it leads to stays.
      {"wall list a link to a list file",
       {},
       small_wad(),
       Before::wall_list_link,
       kLinkRefused,
       std::string(kSmallWadTranscript).substr(0, std::string(kSmallWadTranscript).find("..\xF9")) +
           (kUnderWine ? "Runtime error 250 at 0004:0040.\r\n" : "Runtime error 040 at 0004:0040.\r\n"),
       {"DOOM.WAD", "TEXTURE1.DAT", "TEXTURE2.DAT", "WALLLIST.DAT"},
       "keldrave: WALLLIST.DAT is a symbolic link; keldrave writes only ordinary files\n"
       "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT and PATCINDX.DAT are "
       "untouched\n"},
      // A second name is one file: creating the wall list cuts the open list
      // file, whose next record then comes up short.
      {"wall list a second name of a list file",
       {},
       small_wad(),
       Before::second_name,
       kShortRecord,
       std::string(kSmallWadTranscript).substr(0, std::string(kSmallWadTranscript).find("..\xF9")) +
           "Runtime error 100 at 0004:0050.\r\n",
       {"DOOM.WAD", "TEXTURE1.DAT", "TEXTURE2.DAT", "WALLLIST.DAT"},
       "keldrave: cannot read TEXTURE1.DAT: the file ends inside a record\n"
       "keldrave: WALLLIST.DAT is incomplete; TEXTURE1.DAT and TEXTURE2.DAT are left over; "
       "PATCINDX.DAT is untouched\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (kUnderWine && c.before == Before::wall_list_link) continue;  // see kWineFollowsLinks
    Scratch dir;
    if (c.wad) dir.write("DOOM.WAD", *c.wad);
    if (c.before == Before::list_directory) fs::create_directory(dir.path() / "TEXTURE1.DAT");
    if (c.before == Before::wall_list_link) fs::create_symlink("TEXTURE1.DAT", dir.path() / "WALLLIST.DAT");
    if (c.before == Before::second_name) {
      dir.write("TEXTURE1.DAT", {1, 2, 3});
      fs::create_hard_link(dir.path() / "TEXTURE1.DAT", dir.path() / "WALLLIST.DAT");
    }
    Result result = run_keldrave(dir.path(), c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    expect_words(result.err, c.err, dir.path());
    EXPECT_EQ(dir.files(), c.files);
  }
}

TEST(Keldrave, PathsWithBlanksAndLettersBeyondAsciiAreOpenedWhole) {
  Scratch dir;
  fs::create_directory(dir.path() / "Zo\u00eb's WADs");
  dir.write("my doom.wad", small_wad());
  dir.write("Zo\u00eb's WADs/doom2 \u00e9dition.wad", small_wad());
  for (const char* path : {" my doom.wad ", "Zo\u00eb's WADs/doom2 \u00e9dition.wad"}) {
    SCOPED_TRACE(path);
    Result result = run_keldrave(dir.path(), {path, "ignored"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kSmallWadTranscript);
    EXPECT_EQ(dir.read("WALLLIST.DAT").size(), 48u);
  }
}

TEST(Keldrave, HelpAndVersion) {
  Scratch dir;
  Result help = run_keldrave(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("format:  KELDRAVE [options] <filename>\r\n"), std::string::npos);
  EXPECT_NE(help.out.find("WALLLIST.DAT"), std::string::npos);
  EXPECT_NE(help.out.find("-g FILE, --gallery FILE"), std::string::npos);
  Result version = run_keldrave(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "keldrave " KELDRAVE_VERSION "\r\n");
  EXPECT_TRUE(dir.files().empty());
}

TEST(Keldrave, TheIndexFilesGoIntoTheOutputFolder) {
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  fs::create_directories(dir.path() / "out");
  fs::create_directories(dir.path() / "my index \u00e9");
  const std::string absolute = fs::canonical(dir.path() / "my index \u00e9").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", "out"}, std::vector<std::string>{"DOOM.WAD", "--output", absolute}}) {
    SCOPED_TRACE(args.back());
    fs::path folder = args.front() == "-o" ? dir.path() / "out" : fs::path(absolute);
    Result result = run_keldrave(dir.path(), args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kSmallWadTranscript);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(files_in(folder), (std::set<std::string>{"PATCINDX.DAT", "WALLLIST.DAT"}));
    EXPECT_EQ(read_file(folder / "WALLLIST.DAT").size(), 48u);
  }
  EXPECT_EQ(dir.files(), (std::set<std::string>{"DOOM.WAD", "my index \u00e9", "out"}));

  // A missing folder is made, as mkdir makes one: its parent must exist.
  Result made = run_keldrave(dir.path(), {"-o", "missing"});
  EXPECT_EQ(made.status, 0);
  EXPECT_EQ(made.out, kSmallWadTranscript);
  EXPECT_EQ(made.err, "keldrave: made the folder missing\n");
  EXPECT_EQ(files_in(dir.path() / "missing"), (std::set<std::string>{"PATCINDX.DAT", "WALLLIST.DAT"}));
  const std::string sep = kUnderWine ? "\\" : "/";
  Result missing = run_keldrave(dir.path(), {"-o", "gone/missing"});
  EXPECT_EQ(missing.status, kUnderWine ? 3 : ENOENT);
  expect_words(missing.err,
               "keldrave: cannot create TEXTURE1.DAT: there is no folder {dir}" + sep +
                   "gone/missing\n"
                   "keldrave: gone/missing" +
                   sep + "WALLLIST.DAT and gone/missing" + sep + "PATCINDX.DAT are untouched\n",
               dir.path());
  EXPECT_FALSE(fs::exists(dir.path() / "gone"));
}

// Beside a doom.wad, DOOM.WAD is the WAD read, and so the IWAD that names it
// is refused.
TEST(Keldrave, DoomWadBeforeItsOtherLetterCase) {
  if (kUnderWine) GTEST_SKIP() << "Windows names differ not by letter case alone";
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  dir.write("doom.wad", {'n', 'o', 't', 'e', 's'});
  const Result iwad = run_keldrave(dir.path(), {"-i", "./DOOM.WAD"});
  EXPECT_EQ(iwad.status, 1);
  EXPECT_EQ(iwad.out, "");
  EXPECT_EQ(iwad.err,
            "keldrave: the IWAD ./DOOM.WAD is DOOM.WAD, the WAD being read; --iwad names the IWAD that the "
            "game loads before it\n");
  const Result plain = run_keldrave(dir.path(), {});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
}

TEST(Keldrave, TexturePwadsDefaultWadsAndCutWads) {
  Scratch dir;
  dir.write("doom.wad", small_wad());
  // A texture PWAD: its patches between PP_START and PP_END, no P_START.
  dir.write("pwad.wad", WadBuilder()
                            .lump("TEXTURE1", texture_lump({{"A"}}))
                            .lump("PNAMES", pnames_lump({"P1"}))
                            .marker("PP_START")
                            .lump("P1", {1})
                            .marker("PP_END")
                            .build());
  // A WAD cut short after its directory, as by an incomplete download.
  Bytes cut = WadBuilder()
                  .lump("TEXTURE1", texture_lump({{"A"}}))
                  .lump("PNAMES", pnames_lump({"P1", "P2"}))
                  .marker("P_START")
                  .lump("P1", Bytes(100, 1))
                  .lump("P2", Bytes(100, 2))
                  .directory_first()
                  .build();
  cut.resize(cut.size() - 150);
  dir.write("cut.wad", cut);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      // Without a WAD named, doom.wad is DOOM.WAD.
      {{}, ""},
      {{"pwad.wad"},
       "keldrave: warning: pwad.wad has no lump named P_START; each patch is the last lump of its name in "
       "the "
       "whole directory\n"},
      {{"cut.wad"},
       "keldrave: warning: 2 of the 2 patch names in PNAMES have lumps that the file does not hold (" +
           std::to_string(cut.size()) +
           " bytes); cut.wad looks cut short, as by an incomplete download:\n"
           "keldrave: P1 P2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args.front());
    Result result = run_keldrave(dir.path(), c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.ends_with("PATCINDX.DAT Done.\r\n")) << result.out;
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(Keldrave, NamesOnStandardErrorCannotHideACharacter) {
  // A folder whose name holds a right-to-left override and ends in a
  // backslash, with a folder in the way of the first list file.
  Scratch root;
  const std::string folder = "dir-\u202E\\";
  fs::create_directory(root.path() / folder);
  fs::path dir = root.path() / folder;
  std::ofstream(dir / "DOOM.WAD", std::ios::binary)
      .write(reinterpret_cast<const char*>(small_wad().data()),
             static_cast<std::streamsize>(small_wad().size()));
  fs::create_directory(dir / "TEXTURE1.DAT");
  Result result = run_keldrave(dir, {"DOOM.WAD", "x\xC2\x9B[2J\u2028y"});
  if (!kUnderWine) {
    EXPECT_EQ(result.err,
              "keldrave: ignoring x\\u009B[2J\\u2028y\n"
              "keldrave: cannot create TEXTURE1.DAT in " +
                  fs::canonical(root.path()).string() +
                  "/dir-\\u202E\\\\: there is a folder of that name\n"
                  "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n");
  }
  // A backslash in a name, before what reads as an escape; on Windows a
  // folder's separator, shown as it is.
  std::string err = run_keldrave(root.path(), {"bs\\x1B.wad"}).err;
  EXPECT_TRUE(err.starts_with(kUnderWine
                                  ? "keldrave: cannot open bs\\x1B.wad: "
                                  : "keldrave: cannot open bs\\\\x1B.wad: No such file or directory\n"))
      << err;
}

}  // namespace
}  // namespace keldrave::e2e
