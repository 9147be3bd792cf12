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

  OpenResult open(const std::string& name, Access access) override;
  OpenResult create(const std::string& name) override;
  IoResult read_at(int handle, int64_t pos, std::span<uint8_t> dst) override;
  IoResult write_at(int handle, int64_t pos, std::span<const uint8_t> src) override;
  int close(int handle) override;
  int remove(const std::string& name) override;
  int64_t size_now(int handle) override;
  bool is_symbolic_link(const std::string& name) const override;
  // flock() on the folder itself, opened read-only: the kernel lets it go
  // when the process ends, however it ends.
  LockResult lock_folder(const std::string& folder) override;
  // flock() on the file, opened read-only without following a link, and
  // made when there is none.
  LockResult lock_file(const std::string& name) override;
  std::string reason(int code) const override;
  FileKind kind_of(const std::string& name) const override;
  std::string current_directory() const override;
  std::vector<std::string> names_in_current_directory() const override;
  bool same_file(const std::string& a, const std::string& b) const override;

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
    bool read_only;
  };
  bool held_read_only(const std::string& name) const;
  OpenResult opened(int fd, Access access);

  std::map<int, Identity> open_;
};

}  // namespace keldrave
