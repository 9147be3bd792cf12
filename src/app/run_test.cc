/*
 * Runs the whole program against a file system and console held in memory and checks what a user
 * would see: exit status, standard output, standard error and the files left behind. A run opens
 * the WAD, writes the list files TEXTURE1.DAT and TEXTURE2.DAT, merges them into WALLLIST.DAT,
 * writes PATCINDX.DAT from PNAMES and then, if asked, the gallery page, and the tests stop it at
 * points along that path. Mostly a test walks a table of cases, building a fresh MemoryFileSystem
 * for a row and setting its faults, space limits or interrupts before it calls run_in_memory. The
 * tests of the help text and the version also read the project's real documents from the source
 * tree, so those must change together with the options and the version number.
 */
#include "app/run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <sstream>

#include "app/arguments.h"
#include "fs/error_code.h"
#include "io/runtime.h"
#include "testing/expectations.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

// A reader that went away: EPIPE; on Windows ERROR_BROKEN_PIPE.
constexpr int kBrokenPipe = kWindows ? 109 : EPIPE;

// The braces pass two iterators, which do not convert to an element, so the range constructor is
// chosen and the bytes are copied one for one. No terminating zero is added, and text_of, built
// the same way, keeps zero bytes inside the data.
Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The reference case of a run that succeeds. It starts with files of all four output names in
// place, as an earlier run could leave them, to show that old list files do not survive and that
// old index files are replaced, not extended.
TEST(Run, CompleteRunWritesTheTwoIndexFilesAndTheTranscript) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", small_wad());
  // Three bytes are enough to tell truncation from overwriting or appending: an index opened
  // without being emptied would end up longer than the sizes checked below, or keep these bytes.
  for (const char* old : {"TEXTURE1.DAT", "TEXTURE2.DAT", "WALLLIST.DAT", "PATCINDX.DAT"}) {
    fs.put(old, {1, 2, 3});
  }
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, kSmallWadTranscript);
  EXPECT_EQ(outcome.err, "");
  // The names are expected in sorted order, so this one comparison shows both that the two index
  // files exist and that TEXTURE1.DAT and TEXTURE2.DAT were deleted after the merge.
  EXPECT_EQ(fs.names(), (std::vector<std::string>{"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"}));
  // A record is 16 bytes, and the small WAD has three textures over TEXTURE1 and TEXTURE2, so 3 *
  // 16 = 48.
  EXPECT_EQ(fs.contents("WALLLIST.DAT").size(), 48u);
  // PATCINDX.DAT has 8 bytes for a name in PNAMES, and the small WAD lists one name.
  EXPECT_EQ(fs.contents("PATCINDX.DAT").size(), 8u);
  // The WAD is input only, so its bytes must be the same after the run.
  EXPECT_EQ(fs.contents("DOOM.WAD"), small_wad());
}

// The file system is empty, so opening fails both for the default DOOM.WAD, when no argument is
// given, and for a path that was named. The WAD has to be opened before a list file is created, or
// the last check would find a leftover.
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

// Stops at the very start of the texture phase. The expected file list tells on which side of the
// creation of TEXTURE1.DAT the run ended: it is there after a read error, because the list file is
// created before the header is read, and absent where creating it is what failed.
TEST(Run, StopsAndWhatTheyLeave) {
  // The first row keeps 11 bytes of this WAD, one short of the 12-byte header, which is the
  // largest file that still cannot deliver a header.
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
  // A row names its own WAD, so the last one can pass a WAD called TEXTURE1.DAT. Creating the list
  // file would then empty the input, and the run has to refuse before that happens.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put(c.wad_name, c.wad);
    // The directory does not show up in names(), which lists files only. That is why the row with
    // a directory called TEXTURE1.DAT expects DOOM.WAD alone.
    if (c.directory) fs.make_directory(c.directory);
    // A code of 0 means no fault, so the line can stand for rows that do not test reading.
    fs.faults(c.wad_name).read = c.read_fault;
    RunOutcome outcome = run_in_memory(fs, {c.wad_name});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(fs.names(), c.files);
    // Compares the WAD even in the row where its name is that of an output, where a mistaken
    // creation would show as lost content.
    EXPECT_EQ(fs.contents(c.wad_name), c.wad);
  }
}

// A close can be the first to tell that written data did not reach the disk, so its result counts
// as much as that of a write. One file at a time fails with EIO, and the place in the report has
// to differ from file to file, so that a user's report tells which close it was.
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
  // The failing closes come at different points of the run, so the transcript before the report
  // has a different length in each row. Only the end of the output is compared.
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

// Failures are recorded when they happen and reported at the next check. If a second one comes
// before that check, it replaces the first, and status and report both belong to the later one.
TEST(Run, OfTwoFailuresBeforeOneCheckTheLaterIsReported) {
  // 600 records of TEXTURE1.DAT; the texture phase makes no check between
  // its first line and the close of the list file.
  const Bytes wad =
      game_wad({std::vector<TextureDef>(600, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build();
  // Each row is a pair of failures in a known order. A closed pipe shows at the first write-out,
  // after 128 bytes of text, while the disk takes 4096 bytes of records before it is full, so the
  // disk is later. A close comes after all writes, so it is later than the full disk.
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
    // The 600 records need more than these 4096 bytes, so the list file runs into the limit in
    // both rows.
    fs.set_space_left(4096);
    fs.faults("TEXTURE1.DAT").close = c.close_fault;
    MemoryConsole console;
    // With no space left on the console, the first write-out fails with EPIPE. Nothing is then
    // captured, so the expected text of this row is empty and the status carries the result.
    if (c.pipe_closed) {
      console.space_left = 0;
      console.full_code = EPIPE;
    }
    RunOutcome outcome = run_in_memory(fs, console);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(outcome.out.ends_with(c.out)) << lines(outcome.out);
    // Exactly the available space was used, which shows that the disk did fill in both rows and
    // that the second failure really had a first one before it.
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
  // The lumps are numbered in the order they were added, so 1 is PNAMES, behind TEXTURE1. The
  // directory has to come first in the file: at the end it would lie behind the fault offset, and
  // reading it would fail before the run got to PNAMES.
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", builder.build());
  fs.faults("DOOM.WAD").read = EIO;
  // Reads fail from this offset on. The header, the directory and TEXTURE1 lie in front of it and
  // still read normally.
  fs.faults("DOOM.WAD").read_from = static_cast<size_t>(builder.offset_of(1));
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, EIO);
  EXPECT_TRUE(outcome.out.ends_with("PNAMES found.  Runtime error 005 at 0005:0050.\r\n"))
      << lines(outcome.out);
  // Two textures of 16 bytes each. The merge is finished before PNAMES is read, so WALLLIST.DAT is
  // whole although the run fails.
  EXPECT_EQ(fs.contents("WALLLIST.DAT").size(), 32u);
}

// Arguments are trimmed and blank ones dropped before the WAD path is picked. In the second row "
// " is skipped, DOOM.WAD is the path, "--" ends the options, and "\t--help " is therefore one more
// path, named in its trimmed form. An ignored argument is worth a line on standard error but does
// not change the status.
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
  // The third row has --version, so the path after it is not opened. That path holds a terminal
  // escape sequence, and the exact comparison of standard error shows that only y.wad is named.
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

// Help and version end the run before a file is created, and they succeed. DOOM.WAD is present and
// valid, so a run that went on to build the index would be noticed by its files.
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
    // The format line stands in the middle of the help, so the text is searched for and not
    // compared from its start.
    EXPECT_NE(outcome.out.find(c.text), std::string::npos) << outcome.out;
    EXPECT_EQ(fs.names(), std::vector<std::string>{"DOOM.WAD"});
  }
}

// The words of a text that name options: "-o", "--output=DIR", "/?"; the
// text split at blanks and at the punctuation around them.
std::vector<std::string> option_words(const std::string& text) {
  // A word is kept only if it looks like an option, so values and prose fall away: "`-o DIR`,
  // `--output DIR`" gives "-o" and "--output". Order and repeats are kept; the callers put the
  // words into sets.
  std::vector<std::string> words;
  std::string word;
  // The added blank ends the last word. Without it a text that ends in an option would lose that
  // option.
  for (char c : text + " ") {
    if (std::string_view(" \t,|`()[]:;").find(c) == std::string_view::npos) {
      word += c;
      continue;
    }
    // A lone "-" is a file name and "--" only ends the options, so neither counts as an option's
    // name. "/?" does not start with a dash and needs its own test.
    if (word == "/?" || (word.size() > 1 && word[0] == '-' && word != "--")) words.push_back(word);
    word.clear();
  }
  return words;
}

// An option's name as the parser knows it: "--output" of "--output=DIR",
// "-o" of "-oDIR".
std::string option_name(const std::string& spelling) {
  // In "--output=DIR" the '=' is at index 8, which leaves "--output". Without '=' find gives npos,
  // and substr then returns the whole word.
  if (spelling.starts_with("--")) return spelling.substr(0, spelling.find('='));
  // A short option is a dash and one letter, and its value may follow without a blank, so two
  // characters are the name. "/?" is two characters long and stays as it is.
  return spelling.substr(0, 2);
}

