// Standard output and standard error of the process, and Ctrl-C.
#pragma once

#include "fs/file_system.h"

namespace keldrave {

class PosixConsole : public Console {
 public:
  // Looks once whether standard output is a character device.
  PosixConsole();
  // What a run needs of the process's signals, for main() to install: a
  // handler of the keyboard interrupt, and SIGPIPE ignored, so that a closed
  // pipe on standard output is a write failure with a code, not a kill.
  static void install_signal_handlers();

  bool is_char_device() const override { return char_device_; }
  Transferred write_out(std::span<const uint8_t> src) override;
  void warn(std::string_view line) override;
  bool interrupted() const override;

 private:
  bool char_device_ = false;
};

}  // namespace keldrave
