#include "wad/lump_name.h"

#include <array>
#include <cstdio>

namespace keldrave {

std::string printable_name(const LumpName& name) {
  size_t length = name.bytes.size();
  while (length > 0 && name.bytes[length - 1] == 0) --length;
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = name.bytes[i];
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
      text += static_cast<char>(byte);
    } else {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\x%02X", byte);
      text += escaped.data();
    }
  }
  return text;
}

}  // namespace keldrave
