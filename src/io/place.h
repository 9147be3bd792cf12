// A place in the program where the run looks at the pending failure. A
// runtime-error report names it as two groups of four hexadecimal digits:
// the part of the program and the spot within it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace keldrave {

struct Place {
  uint16_t part;
  uint16_t spot;
  friend constexpr bool operator==(Place, Place) = default;
};

template <typename T, size_t N>
constexpr bool all_differ(const std::array<T, N>& values) {
  for (size_t i = 0; i < N; ++i) {
    for (size_t j = i + 1; j < N; ++j) {
      if (values[i] == values[j]) return false;
    }
  }
  return true;
}

}  // namespace keldrave

// Each part of the program lists its places once, as X(name, spot) in a list
// macro, and defines them with KELDRAVE_DEFINE_PLACES(part, LIST): a constant
// per place and a compile-time check that no two of them share a spot. The
// run checks that no two parts share a number, so no two places print the
// same digits.
#define KELDRAVE_PLACE_CONSTANT(name, spot) [[maybe_unused]] constexpr ::keldrave::Place name{kPart, spot};
#define KELDRAVE_PLACE_ENTRY(name, spot) name,
#define KELDRAVE_DEFINE_PLACES(part, LIST)                  \
  constexpr uint16_t kPart = part;                          \
  LIST(KELDRAVE_PLACE_CONSTANT)                             \
  constexpr std::array kPlaces{LIST(KELDRAVE_PLACE_ENTRY)}; \
  static_assert(::keldrave::all_differ(kPlaces), "two places share a spot")
