// The run's side of the file layer: the pending failure, the check that
// turns it into the runtime-error report, console statements through a
// 128-byte buffer, and the stops.
//
// File operations (RecordFile, WadFile) never throw on failure: they record a
// code here and return, and the run decides at its next check whether to
// stop. A stop (the report, the read error, the keyboard interrupt) throws
// Stop, which only the run function catches.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fs/file_system.h"
#include "io/place.h"
#include "io/stop.h"

namespace keldrave {

// Failure codes of the file layer's own; any other code is the operating
// system's (fs/error_code.h).
inline constexpr int kShortRecord = 100;  // a record read found fewer bytes
inline constexpr int kShortWrite = 101;   // a write put out fewer bytes
inline constexpr int kNotOpen = 103;      // the file is not open

inline constexpr int kInterruptStatus = 255;

class RecordFile;

class Runtime {
 public:
  Runtime(FileSystem& fs, Console& console) : fs_(fs), console_(console) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  FileSystem& file_system() { return fs_; }

  // The code of the latest failure not yet taken; 0 when none.
  int failure() const { return failure_; }
  // A file operation failed with this code. It replaces any code before it.
  void record_failure(int code) { failure_ = code; }
  // Gives the pending code and clears it.
  int take_status();

  // Ends the run with the runtime-error report when a failure is pending.
  void check(Place place);

  // Write statements. While a failure is pending they write nothing.
  void write(std::string_view text);
  void writeln(std::string_view text = {});
  // The one statement that writes whatever is pending.
  void writeln_regardless(std::string_view text);
  // A line to standard error, outside the transcript.
  void warn(std::string_view line);

  // Stops the run with the keyboard interrupt when the user has pressed Ctrl-C.
  void poll_interrupt();
  // Ends the run with this exit status, without a report.
  [[noreturn]] void stop(int status);
  // What the end of every run does last: the console buffer goes out,
  // failures or not.
  void write_out_at_end();

 private:
  void statement(std::string_view text, bool line_end, bool regardless);
  void put(std::string_view text);
  void write_out();
  void write_directly(std::span<const uint8_t> bytes);

  FileSystem& fs_;
  Console& console_;
  int failure_ = 0;
  std::array<uint8_t, 128> buffer_{};
  size_t used_ = 0;
};

}  // namespace keldrave