// Reads a document from the source tree on the real disk, in binary so that line ends are not
// converted. EXPECT is used because ASSERT returns without a value and does not compile in a
// function that returns a string; a file that is not there fails the test and gives empty text.
std::string file_text(const std::string& name) {
  std::ifstream in(std::string(KELDRAVE_SOURCE_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// Ties six sources to one set of options: the help, the README, the reference, the manual page,
// the list printed after misuse, and the parser itself. Adding or renaming an option means
// changing them together. The spellings are first collected as written, then tried on the parser,
// then reduced to names and compared as sets.
TEST(Run, TheHelpTheReadmeAndTheManualPageNameEveryOptionThatThereIs) {
  MemoryFileSystem fs;
  // Taken from a real run, not from a constant, so the text is what reaches standard output. The
  // same string is searched for option words further down.
  const std::string help = run_in_memory(fs, {"--help"}).out;
  // The whole help, word for word.
  EXPECT_EQ(
      help,
      std::string("keldrave builds index files for the wall textures and wall patches of a Doom WAD.\r\n"
                  "\r\n"
                  "format:  KELDRAVE [options] <filename>\r\n"
                  "  where <filename> is the WAD to read; without it, DOOM.WAD in the current "
                  "directory\r\n"
                  "\r\n"
                  "Writes into the current directory, or into the folder of -o:\r\n"
                  "  WALLLIST.DAT  16 bytes per texture of TEXTURE1 and TEXTURE2, in name order:\r\n"
                  "                name, definition offset, width, height, patch count, mark\r\n"
                  "  PATCINDX.DAT  8 bytes per patch name of PNAMES, in its order: offset, size\r\n"
                  "The WAD is only read. A patch is the first lump of its name after P_START, or\r\n"
                  "without P_START the last of its name; one with no lump gets offset 0, size 0.\r\n"
                  "\r\n"
                  "Options, before or after the WAD; -- ends them:\r\n"
                  "  -o DIR, --output DIR  write the index files into the folder DIR\r\n"
                  "  -g FILE, --gallery FILE\r\n"
                  "                        after the index, write FILE: an HTML page that shows\r\n"
                  "                        every wall texture of WALLLIST.DAT, drawn from the\r\n"
                  "                        index and the WAD\r\n"
                  "  -i FILE, --iwad FILE  the IWAD the WAD is played with (doom2.wad): names with\r\n"
                  "                        no lump in the WAD but one in FILE are counted, not\r\n"
                  "                        listed, and the page draws them from FILE; the index\r\n"
                  "                        files still point into the WAD alone\r\n"
                  "  -f FILE, --file FILE  one more WAD the game loads, after the IWAD: the WADs of\r\n"
                  "                        -f and the WAD load in the order of the command line,\r\n"
                  "                        a later lump of a name replacing an earlier one\r\n"
                  "  -p DIR, --png DIR     after the index, write into the folder DIR every wall\r\n"
                  "                        texture of WALLLIST.DAT as a PNG file of its name,\r\n"
                  "                        drawn as the page draws it\r\n"
                  "  -l FILE, --list FILE  after the index, write FILE: a JSON listing of every\r\n"
                  "                        wall texture of WALLLIST.DAT and every patch of\r\n"
                  "                        PATCINDX.DAT, for scripts\r\n"
                  "  -n, --no-index        with -g, -l or -p only: no index file is made; they show\r\n"
                  "                        the game's textures over the loaded set, and the WAD\r\n"
                  "                        need hold no TEXTURE1 or PNAMES of its own\r\n"
                  "  --target GAME         the rules the checks follow: vanilla (the game of 1994,\r\n"
                  "                        the default) or boom (PrBoom+, dsda-doom: complevel 9)\r\n"
                  "  -c FILE, --compare FILE\r\n"
                  "                        with -g or -l: FILE is an earlier version of the WAD;\r\n"
                  "                        the page and the listing show what changed in each\r\n"
                  "                        wall texture (--compare-iwad FILE: its own IWAD)\r\n") +
          (kWindows ? "  -h, --help, /?        this text\r\n" : "  -h, --help            this text\r\n") +
          "  --version             the version of keldrave\r\n"
          "\r\n"
          "Exit status: 0 done; 1 the WAD could not be opened or read, or an option is wrong;\r\n"
          "255 interrupted; any other value the code of a runtime error.\r\n" +
          (kWindows ? "More in README.txt, beside keldrave.exe.\r\n"
                    : "More in the manual page: man keldrave\r\n"));

  // The options of each: the help's from its list of options, the misuse
  // words' list, the tables of the README and the reference, and the manual page's tagged
  // paragraphs of OPTIONS.
  std::vector<std::string> in_help, in_readme, in_reference, in_manual;
  // The list of options runs from its heading to the next blank line, which in this text is two
  // CRLF pairs in a row. Descriptions inside it mention options too, such as "with -g, -l or -p
  // only"; they name options of the same list, so the set of names is not changed by them.
  const size_t help_from = help.find("Options,");
  for (const std::string& word :
       option_words(help.substr(help_from, help.find("\r\n\r\n", help_from) - help_from)))
    in_help.push_back(word);
  for (auto [file, words] :
       {std::pair{"README.md", &in_readme}, std::pair{"docs/reference.md", &in_reference}}) {
    std::istringstream text(file_text(file));
    for (std::string line; std::getline(text, line);) {
      // In these two documents an option has a table row whose first cell starts with a dash in
      // code marks. Only that cell is searched, up to the first " | ", so that options mentioned
      // in the description are not counted as documented.
      if (line.starts_with("| `-")) {
        for (const std::string& word : option_words(line.substr(0, line.find(" | ")))) words->push_back(word);
      }
    }
  }
  // A small state machine over the lines of the manual page: options is true inside the section
  // OPTIONS, and tag is true for the one line that follows a .TP, which is where man pages put the
  // term being described.
  std::istringstream manual(file_text("keldrave.1"));
  bool options = false;
  bool tag = false;
  for (std::string line; std::getline(manual, line);) {
    // Any section heading sets the state anew, so the section that follows OPTIONS turns it off
    // again.
    if (line.starts_with(".SH")) options = line == ".SH OPTIONS";
    if (options && tag) {
      // The tag as it reads: the macro's arguments joined, as .BR and .BI
      // join them, without the changes of font.
      std::string shown;
      bool quoted = false;
      // Starts behind the macro's name. Arguments are joined without the blanks between them, and
      // blanks inside quotes stay: from `.BI \-o " DIR"` comes `\-o DIR`.
      for (char c : line.substr(line.find(' ') + 1)) {
        if (c == '"') {
          quoted = !quoted;
        } else if (c != ' ' || quoted) {
          shown += c;
        }
      }
      // The font changes go before the single backslash. The other way round, "\fR" would lose its
      // backslash first and leave "fR" stuck to the option's name. After all five, `\fB\-n\fR`
      // reads "-n".
      for (const std::string from : {"\\fR", "\\fP", "\\fI", "\\fB", "\\"}) {
        // The position is not moved on after an erase, because the next match may now start at the
        // same place.
        for (size_t at = 0; (at = shown.find(from, at)) != std::string::npos;) shown.erase(at, from.size());
      }
      for (const std::string& word : option_words(shown)) in_manual.push_back(word);
    }
    // Set at the end of the loop, so it takes effect for the next line. Set before the test above,
    // it would treat the .TP line itself as the tag.
    tag = options && line == ".TP";
  }
  // Each spelling is an option that the parser takes, with its value.
  std::set<std::string> names_in_help, names_in_readme, names_in_reference, names_in_manual;
  // All four lists go through the same trial, so a misspelt option in any document fails here with
  // its spelling in the trace.
  for (auto [words, names] :
       {std::pair{&in_help, &names_in_help}, std::pair{&in_readme, &names_in_readme},
        std::pair{&in_reference, &names_in_reference}, std::pair{&in_manual, &names_in_manual}}) {
    for (const std::string& spelling : *words) {
      SCOPED_TRACE(spelling);
      // --target takes a game's name alone; with a page, which -n and -c
      // need, and the old version that --compare-iwad needs.
      const bool target = spelling.starts_with("--target");
      // The documents write a placeholder as the value, and the parser would refuse it as a game's
      // name. "--target=GAME" is therefore tried as "--target=boom", and a separate value becomes
      // "boom" in the next line.
      const std::string word = target && spelling.find('=') != std::string::npos ? "--target=boom" : spelling;
      // "VALUE" is the option's value if it takes one, and otherwise the WAD's path, so one
      // argument list serves both kinds. "-gp.html" is -g with its value attached; for -g itself
      // the page is then named twice, which has to be accepted.
      std::vector<std::string> args = {word, target ? "boom" : "VALUE", "-gp.html"};
      if (spelling.starts_with("--compare-iwad")) args.emplace_back("-cold.wad");
      EXPECT_NE(parse_arguments(args, true).action, Arguments::Action::misused);
      // The tables name "/?" on all platforms, but only Windows has it in the set it is compared
      // with.
      if (spelling == "/?" && !kWindows) continue;
      names->insert(option_name(spelling));
    }
  }
  // Every short option there is (each letter and digit tried), and no long
  // one abbreviated.
  std::set<std::string> taken;
  // The range from '0' to 'z' holds the digits and both cases of letters, with punctuation in
  // between that isalnum leaves out. Trying every one finds a short option that the parser takes
  // and no document mentions.
  for (char c = '0'; c <= 'z'; ++c) {
    std::string option = std::string("-") + c;
    if (std::isalnum(static_cast<unsigned char>(c)) &&
        parse_arguments({option, "VALUE", "-gp.html"}).action != Arguments::Action::misused) {
      taken.insert(option);
    }
  }
  // Long names cannot be found by trying them all, so those of the help are used; the loop above
  // has shown that the parser takes them. They are then what the other documents and the misuse
  // list are compared with.
  for (const std::string& name : names_in_help) {
    if (!name.starts_with("--")) continue;
    taken.insert(name);
    // Starts at 3, two dashes and one letter, and stops before the full name: for --help it tries
    // --h, --he and --hel. "--compare" is a beginning of "--compare-iwad" and an option too, but
    // it is still misused here because no page or listing is asked for.
    for (size_t n = 3; n < name.size(); ++n) {
      EXPECT_EQ(parse_arguments({name.substr(0, n), "VALUE"}).action, Arguments::Action::misused) << name;
    }
  }
  if (kWindows) taken.insert("/?");
  std::set<std::string> listed;
  // option_list() is the text shown after a wrong option. Its words go through the same splitter,
  // so its wording may change as long as the names stay.
  for (const std::string& word : option_words(option_list())) listed.insert(word);
  EXPECT_EQ(names_in_help, taken);
  EXPECT_EQ(listed, taken);
  EXPECT_EQ(names_in_readme, taken);
  EXPECT_EQ(names_in_reference, taken);
  // The manual page is the one of POSIX systems.
  std::set<std::string> posix_options = taken;
  posix_options.erase("/?");
  EXPECT_EQ(names_in_manual, posix_options);
}

// The version is compiled in as KELDRAVE_VERSION and written by hand in two documents, so a
// release has to change them together.
TEST(Run, TheVersionIsTheProjectsAsTheManualPageHasIt) {
  MemoryFileSystem fs;
  EXPECT_EQ(run_in_memory(fs, {"--version"}).out, "keldrave " KELDRAVE_VERSION "\r\n");
  const std::string manual = file_text("keldrave.1");
  // Only the first line is searched, where the title is, and the quotes are part of what is looked
  // for. A version that appears later in the page or is only the beginning of a longer one does
  // not pass.
  EXPECT_NE(manual.substr(0, manual.find('\n')).find("\"keldrave " KELDRAVE_VERSION "\""), std::string::npos);
  EXPECT_TRUE(file_text("packaging/changelog").starts_with("keldrave (" KELDRAVE_VERSION ")"));
}

// An exception from deep inside the run has to end like any other failure: a report with a place,
// a status, and words about the files left. Status 12 is the number that stands in the report as
// 012.
TEST(Run, AFailedAllocationIsARuntimeError) {
  // Every read throws, so the run ends at its first one, that of the header. By then TEXTURE1.DAT
  // has been created, which is why it is named as left over.
  struct Exhausted : MemoryFileSystem {
    IoResult read_at(int, int64_t, std::span<uint8_t>) override { throw std::bad_alloc(); }
  };
  Exhausted fs;
  fs.put("DOOM.WAD", small_wad());
  RunOutcome outcome = run_in_memory(fs);
  EXPECT_EQ(outcome.status, 12);
  EXPECT_EQ(outcome.out, "Runtime error 012 at 0001:00A0.\r\n");
  EXPECT_EQ(outcome.err,
            "keldrave: out of memory: " + fs.reason(code_from_errno(ENOMEM)) +
                "\n"
                "keldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n");
}

// Text that is still buffered goes out at the end of the run, when the files are already done. If
// that fails, a run that would have returned 0 returns the failure's code, and a run that had
// failed already keeps its own status.
TEST(Run, ALastWriteOutThatFailsTurnsOnlyACompleteRunIntoAFailure) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    size_t space;   // what standard output takes: all but the last write-out
    int full_code;  // 0: standard output comes up short, as a full disk does
    int status;
    // The default lets a row leave the WAD out. The last row gives one of 5 bytes, too short for a
    // header, to get a read error before the write-out fails.
    Bytes wad = small_wad();
  } cases[] = {
      {"complete run, full disk",
       {},
       std::string_view(kSmallWadTranscript).size() / 128 * 128,
       0,
       kShortWrite},
      {"version, broken pipe", {"--version"}, 0, EPIPE, EPIPE},
      // The help is longer than the console buffer: it fails before its end.
      {"help, broken pipe", {"--help"}, 0, EPIPE, EPIPE},
      // A run that has failed keeps its own status.
      {"read error, broken pipe", {}, 0, EPIPE, kReadErrorStatus, {'I', 'W', 'A', 'D', 0}},
  };
  // The first row's space is the transcript's length rounded down to whole buffers of 128 bytes: a
  // text of 300 bytes, for example, would give 300 / 128 * 128 = 256. All full write-outs succeed
  // and only the remainder fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", c.wad);
    MemoryConsole console;
    console.space_left = c.space;
    console.full_code = c.full_code;
    RunOutcome outcome = run_in_memory(fs, console, c.args);
    EXPECT_EQ(outcome.status, c.status);
    // The failure comes after the last point at which a report could be printed, so the captured
    // text must hold none.
    EXPECT_EQ(outcome.out.find("Runtime error"), std::string::npos);
  }
}

