#include "wad/lump_name.h"

#include "io/printable.h"

namespace keldrave {

std::string printable_name(const LumpName& name) {
  size_t length = name.bytes.size();
  while (length > 0 && name.bytes[length - 1] == 0) --length;
  return printable({reinterpret_cast<const char*>(name.bytes.data()), length}, Backslash::escaped);
}

}  // namespace keldrave
