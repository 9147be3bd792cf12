#include "fs/win32_console.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "fs/error_code.h"
#include "fs/win32_file_system.h"

namespace keldrave {
namespace {

std::atomic<bool> keyboard_interrupt{false};
// Set while the running thread writes to a standard stream.
std::atomic<bool> writing{false};
HANDLE running_thread = nullptr;

// Runs on a thread of its own: the run sees the flag at its next look. The
// thread stays, and cancels every write of the running thread that it finds
// under way from then on, so that no write waits after Ctrl-C; the process
// ends it when it ends.
BOOL WINAPI on_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (keyboard_interrupt.exchange(true)) return TRUE;
  for (;;) {
    if (writing) CancelSynchronousIo(running_thread);
    Sleep(5);
  }
}

// One WriteFile to a standard stream; ERROR_OPERATION_ABORTED when Ctrl-C
// cancelled it.
bool write_file(HANDLE handle, const void* data, DWORD size, DWORD* put) {
  writing = true;
  BOOL written = WriteFile(handle, data, size, put, nullptr);
  writing = false;
  return written != 0;
}

// The same file ID, on the same volume where both handles say which: Wine
// gives a standard stream's file ID, but no volume serial number (0).
bool same_file(HANDLE a, HANDLE b) {
  FILE_ID_INFO of_a{};
  FILE_ID_INFO of_b{};
  return GetFileInformationByHandleEx(a, FileIdInfo, &of_a, sizeof of_a) &&
         GetFileInformationByHandleEx(b, FileIdInfo, &of_b, sizeof of_b) &&
         std::memcmp(&of_a.FileId, &of_b.FileId, sizeof of_a.FileId) == 0 &&
         (of_a.VolumeSerialNumber == of_b.VolumeSerialNumber || of_a.VolumeSerialNumber == 0 ||
          of_b.VolumeSerialNumber == 0);
}

}  // namespace

Win32Console::Win32Console() : out_(GetStdHandle(STD_OUTPUT_HANDLE)), err_(GetStdHandle(STD_ERROR_HANDLE)) {
  // The bytes go out as they are, through WriteFile: CR LF stays CR LF and
  // the byte 0xF9 one byte, whatever the console's code page.
  // NUL and the serial ports are character devices too, but no console.
  DWORD mode = 0;
  terminal_ = GetConsoleMode(out_, &mode) != 0;
  error_terminal_ = GetConsoleMode(err_, &mode) != 0;
}

void Win32Console::install_interrupt_handler() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &running_thread, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(on_interrupt, TRUE);
}

bool waits_before_closing(unsigned processes_on_console, bool input_is_console, bool output_is_console,
                          bool error_is_console) {
  return processes_on_console == 1 && input_is_console && output_is_console && error_is_console;
}

void Win32Console::hold_window_if_alone() {
  std::array<DWORD, 2> processes{};
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  auto is_console = [](HANDLE handle) { return GetFileType(handle) == FILE_TYPE_CHAR; };
  if (!waits_before_closing(GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())),
                            is_console(in), is_console(out_), is_console(err_))) {
    return;
  }
  static_cast<void>(warn("Press Enter to close this window."));
  char c = 0;
  DWORD got = 0;
  while (ReadFile(in, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
  }
}

IoResult Win32Console::write_out(std::span<const uint8_t> src) {
  DWORD put = 0;
  if (write_file(out_, src.data(), static_cast<DWORD>(src.size()), &put)) return {0, put};
  DWORD error = GetLastError();
  if (error == ERROR_OPERATION_ABORTED && keyboard_interrupt) return {code_from_errno(EINTR), 0};
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
    return {0, 0, code_from_win32_error(error)};
  return {code_from_win32_error(error), 0};
}

bool Win32Console::warn(std::string_view line) {
  std::string text(line);
  text += "\n";  // as on every system: the warnings are the same bytes
  return warn_text(text);
}

bool Win32Console::warn_text(std::string_view given) {
  const std::string text(given);
  // A console shows UTF-16 whatever its code page: the system's words in the
  // user's language, and names beyond ASCII, appear as they are. Redirected,
  // the line goes out as UTF-8.
  if (DWORD mode = 0; GetConsoleMode(err_, &mode)) {
    std::wstring wide = utf16_from_utf8(text);
    DWORD put = 0;
    WriteConsoleW(err_, wide.data(), static_cast<DWORD>(wide.size()), &put, nullptr);
    return true;
  }
  size_t done = 0;
  while (done < text.size()) {
    DWORD put = 0;
    if (!write_file(err_, text.data() + done, static_cast<DWORD>(text.size() - done), &put)) {
      // Cancelled by the handler of Ctrl-C: the run ends.
      return !(GetLastError() == ERROR_OPERATION_ABORTED && keyboard_interrupt);
    }
    if (put == 0) return true;
    done += put;
  }
  return true;
}

bool Win32Console::writes_to(Stream stream, const std::string& name) const {
  HANDLE handle = stream == Stream::output ? out_ : err_;
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  HANDLE file =
      CreateFileW(utf16_from_utf8(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool same = same_file(handle, file);
  CloseHandle(file);
  return same;
}

std::optional<FileId> Win32Console::file_of(Stream stream) const {
  HANDLE handle = stream == Stream::output ? out_ : err_;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
    return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool Win32Console::interrupted() const { return keyboard_interrupt; }

}  // namespace keldrave
