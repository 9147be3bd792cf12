/*
 * Picks four lumps from a WAD's directory and tells which texture lump a file position falls in.
 */
#include "output/wad_lumps.h"

#include "wad/lump_name.h"

namespace keldrave {
namespace {

constexpr LumpName kPalette = LumpName::of("PLAYPAL");

// The end is exclusive: offset 100 and size 50 hold 100 to 149. Adding in 64 bits keeps the sum
// from overflowing.
bool holds(const std::optional<DirectoryEntry>& lump, int64_t pos) {
  return lump && pos >= lump->offset && pos < int64_t{lump->offset} + lump->size;
}

}  // namespace

WadLumps find_lumps(WadReader& wad) {
  WadLumps lumps;
  wad.scan(0, [&](size_t, const DirectoryEntry& entry) {
    auto first = [&](std::optional<DirectoryEntry>& lump, const LumpName& name) {
      if (!lump && entry.name == name) lump = entry;
    };
    first(lumps.texture1, kTexture1);
    first(lumps.texture2, kTexture2);
    first(lumps.pnames, kPatchNames);
    // Without the test for an empty slot that first() makes, each later entry replaces the one
    // before.
    if (entry.name == kPalette) lumps.palette = entry;
    return true;
  });
  return lumps;
}

std::optional<std::string_view> texture_lump_of(const WadLumps& lumps, int64_t definition) {
  const bool first = holds(lumps.texture1, definition);
  const bool second = holds(lumps.texture2, definition);
  if (first == second) return std::nullopt;
  return first ? "TEXTURE1" : "TEXTURE2";
}

}  // namespace keldrave
