#include "gallery/file_names.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "io/text.h"

namespace keldrave {
namespace {

bool escaped(uint8_t byte) {
  constexpr std::string_view kReserved = "/:*?\"<>|%^~";
  return byte < 0x20 || byte >= 0x7F || kReserved.find(static_cast<char>(byte)) != std::string_view::npos;
}

bool is_device_name(const std::string& stem) {
  static const std::array<std::string_view, 6> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  const std::string name = upper(stem);
  if (std::find(kDevices.begin(), kDevices.end(), name) != kDevices.end()) return true;
  return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '1' &&
         name[3] <= '9';
}

}  // namespace

std::string texture_file_stem(const LumpName& name) {
  size_t length = LumpName::kBytes;
  while (length > 0 && name.bytes[length - 1] == 0) --length;
  if (length == 0) return "%00";
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string stem;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = name.bytes[i];
    if (byte == '\\') {
      stem += '^';
    } else if (escaped(byte)) {
      stem += '%';
      stem += kHex[byte >> 4];
      stem += kHex[byte & 15];
    } else {
      stem += static_cast<char>(byte);
    }
  }
  if (is_device_name(stem)) stem += '_';
  return stem;
}

std::string TextureFileNames::next(const LumpName& name) {
  const std::string stem = texture_file_stem(name);
  std::string file = stem;
  // The numbers of a stem are tried from the one after its last: many
  // records of one name take no more time each than the first.
  int& number = numbers_[upper(stem)];
  while (!taken_.insert(upper(file)).second) {
    number = std::max(number, 1) + 1;
    file = stem + "~" + std::to_string(number);
  }
  return file + ".png";
}

std::vector<std::string> texture_file_names(std::span<const LumpName> names) {
  TextureFileNames files;
  std::vector<std::string> result;
  result.reserve(names.size());
  for (const LumpName& name : names) result.push_back(files.next(name));
  return result;
}

}  // namespace keldrave
