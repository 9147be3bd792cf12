// A console held in memory, for tests and fuzzing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fs/file_system.h"

namespace keldrave {

class MemoryConsole : public Console {
 public:
  std::string out;             // what reached standard output
  std::string err;             // standard error, one line per warning
  std::vector<size_t> writes;  // the size of each write to standard output
  bool terminal = false;
  bool error_terminal = false;
  // Standard output takes this many more bytes, then fails with full_code
  // (0: comes up short, as a full disk does).
  std::optional<size_t> space_left;
  int full_code = 0;
  // Set when the user has pressed Ctrl-C; or press it once the program has
  // looked this many times whether it was pressed.
  bool interrupt = false;
  std::optional<size_t> interrupt_after_looks;
  mutable size_t looks = 0;
  // Standard output cannot take more once it has taken this many bytes (a
  // pipe that nobody reads), and the user presses Ctrl-C while it waits.
  std::optional<size_t> waits_after;
  // Standard error cannot take more once it holds this many bytes, and the
  // user presses Ctrl-C while it waits.
  std::optional<size_t> error_waits_after;
  // The next this many writes to standard output are cut off by a signal
  // that is not Ctrl-C before any byte goes out.
  size_t signals = 0;
  // The files that standard output and standard error go to, by name; none
  // when they go to the console.
  std::optional<std::string> output_file;
  std::optional<std::string> error_file;
  // The identities of those files (MemoryFileSystem::file_id()), which stay
  // theirs when another program renames them during the run.
  std::optional<FileId> output_id;
  std::optional<FileId> error_id;

  bool is_terminal() const override { return terminal; }
  IoResult write_out(std::span<const uint8_t> src) override;
  bool warn(std::string_view line) override;
  bool error_is_terminal() const override { return error_terminal; }
  bool warn_text(std::string_view text) override;
  bool writes_to(Stream stream, const std::string& name) const override;
  std::optional<FileId> file_of(Stream stream) const override {
    return stream == Stream::output ? output_id : error_id;
  }
  bool interrupted() const override;
};

}  // namespace keldrave
