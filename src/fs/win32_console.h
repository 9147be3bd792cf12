// Standard output and standard error of a Windows process, and Ctrl-C.
#pragma once

#include "fs/file_system.h"

namespace keldrave {

// Whether keldrave.exe, at its end, waits for Enter before its console
// window closes: only when the window is its alone (started from Explorer,
// by a double-click say) and none of its standard streams is redirected;
// never from a command prompt, a script, or a shortcut with redirected
// streams, whose window stays or whose caller goes on.
bool waits_before_closing(unsigned processes_on_console, bool input_is_console, bool output_is_console,
                          bool error_is_console);

class Win32Console : public Console {
 public:
  // Looks once whether standard output is the console.
  Win32Console();
  // The handler of Ctrl-C and Ctrl-Break, for main() to install on the thread
  // that runs: once the key is pressed, it cancels each write of that thread
  // that waits (CancelSynchronousIo), however shortly before the wait the key
  // came.
  static void install_interrupt_handler();
  // In a window of its own, says "Press Enter to close this window." on
  // standard error and waits for Enter, so that its user can read what the
  // run wrote before the window goes.
  void hold_window_if_alone();

  bool is_terminal() const override { return terminal_; }
  IoResult write_out(std::span<const uint8_t> src) override;
  bool warn(std::string_view line) override;
  bool error_is_terminal() const override { return error_terminal_; }
  bool warn_text(std::string_view text) override;
  bool writes_to(Stream stream, const std::string& name) const override;
  // The volume serial number and file ID of a stream that is a disk file.
  std::optional<FileId> file_of(Stream stream) const override;
  bool interrupted() const override;

 private:
  void* out_;  // a Win32 HANDLE
  void* err_;
  bool terminal_ = false;
  bool error_terminal_ = false;
};

}  // namespace keldrave
