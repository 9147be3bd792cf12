#include "testing/scratch.h"

#include <fstream>
#include <iterator>

#include "testing/program_under_test.h"

namespace keldrave::e2e {

namespace fs = std::filesystem;

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

std::string program_anyone_may_run(const Scratch& bin) {
  std::filesystem::copy_file(kProgram, bin.path() / "keldrave");
  std::filesystem::permissions(bin.path(), kAnyoneMayEnter);
  return (bin.path() / "keldrave").string();
}

}  // namespace keldrave::e2e
