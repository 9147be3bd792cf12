#include "fs/win32_console.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "fs/win32_file_system.h"

namespace keldrave {
namespace {

std::atomic<bool> keyboard_interrupt{false};

// Runs on a thread of its own: the run sees the flag at its next look.
BOOL WINAPI on_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  keyboard_interrupt = true;
  return TRUE;
}

}  // namespace

Win32Console::Win32Console() : out_(GetStdHandle(STD_OUTPUT_HANDLE)), err_(GetStdHandle(STD_ERROR_HANDLE)) {
  // The bytes go out as they are, through WriteFile: CR LF stays CR LF and
  // the byte 0xF9 one byte, whatever the console's code page.
  char_device_ = GetFileType(out_) == FILE_TYPE_CHAR;
}

void Win32Console::install_interrupt_handler() { SetConsoleCtrlHandler(on_interrupt, TRUE); }

Transferred Win32Console::write_out(std::span<const uint8_t> src) {
  DWORD put = 0;
  if (WriteFile(out_, src.data(), static_cast<DWORD>(src.size()), &put, nullptr)) return {0, put};
  DWORD error = GetLastError();
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return {0, 0};
  return {code_from_win32_error(error), 0};
}

void Win32Console::warn(std::string_view line) {
  std::string text(line);
  text += "\n";  // as on every system: the warnings are the same bytes
  size_t done = 0;
  while (done < text.size()) {
    DWORD put = 0;
    if (!WriteFile(err_, text.data() + done, static_cast<DWORD>(text.size() - done), &put, nullptr) ||
        put == 0) {
      return;
    }
    done += put;
  }
}

bool Win32Console::interrupted() const { return keyboard_interrupt; }

}  // namespace keldrave
