// How the end-to-end tests check a run of the program under test: its words
// on standard error, and its outcome against that of a run in memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "testing/bytes.h"
#include "testing/process.h"

namespace keldrave::e2e {

// Standard error as expected: {dir} stands for the directory of the run. On
// Windows the system's reasons are its own words, so there each line is
// only checked to be one of keldrave's, as many as expected.
void expect_words(const std::string& err, std::string expected, const std::filesystem::path& dir);

// The outcome of a run in memory, where DOOM.WAD and the files of `before`
// are all there is, to compare with the built program's.
struct Expected {
  int status;
  std::string out;
  std::map<std::string, Bytes> files;
  std::string err;  // in strerror's words
};

Expected in_memory(const std::map<std::string, Bytes>& before, std::optional<size_t> disk_space = {},
                   bool stdout_closed = false);

// The status, the transcript, and the files in dir, as in memory.
void expect_as_in_memory(const std::filesystem::path& dir, const Result& result, const Expected& expected);

}  // namespace keldrave::e2e