// The interrupt is set before the run starts and is seen before the first list file is created, so
// nothing is written and no text appears.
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

// Ctrl-C at every moment of a run with a page: each file that the words
// call complete is whole, each they call incomplete is not. Between the
// index and the page, while the game's checks read the WAD, both index
// files are whole.
TEST(Run, AnInterruptSaysWhichFilesAreWholeAndWhichAreNot) {
  // A page is asked for because it adds a third file and a stretch between the index and the page,
  // in which the run still reads the WAD.
  const std::vector<std::string> args = {"-g", "g.html"};
  MemoryFileSystem whole;
  whole.put("DOOM.WAD", small_wad());
  // The run asks the console again and again whether the user has interrupted it, and the console
  // counts these looks. An undisturbed run gives both the number of places to stop at and the
  // bytes of complete index files to compare with.
  MemoryConsole counting;
  ASSERT_EQ(run_in_memory(whole, counting, args).status, 0);
  bool between = false;
  // The upper end is included, so the loop also covers the setting that equals the full count. A
  // setting that comes too late to stop the run is skipped below by its status.
  for (size_t looks = 0; looks <= counting.looks; ++looks) {
    SCOPED_TRACE(looks);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    MemoryConsole console;
    console.interrupt_after_looks = looks;
    const RunOutcome outcome = run_in_memory(fs, console, args);
    if (outcome.status != kInterruptStatus) continue;
    // "keldrave: A is incomplete; B and C are complete": the part of the
    // incomplete ones comes first.
    const std::string last = outcome.err.substr(outcome.err.rfind("keldrave: "));
    // Without a semicolon find gives npos and the whole line is taken, as for "keldrave:
    // WALLLIST.DAT and PATCINDX.DAT are complete". The words say "incomplete" in the first part or
    // not at all.
    const std::string first_part = last.substr(0, last.find(';'));
    for (const std::string file : {"WALLLIST.DAT", "PATCINDX.DAT"}) {
      SCOPED_TRACE(file);
      // A file not created yet has no bytes to judge; the words call it untouched.
      if (!fs.exists(file)) continue;
      const bool said_incomplete =
          first_part.find(file) != std::string::npos && first_part.find("incomplete") != std::string::npos;
      // An equality of two truths, so it fails both ways: if a damaged file is not called
      // incomplete, and if a whole file is. The test looks for "incomplete", since "complete" is
      // contained in it.
      EXPECT_EQ(said_incomplete, fs.contents(file) != whole.contents(file)) << outcome.err;
    }
    if (last == "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n" && !fs.exists("g.html"))
      between = true;
  }
  // Guards the loop itself: at least one of the interrupts must have fallen after the index was
  // finished and before the page was created, or that case would have gone untested.
  EXPECT_TRUE(between);
}

TEST(Run, AnInterruptThatEndsThePipelineToo) {
  // Ctrl-C reaches every program of a pipeline: the reader of standard
  // output goes at the moment the user presses it, so the write under way
  // fails. That is the interrupt still, in the merge as in the texture phase.
  struct Pipeline : MemoryConsole {
    IoResult write_out(std::span<const uint8_t> src) override {
      // The write is tried first and the interrupt is raised only if it fails, so the run sees the
      // error code and the interrupt together and has to decide between them.
      IoResult put = MemoryConsole::write_out(src);
      if (put.code != 0) interrupt = true;
      return put;
    }
  };
  // Three hundred textures in each of the two lumps give a transcript long enough to fill the
  // console at two chosen points, one in each phase.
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
    // Shows that the two limits really hit different phases: "Sorting" is printed by the merge, so
    // it must be missing at 128 bytes and present at 1024. The 700 only separates the two values.
    EXPECT_EQ(outcome.out.find("Sorting") != std::string::npos, space > 700);
  }
}

// The option adds a page and words on standard error, and nothing else. Scripts that compare the
// transcript or the index must see no difference, so the run with a page is held against one
// without.
TEST(Run, AGalleryLeavesTheTranscriptAndTheIndexAsTheyAre) {
  // A WAD whose one patch has no lump, so that standard error has words too.
  const Bytes wad =
      game_wad({{{"B"}, {"A"}}, std::vector<TextureDef>{{"C"}}, {"P1", "GONE"}, {"P1"}, {}}).build();
  MemoryFileSystem plain;
  plain.put("DOOM.WAD", wad);
  const RunOutcome without = run_in_memory(plain);
  ASSERT_EQ(without.status, 0);
  // The same option in its three forms: long with a separate value, short, and long with '='.
  for (const std::vector<std::string>& option :
       {std::vector<std::string>{"--gallery", "g.html"}, {"-g", "g.html"}, {"--gallery=g.html"}}) {
    SCOPED_TRACE(option[0]);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad);
    std::vector<std::string> args = option;
    // The WAD is named after the option, so the option's value has to be consumed and not taken
    // for the path.
    args.emplace_back("DOOM.WAD");
    RunOutcome with = run_in_memory(fs, args);
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(with.out, without.out);
    // The page's line follows the patch warnings.
    EXPECT_EQ(with.err,
              without.err +
                  "keldrave: g.html: 3 of 3 textures marked (missing or damaged patches); see the page\n");
    // Takes the page out of a copy of the file table and compares the rest as a whole. That covers
    // the index files and the WAD, and it also finds a temporary file that was left behind.
    std::map<std::string, Bytes> files = fs.files();
    ASSERT_EQ(files.count("g.html"), 1u);
    EXPECT_TRUE(std::string(files["g.html"].begin(), files["g.html"].end()).starts_with("<!DOCTYPE html>\n"));
    files.erase("g.html");
    EXPECT_EQ(files, plain.files());
  }
}

