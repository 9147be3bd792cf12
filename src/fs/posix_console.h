// Standard output and standard error of the process, and Ctrl-C.
#pragma once

#include <sys/types.h>

#include "fs/file_system.h"

namespace keldrave {

// Which of standard output and standard error were closed when the program
// started.
struct ClosedStreams {
  bool output = false;
  bool error = false;
};

class PosixConsole : public Console {
 public:
  // Opens /dev/null read-only on each of descriptors 0, 1 and 2 that is
  // closed, so that no file the run opens takes one of their numbers and
  // receives console text; a write there still fails with EBADF, as on the
  // closed descriptor. For main(), before anything opens a file.
  static ClosedStreams fill_closed_descriptors();
  // What a run needs of the process's signals, for main() to install: a
  // handler of the keyboard interrupt; SIGPIPE ignored, so that a closed
  // pipe on standard output is a write failure with a code, not a kill; and
  // SIGXFSZ ignored, so that a limit on the size of files is a short write.
  static void install_signal_handlers();

  // Looks once at standard output and standard error: whether standard
  // output is a terminal, which stream may make a write wait, and
  // which is an ordinary file.
  explicit PosixConsole(ClosedStreams closed = {});

  bool is_terminal() const override { return terminal_; }
  // Ctrl-C ends a write that waits at once, however shortly before the wait
  // it came (HACKING.md says how).
  IoResult write_out(std::span<const uint8_t> src) override;
  bool warn(std::string_view line) override;
  bool error_is_terminal() const override { return error_terminal_; }
  bool warn_text(std::string_view text) override;
  bool writes_to(Stream stream, const std::string& name) const override;
  std::optional<FileId> file_of(Stream stream) const override;
  bool interrupted() const override;

 private:
  // What a standard stream goes to.
  struct StreamFile {
    bool may_wait = true;  // a pipe, a socket or a terminal; not a file or a block device
    bool ordinary = false;
    dev_t device = 0;
    ino_t inode = 0;
  };
  static StreamFile look_at(int fd);

  StreamFile output_;
  StreamFile error_;
  bool terminal_ = false;
  bool error_terminal_ = false;
};

}  // namespace keldrave
