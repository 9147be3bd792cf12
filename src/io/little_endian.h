// Little-endian integers in bytes, whatever the host's byte order.
#pragma once

#include <cstdint>
#include <span>

namespace keldrave {

inline uint16_t load_le16(std::span<const uint8_t, 2> p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The same two bytes as a signed (two's complement) value.
inline int16_t load_le16s(std::span<const uint8_t, 2> p) { return static_cast<int16_t>(load_le16(p)); }

inline int32_t load_le32(std::span<const uint8_t, 4> p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

inline void store_le16(std::span<uint8_t, 2> p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline void store_le32(std::span<uint8_t, 4> p, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace keldrave
