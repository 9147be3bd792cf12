#include "png_export/file_names.h"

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

// How many first bytes of the file name a Windows device name takes: the
// text before its first dot, blanks at its end left out, compared
// case-blind with CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9 and
// LPT1 to LPT9. 0 when it is none.
size_t device_name_length(std::string_view stem) {
  static const std::array<std::string_view, 6> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  std::string_view base = stem.substr(0, stem.find('.'));
  while (base.ends_with(' ')) base.remove_suffix(1);
  const std::string name = upper(std::string(base));
  if (std::find(kDevices.begin(), kDevices.end(), name) != kDevices.end()) return name.size();
  const bool numbered = name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
                        name[3] >= '1' && name[3] <= '9';
  return numbered ? name.size() : 0;
}

constexpr std::string_view kHex = "0123456789ABCDEF";

void append_hex(std::string& out, uint8_t byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

}  // namespace

std::string texture_file_stem(const LumpName& name) {
  size_t length = LumpName::kBytes;
  while (length > 0 && name.bytes[length - 1] == 0) --length;
  if (length == 0) return "%00";
  std::string stem;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = name.bytes[i];
    if (byte == '\\') {
      stem += '^';
    } else if (escaped(byte)) {
      append_hex(stem, byte);
    } else {
      stem += static_cast<char>(byte);
    }
  }
  // A device name's last letter or digit in hex: no file system reads it as
  // the device, and the name reads back as it was.
  if (const size_t device = device_name_length(stem); device != 0) {
    const auto last = static_cast<uint8_t>(stem[device - 1]);
    std::string hex;
    append_hex(hex, last);
    stem.replace(device - 1, 1, hex);
  }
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
