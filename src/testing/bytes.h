// The bytes of a file, as the test doubles and the WAD builder hold them.
#pragma once

#include <cstdint>
#include <vector>

namespace keldrave {

using Bytes = std::vector<uint8_t>;

}  // namespace keldrave
