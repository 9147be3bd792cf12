#pragma once

#include <string>
#include <string_view>

#include "wad/lump_name.h"

namespace keldrave {

// Bytes as code points U+0000 to U+00FF, in UTF-8: how the listing writes a
// name, and a path that is not UTF-8, byte for byte (each byte beyond ASCII
// becomes \u00XX once the JSON escapes every character beyond ASCII).
std::string bytes_as_code_points(std::string_view bytes);

// A lump's name so, without the NULs that pad it.
std::string name_as_code_points(const LumpName& name);

}  // namespace keldrave
