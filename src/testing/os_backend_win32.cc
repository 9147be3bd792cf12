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

std::string OsBackend::limit_space(size_t) { return "Windows has no small disk to mount for a test"; }

}  // namespace keldrave
