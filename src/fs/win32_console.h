// Standard output and standard error of a Windows process, and Ctrl-C.
#pragma once

#include "fs/file_system.h"

namespace keldrave {

class Win32Console : public Console {
 public:
  // Looks once whether standard output is a character device (the console).
  Win32Console();
  // The handler of Ctrl-C and Ctrl-Break, for main() to install.
  static void install_interrupt_handler();

  bool is_char_device() const override { return char_device_; }
  Transferred write_out(std::span<const uint8_t> src) override;
  void warn(std::string_view line) override;
  bool interrupted() const override;

 private:
  void* out_;  // a Win32 HANDLE
  void* err_;
  bool char_device_ = false;
};

}  // namespace keldrave
