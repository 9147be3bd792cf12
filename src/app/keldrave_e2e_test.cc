// Runs the built keldrave in a temporary directory, as a user would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "fs/error_code.h"
#include "testing/backends.h"
#include "testing/bad_wads.h"
#include "testing/expectations.h"
#include "testing/gallery_page.h"
#include "testing/run_in_memory.h"
#include "testing/temp_folder.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status;  // the exit status, or 1000 + signal
  std::string out;
  std::string err;
};

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

class Scratch : public TempFolder {
 public:
  Scratch() : TempFolder("e2e") {}
  std::set<std::string> files() const { return files_in(path()); }
};

std::string read_all(int fd) {
  std::string text;
  char chunk[65536];
  ssize_t n = 0;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
  return text;
}

int wait_status(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// How keldrave starts, set in the child before it does.
struct Launch {
  rlim_t memory_bytes = RLIM_INFINITY;  // address space
  rlim_t cpu_seconds = RLIM_INFINITY;
  rlim_t file_bytes = RLIM_INFINITY;      // the largest file it may write
  bool unprivileged = false;              // as the user nobody, when the tests run as root
  const char* program = KELDRAVE_BINARY;  // which copy of keldrave
  const char* stdout_file = nullptr;      // standard output to this file, not the pipe
  int stdout_flags = O_WRONLY;            // opened so: 1<> is O_RDWR, >> O_WRONLY | O_APPEND
  const char* stderr_file = nullptr;      // standard error to this file, opened O_WRONLY | O_APPEND
  bool stdout_closed = false;             // standard output a pipe whose reader has gone
  bool stdout_nonblocking = false;        // standard output's pipe non-blocking, as some parents hand it
  std::array<bool, 3> closed = {};        // which of descriptors 0, 1 and 2 are closed when it starts
};

constexpr uid_t kNobody = 65534;

// What starts the program under test, its words apart at blanks: nothing;
// Wine for keldrave.exe, whose failures then have Windows' codes; or qemu
// for a program built for another processor.
constexpr std::string_view kLauncher = KELDRAVE_LAUNCHER;
constexpr bool kUnderWine = kLauncher == "wine";
constexpr bool kUnderQemu = kLauncher.starts_with("qemu");
constexpr int kIsADirectory = kUnderWine ? 5 : EISDIR;  // Windows: access denied
constexpr int kAccessDenied = kUnderWine ? 5 : EACCES;
constexpr int kBrokenPipe = kUnderWine ? 109 : EPIPE;  // ERROR_BROKEN_PIPE
// A symbolic link at an output name: ELOOP; on Windows ERROR_STOPPED_ON_SYMLINK
// (681), which folds to 250.
constexpr int kLinkRefused = kUnderWine ? 250 : ELOOP;
constexpr const char* kWineFollowsLinks =
    "Wine shows a Windows program a symbolic link of Linux as the file it names, not as a reparse point, and "
    "makes none of its own";

// What a run may take at most: far more than any run needs, far less than a
// guard that fails on a hostile header would take. The sanitizers, Wine and
// qemu reserve more address space than that, so they run without the limit.
#ifdef KELDRAVE_SANITIZED
constexpr Launch kLimited = {.cpu_seconds = 20};
#else
constexpr Launch kLimited = {.memory_bytes = kLauncher.empty() ? 256u << 20 : RLIM_INFINITY,
                             .cpu_seconds = 20};
#endif

// Starts keldrave in dir with its standard output and error on pipes.
pid_t start(const fs::path& dir, const std::vector<std::string>& args, int out[2], int err[2],
            int pipe_size = 0, const Launch& launch = {}) {
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  if (pipe_size != 0) fcntl(out[1], F_SETPIPE_SZ, pipe_size);
  if (launch.stdout_nonblocking) fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    rlimit memory = {launch.memory_bytes, launch.memory_bytes};
    rlimit cpu = {launch.cpu_seconds, launch.cpu_seconds};
    rlimit file = {launch.file_bytes, launch.file_bytes};
    if (setrlimit(RLIMIT_AS, &memory) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0 ||
        setrlimit(RLIMIT_FSIZE, &file) != 0) {
      _exit(127);
    }
    // keldrave ignores SIGXFSZ itself; a Windows program has no such signal,
    // and Wine's process would die of it.
    signal(SIGXFSZ, kUnderWine ? SIG_IGN : SIG_DFL);
    if (launch.unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(127);
    dup2(out[1], STDOUT_FILENO);
    if (launch.stdout_closed) {
      int closed[2];
      if (pipe(closed) != 0) _exit(127);
      close(closed[0]);
      dup2(closed[1], STDOUT_FILENO);
      close(closed[1]);
    }
    if (launch.stdout_file) {
      int file = open(launch.stdout_file, launch.stdout_flags, 0666);
      if (file < 0) _exit(127);
      dup2(file, STDOUT_FILENO);
      close(file);
    }
    dup2(err[1], STDERR_FILENO);
    if (launch.stderr_file) {
      int file = open(launch.stderr_file, O_WRONLY | O_APPEND);
      if (file < 0) _exit(127);
      dup2(file, STDERR_FILENO);
      close(file);
    }
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1], null}) close(fd);
    for (int fd = 0; fd < 3; ++fd) {
      if (launch.closed[static_cast<size_t>(fd)]) close(fd);
    }
    std::vector<std::string> words;
    std::istringstream launcher{std::string(kLauncher)};
    for (std::string word; launcher >> word;) words.push_back(word);
    words.emplace_back(launch.program);
    if (kUnderWine) {
      setenv("WINEDEBUG", "-all", 1);
      setenv("LANG", "C.UTF-8", 1);  // the arguments reach the program as UTF-8, then UTF-16
    }
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  return pid;
}

