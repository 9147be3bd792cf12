// What the operating system's backend of the tests does alike everywhere.
#include <filesystem>

#include "testing/backends.h"

namespace keldrave {

void OsBackend::put(const std::string& name, const Bytes& bytes) const { dir_.write(name, bytes); }

Bytes OsBackend::contents(const std::string& name) const { return dir_.read(name); }

bool OsBackend::exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::symlink_status(path(name)));
}

void OsBackend::make_link(const std::string& name, const std::string& target) const {
  std::filesystem::create_hard_link(path(target), path(name));
}

void OsBackend::cut(const std::string& name, size_t size) const {
  std::filesystem::resize_file(path(name), size);
}

void OsBackend::make_directory(const std::string& name) const {
  std::filesystem::create_directory(path(name));
}

void OsBackend::rename_folder(const std::string& from, const std::string& to) const {
  std::filesystem::rename(path(from), path(to));
}

}  // namespace keldrave
