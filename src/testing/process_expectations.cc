#include "testing/process_expectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/run_in_memory.h"
#include "testing/scratch.h"

namespace keldrave::e2e {

namespace fs = std::filesystem;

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

Expected in_memory(const std::map<std::string, Bytes>& before, std::optional<size_t> disk_space,
                   bool stdout_closed) {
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

}  // namespace keldrave::e2e