// A page name that points at something valuable has to be noticed before the first write. Names
// are not enough to tell: a second name of DOOM.WAD is the same file, and TEXTURE1.DAT would be
// deleted as a list file later in the run.
TEST(Run, AGalleryThatWouldBeTheWadOrAnOutputIsRefusedBeforeAnythingIsWritten) {
  const std::string kUntouched = "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n";
  const Bytes other_wad = game_wad({{{"M"}}, std::nullopt, {"P1"}, {"P1"}, {}}).build();
  // A row prepares the file system through arrange. An empty err leaves standard error unchecked
  // in this test, which is then about status, report and files.
  struct Case {
    const char* gallery;
    std::function<void(MemoryFileSystem&)> arrange;
    int status;
    const char* report;
    std::string err;  // empty: another row's words, or the table of a stop's words
  } cases[] = {
      {"DOOM.WAD", {}, 26, "Runtime error 026 at 0006:0010.\r\n", ""},
      // A second name of DOOM.WAD.
      {"LINK", [](MemoryFileSystem& fs) { fs.make_link("LINK", "DOOM.WAD"); }, 26,
       "Runtime error 026 at 0006:0010.\r\n", ""},
      {"WALLLIST.DAT", {}, 26, "Runtime error 026 at 0006:0010.\r\n", ""},
      // Left over by an earlier run.
      {"TEXTURE1.DAT",
       [](MemoryFileSystem& fs) {
         fs.put("TEXTURE1.DAT", {1, 2, 3, 4});
       },
       26, "Runtime error 026 at 0006:0010.\r\n", ""},
      {"g.html", [](MemoryFileSystem& fs) { fs.make_directory("g.html"); }, EISDIR,
       "Runtime error 021 at 0001:00D0.\r\n", ""},
      // The WAD that was meant, beside the one read: the page's name left out.
      {"mymap.wad", [&](MemoryFileSystem& fs) { fs.put("mymap.wad", other_wad); }, 26,
       "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: no WAD was named, and -g took mymap.wad as the page's name; did you mean keldrave -g "
       "page.html mymap.wad?\n" +
           kUntouched},
      // A name that can only be a folder's.
      {"nosuchdir/",
       {},
       26,
       "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: nosuchdir/ names a folder; -g takes a file name\n" + kUntouched},
      {"pages/..", [](MemoryFileSystem& fs) { fs.make_directory("pages"); }, 26,
       "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: pages/.. names a folder; -g takes a file name\n" + kUntouched},
      // The first lines of a page, then another title; one byte.
      {"notes.html",
       [](MemoryFileSystem& fs) {
         // This text begins with the same tags as a real page and differs only in the title. The
         // first bytes alone must not be enough for the program to take the file as its own.
         fs.put("notes.html",
                bytes_of("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                         "<title>Wall textures in my notes</title>\n"));
       },
       26, "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: notes.html exists and is not a keldrave page; the gallery is written only to a new file or "
       "over an earlier page (-g takes the page's name: keldrave -g page.html notes.html)\n" +
           kUntouched},
      {"x", [](MemoryFileSystem& fs) { fs.put("x", {'<'}); }, 26, "Runtime error 026 at 0006:0010.\r\n", ""},
  };
  // The last row holds a single '<', the first byte of a page. It is refused, while a file of no
  // bytes is accepted as a target in the test of earlier pages below.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gallery);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    // An empty std::function throws when it is called, so rows without preparation have to be
    // skipped here.
    if (c.arrange) c.arrange(fs);
    // Taken after arrange, so the files a row adds belong to the state that must not change.
    const auto before = fs.files();
    RunOutcome outcome = run_in_memory(fs, {"-g", c.gallery});
    EXPECT_EQ(outcome.status, c.status);
    // The report is the whole output: the refusal comes before the first line of the transcript.
    EXPECT_EQ(outcome.out, c.report);
    if (!c.err.empty()) {
      EXPECT_EQ(outcome.err, c.err);
    }
    EXPECT_EQ(fs.files(), before);
    // An early return must close what was opened, the WAD included.
    EXPECT_EQ(fs.open_handles(), 0u);
  }
  // With the WAD named, the page's name was no WAD mistaken for one: the
  // hint names the WAD read.
  MemoryFileSystem named;
  named.put("DOOM.WAD", small_wad());
  named.put("notes.html", bytes_of("my notes\n"));
  EXPECT_EQ(
      run_in_memory(named, {"-g", "notes.html", "DOOM.WAD"}).err,
      "keldrave: notes.html exists and is not a keldrave page; the gallery is written only to a new file "
      "or over an earlier page (-g takes the page's name: keldrave -g page.html DOOM.WAD)\n" +
          kUntouched);
}

// The textures on which the game would stop are said with the page only,
// after the patch warnings and before the page's lines.
TEST(Run, AGallerySaysTheTexturesOnWhichTheGameWouldStop) {
  // Patch numbers in a texture count from 0, so {1} is the second name of PNAMES, BFALL1_1, which
  // has no lump. Texture A is marked on the page as well but is not one the game would stop on, so
  // the two counts in the words differ.
  const Bytes wad = game_wad({{{"BFALL1", 64, 128, {1}}, {"A"}}, {}, {"P1", "BFALL1_1"}, {"P1"}, {}}).build();
  MemoryFileSystem plain;
  plain.put("DOOM.WAD", wad);
  const RunOutcome without = run_in_memory(plain);
  ASSERT_EQ(without.status, 0);
  EXPECT_EQ(
      without.err,
      "keldrave: warning: 1 of the 2 patch names in PNAMES has no lump in the WAD; PATCINDX.DAT gives it "
      "offset 0 and size 0:\n"
      "keldrave: BFALL1_1\n");
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", wad);
  const RunOutcome with = run_in_memory(fs, {"-g", "g.html"});
  EXPECT_EQ(with.status, 0);
  EXPECT_EQ(with.out, without.out);
  // Starting from the words of the plain run fixes the order: first the patch warnings, then the
  // game's, then the page's line.
  EXPECT_EQ(with.err,
            without.err +
                "keldrave: warning: the game would stop or misbehave on 1 texture:\n"
                "keldrave: BFALL1 (patch BFALL1_1 has no lump)\n"
                "keldrave: g.html: 2 of 2 textures marked (missing or damaged patches); see the page\n");
}

TEST(Run, AGalleryIsWrittenOverAnEmptyFileOrAnEarlierPage) {
  // The part that all pages share, up to where they begin to differ: the oldest kind goes on with
  // its title, newer ones with a generator mark.
  const std::string kHead = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  struct Case {
    const char* what;
    std::string before;
  } cases[] = {
      {"an empty file", ""},
      {"a page of keldrave 1.1.0", kHead + "<title>Wall textures of DOOM.WAD</title>\n<style>"},
      {"a page of a later keldrave", kHead + "<meta name=\"generator\" content=\"keldrave 9.0.0\">\n<title>"},
      {"a part of a page, which a stop left",
       kHead + "<meta name=\"generator\" content=\"keldrave " KELDRAVE_VERSION " partial\">\n<title>"},
  };
  // Accepting any version in the mark lets an older and a newer program replace each other's
  // pages. A finished page has eight blanks behind its mark, the length of " partial", so the
  // marks of a finished and an unfinished page take up the same room.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", small_wad());
    fs.put("g.html", bytes_of(c.before));
    RunOutcome outcome = run_in_memory(fs, {"-g", "g.html"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err,
              "keldrave: g.html: 3 of 3 textures marked (missing or damaged patches); see the page\n");
    // Its mark, which the next run finds.
    EXPECT_TRUE(text_of(fs.contents("g.html"))
                    .starts_with(kHead + "<meta name=\"generator\" content=\"keldrave " KELDRAVE_VERSION
                                         "\">        \n<title>Wall textures of DOOM.WAD</title>\n"));
    // The page just written has to be recognised by the same check, or a second run of the same
    // command would be refused.
    EXPECT_EQ(run_in_memory(fs, {"-g", "g.html"}).status, 0);
  }
}

// The page comes last, so its failure must not cost the user the index. The transcript is
// complete, the report follows it, and both index files equal those of a run without a page.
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
      {"a write that fails", [](MemoryFileSystem& fs) { fs.faults("g.html").write = EIO; }, EIO,
       "Runtime error 005 at 0006:00C0.\r\n"},
      {"a full disk",
       [](MemoryFileSystem& fs) { fs.faults("g.html") = {.write = ENOSPC, .write_from = 1000}; }, kShortWrite,
       "Runtime error 101 at 0006:00C0.\r\n"},
      {"a close that fails", [](MemoryFileSystem& fs) { fs.faults("g.html").close = EIO; }, EIO,
       "Runtime error 005 at 0006:00D0.\r\n"},
  };
  // The full-disk row lets 1000 bytes through and then fails with ENOSPC. The report has 101, the
  // number for a write that came up short, and not the system's code, as it does for EIO.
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
  // A page that cannot be made after patch warnings: the warnings, then the
  // stop's words; no line of the page.
  MemoryFileSystem warned;
  // GONE is listed without a lump, so there is a warning to print before the stop.
  warned.put("DOOM.WAD", game_wad({{{"A"}}, {}, {"P1", "GONE"}, {"P1"}, {}}).build());
  warned.faults("g.html").close = EIO;
  RunOutcome stopped = run_in_memory(warned, {"--gallery", "g.html"});
  EXPECT_EQ(stopped.status, EIO);
  EXPECT_EQ(
      stopped.err,
      "keldrave: warning: 1 of the 2 patch names in PNAMES has no lump in the WAD; PATCINDX.DAT gives it "
      "offset 0 and size 0:\n"
      "keldrave: GONE\n"
      "keldrave: cannot close g.html: " +
          warned.reason(code_from_errno(EIO)) +
          "\n"
          "keldrave: g.html is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n");

  // A run that stops before its index is complete writes no page.
  MemoryFileSystem fs;
  // This WAD has no PNAMES, so the run stops after WALLLIST.DAT. The page must not be created,
  // since it would show an index that is not complete.
  fs.put("DOOM.WAD", WadBuilder().lump("TEXTURE1", texture_lump({{"A"}})).build());
  EXPECT_EQ(run_in_memory(fs, {"--gallery", "g.html"}).status, kReadErrorStatus);
  EXPECT_FALSE(fs.exists("g.html"));
}

