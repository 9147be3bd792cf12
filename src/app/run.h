// One run of the program, from the command-line arguments to the exit status.
#pragma once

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

// args are the arguments after the program's name (app/arguments.h). The
// output files are created in the file system's current directory, or in
// the folder of -o.
int run(const std::vector<std::string>& args, FileSystem& fs, Console& console);
// The same run on a runtime that the caller has made.
int run(const std::vector<std::string>& args, Runtime& runtime);

// Every place of the program, part by part, each in the order of its spots.
std::vector<NamedPlace> all_places();

}  // namespace keldrave
