// A folder of its own under the system's temporary folder, that only its
// owner may enter, removed with all it holds at the end, even when a test
// has taken away the write permission.
#pragma once

#include <filesystem>
#include <string>

#include "testing/bytes.h"

namespace keldrave {

class TempFolder {
 public:
  // The folder's name begins with keldrave-<tag>-.
  explicit TempFolder(const std::string& tag);
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const Bytes& bytes) const;
  Bytes read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace keldrave
