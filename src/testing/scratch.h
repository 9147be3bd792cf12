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

// Read and entered by anyone, written by its owner alone.
inline constexpr std::filesystem::perms kAnyoneMayEnter =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
    std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
    std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

// A copy of the program under test in a folder that anyone may enter, for a
// run as the user nobody, who may not reach the build (a checkout in root's
// home, say); its path.
std::string program_anyone_may_run(const Scratch& bin);

}  // namespace keldrave::e2e
