// One run of the program, from the command-line arguments to the exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fs/file_system.h"
#include "io/runtime.h"

namespace keldrave {

// The exit status after the usage text.
inline constexpr int kUsageStatus = 1;
// The exit status after "Error reading DOOM.WAD".
inline constexpr int kReadErrorStatus = 1;

// What the run does when the WAD cannot deliver what it points to: writes
// "Error reading DOOM.WAD", whatever failure is pending, and ends the run
// with kReadErrorStatus.
[[noreturn]] void read_error_stop(Runtime& runtime);

// How a run ended: its exit status, and the words of its stop for standard
// error, one line each.
struct RunEnd {
  int status = 0;
  std::vector<std::string> words;
};

// The end of a run, or in the tests of a part of one, as run() makes it:
// part runs and gives the status. A stop ends it: the input that cannot be
// read with the read error, a failed allocation with a runtime error, each
// stop with its status and its words, which name the WAD as wad (read when
// they are made). Last the console's buffer goes out, and its failure fails
// a run that went well. With text_only (help or version text), a reader
// that went away and cut the text off is worded nowhere.
RunEnd run_to_end(Runtime& runtime, const std::function<int()>& part, const std::string& wad,
                  bool text_only = false);

// args are the arguments after the program's name (app/arguments.h). The
// output files are created in the file system's current directory, or in
// the folder of -o.
int run(const std::vector<std::string>& args, FileSystem& fs, Console& console);
// The same run on a runtime that the caller has made.
int run(const std::vector<std::string>& args, Runtime& runtime);

// Every place of the program, part by part, each in the order of its spots.
std::vector<NamedPlace> all_places();

}  // namespace keldrave
