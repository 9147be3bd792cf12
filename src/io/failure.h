// What a failed file operation was: the code that the runtime-error report
// and the exit status carry, and what a person needs to know of it.
#pragma once

#include <string>

namespace keldrave {

// Failure codes of the file layer's own; any other code is the operating
// system's (fs/error_code.h).
inline constexpr int kShortRecord = 100;  // a record read found fewer bytes
inline constexpr int kShortWrite = 101;   // a write put out fewer bytes
inline constexpr int kNotOpen = 103;      // the file is not open

enum class Operation { open, create, read, write, close, remove, allocate };

// The name that failures on standard output give as their file.
inline constexpr const char* kStandardOutput = "standard output";

struct Failure {
  int code = 0;  // 0: no failure
  Operation operation = Operation::write;
  std::string file;  // as the user gave it or the run named it
  // Why, in keldrave's own words, where the run refuses an operation itself;
  // empty: the code says why.
  std::string reason{};
};

}  // namespace keldrave
