// The file system of Windows, through the Win32 API. Names are UTF-8 inside
// the program and UTF-16 towards Windows.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "fs/file_system.h"

namespace keldrave {

// A Windows error number (GetLastError) as a failure code from 2 to 254,
// folded as the POSIX error numbers are (fold_error_number() in
// fs/error_code.h). A pipe whose reader has gone is always 109
// (ERROR_BROKEN_PIPE). A full disk is no code: the write comes up short.
int code_from_win32_error(unsigned long error);

std::wstring utf16_from_utf8(const std::string& text);
std::string utf8_from_utf16(const std::wstring& text);

class Win32FileSystem : public FileSystem {
 public:
  Win32FileSystem() = default;
  Win32FileSystem(const Win32FileSystem&) = delete;
  Win32FileSystem& operator=(const Win32FileSystem&) = delete;
  // Closes what the run left open, as the end of the process would.
  ~Win32FileSystem() override;

  OpenResult open_in(int folder, const std::string& name, Access access) override;
  OpenResult create_in(int folder, const std::string& name) override;
  OpenResult open_to_write_in(int folder, const std::string& name) override;
  int cut_to(int handle, int64_t size) override;
  IoResult read_at(int handle, int64_t pos, std::span<uint8_t> dst) override;
  IoResult write_at(int handle, int64_t pos, std::span<const uint8_t> src) override;
  int close(int handle) override;
  int remove_in(int folder, const std::string& name) override;
  // The name opened to delete it, a reparse point itself and not what it
  // names, and marked for deletion on that handle (FileDispositionInfo) when
  // it is the handle's file: nothing can come between the look and the
  // remove.
  bool remove_own_in(int folder, const std::string& name, int handle) override;
  std::optional<FileId> id_of(int handle) const override;
  int64_t size_now(int handle) override;
  bool is_symbolic_link_in(int folder, const std::string& name) const override;
  FileKind kind_in(int folder, const std::string& name) const override;
  // The folder opened without delete sharing, so that Windows refuses to
  // rename it, or to put another in its place, while it is held: names in
  // it are its path and the name.
  FolderResult hold_folder(const std::string& path) override;
  int make_folder(const std::string& path) override;
  // A named mutex of the held folder's volume serial number and file ID,
  // a handle of its own: the first run makes it, a second finds it there
  // (ERROR_BUSY). Windows lets it go with the last handle on it, when the
  // process ends however it ends.
  LockResult lock_folder(int folder) override;
  int locked_by_another_run(const std::string& path) override;
  // A named mutex of the file's folder, as lock_folder's, and of its name
  // as Windows compares names: the file itself is not needed.
  LockResult lock_file(const std::string& name) override;
  std::string reason(int code) const override;
  FileKind kind_of(const std::string& name) const override;
  std::string current_directory() const override;
  std::vector<std::string> names_in_current_directory() const override;
  std::vector<std::string> names_in(const std::string& folder) const override;
  bool same_file(const std::string& a, const std::string& b) const override;

 private:
  struct Open {
    void* handle;  // a Win32 HANDLE
    unsigned long volume;
    unsigned long long index;
    bool read_only;
  };
  bool held_read_only(const std::wstring& name) const;
  // The path of a name in a folder handle, for Windows.
  std::wstring path_in(int folder, const std::string& name) const;
  OpenResult opened(void* handle, Access access);
  int add(void* handle, unsigned long volume, unsigned long long index, bool read_only);
  // A named mutex made without taking it, as a lock: the first run makes it,
  // a later one finds it there (held elsewhere).
  LockResult named_lock(const std::wstring& name, unsigned long volume, unsigned long long index);

  std::map<int, Open> open_;
  // Held folders: their paths, for the names in them.
  std::map<int, std::wstring> folders_;
  // Locks: this run's own.
  std::set<int> locks_;
  int next_ = 3;
};

}  // namespace keldrave
