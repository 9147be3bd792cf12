// Whole runs on the in-memory file system, and parts of runs, for the tests.
#pragma once

#include <string>
#include <vector>

#include "app/run.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/write_mode.h"

namespace keldrave {

struct RunOutcome {
  int status;
  std::string out;
  std::string err;
};

inline RunOutcome run_in_memory(MemoryFileSystem& fs, MemoryConsole& console,
                                const std::vector<std::string>& args = {},
                                WriteMode write_mode = WriteMode::behind) {
  Runtime runtime(fs, console);
  set_write_mode(runtime, write_mode);
  int status = run(args, runtime);
  return {status, console.out, console.err};
}

inline RunOutcome run_in_memory(MemoryFileSystem& fs, const std::vector<std::string>& args = {}) {
  MemoryConsole console;
  return run_in_memory(fs, console, args);
}

// Runs part of a run and ends it as the run function does (run_to_end()):
// a stop gives its status, input that cannot be read ends in the read error,
// and the console buffer goes out. Gives 0 when f returns.
template <typename F>
int run_phase(Runtime& runtime, F f) {
  return run_to_end(
             runtime,
             [&] {
               f();
               return 0;
             },
             "DOOM.WAD")
      .status;
}

// The text with each line end shown as "|".
inline std::string lines(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      shown += '|';
      ++i;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

}  // namespace keldrave