Result run_keldrave(const fs::path& dir, const std::vector<std::string>& args = {},
                    const Launch& launch = {}) {
  int out[2], err[2];
  pid_t pid = start(dir, args, out, err, 0, launch);
  std::string err_text;
  std::thread drain_err([&] { err_text = read_all(err[0]); });
  std::string out_text = read_all(out[0]);
  drain_err.join();
  close(out[0]);
  close(err[0]);
  return {wait_status(pid), out_text, err_text};
}

// Standard error as expected: {dir} stands for the directory of the run. On
// Windows the system's reasons are its own words, so there each line is
// only checked to be one of keldrave's, as many as expected.
void expect_words(const std::string& err, std::string expected, const fs::path& dir) {
  if (kUnderWine) {
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), std::count(expected.begin(), expected.end(), '\n'))
        << err;
    for (size_t at = 0; at < err.size(); at = err.find('\n', at) + 1) {
      EXPECT_EQ(err.compare(at, 10, "keldrave: "), 0) << err;
    }
    return;
  }
  if (size_t at = expected.find("{dir}"); at != std::string::npos) {
    expected.replace(at, 5, fs::canonical(dir).string());
  }
  EXPECT_EQ(err, expected);
}

// The system's words for a failure: strerror's on a POSIX system; under
// Wine, those of Windows' code as Wine words them in English (the runs
// have LANG=C.UTF-8), without the period that keldrave leaves off.
std::string reason(int posix_error, int windows_error) {
  if (!kUnderWine) return std::strerror(posix_error);
  static const std::map<int, std::string> kWineWords = {
      {2, "File not found"}, {3, "Path not found"}, {5, "Access denied"},
      {109, "Broken pipe"},  {112, "Disk full"},
  };
  auto it = kWineWords.find(windows_error);
  return it == kWineWords.end() ? "Windows error " + std::to_string(windows_error) : it->second;
}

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

