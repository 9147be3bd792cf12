// A lump or texture name: 8 bytes, no terminator, NUL-padded in the WAD.
// Names are equal when all 8 bytes are, padding included, and ordered byte by
// byte as unsigned values.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace keldrave {

struct LumpName {
  static constexpr size_t kBytes = 8;
  std::array<uint8_t, kBytes> bytes{};

  // The name of these characters, padded with NUL bytes to 8.
  static constexpr LumpName of(std::string_view text) {
    LumpName name;
    for (size_t i = 0; i < text.size() && i < kBytes; ++i) name.bytes[i] = static_cast<uint8_t>(text[i]);
    return name;
  }
  static LumpName from(std::span<const uint8_t, kBytes> stored) {
    LumpName name;
    std::copy(stored.begin(), stored.end(), name.bytes.begin());
    return name;
  }

  // The 8 bytes as one number, the first the highest: ordered as the names
  // are, and compared in one step where a sort or a search compares names
  // many times over.
  constexpr uint64_t key() const {
    uint64_t value = 0;
    for (uint8_t byte : bytes) value = value << 8 | byte;
    return value;
  }

  friend constexpr bool operator==(const LumpName&, const LumpName&) = default;
  friend constexpr std::strong_ordering operator<=>(const LumpName& a, const LumpName& b) {
    return a.key() <=> b.key();
  }
};

// A name as the messages show it: trailing NUL bytes left off, the rest as
// io/printable.h shows any text from a WAD.
std::string printable_name(const LumpName& name);

}  // namespace keldrave
