// What a failed file operation was: the code that the runtime-error report
// and the exit status carry, and what a person needs to know of it.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "fs/file_system.h"

namespace keldrave {

// Failure codes of the file layer's own; any other code is the operating
// system's (fs/error_code.h).
inline constexpr int kShortRecord = 100;  // a record read found fewer bytes
inline constexpr int kShortWrite = 101;   // a write put out fewer bytes
inline constexpr int kNotOpen = 103;      // the file is not open

// refuse: the run refuses to write the file at all; the reason says why,
// after the file's name.
enum class Operation { open, create, read, write, close, remove, allocate, lock, refuse };

// The name that failures on standard output give as their file.
inline constexpr const char* kStandardOutput = "standard output";

// Of a write that came up short (kShortWrite): what the system said, and how
// many bytes of how many went out in the call that came up short.
struct ShortWrite {
  int cause = 0;  // a failure code, such as a full disk's; 0 when none was given
  size_t put = 0;
  size_t given = 0;
  friend bool operator==(const ShortWrite&, const ShortWrite&) = default;
};

struct Failure {
  Failure() = default;
  Failure(int failure_code, Operation failed, std::string failed_file, const ShortWrite& short_by = {},
          std::string own_reason = {})
      : code(failure_code),
        operation(failed),
        file(std::move(failed_file)),
        short_write(short_by),
        reason(std::move(own_reason)) {}

  int code = 0;  // 0: no failure
  Operation operation = Operation::write;
  std::string file;        // as the user gave it or the run named it
  ShortWrite short_write;  // for kShortWrite
  // Why, in keldrave's own words, where the run refuses an operation itself;
  // empty: the code says why.
  std::string reason{};
  // Where the file is looked up, for the words that say what it is now;
  // empty: by its name as given.
  FileAt at{};
  friend bool operator==(const Failure&, const Failure&) = default;
};

// What a read of an input file gave: the bytes delivered, and its failure
// (code 0: none). The failure travels here alone: the call that makes it a
// runtime error records it (Runtime::check(place, read)), and a stop for
// input that cannot be read carries it in its words (io/stop.h).
struct ReadOutcome {
  size_t count = 0;
  Failure failure;
  bool failed() const { return failure.code != 0; }
};

}  // namespace keldrave
