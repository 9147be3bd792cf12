#include "testing/program_under_test.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace keldrave::e2e {

std::string from_environment(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

std::string reason(int posix_error, int windows_error) {
  if (!kUnderWine) return std::strerror(posix_error);
  static const std::map<int, std::string> kWineWords = {
      {2, "File not found"}, {3, "Path not found"}, {5, "Access denied"},
      {109, "Broken pipe"},  {112, "Disk full"},
  };
  auto it = kWineWords.find(windows_error);
  return it == kWineWords.end() ? "Windows error " + std::to_string(windows_error) : it->second;
}

}  // namespace keldrave::e2e
