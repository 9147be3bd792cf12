// Standard output and standard error of the process, and Ctrl-C.
#pragma once

#include "fs/file_system.h"

namespace keldrave {

class PosixConsole : public Console {
 public:
  // Looks once whether standard output is a character device, and installs
  // the handler of the keyboard interrupt. Ignores SIGPIPE, so that a closed
  // pipe on standard output is a write failure with a code, not a kill.
  PosixConsole();

  bool is_char_device() const override { return char_device_; }
  Transferred write_out(std::span<const uint8_t> src) override;
  void warn(std::string_view line) override;
  bool interrupted() const override;

 private:
  bool char_device_ = false;
};

}  // namespace keldrave
