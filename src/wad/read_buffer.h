// The read buffer: 256 bytes that every read of the WAD fills from its first
// byte and in which records are put together. It is seen as bytes (RBYTE),
// unsigned 16-bit words (RWORD), signed 32-bit integers (RLONG) and 8-byte
// names (RNAME), all counted from 1 and little-endian: RLONG(3) is
// RBYTE(9..12), RNAME(2) is RBYTE(9..16).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "wad/little_endian.h"

namespace keldrave {

// A lump or texture name: 8 bytes, no terminator, NUL-padded in the WAD.
// Names are equal when all 8 bytes are; std::array orders them byte by byte
// as unsigned values.
using NAMET = std::array<uint8_t, 8>;

// The name of these characters, padded with NUL bytes to 8.
constexpr NAMET make_name(std::string_view text) {
  NAMET name{};
  for (size_t i = 0; i < text.size() && i < name.size(); ++i) name[i] = static_cast<uint8_t>(text[i]);
  return name;
}

class ReadBuffer {
 public:
  uint8_t& RBYTE(int k) { return bytes_[k - 1]; }
  uint16_t RWORD(int k) const { return load_le16(&bytes_[2 * k - 2]); }
  int32_t RLONG(int k) const { return load_le32(&bytes_[4 * k - 4]); }
  void set_RLONG(int k, int32_t value) { store_le32(&bytes_[4 * k - 4], value); }
  NAMET RNAME(int k) const {
    NAMET name;
    std::memcpy(name.data(), &bytes_[8 * k - 8], name.size());
    return name;
  }
  // Byte k and those after it, for reads and copies into the buffer.
  uint8_t* from(int k) { return &bytes_[k - 1]; }

 private:
  std::array<uint8_t, 256> bytes_{};
};

}  // namespace keldrave
