#include "fs/win32_file_system.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "fs/error_code.h"

namespace keldrave {
namespace {

// Every file is opened for others to read, write and delete as well, so that
// the list files can be deleted while they are open, as on POSIX systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool disk_full(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

OVERLAPPED at(int64_t pos) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(static_cast<uint64_t>(pos));
  overlapped.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(pos) >> 32);
  return overlapped;
}

// What one call may move at most.
constexpr size_t kMaxCall = 1u << 30;

struct FileIdentity {
  unsigned long volume = 0;
  unsigned long long index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of a file or folder, or none when there is nothing of that
// name.
std::optional<FileIdentity> identity_of(const std::wstring& name) {
  HANDLE handle =
      CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The folder of a name and its last part: "." for a name without a folder,
// "C:." for the current folder of a drive, "C:\\" and "\\" for roots.
std::pair<std::wstring, std::wstring> folder_and_leaf(const std::wstring& name) {
  size_t cut = name.find_last_of(L"/\\:");
  if (cut == std::wstring::npos) return {L".", name};
  std::wstring leaf = name.substr(cut + 1);
  if (name[cut] == L':') return {name.substr(0, cut + 1) + L".", leaf};
  bool root = cut == 0 || name[cut - 1] == L':';
  return {name.substr(0, root ? cut + 1 : cut), leaf};
}

}  // namespace

int code_from_win32_error(unsigned long error) {
  // A pipe whose reader has gone: Windows says so in three ways.
  if (error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) error = ERROR_BROKEN_PIPE;
  if (error == 1) return 244;
  if (error >= 100 && error <= 103) return static_cast<int>(240 + (error - 100));
  if (error >= 2 && error <= 254) return static_cast<int>(error);
  return 250;
}

std::wstring utf16_from_utf8(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string utf8_from_utf16(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr,
                      nullptr);
  return narrow;
}

Win32FileSystem::~Win32FileSystem() {
  for (const auto& [id, file] : open_) CloseHandle(file.handle);
}

Opened Win32FileSystem::opened(void* handle, Access access) {
  // Only disk files have positions and a size; a console, a pipe or a
  // device is refused here rather than half-read later.
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return {code_from_win32_error(ERROR_INVALID_HANDLE)};
  }
  if (!GetFileInformationByHandle(handle, &info) || !GetFileSizeEx(handle, &size)) {
    int code = code_from_win32_error(GetLastError());
    CloseHandle(handle);
    return {code};
  }
  int id = next_++;
  open_[id] = {handle, info.dwVolumeSerialNumber,
               (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
               access == Access::read_only};
  return {0, id, size.QuadPart};
}

Opened Win32FileSystem::open(const std::string& name, Access access) {
  DWORD rights = access == Access::read_only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  HANDLE handle = CreateFileW(utf16_from_utf8(name).c_str(), rights, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {code_from_win32_error(GetLastError())};
  return opened(handle, access);
}

bool Win32FileSystem::held_read_only(const std::wstring& name) const {
  std::optional<FileIdentity> id = identity_of(name);
  if (!id) return false;
  for (const auto& [handle, file] : open_) {
    if (file.read_only && FileIdentity{file.volume, file.index} == *id) return true;
  }
  return false;
}

Opened Win32FileSystem::create(const std::string& name) {
  std::wstring wide = utf16_from_utf8(name);
  if (held_read_only(wide)) return {kFileInUse};
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {code_from_win32_error(GetLastError())};
  return opened(handle, Access::read_write);
}

Transferred Win32FileSystem::read_at(int handle, int64_t pos, std::span<uint8_t> dst) {
  auto it = open_.find(handle);
  if (it == open_.end()) return {code_from_win32_error(ERROR_INVALID_HANDLE), 0};
  if (pos < 0) return {};
  size_t done = 0;
  while (done < dst.size()) {
    OVERLAPPED overlapped = at(pos + static_cast<int64_t>(done));
    DWORD got = 0;
    auto n = static_cast<DWORD>(std::min(dst.size() - done, kMaxCall));
    if (!ReadFile(it->second.handle, dst.data() + done, n, &got, &overlapped)) {
      DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return {code_from_win32_error(error), 0};
    }
    if (got == 0) break;
    done += got;
  }
  return {0, done};
}

Transferred Win32FileSystem::write_at(int handle, int64_t pos, std::span<const uint8_t> src) {
  auto it = open_.find(handle);
  if (it == open_.end()) return {code_from_win32_error(ERROR_INVALID_HANDLE), 0};
  if (pos < 0) return {code_from_win32_error(ERROR_NEGATIVE_SEEK), 0};
  size_t done = 0;
  while (done < src.size()) {
    OVERLAPPED overlapped = at(pos + static_cast<int64_t>(done));
    DWORD put = 0;
    auto n = static_cast<DWORD>(std::min(src.size() - done, kMaxCall));
    if (!WriteFile(it->second.handle, src.data() + done, n, &put, &overlapped)) {
      DWORD error = GetLastError();
      if (disk_full(error) || done > 0) break;
      return {code_from_win32_error(error), 0};
    }
    if (put == 0) break;
    done += put;
  }
  return {0, done};
}

int Win32FileSystem::close(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return code_from_win32_error(ERROR_INVALID_HANDLE);
  HANDLE file = it->second.handle;
  open_.erase(it);
  return CloseHandle(file) ? 0 : code_from_win32_error(GetLastError());
}

int Win32FileSystem::remove(const std::string& name) {
  return DeleteFileW(utf16_from_utf8(name).c_str()) ? 0 : code_from_win32_error(GetLastError());
}

std::string Win32FileSystem::reason(int code) const {
  // Only disk files are opened: anything else was refused with this code.
  if (code == code_from_win32_error(ERROR_INVALID_HANDLE)) return "not an ordinary file";
  // Windows' numbers are folded as error numbers are.
  auto error = static_cast<DWORD>(errno_from_code(code));
  if (error == 0) return "an error that the system numbers above 254";
  // In the user's language; the line end that Windows adds goes.
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "Windows error " + std::to_string(error);
  std::wstring words(text, n);
  LocalFree(text);
  while (!words.empty() &&
         (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  return utf8_from_utf16(words);
}

std::string Win32FileSystem::current_directory() const {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(n, L'\0');
  n = GetCurrentDirectoryW(n, path.data());
  path.resize(n);
  return utf8_from_utf16(path);
}

std::vector<std::string> Win32FileSystem::names_in_current_directory() const { return {}; }

bool Win32FileSystem::same_file(const std::string& a, const std::string& b) const {
  std::wstring first = utf16_from_utf8(a);
  std::wstring second = utf16_from_utf8(b);
  std::optional<FileIdentity> first_id = identity_of(first);
  std::optional<FileIdentity> second_id = identity_of(second);
  if (first_id || second_id) return first_id && second_id && *first_id == *second_id;
  auto [folder_a, leaf_a] = folder_and_leaf(first);
  auto [folder_b, leaf_b] = folder_and_leaf(second);
  // Windows compares names without regard to letter case.
  if (leaf_a.empty() || CompareStringOrdinal(leaf_a.c_str(), -1, leaf_b.c_str(), -1, TRUE) != CSTR_EQUAL) {
    return false;
  }
  std::optional<FileIdentity> folder_a_id = identity_of(folder_a);
  return folder_a_id && folder_a_id == identity_of(folder_b);
}

}  // namespace keldrave
