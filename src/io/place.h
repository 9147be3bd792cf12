// A place in the program where the run looks at the pending failure. A
// runtime-error report names it as two groups of four hexadecimal digits:
// the part of the program and the spot within it ("Runtime error 028 at
// 0004:0060"). Those digits are output that users quote and tests compare:
// a place keeps its numbers when code moves around it, and a new place takes
// a spot no other place of its part has had. The whole list is kept in
// src/app/places.txt, which a test compares with the program's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace keldrave {

// The parts of the program that have places, by their number in a report.
// Number 2 has none: reading the WAD stops with the read error, which names
// no place.
inline constexpr uint16_t kRunPart = 1;
inline constexpr uint16_t kTextureListPart = 3;
inline constexpr uint16_t kWallListPart = 4;
inline constexpr uint16_t kPatchIndexPart = 5;
inline constexpr uint16_t kGalleryPart = 6;
inline constexpr uint16_t kListingPart = 7;

struct Place {
  uint16_t part;
  uint16_t spot;
  friend constexpr bool operator==(Place, Place) = default;
};

// A place and its name in the code, for the list of every place.
struct NamedPlace {
  Place place;
  const char* name;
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

static_assert(all_differ(std::array{kRunPart, kTextureListPart, kWallListPart, kPatchIndexPart, kGalleryPart,
                                    kListingPart}),
              "two parts of the program share a number");

}  // namespace keldrave

// Each part of the program lists its places once, as X(name, spot) in a list
// macro, and defines them with KELDRAVE_DEFINE_PLACES(part, LIST): a constant
// per place, kNamedPlaces (the list with the names, which the part hands out
// for the list of every place), and a compile-time check that no two of them
// share a spot.
#define KELDRAVE_PLACE_CONSTANT(name, spot) [[maybe_unused]] constexpr ::keldrave::Place name{kPart, spot};
#define KELDRAVE_PLACE_ENTRY(name, spot) name,
#define KELDRAVE_NAMED_PLACE_ENTRY(name, spot) ::keldrave::NamedPlace{name, #name},
#define KELDRAVE_DEFINE_PLACES(part, LIST)                             \
  constexpr uint16_t kPart = part;                                     \
  LIST(KELDRAVE_PLACE_CONSTANT)                                        \
  constexpr std::array kNamedPlaces{LIST(KELDRAVE_NAMED_PLACE_ENTRY)}; \
  static_assert(::keldrave::all_differ(std::array{LIST(KELDRAVE_PLACE_ENTRY)}), "two places share a spot")
