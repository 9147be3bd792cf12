// The in-memory file system and the operating system's behind one face, so
// that one table of cases runs on both. Names are those of files in a
// directory of the backend's own; path() gives what to hand the file system.
#pragma once

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "testing/memory_file_system.h"
#include "testing/temp_folder.h"

namespace keldrave {

class MemoryBackend {
 public:
  static constexpr const char* kName = "memory";
  // What differs from system to system.
  static constexpr int kIsADirectory = EISDIR;
  static constexpr bool kDeletedNameStaysWhileOpen = false;
  static constexpr int kSymbolicLinkRefused = ELOOP;
  static constexpr int kFolderBusy = EWOULDBLOCK;

  FileSystem& fs() { return fs_; }
  std::string path(const std::string& name) const { return name; }
  void put(const std::string& name, const Bytes& bytes) { fs_.put(name, bytes); }
  Bytes contents(const std::string& name) const { return fs_.contents(name); }
  bool exists(const std::string& name) const { return fs_.exists(name); }
  void make_directory(const std::string& name) { fs_.make_directory(name); }
  // Renames a folder, as another program may while a run holds it.
  void rename_folder(const std::string& from, const std::string& to) { fs_.rename_folder(from, to); }
  void make_dangling_link(const std::string& name) { fs_.make_dangling_link(name); }
  void make_link(const std::string& name, const std::string& target) { fs_.make_link(name, target); }
  std::string make_symbolic_link(const std::string& name, const std::string& target) {
    fs_.make_symbolic_link(name, target);
    return {};
  }
  void cut(const std::string& name, size_t size) { fs_.cut(name, size); }
  // Leaves room for this many more bytes of file data; an empty string, or
  // why it cannot.
  std::string limit_space(size_t bytes) {
    fs_.set_space_left(bytes);
    return {};
  }

 private:
  MemoryFileSystem fs_;
};

// A temporary directory of the operating system, removed at the end. On
// POSIX systems a limit on the space mounts a small tmpfs on it, which takes
// root; Windows has no such thing here.
class OsBackend {
 public:
  static constexpr const char* kName = "os";
#ifdef _WIN32
  // Opening a directory is "access denied", and a file deleted while open
  // keeps its name until the last handle on it closes.
  static constexpr int kIsADirectory = 5;
  static constexpr bool kDeletedNameStaysWhileOpen = true;
  // ERROR_STOPPED_ON_SYMLINK (681) folds to 250; ERROR_BUSY.
  static constexpr int kSymbolicLinkRefused = 250;
  static constexpr int kFolderBusy = 170;
#else
  static constexpr int kIsADirectory = EISDIR;
  static constexpr bool kDeletedNameStaysWhileOpen = false;
  static constexpr int kSymbolicLinkRefused = ELOOP;
  static constexpr int kFolderBusy = EWOULDBLOCK;
#endif

  OsBackend();
  OsBackend(const OsBackend&) = delete;
  OsBackend& operator=(const OsBackend&) = delete;
  ~OsBackend();

  FileSystem& fs() { return *fs_; }
  std::string path(const std::string& name) const { return dir_.path().string() + "/" + name; }
  void put(const std::string& name, const Bytes& bytes) const;
  Bytes contents(const std::string& name) const;
  bool exists(const std::string& name) const;
  void make_directory(const std::string& name) const;
  void rename_folder(const std::string& from, const std::string& to) const;
  // Where links cannot be made (Windows, without a privilege), the name
  // stays missing, which opens alike.
  void make_dangling_link(const std::string& name) const;
  // A second name of an existing file (a hard link, which every system makes).
  void make_link(const std::string& name, const std::string& target) const;
  // A symbolic link to the target, a name in this directory; an empty
  // string, or why it cannot be made (Windows, without a privilege).
  std::string make_symbolic_link(const std::string& name, const std::string& target) const;
  // Cuts a file to this size, as another program may.
  void cut(const std::string& name, size_t size) const;
  // Space is counted in pages of 4096 bytes here.
  std::string limit_space(size_t bytes);

 private:
  TempFolder dir_{"fs"};
  bool mounted_ = false;
  std::unique_ptr<FileSystem> fs_;
};

}  // namespace keldrave