TEST(Keldrave, NeverOverwritesTheWadItReads) {
  Scratch dir;
  dir.write("TEXTURE2.DAT", small_wad());
  Result result = run_keldrave(dir.path(), {"TEXTURE2.DAT"});
  EXPECT_EQ(result.status, 26);
  EXPECT_EQ(result.out, "TEXTURE1 found.  Reading 2 textures.\r\n..\r\nRuntime error 026 at 0003:0050.\r\n");
  EXPECT_EQ(dir.read("TEXTURE2.DAT"), small_wad());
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

  Result missing = run_keldrave(dir.path(), {"-o", "missing"});
  EXPECT_EQ(missing.status, kUnderWine ? 3 : ENOENT);
  expect_words(missing.err,
               "keldrave: cannot create TEXTURE1.DAT: there is no folder {dir}" +
                   std::string(kUnderWine ? "\\" : "/") +
                   "missing\n"
                   "keldrave: missing" +
                   (kUnderWine ? "\\" : "/") + "WALLLIST.DAT and missing" + (kUnderWine ? "\\" : "/") +
                   "PATCINDX.DAT are untouched\n",
               dir.path());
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

TEST(Keldrave, StandardErrorStaysReadableOnATerminal) {
  if (kUnderWine) {
    GTEST_SKIP() << "Wine draws a Windows console of its own on a terminal, with its own line wrapping";
  }
  // Both streams on one pseudo-terminal, as a user sees them: 187 of 350
  // patch names without a lump, as in a game WAD that names the patches of
  // its full version.
  Scratch dir;
  dir.write("DOOM.WAD", game_wad(many_missing_patches()).build());
  int master = -1, slave = -1;
  std::array<char, 128> terminal{};
  ASSERT_EQ(openpty(&master, &slave, terminal.data(), nullptr, nullptr), 0);
  int out[2] = {}, err[2] = {};
  pid_t pid =
      start(dir.path(), {}, out, err, 0, {.stdout_file = terminal.data(), .stderr_file = terminal.data()});
  close(out[0]);
  close(err[0]);
  EXPECT_EQ(wait_status(pid), 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string text = read_all(master);
  close(master);
  close(slave);
  size_t err_lines = 0;
  for (size_t at = text.find("keldrave: "); at != std::string::npos; at = text.find("keldrave: ", at + 1)) {
    ++err_lines;
    EXPECT_TRUE(at > 0 && text[at - 1] == '\n') << "a line of standard error starts inside the transcript";
  }
  EXPECT_EQ(err_lines, 1 + 8u);  // the summary and 8 lines of names, the last "and N more"
  EXPECT_LE(err_lines, 24u);
  EXPECT_NE(text.find("PATCINDX.DAT Done.\r\r\nkeldrave: warning: 187 of the 350 patch names"),
            std::string::npos)
      << text;
}

// The outcome of a run in memory, where DOOM.WAD and the files of `before`
// are all there is, to compare with the built program's.
struct Expected {
  int status;
  std::string out;
  std::map<std::string, Bytes> files;
  std::string err;  // in strerror's words
};

Expected in_memory(const std::map<std::string, Bytes>& before, std::optional<size_t> disk_space = {},
                   bool stdout_closed = false) {
  MemoryFileSystem fs;
  for (const auto& [name, bytes] : before) fs.put(name, bytes);
  if (disk_space) fs.set_space_left(*disk_space);
  MemoryConsole console;
  if (stdout_closed) {
    console.space_left = 0;
    console.full_code = EPIPE;
  }
  RunOutcome outcome = run_in_memory(fs, console);
  return {outcome.status, outcome.out, fs.files(), outcome.err};
}

// The status, the transcript, and the files in dir, as in memory.
void expect_as_in_memory(const fs::path& dir, const Result& result, const Expected& expected) {
  EXPECT_EQ(result.status, expected.status);
  EXPECT_EQ(result.out, expected.out);
  std::set<std::string> names;
  for (const auto& [name, bytes] : expected.files) {
    names.insert(name);
    EXPECT_EQ(read_file(dir / name), bytes) << name;
  }
  EXPECT_EQ(files_in(dir), names);
}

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

TEST(Keldrave, StandardOutputOnAFullDevice) {
  // The console fails at its first write-out: the report cannot be seen,
  // and the status is the failure's, for a long transcript as for a short one.
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  for (const char* arg : {"DOOM.WAD", "--version"}) {
    SCOPED_TRACE(arg);
    Result result = run_keldrave(dir.path(), {arg}, {.stdout_file = "/dev/full"});
    EXPECT_EQ(result.status, kShortWrite);
    // Windows says a full disk in words of its own.
    EXPECT_TRUE(result.err.starts_with("keldrave: cannot write to standard output: " +
                                       (kUnderWine ? "" : std::string(std::strerror(ENOSPC)) + "\n")))
        << result.err;
    // A pipe that nobody reads any more is a failure with the system's code,
    // not a kill by SIGPIPE.
    EXPECT_EQ(run_keldrave(dir.path(), {arg}, {.stdout_closed = true}).status, kBrokenPipe);
  }
  // A run that has failed keeps its own status.
  dir.write("CUT.WAD", {'I', 'W', 'A', 'D', 0});
  EXPECT_EQ(run_keldrave(dir.path(), {"CUT.WAD"}, {.stdout_closed = true}).status, 1);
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

TEST(Keldrave, ADirectoryThatCannotBeWrittenStopsAtTheFirstCreate) {
  if (kUnderWine && geteuid() == 0) {
    GTEST_SKIP() << "Wine starts only as the owner of its prefix, so not as an unprivileged user here";
  }
  const fs::perms anyone_may_enter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  // The user nobody may not reach the build (a checkout in root's home, say):
  // it starts a copy of the program from a folder that anyone may enter.
  Scratch bin;
  fs::copy_file(KELDRAVE_BINARY, bin.path() / "keldrave");
  fs::permissions(bin.path(), anyone_may_enter);
  std::string program = (bin.path() / "keldrave").string();
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  fs::permissions(dir.path(), anyone_may_enter);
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
#ifdef KELDRAVE_SANITIZED
  constexpr int32_t kSize = 64 << 20;
#else
  constexpr int32_t kSize = kUnderQemu ? 64 << 20 : 1 << 30;
#endif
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

// Waits until the pipe whose read end this is holds all it can: the program
// writing it is then blocked in a write. Gives whether it does.
bool wait_until_full(int read_end) {
  int capacity = fcntl(read_end, F_GETPIPE_SZ);
  int queued = 0;
  for (int tries = 0; tries < 2000 && queued < capacity; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ioctl(read_end, FIONREAD, &queued);
  }
  return queued == capacity;
}

// The exit status, as wait_status() gives it, once the process has ended;
// none when it is still there after this long, and then it is killed.
std::optional<int> status_within(pid_t pid, std::chrono::seconds time) {
  auto until = std::chrono::steady_clock::now() + time;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// A WAD of one texture lump whose transcript is just over 4096 bytes and no
// whole number of 128-byte pieces: through a pipe of 4096 bytes that is not
// read, every write but the last write-out of the complete run goes in.
Bytes wad_whose_last_write_out_waits() {
  auto wad_of = [](size_t textures) {
    return game_wad({std::vector<TextureDef>(textures, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build();
  };
  auto transcript_length = [](const Bytes& wad) {
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad);
    return run_in_memory(fs).out.size();
  };
  // Each texture is a dot in the texture phase and one in the merge: 4097
  // or 4098 bytes.
  const size_t kFrom = 1900;
  Bytes wad = wad_of(kFrom + (4097 + 1 - transcript_length(wad_of(kFrom))) / 2);
  size_t length = transcript_length(wad);
  EXPECT_TRUE(length == 4097 || length == 4098) << length;
  return wad;
}

TEST(Keldrave, CtrlCWhileAConsoleWriteWaitsEndsTheRunAtOnce) {
  if (kUnderWine) {
    GTEST_SKIP() << "Wine does not turn SIGINT into Ctrl-C for a program whose output is a pipe, and a "
                    "Windows write blocked on a full pipe is not interrupted";
  }
  // The pipe takes 4096 bytes: the texture phase's text fills it when one
  // lump holds 10000 textures; with 1500 in each, the merge's does.
  std::vector<TextureDef> many(10000, TextureDef{"T"});
  std::vector<TextureDef> some(1500, TextureDef{"T"});
  const Bytes texture_phase = game_wad({many, std::nullopt, {}, {}, {}}).build();
  const Bytes merge = game_wad({some, some, {}, {}, {}}).build();
  const std::string kInTextures =
      "keldrave: interrupted\nkeldrave: TEXTURE1.DAT is left over; WALLLIST.DAT and PATCINDX.DAT are "
      "untouched\n";
  const std::string kInMerge =
      "keldrave: interrupted\nkeldrave: WALLLIST.DAT is incomplete; TEXTURE1.DAT and TEXTURE2.DAT are left "
      "over; PATCINDX.DAT is "
      "untouched\n";
  enum class Reader {
    reads,   // reads everything after Ctrl-C
    leaves,  // goes away right after Ctrl-C, as in a pipeline
    never,   // never reads: the write can only end by Ctrl-C
  };
  struct Case {
    const char* what;
    const Bytes& wad;
    Reader reader;
    bool nonblocking;  // a write that cannot go in fails with EAGAIN, and keldrave waits
    std::string err;
  } cases[] = {
      {"texture phase", texture_phase, Reader::reads, false, kInTextures},
      {"merge", merge, Reader::reads, false, kInMerge},
      {"merge, reader gone", merge, Reader::leaves, false, kInMerge},
      {"texture phase, never read", texture_phase, Reader::never, false, kInTextures},
      {"texture phase, non-blocking, never read", texture_phase, Reader::never, true, kInTextures},
      {"last write-out of a complete run, never read", wad_whose_last_write_out_waits(), Reader::never, false,
       "keldrave: interrupted\nkeldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    dir.write("DOOM.WAD", c.wad);
    int out[2] = {}, err[2] = {};
    pid_t pid = start(dir.path(), {}, out, err, 4096, {.stdout_nonblocking = c.nonblocking});
    ASSERT_TRUE(wait_until_full(out[0]));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, SIGINT);
    if (c.reader == Reader::leaves) close(out[0]);
    if (c.reader == Reader::reads) {
      std::string text = read_all(out[0]);
      close(out[0]);
      EXPECT_EQ(text.find("Runtime error"), std::string::npos);
      EXPECT_GE(text.size(), 4096u);
      // Where it blocked: in the merge, its progress line had begun.
      EXPECT_EQ(text.find("Sorting texture names.") != std::string::npos, &c.wad == &merge);
    }
    std::optional<int> status = status_within(pid, std::chrono::seconds(10));
    EXPECT_EQ(status, std::optional<int>(kInterruptStatus)) << "none: still running 10 s after Ctrl-C";
    if (c.reader == Reader::never) close(out[0]);
    EXPECT_EQ(read_all(err[0]), c.err);
    close(err[0]);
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

TEST(Keldrave, ClosedStandardDescriptorsAreNeverAnOutputFile) {
  if (kUnderWine) {
    GTEST_SKIP()
        << "Wine opens its own files on a closed descriptor 0, 1 or 2 before keldrave.exe starts (its "
           "connection to the Wine server among them); Windows hands out handles, not the lowest free "
           "number";
  }
  // Patches without a lump: their warnings go to standard error.
  const Bytes wad = game_wad({{{"B"}, {"A"}}, std::nullopt, {"P1", "P2", "P3"}, {}, {}}).build();
  constexpr int kClosed = kUnderWine ? 6 : EBADF;  // ERROR_INVALID_HANDLE
  struct Case {
    const char* what;
    std::array<bool, 3> closed;
  } cases[] = {
      {"standard input", {true, false, false}},
      {"standard output", {false, true, false}},
      {"standard error", {false, false, true}},
      {"all three", {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    dir.write("DOOM.WAD", wad);
    Result result = run_keldrave(dir.path(), {}, {.closed = c.closed});
    // As in memory with a console whose every write fails as on a closed
    // descriptor, when standard output is closed.
    MemoryFileSystem memory;
    memory.put("DOOM.WAD", wad);
    MemoryConsole console;
    if (c.closed[1]) {
      console.space_left = 0;
      console.full_code = kClosed;
    }
    RunOutcome expected = run_in_memory(memory, console);
    EXPECT_EQ(result.status, expected.status);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, c.closed[2] ? "" : expected.err);
    std::set<std::string> names;
    for (const auto& [name, bytes] : memory.files()) {
      names.insert(name);
      EXPECT_EQ(dir.read(name), bytes) << name;
    }
    EXPECT_EQ(dir.files(), names);
  }
}

TEST(Keldrave, ANonBlockingStandardOutputWaitsForALateReader) {
  // A pipe of 4096 bytes whose write end is non-blocking, read only after
  // half a second: keldrave waits where a write cannot go in yet.
  std::vector<TextureDef> textures(3000, TextureDef{"T"});
  const Bytes wad = game_wad({textures, textures, {"P1"}, {"P1"}, {}}).build();
  Scratch dir;
  dir.write("DOOM.WAD", wad);
  int out[2] = {}, err[2] = {};
  pid_t pid = start(dir.path(), {}, out, err, 4096, {.stdout_nonblocking = true});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::string err_text;
  std::thread drain_err([&] { err_text = read_all(err[0]); });
  std::string out_text = read_all(out[0]);
  drain_err.join();
  close(out[0]);
  close(err[0]);
  EXPECT_EQ(err_text, "");
  expect_as_in_memory(dir.path(), {wait_status(pid), out_text, err_text}, in_memory({{"DOOM.WAD", wad}}));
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

TEST(Keldrave, OnATerminalEachStatementShowsAtOnce) {
  if (kUnderWine) {
    GTEST_SKIP() << "Wine draws a Windows console of its own on a terminal, with its own line wrapping and "
                    "writes";
  }
  if (geteuid() != 0) {
    GTEST_SKIP() << "the kernel shows the counts of a process that has ended (/proc/PID/io) to root only";
  }
  // Standard output on a pseudo-terminal: the text of each statement goes
  // out when the statement ends, each progress dot on its own, after the
  // records written before it. The kernel counts the process's write calls.
  Scratch dir;
  dir.write(
      "DOOM.WAD",
      game_wad({std::vector<TextureDef>(300, TextureDef{"T"}), std::nullopt, {"P1"}, {"P1"}, {}}).build());
  int master = -1, slave = -1;
  std::array<char, 128> terminal{};
  ASSERT_EQ(openpty(&master, &slave, terminal.data(), nullptr, nullptr), 0);
  int out[2] = {}, err[2] = {};
  pid_t pid = start(dir.path(), {}, out, err, 0, {.stdout_file = terminal.data()});
  close(out[0]);
  close(err[0]);
  // The transcript fits the terminal's buffer: nothing needs to read it
  // before the program ends. Its counts are read before it is reaped.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  size_t writes = 0;
  for (size_t value = 0; io >> key >> value;) {
    if (key == "syscw:") writes = value;
  }
  EXPECT_EQ(wait_status(pid), 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string text = read_all(master);
  close(master);
  close(slave);
  const size_t progress = 300 + 300 + 1;  // the textures, the merge, the patch
  EXPECT_NE(text.find(std::string(300, '.')), std::string::npos);
  // A write of console text for each statement and one of records before
  // it; text sent 128 bytes at a time would take a tenth of that.
  EXPECT_GE(writes, progress);
}

// --- The gallery page ---

// Textures whose every pixel the tests know: one patch; two that overlap,
// the later partly transparent; posts with a gap; and a texture whose first
// patch has no lump, which the page marks.
struct KnownTexture {
  TextureDef definition;
  std::vector<std::string> rows;
};

const std::vector<KnownTexture>& known_textures() {
  static const std::vector<KnownTexture> textures = {
      {{"ONE", 3, 2, {0}}, {"abc", "def"}},
      {{"OVER", 4, 3, {1, 2}, {{0, 0}, {2, 1}}}, {"ggg.", "ggoo", "gggo"}},
      {{"GAP", 2, 4, {3}}, {"pp", "..", "pp", "p."}},
      {{"MISSING", 3, 2, {4, 0}, {{0, 0}, {0, 0}}}, {"abc", "def"}},
  };
  return textures;
}

Bytes known_wad() {
  std::vector<TextureDef> definitions;
  for (const KnownTexture& texture : known_textures()) definitions.push_back(texture.definition);
  return gallery_wad(definitions, {{"P1", picture_of({"abc", "def"})},
                                   {"P2", picture_of({"ggg", "ggg", "ggg"})},
                                   {"P3", picture_of({"oo", ".o"})},
                                   {"P4", picture_of({"pp", "..", "pp", "p."})},
                                   {"GONE", std::nullopt}});
}

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Keldrave, TheGalleryPageIsTheOneOfARunInMemory) {
  Scratch dir;
  dir.write("DOOM.WAD", known_wad());
  Result result = run_keldrave(dir.path(), {"--gallery", "g.html"}, kLimited);
  MemoryFileSystem memory;
  memory.put("DOOM.WAD", known_wad());
  RunOutcome expected = run_in_memory(memory, {"--gallery", "g.html"});
  EXPECT_EQ(result.status, expected.status);
  EXPECT_EQ(result.out, expected.out);
  expect_words(result.err, expected.err, dir.path());
  for (const char* index : {"WALLLIST.DAT", "PATCINDX.DAT"})
    EXPECT_EQ(dir.read(index), memory.contents(index));
  // The images, decoded; a build without zlib encodes them otherwise.
  GalleryPage page = read_gallery_page(text_of(dir.read("g.html")));
  GalleryPage page_in_memory = read_gallery_page(text_of(memory.contents("g.html")));
  EXPECT_EQ(page.summary, page_in_memory.summary);
  ASSERT_EQ(page.figures.size(), page_in_memory.figures.size());
  for (size_t i = 0; i < page.figures.size(); ++i) {
    EXPECT_EQ(page.figures[i].name, page_in_memory.figures[i].name);
    EXPECT_EQ(page.figures[i].marks, page_in_memory.figures[i].marks);
    EXPECT_EQ(page.figures[i].image, page_in_memory.figures[i].image);
  }
}

TEST(Keldrave, AGalleryOverTheWadOrAnOutputIsRefusedUnderAnyOfItsNames) {
  struct Case {
    const char* what;
    std::string gallery;
    const char* link_target;  // gallery is a symbolic link to this
    std::string out;
    std::string err;
  } cases[] = {
      {"another spelling of the WAD", "./DOOM.WAD", nullptr, "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: cannot create DOOM.WAD in {dir}: it is the WAD being read\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"a link to the WAD", "link.html", "DOOM.WAD", "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: link.html is a symbolic link; keldrave writes only ordinary files\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"an output that does not exist yet, through a folder", "sub/../WALLLIST.DAT", nullptr,
       "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: cannot create WALLLIST.DAT in {dir}/sub/..: it is WALLLIST.DAT, which this run writes\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      // The link names no file until the run has made WALLLIST.DAT: the page
      // is refused when it is about to be made.
      {"a link to an output that does not exist yet", "late.html", "WALLLIST.DAT",
       std::string(kSmallWadTranscript) + "Runtime error 026 at 0006:0070.\r\n",
       "keldrave: late.html is a symbolic link; keldrave writes only ordinary files\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    dir.write("DOOM.WAD", small_wad());
    fs::create_directory(dir.path() / "sub");
    if (c.link_target) fs::create_symlink(c.link_target, dir.path() / c.gallery);
    Result result = run_keldrave(dir.path(), {"--gallery", c.gallery});
    EXPECT_EQ(result.status, 26);
    EXPECT_EQ(result.out, c.out);
    expect_words(result.err, c.err, dir.path());
    EXPECT_EQ(dir.read("DOOM.WAD"), small_wad());
    EXPECT_EQ(dir.read("WALLLIST.DAT").size(), c.out.size() > 40 ? 48u : 0u);
  }
}

TEST(Keldrave, AGalleryThatCannotBeCreatedIsARuntimeErrorAfterACompleteIndex) {
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  Result result = run_keldrave(dir.path(), {"-g", "missing/g.html"});
  const int path_not_found = kUnderWine ? 3 : ENOENT;
  EXPECT_EQ(result.status, path_not_found);
  EXPECT_EQ(result.out, std::string(kSmallWadTranscript) + "Runtime error 00" +
                            std::to_string(path_not_found) + " at 0006:0080.\r\n");
  expect_words(result.err,
               "keldrave: cannot create g.html: there is no folder {dir}/missing\n"
               "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n",
               dir.path());
  EXPECT_EQ(dir.files(), (std::set<std::string>{"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"}));
}

TEST(Keldrave, AGalleryOfManyLargeTexturesEndsSoonInBoundedMemory) {
  if (kUnderQemu) {
    GTEST_SKIP() << "under qemu, a page drawn to its limit of work (some 64 million pixels, encoded without "
                    "zlib in a cross build) takes minutes: this machine's builds test the limit";
  }
  // 200,000 textures of 4,096 by 4,096 pixels in a WAD of 800 KB: the page
  // draws as many as its limit of work allows, in the memory of one.
  constexpr int32_t kTextures = 200000;
  Bytes lump;
  put32(lump, kTextures);
  for (int32_t i = 0; i < kTextures; ++i) put32(lump, 4 + 4 * kTextures);
  Bytes definition = texture_lump({{"HUGE", 4096, 4096, {0}}});
  lump.insert(lump.end(), definition.begin() + 8, definition.end());
  Bytes wad = WadBuilder()
                  .lump("TEXTURE1", lump)
                  .lump("PNAMES", pnames_lump({"P1"}))
                  .marker("P_START")
                  .lump("P1", picture_of({"ab", "cd"}))
                  .build();
  Scratch dir;
  dir.write("DOOM.WAD", wad);
  Result result = run_keldrave(dir.path(), {"--gallery", "g.html"}, kLimited);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string html = text_of(dir.read("g.html"));
  EXPECT_TRUE(html.ends_with("</html>\n"));
  GalleryPage page = read_gallery_page(html);
  EXPECT_EQ(
      page.summary,
      "200000 wall textures, in the order of WALLLIST.DAT; 1 marked for what is wrong with them (outlined "
      "in red). The page ends after 4 of them: the other 199996 would pass its limit of drawing work.");
}

TEST(Keldrave, OfAPatchLumpLargerThanAnyPictureOnlyItsStartIsRead) {
  // A sparse file: P1's lump of 80 MiB, its picture in its first bytes.
  constexpr int32_t kLumpBytes = 80 << 20;
  WadBuilder builder = WadBuilder()
                           .lump("PLAYPAL", playpal_lump())
                           .lump("TEXTURE1", texture_lump({{"T", 2, 2, {0}}}))
                           .lump("PNAMES", pnames_lump({"P1"}))
                           .marker("P_START")
                           .lump("P1", picture_of({"ab", "cd"}))
                           .directory_first();
  Bytes wad = builder.build();
  const size_t p1_size_at = 12 + 16 * 4 + 4;  // entry 4's size
  std::copy_n(std::array<uint8_t, 4>{0, 0, 0x00, 0x05}.begin(), 4, wad.begin() + p1_size_at);
  Scratch dir;
  dir.write("DOOM.WAD", wad);
  fs::resize_file(dir.path() / "DOOM.WAD", static_cast<uintmax_t>(builder.offset_of(4)) + kLumpBytes);
  Result result = run_keldrave(dir.path(), {"--gallery", "g.html"}, kLimited);
  ASSERT_EQ(result.status, 0) << result.err;
  GalleryPage page = read_gallery_page(text_of(dir.read("g.html")));
  ASSERT_EQ(page.figures.size(), 1u);
  ASSERT_TRUE(page.figures[0].image);
  EXPECT_EQ(rows_of(*page.figures[0].image), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(
      page.figures[0].marks,
      std::vector<std::string>{"the lump of patch P1 (offset " + std::to_string(builder.offset_of(4)) +
                               ", size 83886080) is larger than any picture; only its first 67108864 bytes "
                               "are read"});
}

// Where a program is on the PATH; empty when it is not there.
std::string program_on_path(const std::string& name) {
  const char* folders = std::getenv("PATH");
  const std::string path = folders != nullptr ? folders : "";
  for (size_t at = 0; at <= path.size();) {
    size_t end = std::min(path.find(':', at), path.size());
    fs::path candidate = fs::path(path.substr(at, end - at)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = end + 1;
  }
  return {};
}

// Run in the page once it has loaded: each image drawn to a canvas and read
// back, pixel by pixel in hexadecimal; whether the first "save PNG" link,
// clicked, holds its image's PNG, and the file name it gives; the width of
// the first image after "2x"; the textures left after filtering by "ga".
constexpr char kPageCheck[] = R"(<script>
window.addEventListener('load', () => {
  const lines = [];
  for (const img of document.querySelectorAll('img[data-texture]')) {
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(img, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    lines.push([img.dataset.texture, img.complete, img.naturalWidth + 'x' + img.naturalHeight,
                img.getAttribute('width') + 'x' + img.getAttribute('height'),
                Array.from(pixels, (b) => b.toString(16).padStart(2, '0')).join('')].join(' '));
  }
  const save = document.querySelector('a.save');
  save.addEventListener('click', (event) => event.preventDefault());
  save.click();
  lines.push('save ' + (save.href === save.closest('figure').querySelector('img').src) + ' ' + save.download);
  document.querySelector('button[data-zoom="2"]').click();
  lines.push('zoom ' + document.querySelector('img').getBoundingClientRect().width);
  const filter = document.getElementById('filter');
  filter.value = 'ga';
  filter.dispatchEvent(new Event('input'));
  lines.push('filtered ' + [...document.querySelectorAll('main figure')].filter((f) => !f.hidden).map((f) => f.dataset.name).join(','));
  const result = document.createElement('pre');
  result.id = 'check';
  result.textContent = lines.join('\n');
  document.body.append(result);
});
</script>
)";

std::string hex_of(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    std::array<char, 3> digits{};
    std::snprintf(digits.data(), digits.size(), "%02x", byte);
    text += digits.data();
  }
  return text;
}

TEST(Keldrave, TheGalleryPageInChromium) {
  const std::string chromium = program_on_path("chromium");
  if (chromium.empty()) {
    GTEST_SKIP()
        << "chromium is not installed (Debian's chromium; scripts/test installs it): the page is not "
           "opened in a browser";
  }
  Scratch dir;
  dir.write("DOOM.WAD", known_wad());
  ASSERT_EQ(run_keldrave(dir.path(), {"--gallery", "g.html"}).status, 0);
  Bytes page = dir.read("g.html");
  page.insert(page.end(), kPageCheck, kPageCheck + std::strlen(kPageCheck));
  dir.write("check.html", page);
  const std::string command = "timeout 120 " + chromium +
                              " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
                              "--disable-background-networking --disable-component-update --disable-sync "
                              "--virtual-time-budget=10000 --user-data-dir=" +
                              (dir.path() / "profile").string() + " --dump-dom file://" +
                              (dir.path() / "check.html").string() + " 2>/dev/null";
  FILE* browser = popen(command.c_str(), "r");
  ASSERT_NE(browser, nullptr);
  std::string dom;
  std::array<char, 65536> chunk{};
  for (size_t n = 0; (n = std::fread(chunk.data(), 1, chunk.size(), browser)) > 0;)
    dom.append(chunk.data(), n);
  EXPECT_EQ(pclose(browser), 0);
  size_t start = dom.find("<pre id=\"check\">");
  ASSERT_NE(start, std::string::npos) << dom.substr(0, 2000);
  start += std::strlen("<pre id=\"check\">");
  std::istringstream lines(dom.substr(start, dom.find("</pre>", start) - start));

  // Every image loaded at its size, each pixel of its expected colour.
  std::map<std::string, std::string> shown;
  for (std::string line; std::getline(lines, line);) {
    size_t blank = line.find(' ');
    shown[line.substr(0, blank)] = line.substr(blank + 1);
  }
  for (const KnownTexture& texture : known_textures()) {
    SCOPED_TRACE(texture.definition.name);
    const Image expected = image_of(texture.rows);
    const std::string size = std::to_string(expected.width) + "x" + std::to_string(expected.height);
    std::istringstream words(shown[texture.definition.name]);
    std::string complete, natural_size, attribute_size, pixels;
    words >> complete >> natural_size >> attribute_size >> pixels;
    EXPECT_EQ(complete, "true");
    EXPECT_EQ(natural_size, size);
    EXPECT_EQ(attribute_size, size);
    EXPECT_EQ(pixels, hex_of(expected.rgba));
  }
  EXPECT_EQ(shown["save"], "true GAP.png");
  // Zoom 2x doubles the 2 pixels of the first image, GAP's; "ga" leaves GAP.
  EXPECT_EQ(shown["zoom"], "4");
  EXPECT_EQ(shown["filtered"], "gap");
}

// --- Real WADs, checked against the test's own reading of them ---

int32_t le32(const Bytes& bytes, size_t at) {
  return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                              static_cast<uint32_t>(bytes[at + 3]) << 24);
}

uint16_t le16(const Bytes& bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }

// n bytes of the file from byte at, as a string.
std::string text_at(const Bytes& bytes, size_t at, size_t n) {
  return {reinterpret_cast<const char*>(bytes.data()) + at, n};
}

struct Lump {
  int32_t offset;
  int32_t size;
  std::string name;
};

std::vector<Lump> directory_of(const Bytes& wad) {
  std::vector<Lump> lumps;
  int32_t count = le32(wad, 4);
  auto at = static_cast<size_t>(le32(wad, 8));
  for (int32_t i = 0; i < count; ++i, at += 16) {
    lumps.push_back({le32(wad, at), le32(wad, at + 4), text_at(wad, at + 8, 8)});
  }
  return lumps;
}

struct Texture {
  std::string name;
  int32_t offset;
  uint8_t width, height, patches, mark;
  bool operator==(const Texture&) const = default;
};

// The name up to its first NUL, as a report shows it.
std::ostream& operator<<(std::ostream& out, const Texture& t) {
  return out << t.name.substr(0, t.name.find('\0')) << "@" << t.offset;
}

std::vector<Texture> textures_of(const Bytes& wad, const Lump& lump) {
  std::vector<Texture> textures;
  auto start = static_cast<size_t>(lump.offset);
  for (int32_t k = 0; k < le32(wad, start); ++k) {
    size_t def = start + static_cast<size_t>(le32(wad, start + 4 + 4 * static_cast<size_t>(k)));
    static const std::set<uint16_t> marked = {5, 6, 11, 12, 13, 14, 15, 177, 178, 255, 256};
    bool one_marked_patch = le16(wad, def + 20) == 1 && marked.count(le16(wad, def + 26)) == 1;
    textures.push_back({text_at(wad, def, 8), static_cast<int32_t>(def),
                        static_cast<uint8_t>(le16(wad, def + 12)), static_cast<uint8_t>(le16(wad, def + 14)),
                        static_cast<uint8_t>(le16(wad, def + 20)), static_cast<uint8_t>(one_marked_patch)});
  }
  return textures;
}

class FreedoomWad : public ::testing::TestWithParam<const char*> {};

TEST_P(FreedoomWad, CompleteRunMatchesTheWad) {
  fs::path wad_path = fs::path(KELDRAVE_FREEDOOM_DIR) / GetParam();
  if (!fs::exists(wad_path)) {
    GTEST_SKIP() << wad_path << " is missing: run scripts/fetch-freedoom to fetch the Freedoom WADs";
  }
  std::ifstream in(wad_path, std::ios::binary);
  Bytes wad((std::istreambuf_iterator<char>(in)), {});
  Scratch dir;
  Result result = run_keldrave(dir.path(), {wad_path.string()});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 10);
  EXPECT_EQ(dir.files(), (std::set<std::string>{"PATCINDX.DAT", "WALLLIST.DAT"}));

  // Every texture once, by name; on equal names TEXTURE2's first, and each
  // lump's textures in their own order.
  std::vector<Lump> lumps = directory_of(wad);
  std::vector<Texture> expected;
  for (const char* name : {"TEXTURE2", "TEXTURE1"}) {
    for (const Lump& lump : lumps) {
      if (lump.name == name) {
        std::vector<Texture> more = textures_of(wad, lump);
        expected.insert(expected.end(), more.begin(), more.end());
      }
    }
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Texture& a, const Texture& b) { return a.name < b.name; });
  Bytes walls = dir.read("WALLLIST.DAT");
  ASSERT_EQ(walls.size(), 16 * expected.size());
  std::vector<Texture> listed;
  for (size_t k = 0; k < walls.size(); k += 16) {
    listed.push_back({text_at(walls, k, 8), le32(walls, k + 8), walls[k + 12], walls[k + 13], walls[k + 14],
                      walls[k + 15]});
  }
  EXPECT_EQ(listed, expected);

  // Every patch record is a lump of the patch's name.
  std::map<std::pair<int32_t, int32_t>, std::set<std::string>> names_at;
  for (const Lump& lump : lumps) names_at[{lump.offset, lump.size}].insert(lump.name);
  const Lump* pnames = nullptr;
  for (const Lump& lump : lumps) {
    if (lump.name == std::string("PNAMES\0\0", 8)) pnames = &lump;
  }
  ASSERT_NE(pnames, nullptr);
  Bytes index = dir.read("PATCINDX.DAT");
  size_t count = le16(wad, static_cast<size_t>(pnames->offset));
  ASSERT_EQ(index.size(), 8 * count);
  for (size_t k = 0; k < count; ++k) {
    auto name_at = static_cast<size_t>(pnames->offset) + 4 + 8 * k;
    std::string name = text_at(wad, name_at, 8);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    std::pair<int32_t, int32_t> record = {le32(index, 8 * k), le32(index, 8 * k + 4)};
    EXPECT_TRUE(names_at[record].count(name)) << "patch " << k << " " << name.c_str();
  }
}

INSTANTIATE_TEST_SUITE_P(Freedoom, FreedoomWad,
                         ::testing::Values("freedoom1.wad", "freedoom2.wad", "freedm.wad"));

}  // namespace
}  // namespace keldrave
