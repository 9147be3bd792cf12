#include "app/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <new>

#include "app/arguments.h"
#include "fs/error_code.h"
#include "io/runtime.h"
#include "testing/expectations.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

TEST(Run, CompleteRunWritesTheTwoIndexFilesAndTheTranscript) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", small_wad());
  for (const char* old : {"TEXTURE1.DAT", "TEXTURE2.DAT", "WALLLIST.DAT", "PATCINDX.DAT"}) {
    fs.put(old, {1, 2, 3});
  }
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, kSmallWadTranscript);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(fs.names(), (std::vector<std::string>{"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"}));
  EXPECT_EQ(fs.contents("WALLLIST.DAT").size(), 48u);
  EXPECT_EQ(fs.contents("PATCINDX.DAT").size(), 8u);
  EXPECT_EQ(fs.contents("DOOM.WAD"), small_wad());
}

TEST(Run, WadThatCannotBeOpenedGivesTheUsageText) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"C:\\GAMES\\DOOM2.WAD"}}) {
    MemoryFileSystem fs;
    RunOutcome outcome = run_in_memory(fs, args);
    EXPECT_EQ(outcome.status, kUsageStatus);
    EXPECT_EQ(outcome.out, kUsageText);
    EXPECT_TRUE(fs.names().empty());
  }
}

