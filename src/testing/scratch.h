// A folder for one end-to-end run, and the files that a run leaves in a
// folder.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "testing/bytes.h"
#include "testing/temp_folder.h"

namespace keldrave::e2e {

// The whole file; empty when there is none.
Bytes read_file(const std::filesystem::path& path);

// The names in the folder.
std::set<std::string> files_in(const std::filesystem::path& dir);

class Scratch : public TempFolder {
 public:
  Scratch() : TempFolder("e2e") {}
  std::set<std::string> files() const { return files_in(path()); }
};

}  // namespace keldrave::e2e
