/*
 * Spreads bytes into UTF-8, one code point each, and cuts a lump name's trailing NULs first.
 */
#include "listing/code_points.h"

namespace keldrave {

std::string bytes_as_code_points(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      // The shift binds before the or: 0xE9 gives 0xC3, then 0xA9.
      text += static_cast<char>(0xC0 | byte >> 6);
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

std::string name_as_code_points(const LumpName& name) {
  size_t length = name.bytes.size();
  while (length > 0 && name.bytes[length - 1] == 0) --length;
  return bytes_as_code_points({reinterpret_cast<const char*>(name.bytes.data()), length});
}

}  // namespace keldrave