TEST(Run, StopsAndWhatTheyLeave) {
  const Bytes wad = small_wad();
  struct Case {
    const char* what;
    Bytes wad;
    const char* wad_name;
    const char* directory;  // a directory of this name in the current one
    int read_fault;         // reads of the WAD fail with this code
    int status;
    const char* out;
    std::vector<std::string> files;
  } cases[] = {
      {"WAD shorter than its header",
       Bytes(wad.begin(), wad.begin() + 11),
       "DOOM.WAD",
       nullptr,
       0,
       kReadErrorStatus,
       "Error reading DOOM.WAD\r\n",
       {"DOOM.WAD", "TEXTURE1.DAT"}},
      {"WAD that cannot be read",
       wad,
       "DOOM.WAD",
       nullptr,
       EIO,
       kReadErrorStatus,
       "Error reading DOOM.WAD\r\n",
       {"DOOM.WAD", "TEXTURE1.DAT"}},
      {"list file name taken by a directory",
       wad,
       "DOOM.WAD",
       "TEXTURE1.DAT",
       0,
       21,
       "Runtime error 021 at 0003:0010.\r\n",
       {"DOOM.WAD"}},
      {"WAD under the name of a list file",
       wad,
       "TEXTURE1.DAT",
       nullptr,
       0,
       26,
       "Runtime error 026 at 0003:0010.\r\n",
       {"TEXTURE1.DAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put(c.wad_name, c.wad);
    if (c.directory) fs.make_directory(c.directory);
    fs.faults(c.wad_name).read = c.read_fault;
    RunOutcome outcome = run_in_memory(fs, {c.wad_name});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(fs.names(), c.files);
    EXPECT_EQ(fs.contents(c.wad_name), c.wad);
  }
}

TEST(Run, AFailedCloseIsReportedAtItsOwnPlace) {
  struct Case {
    const char* file;
    const char* report;
  } cases[] = {
      {"TEXTURE1.DAT", "Runtime error 005 at 0003:0030.\r\n"},
      {"TEXTURE2.DAT", "Runtime error 005 at 0003:0070.\r\n"},
      {"WALLLIST.DAT", "Runtime error 005 at 0004:0080.\r\n"},
      {"DOOM.WAD", "Runtime error 005 at 0001:0060.\r\n"},
      {"PATCINDX.DAT", "Runtime error 005 at 0001:0070.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    fs.faults(c.file).close = EIO;
    RunOutcome outcome = run_in_memory(fs);
    EXPECT_EQ(outcome.status, EIO);
    EXPECT_TRUE(outcome.out.ends_with(c.report)) << lines(outcome.out);
  }
}

TEST(Run, OfTwoFailuresBeforeOneCheckTheLaterIsReported) {
  // 600 records of TEXTURE1.DAT; the texture phase makes no check between
  // its first line and the close of the list file.
  const Bytes wad =
      game_wad({std::vector<TextureDef>(600, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build();
  struct Case {
    const char* what;
    bool pipe_closed;  // standard output fails at its first write-out
    int close_fault;   // the close of TEXTURE1.DAT fails with this code
    int status;
    const char* out;
  } cases[] = {
      // Standard output fails at 128 bytes of text; the disk fills later.
      {"closed pipe, then a full disk", true, 0, kShortWrite, ""},
      {"full disk, then a failed close", false, EIO, EIO, "Runtime error 005 at 0003:0030.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad);
    fs.set_space_left(4096);
    fs.faults("TEXTURE1.DAT").close = c.close_fault;
    MemoryConsole console;
    if (c.pipe_closed) {
      console.space_left = 0;
      console.full_code = EPIPE;
    }
    RunOutcome outcome = run_in_memory(fs, console);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(outcome.out.ends_with(c.out)) << lines(outcome.out);
    EXPECT_EQ(fs.contents("TEXTURE1.DAT").size(), 4096u);
  }
}

TEST(Run, AReadThatFailsAfterTheDirectoryIsARuntimeErrorAtItsPlace) {
  // A bad sector under PNAMES: the header, the directory and the texture
  // lumps read well, and the first read of PNAMES fails with the system's
  // code, which its check reports; it is not the read error.
  WadBuilder builder = WadBuilder()
                           .lump("TEXTURE1", texture_lump({{"B"}, {"A"}}))
                           .lump("PNAMES", pnames_lump({"P1"}))
                           .marker("P_START")
                           .lump("P1", {1})
                           .directory_first();
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", builder.build());
  fs.faults("DOOM.WAD").read = EIO;
  fs.faults("DOOM.WAD").read_from = static_cast<size_t>(builder.offset_of(1));
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, EIO);
  EXPECT_TRUE(outcome.out.ends_with("PNAMES found.  Runtime error 005 at 0005:0050.\r\n"))
      << lines(outcome.out);
  EXPECT_EQ(fs.contents("WALLLIST.DAT").size(), 32u);
}

TEST(Run, ArgumentsAfterTheWadPathAreIgnoredAndNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* out_start;
    const char* err;
  } cases[] = {
      {{"DOOM.WAD", "b.wad", "c.wad"},
       "TEXTURE1 found.",
       "keldrave: ignoring b.wad\nkeldrave: ignoring c.wad\n"},
      {{" ", "DOOM.WAD", "--", "\t--help "}, "TEXTURE1 found.", "keldrave: ignoring --help\n"},
      {{"--version", "x\x1B[2J.wad", "y.wad"}, "keldrave ", "keldrave: ignoring y.wad\n"},
      {{"DOOM.WAD", " "}, "TEXTURE1 found.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    RunOutcome outcome = run_in_memory(fs, c.args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.out.starts_with(c.out_start)) << outcome.out;
    EXPECT_EQ(outcome.err, c.err);
  }
}

TEST(Run, HelpAndVersionCreateNoFile) {
  struct Case {
    const char* arg;
    const char* text;
  } cases[] = {{"-h", "format:  KELDRAVE [options] <filename>\r\n"},
               {" --help ", "format:  KELDRAVE [options] <filename>\r\n"},
               {"--version", "keldrave " KELDRAVE_VERSION "\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    RunOutcome outcome = run_in_memory(fs, {c.arg});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find(c.text), std::string::npos) << outcome.out;
    EXPECT_EQ(fs.names(), std::vector<std::string>{"DOOM.WAD"});
  }
}

TEST(Run, AFailedAllocationIsARuntimeError) {
  struct Exhausted : MemoryFileSystem {
    IoResult read_at(int, int64_t, std::span<uint8_t>) override { throw std::bad_alloc(); }
  };
  Exhausted fs;
  fs.put("DOOM.WAD", small_wad());
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, 12);
  EXPECT_EQ(outcome.out, "Runtime error 012 at 0001:00A0.\r\n");
}

TEST(Run, ALastWriteOutThatFailsTurnsOnlyACompleteRunIntoAFailure) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    size_t space;   // what standard output takes: all but the last write-out
    int full_code;  // 0: standard output comes up short, as a full disk does
    int status;
    Bytes wad = small_wad();
  } cases[] = {
      {"complete run, full disk",
       {},
       std::string_view(kSmallWadTranscript).size() / 128 * 128,
       0,
       kShortWrite},
      {"version, broken pipe", {"--version"}, 0, EPIPE, EPIPE},
      // A run that has failed keeps its own status.
      {"read error, broken pipe", {}, 0, EPIPE, kReadErrorStatus, {'I', 'W', 'A', 'D', 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", c.wad);
    MemoryConsole console;
    console.space_left = c.space;
    console.full_code = c.full_code;
    RunOutcome outcome = run_in_memory(fs, console, c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out.find("Runtime error"), std::string::npos);
  }
}

TEST(Run, InterruptEndsTheRunWith255AndNoReport) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", small_wad());
  MemoryConsole console;
  console.interrupt = true;
  RunOutcome outcome = run_in_memory(fs, console);
  EXPECT_EQ(outcome.status, kInterruptStatus);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(fs.names(), std::vector<std::string>{"DOOM.WAD"});
}

TEST(Run, AnInterruptThatEndsThePipelineToo) {
  // Ctrl-C reaches every program of a pipeline: the reader of standard
  // output goes at the moment the user presses it, so the write under way
  // fails. That is the interrupt still, in the merge as in the texture phase.
  struct Pipeline : MemoryConsole {
    IoResult write_out(std::span<const uint8_t> src) override {
      IoResult put = MemoryConsole::write_out(src);
      if (put.code != 0) interrupt = true;
      return put;
    }
  };
  std::vector<TextureDef> textures(300, TextureDef{"T"});
  const Bytes wad = game_wad({textures, textures, {}, {}, {}}).build();
  for (size_t space : {128, 1024}) {  // the texture phase; the merge
    SCOPED_TRACE(space);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad);
    Pipeline console;
    console.space_left = space;
    console.full_code = EPIPE;
    RunOutcome outcome = run_in_memory(fs, console);
    EXPECT_EQ(outcome.status, kInterruptStatus);
    EXPECT_EQ(outcome.out.find("Sorting") != std::string::npos, space > 700);
  }
}

TEST(Run, AGalleryLeavesTheTranscriptAndTheIndexAsTheyAre) {
  // A WAD whose one patch has no lump, so that standard error has words too.
  const Bytes wad =
      game_wad({{{"B"}, {"A"}}, std::vector<TextureDef>{{"C"}}, {"P1", "GONE"}, {"P1"}, {}}).build();
  MemoryFileSystem plain;
  plain.put("DOOM.WAD", wad);
  const RunOutcome without = run_in_memory(plain);
  ASSERT_EQ(without.status, 0);
  for (const std::vector<std::string>& option :
       {std::vector<std::string>{"--gallery", "g.html"}, {"-g", "g.html"}, {"--gallery=g.html"}}) {
    SCOPED_TRACE(option[0]);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad);
    std::vector<std::string> args = option;
    args.emplace_back("DOOM.WAD");
    RunOutcome with = run_in_memory(fs, args);
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(with.err, without.err);
    std::map<std::string, Bytes> files = fs.files();
    ASSERT_EQ(files.count("g.html"), 1u);
    EXPECT_TRUE(std::string(files["g.html"].begin(), files["g.html"].end()).starts_with("<!DOCTYPE html>\n"));
    files.erase("g.html");
    EXPECT_EQ(files, plain.files());
  }
}

TEST(Run, AGalleryThatWouldBeTheWadOrAnOutputIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* gallery;
    std::vector<std::string> files_before;  // besides DOOM.WAD
  } cases[] = {
      {"DOOM.WAD", {}},
      {"LINK", {"LINK"}},  // a second name of DOOM.WAD
      {"WALLLIST.DAT", {}},
      {"TEXTURE1.DAT", {"TEXTURE1.DAT"}},  // left over by an earlier run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gallery);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    if (c.files_before == std::vector<std::string>{"LINK"}) fs.make_link("LINK", "DOOM.WAD");
    if (c.files_before == std::vector<std::string>{"TEXTURE1.DAT"}) fs.put("TEXTURE1.DAT", {1, 2, 3, 4});
    const auto before = fs.files();
    RunOutcome outcome = run_in_memory(fs, {"-g", c.gallery, "DOOM.WAD"});
    EXPECT_EQ(outcome.status, 26);
    EXPECT_EQ(outcome.out, "Runtime error 026 at 0006:0010.\r\n");
    EXPECT_EQ(fs.files(), before);
  }
}

TEST(Run, AGalleryThatCannotBeWrittenFailsOnlyOnceTheIndexIsComplete) {
  MemoryFileSystem plain;
  plain.put("DOOM.WAD", small_wad());
  ASSERT_EQ(run_in_memory(plain).status, 0);
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> arrange;
    int status;
    const char* report;
  } cases[] = {
      {"a folder of its name", [](MemoryFileSystem& fs) { fs.make_directory("g.html"); }, EISDIR,
       "Runtime error 021 at 0006:0080.\r\n"},
      {"a write that fails", [](MemoryFileSystem& fs) { fs.faults("g.html").write = EIO; }, EIO,
       "Runtime error 005 at 0006:00C0.\r\n"},
      {"a full disk",
       [](MemoryFileSystem& fs) { fs.faults("g.html") = {.write = ENOSPC, .write_from = 1000}; }, kShortWrite,
       "Runtime error 101 at 0006:00C0.\r\n"},
      {"a close that fails", [](MemoryFileSystem& fs) { fs.faults("g.html").close = EIO; }, EIO,
       "Runtime error 005 at 0006:00D0.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    c.arrange(fs);
    RunOutcome outcome = run_in_memory(fs, {"--gallery", "g.html"});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, kSmallWadTranscript + std::string(c.report));
    for (const char* index : {"WALLLIST.DAT", "PATCINDX.DAT"}) {
      EXPECT_EQ(fs.contents(index), plain.contents(index)) << index;
    }
  }
  // A run that stops before its index is complete writes no page.
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", WadBuilder().lump("TEXTURE1", texture_lump({{"A"}})).build());
  EXPECT_EQ(run_in_memory(fs, {"--gallery", "g.html"}).status, kReadErrorStatus);
  EXPECT_FALSE(fs.exists("g.html"));
}

TEST(Run, AStopSaysOnStandardErrorWhatHappenedAndWhatItLeft) {
  // A WAD whose second texture lies 100000 bytes into a lump that ends the file.
  Bytes far_texture;
  put32(far_texture, 2);
  put32(far_texture, 12);
  put32(far_texture, 100000);
  put_name(far_texture, "A");
  far_texture.resize(far_texture.size() + 20, 0);
  const Bytes wad_with_far_texture = WadBuilder().lump("TEXTURE1", far_texture).build();
  // A texture PWAD: its patches between PP_START and PP_END.
  const Bytes texture_pwad = WadBuilder()
                                 .lump("TEXTURE1", texture_lump({{"A"}}))
                                 .lump("PNAMES", pnames_lump({"P1"}))
                                 .marker("PP_START")
                                 .lump("P1", {1})
                                 .marker("PP_END")
                                 .build();
  const std::string kFiles =
      "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n";
  const std::string no_such_file = std::strerror(ENOENT);
  // Windows takes "/?" for help too, and parts a folder from a name with "\\".
  const std::string options = std::string("the options are -h, --help, ") + (kWindows ? "/?, " : "") +
                              "--version, -o DIR, --output DIR, -g FILE and --gallery FILE\n";
  const std::string sep = kWindows ? "\\" : "/";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, Bytes> files;
    std::function<void(MemoryFileSystem&, MemoryConsole&)> arrange;
    std::string err;
  } cases[] = {
      {"the default WAD in other letter case", {}, {{"doom.wad", small_wad()}}, {}, ""},
      {"the default WAD in other letter case, twice",
       {},
       {{"doom.wad", small_wad()}, {"Doom.wad", small_wad()}},
       {},
       "keldrave: cannot open DOOM.WAD: " + no_such_file +
           "\n"
           "keldrave: with no WAD named, keldrave reads DOOM.WAD in the current folder\n"
           "keldrave: there are Doom.wad and doom.wad here; to read one of them, name it: keldrave "
           "Doom.wad\n"},
      {"a WAD named in other letter case",
       {"doom2.wad"},
       {{"DOOM2.WAD", small_wad()}},
       {},
       "keldrave: cannot open doom2.wad: " + no_such_file +
           "\n"
           "keldrave: there is DOOM2.WAD here; to read it, name it: keldrave DOOM2.WAD\n"},
      {"a folder as the WAD",
       {"wads"},
       {},
       [](MemoryFileSystem& fs, MemoryConsole&) {
         fs.make_directory("wads");
         fs.faults("wads").open = EISDIR;
       },
       "keldrave: cannot open wads: it is a folder\n"},
      {"an option that does not exist",
       {"doom2.wad", "--bogus"},
       {},
       {},
       "keldrave: unknown option --bogus; " + options},
      {"-o without its folder", {"doom2.wad", "-o"}, {}, {}, "keldrave: -o without its folder; " + options},
      {"an output folder that does not exist",
       {"-o", "missing"},
       {{"DOOM.WAD", small_wad()}},
       {},
       "keldrave: cannot create TEXTURE1.DAT: there is no folder /home/doomer/wads" + sep + "missing\n" +
           "keldrave: missing" + sep + "WALLLIST.DAT and missing" + sep + "PATCINDX.DAT are untouched\n"},
      {"an output name taken by a folder",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.make_directory("WALLLIST.DAT"); },
       "keldrave: cannot create WALLLIST.DAT in /home/doomer/wads: there is a folder of that name\n"
       "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT and PATCINDX.DAT are "
       "untouched\n"},
      {"a read-only output file",
       {},
       {{"DOOM.WAD", small_wad()}, {"WALLLIST.DAT", {}}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("WALLLIST.DAT").open = kAccessDenied; },
       "keldrave: cannot write over WALLLIST.DAT, a read-only file, in /home/doomer/wads\n"
       "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT and PATCINDX.DAT are "
       "untouched\n"},
      {"a full disk",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.set_space_left(6); },
       "keldrave: cannot write TEXTURE1.DAT: " + std::string(std::strerror(ENOSPC)) + "\n" + kFiles},
      {"a write cut short",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) {
         fs.faults("TEXTURE1.DAT") = {.write = EIO, .write_from = 29};
       },
       "keldrave: cannot write TEXTURE1.DAT: " + std::string(std::strerror(EIO)) +
           " (1 of 4 bytes went out)\n" + kFiles},
      {"an output named as the WAD",
       {"WALLLIST.DAT"},
       {{"WALLLIST.DAT", small_wad()}},
       {},
       "keldrave: cannot create WALLLIST.DAT in /home/doomer/wads: it is the WAD being read\n"
       "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT and PATCINDX.DAT are "
       "untouched\n"},
      {"a read that fails in the directory",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) {
         fs.faults("DOOM.WAD") = {.read = EIO, .read_from = small_wad().size() - 1};
       },
       "keldrave: DOOM.WAD: the directory of 8 entries at offset " +
           std::to_string(small_wad().size() - 128) +
           " could not be read\n"
           "keldrave: cannot read DOOM.WAD: " +
           std::strerror(EIO) + "\n" + kFiles},
      {"a texture past the end of the file",
       {},
       {{"DOOM.WAD", wad_with_far_texture}},
       {},
       "keldrave: DOOM.WAD: texture 2 of TEXTURE1 at offset 100012 lies past the end of the file (" +
           std::to_string(wad_with_far_texture.size()) + " bytes)\n" + kFiles},
      {"a texture PWAD",
       {"pwad.wad"},
       {{"pwad.wad", texture_pwad}},
       {},
       "keldrave: warning: pwad.wad has no lump named P_START; each patch is the last lump of its name in "
       "the "
       "whole directory\n"},
      {"-o onto the WAD as WALLLIST.DAT",
       {"-o", "wads", "wads/WALLLIST.DAT"},
       {{"wads/WALLLIST.DAT", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.make_directory("wads"); },
       "keldrave: cannot create WALLLIST.DAT in /home/doomer/wads" + sep +
           "wads: it is the WAD being read\n" + "keldrave: wads" + sep + "TEXTURE1.DAT and wads" + sep +
           "TEXTURE2.DAT are left over; wads" + sep + "WALLLIST.DAT and wads" + sep +
           "PATCINDX.DAT are untouched\n"},
      {"a reader that went away",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem&, MemoryConsole& console) {
         console.space_left = 0;
         console.full_code = EPIPE;
       },
       "keldrave: cannot write to standard output: " + std::string(std::strerror(EPIPE)) +
           "\n"
           // The console's first write-out comes after "WALLLIST.DAT Done."
           "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT is complete; "
           "PATCINDX.DAT is untouched\n"},
      {"Ctrl-C",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem&, MemoryConsole& console) { console.interrupt_after_looks = 3; },
       "keldrave: interrupted\n" + kFiles},
      {"a gallery that would be the WAD",
       {"--gallery", "DOOM.WAD"},
       {{"DOOM.WAD", small_wad()}},
       {},
       "keldrave: cannot create DOOM.WAD in /home/doomer/wads: it is the WAD being read\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"a gallery that would be an output",
       {"-g", "PATCINDX.DAT"},
       {{"DOOM.WAD", small_wad()}},
       {},
       "keldrave: cannot create PATCINDX.DAT in /home/doomer/wads: it is PATCINDX.DAT, which this run "
       "writes\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"a gallery that cannot be created",
       {"--gallery=pages/g.html"},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("pages/g.html").open = ENOENT; },
       "keldrave: cannot create g.html: there is no folder /home/doomer/wads" + sep + "pages\n" +
           "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      // Whatever the page's size (its images are compressed as the build can),
      // its first write fails.
      {"a gallery page that cannot be written",
       {"--gallery", "g.html"},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("g.html") = {.write = EIO, .write_from = 0}; },
       "keldrave: cannot write g.html: " + std::string(std::strerror(EIO)) +
           "\n"
           "keldrave: g.html is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      {"a gallery option without its file",
       {"-g"},
       {{"DOOM.WAD", small_wad()}},
       {},
       "keldrave: -g without its file; " + options},
      {"a complete run", {}, {{"DOOM.WAD", small_wad()}}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    MemoryConsole console;
    for (const auto& [name, bytes] : c.files) fs.put(name, bytes);
    if (c.arrange) c.arrange(fs, console);
    RunOutcome outcome = run_in_memory(fs, console, c.args);
    EXPECT_EQ(outcome.err, c.err);
  }
}

}  // namespace
}  // namespace keldrave
