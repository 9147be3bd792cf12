#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>

#include "fs/posix_file_system.h"
#include "testing/backends.h"

namespace keldrave {

OsBackend::OsBackend() : fs_(std::make_unique<PosixFileSystem>()) {}

OsBackend::~OsBackend() {
  fs_.reset();  // closes what is still open, so that the tmpfs can go
  if (mounted_) ::umount(dir_.path().c_str());
}

void OsBackend::make_dangling_link(const std::string& name) const {
  if (::symlink(path("no-such-file").c_str(), path(name).c_str()) != 0) std::abort();
}

std::string OsBackend::make_symbolic_link(const std::string& name, const std::string& target) const {
  if (::symlink(path(target).c_str(), path(name).c_str()) != 0) std::abort();
  return {};
}

std::string OsBackend::limit_space(size_t bytes) {
  if (::geteuid() != 0) return "mounting a small tmpfs for a full disk takes root";
  std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
    return "this machine does not let root mount a tmpfs";
  }
  mounted_ = true;
  return {};
}

}  // namespace keldrave
