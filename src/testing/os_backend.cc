// What the operating system's backend of the tests does alike everywhere.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testing/backends.h"

namespace keldrave {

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

void OsBackend::make_link(const std::string& name, const std::string& target) const {
  std::filesystem::create_hard_link(path(target), path(name));
}

void OsBackend::make_directory(const std::string& name) const {
  std::filesystem::create_directory(path(name));
}

}  // namespace keldrave
