#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fs/posix_file_system.h"
#include "testing/backends.h"

namespace keldrave {

OsBackend::OsBackend() : fs_(std::make_unique<PosixFileSystem>()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "keldrave-fs-XXXXXX").string();
  dir_ = ::mkdtemp(pattern.data());
}

OsBackend::~OsBackend() {
  fs_.reset();  // closes what is still open, so that the tmpfs can go
  if (mounted_) ::umount(dir_.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void OsBackend::put(const std::string& name, const Bytes& bytes) const {
  std::ofstream(path(name), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes OsBackend::contents(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool OsBackend::exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::symlink_status(path(name)));
}

void OsBackend::make_directory(const std::string& name) const { ::mkdir(path(name).c_str(), 0755); }

void OsBackend::make_dangling_link(const std::string& name) const {
  if (::symlink((dir_ + "/no-such-file").c_str(), path(name).c_str()) != 0) std::abort();
}

std::string OsBackend::limit_space(size_t bytes) {
  if (::geteuid() != 0) return "mounting a small tmpfs for a full disk takes root";
  std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    return "this machine does not let root mount a tmpfs";
  }
  mounted_ = true;
  return {};
}

}  // namespace keldrave