// Compares standard error word for word for failures and warnings of many kinds. Other tests check
// status and report. The inputs are built first and are mostly a few bytes away from being valid,
// so that the offsets in the messages can be worked out by hand.
TEST(Run, AStopSaysOnStandardErrorWhatHappenedAndWhatItLeft) {
  // A WAD whose second texture lies 100000 bytes into a lump that ends the file.
  Bytes far_texture;
  // Two textures: the first at offset 12 of the lump, right behind the count and two offsets of 4
  // bytes each, the second at 100000. The lump follows the 12-byte header, so the message gives 12
  // + 100000 = 100012.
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
  const std::string options =
      std::string("the options are -h, --help, ") + (kWindows ? "/?, " : "") +
      "--version, -o DIR, --output DIR, -g FILE, --gallery FILE, -i FILE, --iwad "
      "FILE, -f FILE, --file FILE, -p DIR, --png DIR, -l FILE, --list FILE, -n, --no-index, --target GAME, "
      "-c FILE, --compare FILE and --compare-iwad FILE\n";
  const std::string sep = kWindows ? "\\" : "/";
  // Never given to a run; it only turns codes into text. Asking for the wording keeps the expected
  // messages right on systems whose messages differ.
  const MemoryFileSystem words_of;  // the reasons, as the file system words them
  auto reason = [&](int code) { return words_of.reason(code); };
  const std::string kNoWadNamed =
      "keldrave: with no WAD named, keldrave reads DOOM.WAD in the current folder\n";
  const std::string kPwadHint =
      "keldrave: a PWAD must carry TEXTURE1 and PNAMES itself, since the index points into this one file\n";
  const std::string kListsLeft =
      "keldrave: TEXTURE1.DAT and TEXTURE2.DAT are left over; WALLLIST.DAT and PATCINDX.DAT are untouched\n";
  const std::string kIndexComplete = "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n";
  // The small WAD cut where its directory starts, one byte into it, and
  // with its directory moved past the end or before the start.
  const Bytes small = small_wad();
  // The small WAD ends with its directory of 8 entries of 16 bytes, so the directory starts 128
  // bytes before the end.
  const size_t directory_at = small.size() - size_t{8} * 16;
  // The file ends exactly where the directory should start, so none of it is there and the message
  // says it "lies past" the end. One byte more, as in the next line, and it "runs past" the end.
  const Bytes cut_at_directory(small.begin(), small.begin() + static_cast<std::ptrdiff_t>(directory_at));
  const Bytes cut_in_directory(small.begin(), small.begin() + static_cast<std::ptrdiff_t>(directory_at) + 1);
  // Bytes 8 to 11 of a WAD header hold the directory's offset. Only these are replaced, so the
  // count and the lumps stay valid. The offset is signed, which the row with -16 uses.
  auto with_directory_at = [&](int32_t offset) {
    Bytes wad = small;
    Bytes field;
    put32(field, offset);
    std::copy(field.begin(), field.end(), wad.begin() + 8);
    return wad;
  };
  // A WAD whose directory comes first and is cut after its first entry, so
  // that the lump of that entry, TEXTURE1, lies past the end.
  Bytes cut_after_first_entry = WadBuilder()
                                    .lump("TEXTURE1", texture_lump({{"A"}}))
                                    .lump("PNAMES", pnames_lump({"P1"}))
                                    .marker("P_START")
                                    .directory_first()
                                    .build();
  // The header, one entry and 5 bytes of the second: 12 + 16 + 5 = 33. The full directory of three
  // entries would end at 12 + 48 = 60, which is where the first entry says TEXTURE1 is, so the run
  // finds the entry and then fails on the lump.
  cut_after_first_entry.resize(12 + 16 + 5);
  // TEXTURE1 ends the file: a texture's definition cut after 10 of its 22
  // fixed bytes; a table of 3 entries that ends inside the second, its
  // first texture 100 bytes before the lump, where the header is.
  Bytes cut_definition;
  // One texture at offset 8, directly behind the count and one table entry. Of its definition 10
  // bytes follow, so it starts 10 bytes before the end of the file.
  put32(cut_definition, 1);
  put32(cut_definition, 8);
  cut_definition.resize(cut_definition.size() + 10, 0);
  Bytes before_start;
  // With a directory of one entry first, the lump starts at 12 + 16 = 28, and 28 - 100 gives the
  // -72 of the message.
  put32(before_start, 1);
  put32(before_start, -100);
  const Bytes one_texture = texture_lump({{"A"}});
  // A table of one texture takes 8 bytes, the count and one offset. What follows is the definition
  // alone, to be placed in a lump of its own.
  const Bytes definition(one_texture.begin() + 8, one_texture.end());
  Bytes cut_table;
  // The first offset is negative and leads back into the lump before TEXTURE1, where the
  // definition lies, so the first texture is sound. Only 2 bytes of the second offset follow. The
  // table thus has 6 bytes in the file, the number given to at_end for this row.
  put32(cut_table, 3);
  put32(cut_table, -static_cast<int32_t>(definition.size()));
  cut_table.resize(cut_table.size() + 2, 0);
  // With the directory in front, TEXTURE1 is the last thing in the file, and cutting the lump
  // short cuts the file short. A lump given as before is stored directly in front of it, which the
  // negative offset above relies on.
  auto ending_in = [](const Bytes& lump, const Bytes& before = {}) {
    WadBuilder builder;
    if (!before.empty()) builder.lump("DEF", before);
    return builder.lump("TEXTURE1", lump).directory_first().build();
  };
  // PNAMES ends the file, cut inside its count's high half, and inside its
  // second name.
  const Bytes pnames = pnames_lump({"P1", "P2"});
  // Keeps the first bytes of a PNAMES lump that ends the file. TEXTURE1 and the patch are sound,
  // so the run completes WALLLIST.DAT and stops in PNAMES.
  auto ending_in_pnames = [&](size_t keep) {
    return WadBuilder()
        .lump("TEXTURE1", texture_lump({{"A"}}))
        .marker("P_START")
        .lump("P1", {1})
        .lump("PNAMES", Bytes(pnames.begin(), pnames.begin() + static_cast<std::ptrdiff_t>(keep)))
        .directory_first()
        .build();
  };
  // The count is read in two halves of 2 bytes. Three bytes hold the low half and one byte of the
  // high half, so the high half starts 1 byte before the end.
  const Bytes pnames_count_cut = ending_in_pnames(3);
  // The full lump is 4 + 2 * 8 = 20 bytes. Cut to 19, its names start 15 bytes before the end,
  // which the row writes as pnames.size() - 5.
  const Bytes pnames_names_cut = ending_in_pnames(pnames.size() - 1);
  // A PWAD without P_START, one of its two patches far past its end.
  const Bytes one_outside = WadBuilder()
                                .lump("TEXTURE1", texture_lump({{"A"}}))
                                .lump("PNAMES", pnames_lump({"P1", "FAR"}))
                                .lump("P1", {1})
                                .entry("FAR", 1000000, 4)
                                .build();
  // Gives, as text, the offset of something that takes up the last lump_size bytes of the file.
  auto at_end = [](const Bytes& wad, size_t lump_size) { return std::to_string(wad.size() - lump_size); };
  // Files that are no WAD: text, a zip archive, text whose header would
  // place a directory of 0x20 entries inside it; and a sound WAD whose first
  // four bytes are neither IWAD nor PWAD.
  const std::string text = "These are my notes on the map: the red key opens the west door.\n";
  const Bytes text_file(text.begin(), text.end());
  Bytes zip_file = {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 0x21, 0x6A, 0x9B, 0x56};
  zip_file.resize(200, 0);
  Bytes small_numbers = {'t', 'e', 'x', 't', ' ', 0, 0, 0, '\n', 0, 0, 0};
  // Read as a header, the text gives 32 entries at offset 10. At 16 bytes each they end at 522,
  // inside these 600 bytes, so the directory can be read and the run gets as far as not finding
  // TEXTURE1. The message must still say that the file is no WAD.
  small_numbers.resize(600, ' ');
  Bytes renamed_magic = small_wad();
  std::copy_n("WAD2", 4, renamed_magic.begin());
  // A PNAMES that claims 65535 names and ends the file after three, two of
  // them without a lump.
  Bytes claimed_names;
  // All bits are set, and the message speaks of 65535 names: only the low 16 bits count. Three
  // names follow, so the list breaks off after real names have been read, two of which lack a
  // lump.
  put32(claimed_names, -1);
  for (const char* name : {"GONE1", "P1", "GONE2"}) put_name(claimed_names, name);
  const Bytes names_claimed = WadBuilder()
                                  .lump("TEXTURE1", texture_lump({{"A"}}))
                                  .marker("P_START")
                                  .lump("P1", {1})
                                  .lump("PNAMES", claimed_names)
                                  .directory_first()
                                  .build();
  // A patch lump that ends the file, whole and one byte short.
  const Bytes patch_last = WadBuilder()
                               .lump("TEXTURE1", texture_lump({{"A"}}))
                               .lump("PNAMES", pnames_lump({"P1"}))
                               .marker("P_START")
                               .lump("P1", {1, 2, 3})
                               .directory_first()
                               .build();
  // One byte is missing from the end of the last patch. The directory is in front and unharmed, so
  // the run completes and only warns.
  const Bytes patch_cut(patch_last.begin(), patch_last.end() - 1);
  // Missing patch names, as many as fill lines of names: 8 names of exactly
  // 80 columns with their prefix; 112 names of 4 letters (14 to a line, 8
  // lines); 200 of them; 100 empty names.
  std::vector<std::string> full_line = {"AAAAAAA1", "AAAAAAA2", "AAAAAAA3", "AAAAAAA4", "AAAAAAA5",
                                        "AAAAAAA6", "AAAAAAA7", "BBBBBBB",  "C"};
  // Names from N000 on, the end not included. The zeros keep them at 4 characters, so as many fit
  // on one line as on the next; this holds up to 999.
  auto numbered = [](size_t from, size_t to) {
    std::vector<std::string> names;
    for (size_t i = from; i < to; ++i)
      names.push_back("N" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i));
    return names;
  };
  // The prefix takes 9 columns and each name its length and a blank. The eight names of full_line
  // make 9 + 7 * 9 + 8 = 80, which still fits, so C goes to a second line. Names of 4 letters make
  // 9 + 14 * 5 = 79, and a fifteenth would not fit.
  auto line_of = [](const std::vector<std::string>& names) {
    std::string line = "keldrave:";
    for (const std::string& name : names) line += " " + name;
    return line + "\n";
  };
  // Of 200 missing names seven full lines show 98. The eighth must also hold the words about the
  // rest: N098 to N108 are 11 names and leave 91, in 76 columns, and another name would make 81.
  auto lines_of_14 = [&](size_t lines) {
    std::string text;
    for (size_t i = 0; i < lines; ++i) text += line_of(numbered(14 * i, 14 * i + 14));
    return text;
  };
  // The plural form of the warning; a single name has other words and is written out in its rows.
  auto without_lumps = [](size_t n, size_t of) {
    return "keldrave: warning: " + std::to_string(n) + " of the " + std::to_string(of) +
           " patch names in PNAMES have no lump in the WAD; PATCINDX.DAT gives them offset 0 and size 0:\n";
  };
  // files are put in place before arrange is called, so arrange can set faults on them or on the
  // console. An empty err demands that nothing at all is said.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, Bytes> files;
    std::function<void(MemoryFileSystem&, MemoryConsole&)> arrange;
    std::string err;
  } cases[] = {
      {"the default WAD in other letter case", {}, {{"doom.wad", small_wad()}}, {}, ""},
      // DOOM.WAD itself first: doom.wad beside it is not read, and DOOM.WAD
      // is the WAD that an IWAD of its name would be.
      {"the default WAD beside one in other letter case",
       {},
       {{"DOOM.WAD", small_wad()}, {"doom.wad", {'n', 'o', 't', 'e', 's'}}},
       {},
       ""},
      {"the default WAD named as the IWAD beside one in other letter case",
       {"-i", "DOOM.WAD"},
       {{"DOOM.WAD", small_wad()}, {"doom.wad", small_wad()}},
       {},
       "keldrave: the IWAD DOOM.WAD is DOOM.WAD, the WAD being read; --iwad names the IWAD that the game "
       "loads before it\n"},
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
         // A directory alone does not make the open fail here, so the fault supplies the code of a
         // system that refuses to open one.
         fs.faults("wads").open = EISDIR;
       },
       "keldrave: cannot open wads: it is a folder\n"},
      {"an option that does not exist",
       {"doom2.wad", "--bogus"},
       {},
       {},
       "keldrave: unknown option --bogus; " + options},
      {"-o without its folder", {"doom2.wad", "-o"}, {}, {}, "keldrave: -o without its folder; " + options},
      {"an output folder that does not exist, nor its parent",
       {"-o", "gone/missing"},
       {{"DOOM.WAD", small_wad()}},
       {},
       "keldrave: cannot create TEXTURE1.DAT: there is no folder /home/doomer/wads" + sep + "gone/missing\n" +
           "keldrave: gone/missing" + sep + "WALLLIST.DAT and gone/missing" + sep +
           "PATCINDX.DAT are untouched\n"},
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
         // The write in question covers bytes 28 to 31. The fault starts at 29, so one byte goes
         // out, and the message says 1 of 4.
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
         // The last byte of the file belongs to the last directory entry, so the header reads well
         // and the directory does not.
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
         // The code is EPIPE, as when the reader of a pipe has gone. The buffer is first written
         // out in the merge, so by then WALLLIST.DAT is complete while both list files still
         // exist.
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
           "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      // Whatever the page's size (its images are compressed as the build can),
      // its first write fails.
      {"a gallery page that cannot be written",
       {"--gallery", "g.html"},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("g.html") = {.write = EIO, .write_from = 0}; },
       "keldrave: cannot write g.html: " + std::string(std::strerror(EIO)) +
           "\n"
           "keldrave: g.html is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      // No WAD named, and the one meant taken as the page's or the listing's
      // name: the slip, in place of the hint of DOOM.WAD.
      {"the WAD meant taken as the page's name",
       {"-g", "mytex.wad"},
       {{"mytex.wad", small_wad()}},
       {},
       "keldrave: cannot open DOOM.WAD: " + no_such_file +
           "\n"
           "keldrave: no WAD was named, and -g took mytex.wad as the page's name; did you mean keldrave -g "
           "page.html mytex.wad?\n"},
      {"the WAD meant, not there, taken as the listing's name",
       {"--list=MYTEX.WAD"},
       {},
       {},
       "keldrave: cannot open DOOM.WAD: " + no_such_file +
           "\n"
           "keldrave: no WAD was named, and -l took MYTEX.WAD as the listing's name; did you mean keldrave "
           "-l "
           "listing.json MYTEX.WAD?\n"},
      {"a WAD of another name taken as the page's name",
       {"-g", "mymap"},
       {{"mymap", small_wad()}},
       {},
       "keldrave: cannot open DOOM.WAD: " + no_such_file +
           "\n"
           "keldrave: no WAD was named, and -g took mymap as the page's name; did you mean keldrave -g "
           "page.html mymap?\n"},
      {"a page's name, no WAD",
       {"-g", "page.html"},
       {},
       {},
       "keldrave: cannot open DOOM.WAD: " + no_such_file + "\n" + kNoWadNamed},
      {"a gallery option without its file",
       {"-g"},
       {{"DOOM.WAD", small_wad()}},
       {},
       "keldrave: -g without its file; " + options},
      // One IWAD: the second is named, and the usage text follows.
      {"the IWAD named twice",
       {"-i", "a.wad", "--iwad=b.wad"},
       {{"DOOM.WAD", small_wad()}},
       {},
       "keldrave: --iwad=b.wad names a second IWAD; keldrave reads one IWAD, named once\n"},
      {"the target named twice",
       {"--target", "boom", "--target=vanilla"},
       {{"DOOM.WAD", small_wad()}},
       {},
       "keldrave: --target=vanilla names a second target; keldrave checks for one game, named once\n"},
      {"a complete run", {}, {{"DOOM.WAD", small_wad()}}, {}, ""},
      // The WAD that cannot be opened, and the hints around it.
      {"no WAD", {}, {}, {}, "keldrave: cannot open DOOM.WAD: " + no_such_file + "\n" + kNoWadNamed},
      {"a blank argument",
       {" ", "\t"},
       {},
       {},
       "keldrave: cannot open DOOM.WAD: " + no_such_file + "\n" + kNoWadNamed},
      {"DOOM.WAD named", {"DOOM.WAD"}, {}, {}, "keldrave: cannot open DOOM.WAD: " + no_such_file + "\n"},
      {"DOOM.WAD named, in other letter case here",
       {"DOOM.WAD"},
       {{"doom.wad", small_wad()}},
       {},
       "keldrave: cannot open DOOM.WAD: " + no_such_file +
           "\n"
           "keldrave: there is doom.wad here; to read it, name it: keldrave doom.wad\n"},
      {"a WAD named in other letter case, three times",
       {"doom2.wad"},
       {{"Doom2.wad", {}}, {"DOOM2.WAD", {}}, {"doom2.WAD", {}}},
       {},
       "keldrave: cannot open doom2.wad: " + no_such_file +
           "\n"
           "keldrave: there are DOOM2.WAD, Doom2.wad and doom2.WAD here; to read one of them, name it: "
           "keldrave "
           "DOOM2.WAD\n"},
      // The current folder's names only, and only for a name not found.
      {"a WAD in a folder, in other letter case there",
       {"wads/doom2.wad"},
       {{"wads/DOOM2.WAD", {}}},
       {},
       "keldrave: cannot open wads/doom2.wad: " + no_such_file + "\n"},
      {"a WAD that may not be read, another in other letter case",
       {"doom2.wad"},
       {{"doom2.wad", {}}, {"DOOM2.WAD", {}}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("doom2.wad").open = kAccessDenied; },
       "keldrave: cannot open doom2.wad: " + reason(kAccessDenied) + "\n"},
      {"the default WAD that may not be read",
       {},
       {{"DOOM.WAD", {}}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("DOOM.WAD").open = kAccessDenied; },
       "keldrave: cannot open DOOM.WAD: " + reason(kAccessDenied) + "\n" + kNoWadNamed},
      // One dash: "-" is a file's name; any other word an option, and a
      // long name with one dash is no exception.
      {"a lone dash", {"-"}, {}, {}, "keldrave: cannot open -: " + no_such_file + "\n"},
      {"--version with one dash", {"-version"}, {}, {}, "keldrave: unknown option -version; " + options},
      {"a dash word after --",
       {"--", "-version"},
       {},
       {},
       "keldrave: cannot open -version: " + no_such_file + "\n"},
      {"--output= without its folder",
       {"--output=", "DOOM.WAD"},
       {},
       {},
       "keldrave: --output= without its folder; " + options},
      {"--gallery without its file",
       {"DOOM.WAD", "--gallery"},
       {},
       {},
       "keldrave: --gallery without its file; " + options},
      // The WAD cannot deliver what it points to.
      {"a WAD shorter than its header",
       {},
       {{"DOOM.WAD", {'I', 'W', 'A', 'D', 0}}},
       {},
       "keldrave: DOOM.WAD: the 12-byte header at offset 0 runs past the end of the file (5 bytes)\n" +
           kFiles},
      {"an empty WAD",
       {},
       {{"DOOM.WAD", {}}},
       {},
       "keldrave: DOOM.WAD: the 12-byte header at offset 0 lies past the end of the file (0 bytes)\n" +
           kFiles},
      {"a WAD that ends where its directory starts",
       {},
       {{"DOOM.WAD", cut_at_directory}},
       {},
       "keldrave: DOOM.WAD: the directory of 8 entries at offset " + std::to_string(directory_at) +
           " lies past the end of the file (" + std::to_string(directory_at) +
           " bytes); the file looks cut short, as by an incomplete download\n" + kFiles},
      {"a WAD that ends a byte into its directory",
       {},
       {{"DOOM.WAD", cut_in_directory}},
       {},
       "keldrave: DOOM.WAD: the directory of 8 entries at offset " + std::to_string(directory_at) +
           " runs past the end of the file (" + std::to_string(directory_at + 1) +
           " bytes); the file looks cut short, as by an incomplete download\n" + kFiles},
      {"a directory past the end of the file",
       {},
       {{"DOOM.WAD", with_directory_at(static_cast<int32_t>(small.size()) + 100)}},
       {},
       "keldrave: DOOM.WAD: the directory of 8 entries at offset " + std::to_string(small.size() + 100) +
           " lies past the end of the file (" + std::to_string(small.size()) +
           " bytes); the file looks cut short, as by an incomplete download\n" + kFiles},
      {"a directory before the start of the file",
       {},
       {{"DOOM.WAD", with_directory_at(-16)}},
       {},
       "keldrave: DOOM.WAD: the directory of 8 entries at offset -16 lies before the start of the file\n" +
           kFiles},
      // Files that are no WAD: said so, and nothing of what they would hold
      // as one.
      {"a text file",
       {"notes.txt"},
       {{"notes.txt", text_file}},
       {},
       "keldrave: notes.txt does not begin with IWAD or PWAD: it is not a WAD\n" + kFiles},
      {"a zip archive",
       {"mod.pk3"},
       {{"mod.pk3", zip_file}},
       {},
       "keldrave: mod.pk3 does not begin with IWAD or PWAD: it is a zip archive, such as a .pk3, which "
       "keldrave does not read\n" +
           kFiles},
      {"a text file of small numbers, without TEXTURE1",
       {"notes.txt"},
       {{"notes.txt", small_numbers}},
       {},
       "keldrave: notes.txt does not begin with IWAD or PWAD: it is not a WAD\n" + kFiles},
      {"a file too short to tell",
       {"ab.txt"},
       {{"ab.txt", {'a', 'b', 'c'}}},
       {},
       "keldrave: ab.txt: the 12-byte header at offset 0 runs past the end of the file (3 bytes)\n" + kFiles},
      {"a WAD whose first bytes are neither IWAD nor PWAD",
       {},
       {{"DOOM.WAD", renamed_magic}},
       {},
       "keldrave: warning: DOOM.WAD does not begin with IWAD or PWAD; it was read as a WAD all the same\n"},
      {"a lump past the end of a cut directory",
       {},
       {{"DOOM.WAD", cut_after_first_entry}},
       {},
       "keldrave: DOOM.WAD: the directory of 3 entries at offset 12 runs past the end of the file (33 "
       "bytes); "
       "the file looks cut short, as by an incomplete download\n"
       "keldrave: DOOM.WAD: the texture count of TEXTURE1 at offset 60 lies past the end of the file (33 "
       "bytes)\n" +
           kFiles},
      {"no TEXTURE1",
       {},
       {{"DOOM.WAD", WadBuilder().lump("PNAMES", pnames_lump({"P1"})).build()}},
       {},
       "keldrave: DOOM.WAD has no lump named TEXTURE1\n" + kPwadHint + kFiles},
      {"no PNAMES",
       {"pwad.wad"},
       {{"pwad.wad", WadBuilder().lump("TEXTURE1", texture_lump({{"A"}})).build()}},
       {},
       "keldrave: pwad.wad has no lump named PNAMES\n" + kPwadHint +
           "keldrave: PATCINDX.DAT is incomplete; WALLLIST.DAT is complete\n"},
      {"a texture definition cut by the end of the file",
       {},
       {{"DOOM.WAD", ending_in(cut_definition)}},
       {},
       "keldrave: DOOM.WAD: texture 1 of TEXTURE1 at offset " + at_end(ending_in(cut_definition), 10) +
           " needs 22 bytes, and the file ends at offset " +
           std::to_string(ending_in(cut_definition).size()) + "\n" + kFiles},
      {"a texture before the start of the file",
       {},
       {{"DOOM.WAD", ending_in(before_start)}},
       {},
       "keldrave: DOOM.WAD: texture 1 of TEXTURE1 at offset -72 lies before the start of the file\n" +
           kFiles},
      {"a table of textures cut by the end of the file",
       {},
       {{"DOOM.WAD", ending_in(cut_table, definition)}},
       {},
       "keldrave: DOOM.WAD: the offset table of TEXTURE1 (3 entries) at offset " +
           at_end(ending_in(cut_table, definition), 6) + " runs past the end of the file (" +
           std::to_string(ending_in(cut_table, definition).size()) + " bytes)\n" + kFiles},
      {"the patch count cut by the end of the file",
       {},
       {{"DOOM.WAD", pnames_count_cut}},
       {},
       "keldrave: DOOM.WAD: the patch count of PNAMES (its high half) at offset " +
           at_end(pnames_count_cut, 1) + " runs past the end of the file (" +
           std::to_string(pnames_count_cut.size()) +
           " bytes)\nkeldrave: PATCINDX.DAT is incomplete; WALLLIST.DAT is complete\n"},
      {"the patch names cut by the end of the file",
       {},
       {{"DOOM.WAD", pnames_names_cut}},
       {},
       "keldrave: DOOM.WAD: the list of 2 patch names in PNAMES at offset " +
           at_end(pnames_names_cut, pnames.size() - 5) + " runs past the end of the file (" +
           std::to_string(pnames_names_cut.size()) +
           " bytes)\nkeldrave: PATCINDX.DAT is incomplete; WALLLIST.DAT is complete\n"},
      // Each file operation that fails.
      {"a list file that cannot be created",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("TEXTURE1.DAT").open = kAccessDenied; },
       "keldrave: cannot create TEXTURE1.DAT in /home/doomer/wads: " + reason(kAccessDenied) +
           "\n"
           "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"a list file that cannot be read back",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("TEXTURE2.DAT").read = EIO; },
       "keldrave: cannot read TEXTURE2.DAT: " + reason(EIO) +
           "\n"
           "keldrave: WALLLIST.DAT is incomplete; TEXTURE1.DAT and TEXTURE2.DAT are left over; PATCINDX.DAT "
           "is "
           "untouched\n"},
      {"a list file that cannot be closed",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("TEXTURE1.DAT").close = EIO; },
       "keldrave: cannot close TEXTURE1.DAT: " + reason(EIO) + "\n" + kFiles},
      {"a list file that cannot be deleted",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("TEXTURE2.DAT").remove = kAccessDenied; },
       "keldrave: cannot delete TEXTURE2.DAT: " + reason(kAccessDenied) +
           "\n"
           "keldrave: TEXTURE2.DAT is left over; WALLLIST.DAT is complete; PATCINDX.DAT is untouched\n"},
      {"a WAD that cannot be closed",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("DOOM.WAD").close = EIO; },
       "keldrave: cannot close DOOM.WAD: " + reason(EIO) +
           "\n"
           "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      {"an index that cannot be closed",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("PATCINDX.DAT").close = EIO; },
       "keldrave: cannot close PATCINDX.DAT: " + reason(EIO) +
           "\n"
           "keldrave: PATCINDX.DAT is incomplete; WALLLIST.DAT is complete\n"},
      // The last write-out: of a complete run, of the help and the version,
      // and of a run that has failed, which keeps its own words.
      {"the last write-out of a complete run, a reader gone",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem&, MemoryConsole& console) {
         // Room for the full write-outs only, so the failure comes with the last, partly filled
         // buffer, after both index files were closed.
         console.space_left = std::string_view(kSmallWadTranscript).size() / 128 * 128;
         console.full_code = EPIPE;
       },
       "keldrave: cannot write to standard output: " + reason(code_from_errno(EPIPE)) + "\n" +
           kIndexComplete},
      {"the last write-out of a complete run, a full disk",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem&, MemoryConsole& console) {
         // Ten bytes more than the full write-outs, so the last one is taken in part. A write that
         // comes up short without a code is put in the words of a full disk.
         console.space_left = std::string_view(kSmallWadTranscript).size() / 128 * 128 + 10;
       },
       "keldrave: cannot write to standard output: " + reason(code_from_errno(ENOSPC)) + "\n" +
           kIndexComplete},
      // The reader of help or version text that went away wanted no more.
      {"the version, a reader gone",
       {"--version"},
       {},
       [](MemoryFileSystem&, MemoryConsole& console) {
         // The platform's own code is used, since on Windows a lost reader shows as another number
         // than EPIPE. Nothing is said here, as a pager that was closed early is no trouble to
         // report.
         console.space_left = 0;
         console.full_code = kBrokenPipe;
       },
       ""},
      {"the help, a reader gone",
       {"--help"},
       {},
       [](MemoryFileSystem&, MemoryConsole& console) {
         // The help fills the console buffer more than once, so this failure comes while the text
         // is being printed, not at the end. It has to be just as quiet.
         console.space_left = 0;
         console.full_code = kBrokenPipe;
       },
       ""},
      {"the version, a full device",
       {"--version"},
       {},
       [](MemoryFileSystem&, MemoryConsole& console) {
         // A full device is different from a reader that left: the text was wanted and got lost,
         // so it is reported.
         console.space_left = 0;
         console.full_code = ENOSPC;
       },
       "keldrave: cannot write to standard output: " + reason(code_from_errno(ENOSPC)) + "\n"},
      {"the help, a failed write",
       {"-h"},
       {},
       [](MemoryFileSystem&, MemoryConsole& console) {
         // Two buffers of 128 bytes go out and the next fails, so the failure is in the middle of
         // the help.
         console.space_left = 256;
         console.full_code = EIO;
       },
       "keldrave: cannot write to standard output: " + reason(code_from_errno(EIO)) + "\n"},
      // The usage text is more than the console buffer: its first write-out
      // fails inside the run, a runtime error at its place.
      {"the usage text, a failed write",
       {"--bogus"},
       {},
       [](MemoryFileSystem&, MemoryConsole& console) {
         // The words about the wrong option come first and the write error after them, so the user
         // sees the real mistake even if the usage text cannot be shown.
         console.space_left = 0;
         console.full_code = EIO;
       },
       "keldrave: unknown option --bogus; " + options +
           "keldrave: cannot write to standard output: " + reason(code_from_errno(EIO)) + "\n"},
      // A signal other than Ctrl-C that cuts writes off: each is tried again.
      {"writes cut off by another signal",
       {},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem&, MemoryConsole& console) { console.signals = 3; },
       ""},
      // The gallery page that cannot be made.
      {"a gallery name taken by a folder",
       {"-g", "g.html"},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.make_directory("g.html"); },
       "keldrave: cannot create g.html in /home/doomer/wads: there is a folder of that name\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"a gallery page that cannot be closed",
       {"-g", "g.html"},
       {{"DOOM.WAD", small_wad()}},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.faults("g.html").close = EIO; },
       "keldrave: cannot close g.html: " + reason(EIO) +
           "\n"
           "keldrave: g.html is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      // Warnings of a complete run: one name and several, empty names, lumps
      // that the file does not hold.
      {"one patch without a lump",
       {},
       {{"DOOM.WAD", game_wad({{{"A"}}, std::nullopt, {"GONE"}, {}, {}}).build()}},
       {},
       "keldrave: warning: 1 of the 1 patch names in PNAMES has no lump in the WAD; PATCINDX.DAT gives it "
       "offset 0 and size 0:\n"
       "keldrave: GONE\n"},
      {"patches without a lump, two of them empty",
       {},
       {{"DOOM.WAD", game_wad({{{"A"}}, std::nullopt, {"P1", "GONE", "", "GONE2", ""}, {"P1"}, {}}).build()}},
       {},
       "keldrave: warning: 4 of the 5 patch names in PNAMES have no lump in the WAD; PATCINDX.DAT gives them "
       "offset 0 and size 0:\n"
       "keldrave: GONE GONE2\n"
       "keldrave: and 2 empty names, numbers 3 and 5 in PNAMES\n"},
      {"a patch without a lump, and one empty",
       {},
       {{"DOOM.WAD", game_wad({{{"A"}}, std::nullopt, {"GONE", ""}, {}, {}}).build()}},
       {},
       "keldrave: warning: 2 of the 2 patch names in PNAMES have no lump in the WAD; PATCINDX.DAT gives them "
       "offset 0 and size 0:\n"
       "keldrave: GONE\n"
       "keldrave: and an empty name, number 2 in PNAMES\n"},
      {"one empty patch name alone",
       {},
       {{"DOOM.WAD", game_wad({{{"A"}}, std::nullopt, {""}, {}, {}}).build()}},
       {},
       "keldrave: warning: 1 of the 1 patch names in PNAMES has no lump in the WAD; PATCINDX.DAT gives it "
       "offset 0 and size 0:\n"
       "keldrave: an empty name, number 1 in PNAMES\n"},
      {"one patch outside the file, without P_START",
       {"pwad.wad"},
       {{"pwad.wad", one_outside}},
       {},
       "keldrave: warning: pwad.wad has no lump named P_START; each patch is the last lump of its name in "
       "the "
       "whole directory\n"
       "keldrave: warning: 1 of the 2 patch names in PNAMES has a lump that the file does not hold (" +
           std::to_string(one_outside.size()) +
           " bytes); pwad.wad looks cut short, as by an incomplete download:\n"
           "keldrave: FAR\n"},
      {"a patch lump that ends where the file ends", {}, {{"DOOM.WAD", patch_last}}, {}, ""},
      {"a patch lump that ends a byte past the end of the file",
       {},
       {{"DOOM.WAD", patch_cut}},
       {},
       "keldrave: warning: 1 of the 1 patch names in PNAMES has a lump that the file does not hold (" +
           std::to_string(patch_cut.size()) +
           " bytes); DOOM.WAD looks cut short, as by an incomplete download:\n"
           "keldrave: P1\n"},
      {"a line of names of exactly 80 columns",
       {},
       {{"DOOM.WAD", game_wad({{{"A"}}, std::nullopt, full_line, {}, {}}).build()}},
       {},
       without_lumps(9, 9) +
           "keldrave: AAAAAAA1 AAAAAAA2 AAAAAAA3 AAAAAAA4 AAAAAAA5 AAAAAAA6 AAAAAAA7 BBBBBBB\n"
           "keldrave: C\n"},
      {"names that fill 8 lines",
       {},
       {{"DOOM.WAD", game_wad({{{"A"}}, std::nullopt, numbered(0, 112), {}, {}}).build()}},
       {},
       without_lumps(112, 112) + lines_of_14(8)},
      {"more names than 8 lines hold",
       {},
       {{"DOOM.WAD", game_wad({{{"A"}}, std::nullopt, numbered(0, 200), {}, {}}).build()}},
       {},
       without_lumps(200, 200) + lines_of_14(7) +
           "keldrave: N098 N099 N100 N101 N102 N103 N104 N105 N106 N107 N108 and 91 more\n"},
      {"more empty names than a line holds",
       {},
       {{"DOOM.WAD", game_wad({{{"A"}}, std::nullopt, std::vector<std::string>(100, ""), {}, {}}).build()}},
       {},
       without_lumps(100, 100) +
           "keldrave: 100 empty names, numbers 1, 2, 3, 4, 5, 6, 7, 8 and 92 more in PNAMES\n"},
      // A line of the numbers of exactly 80 columns.
      {"empty names whose line is 80 columns",
       {},
       {{"DOOM.WAD", [] {
           std::vector<std::string> names = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
           // Copied before the list grows, so that only the nine named patches get lumps.
           const std::vector<std::string> lumps = names;
           // Adds nine empty names, numbers 10 to 18. The line shows seven of them and "and 2
           // more", which comes to 80 columns; an eighth number would take it over.
           names.resize(18);
           return game_wad({{{"A"}}, std::nullopt, names, lumps, {}}).build();
         }()}},
       {},
       without_lumps(9, 18) + "keldrave: 9 empty names, numbers 10, 11, 12, 13, 14, 15, 16 and 2 more in PNAMES\n"},
      // After a stop, the warnings count only the names the run read.
      {"names without a lump before a stop in PNAMES",
       {},
       {{"DOOM.WAD", names_claimed}},
       {},
       "keldrave: warning: 2 of the patch names read before the stop have no lump in the WAD; PATCINDX.DAT "
       "gives them offset 0 and size 0:\n"
       "keldrave: GONE1 GONE2\n"
       "keldrave: DOOM.WAD: the list of 65535 patch names in PNAMES at offset " +
           at_end(names_claimed, claimed_names.size() - 4) + " runs past the end of the file (" +
           std::to_string(names_claimed.size()) +
           " bytes)\nkeldrave: PATCINDX.DAT is incomplete; WALLLIST.DAT is complete\n"},
  };
  // Everything is new for each row, so faults and files do not carry over. The current folder of
  // the file system is /home/doomer/wads, which is why messages about creating a file contain it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    MemoryConsole console;
    for (const auto& [name, bytes] : c.files) fs.put(name, bytes);
    // Has to come after the files are put and before the run, which takes the file system and the
    // console as it finds them.
    if (c.arrange) c.arrange(fs, console);
    RunOutcome outcome = run_in_memory(fs, console, c.args);
    // An exact comparison, so a line too many fails as much as a missing or changed one. A new
    // message in the program therefore shows up in each row it touches.
    EXPECT_EQ(outcome.err, c.err);
  }
}

}  // namespace
}  // namespace keldrave
