#include <windows.h>

#include <filesystem>

#include "fs/win32_file_system.h"
#include "testing/backends.h"

namespace keldrave {

OsBackend::OsBackend() : fs_(std::make_unique<Win32FileSystem>()) {}

OsBackend::~OsBackend() {
  fs_.reset();  // closes what is still open, so that the files can go
}

void OsBackend::make_dangling_link(const std::string& name) const {
  std::error_code ignored;
  std::filesystem::create_symlink(path("no-such-file"), path(name), ignored);
}

std::string OsBackend::make_symbolic_link(const std::string& name, const std::string& target) const {
  std::error_code failed;
  std::filesystem::create_symlink(path(target), path(name), failed);
  return failed ? "this system makes no symbolic link here: " + failed.message() : std::string();
}

std::string OsBackend::limit_space(size_t) { return "Windows has no small disk to mount for a test"; }

}  // namespace keldrave
