// The file system of the operating system, through POSIX calls.
#pragma once

#include <sys/types.h>

#include <map>

#include "fs/file_system.h"

namespace keldrave {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;
  // Closes what the run left open, as the end of the process would.
  ~PosixFileSystem() override;

  OpenResult open_in(int folder, const std::string& name, Access access) override;
  OpenResult create_in(int folder, const std::string& name) override;
  OpenResult open_to_write_in(int folder, const std::string& name) override;
  int cut_to(int handle, int64_t size) override;
  IoResult read_at(int handle, int64_t pos, std::span<uint8_t> dst) override;
  IoResult write_at(int handle, int64_t pos, std::span<const uint8_t> src) override;
  int close(int handle) override;
  int remove_in(int folder, const std::string& name) override;
  // fstatat() without following a link, then unlinkat(), when the name is
  // the handle's file.
  bool remove_own_in(int folder, const std::string& name, int handle) override;
  std::optional<FileId> id_of(int handle) const override;
  int64_t size_now(int handle) override;
  bool is_symbolic_link_in(int folder, const std::string& name) const override;
  FileKind kind_in(int folder, const std::string& name) const override;
  // The folder opened read-only; one that may be searched but not read
  // (mode 0333) for search only, which no lock can take.
  FolderResult hold_folder(const std::string& path) override;
  int make_folder(const std::string& path) override;
  // flock() on the held folder's descriptor, through a duplicate of it that
  // is the lock's handle: the kernel lets it go when the process ends,
  // however it ends.
  LockResult lock_folder(int folder) override;
  int locked_by_another_run(const std::string& path) override;
  // flock() on the file, opened read-only without following a link, and
  // made when there is none; the file's descriptor is the handle of one
  // made and not locked.
  LockResult lock_file(const std::string& name) override;
  std::string reason(int code) const override;
  FileKind kind_of(const std::string& name) const override;
  std::string current_directory() const override;
  std::vector<std::string> names_in_current_directory() const override;
  std::vector<std::string> names_in(const std::string& folder) const override;
  bool same_file(const std::string& a, const std::string& b) const override;

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
    bool read_only;
  };
  bool held_read_only(int folder, const std::string& name) const;
  OpenResult opened(int fd, Access access);
  // The descriptor of a folder handle: AT_FDCWD for kAsGiven.
  static int at(int folder);

  std::map<int, Identity> open_;
  // Held folders: why no lock can take the descriptor (0: one can).
  std::map<int, int> folders_;
  // Locks: the folder each locks.
  std::map<int, Identity> locks_;
};

}  // namespace keldrave
