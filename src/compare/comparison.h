// What a new version of a WAD changed in its wall textures, against an
// earlier version: each texture of the new version is unchanged, changed,
// added or renamed, and each name only the old version has is removed.
//
// Names are matched as the game matches them, without letter case (each up
// to its first NUL byte). A texture is changed when its size, its patches
// (their names without letter case, their order and origins) or its pixels
// (palette indices, and which pixels a post covers) differ. A name only in
// the new version is renamed when its size, patches and pixels equal those
// of exactly one name only in the old version, and that one's equal no
// other new name; otherwise it is added. The kinds of the game's rules
// gained and lost are said of every texture of both versions: one that
// gained a kind is regressed, even unchanged (the first texture of TEXTURE1
// gains never-drawn), and so is an added one with a kind on which the game
// stops. Flats are compared the same way, by the kinds of start-up found in
// each.
//
// Everything here is pure: the versions are read elsewhere
// (compare/version.h), and the pixels of two images are compared here one
// pair at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "checks/start_up_checks.h"
#include "checks/texture_checks.h"
#include "picture/composition.h"
#include "wad/lump_name.h"

namespace keldrave {

// A patch of a definition as the comparison sees it: its name, upper-cased,
// and its origin.
struct PlacedPatch {
  LumpName name;
  int x = 0;
  int y = 0;
  friend bool operator==(const PlacedPatch&, const PlacedPatch&) = default;
};

// The kinds of the game's rules, one bit each: bit k for CheckKind k of a
// texture, for StartUpKind k of a flat.
using KindSet = uint32_t;
KindSet kind_set(const TextureChecks& checks);
// Of a texture's kinds, those on which the game stops.
KindSet stopping_kinds(KindSet kinds);
// The kinds of a set, in CheckKind order; of a flat's, in StartUpKind order.
std::vector<CheckKind> kinds_of(KindSet kinds);
std::vector<StartUpKind> start_up_kinds_of(KindSet kinds);

// One texture of a version.
struct TextureVersion {
  LumpName name;  // as its definition holds it
  int width = 0;
  int height = 0;
  std::vector<PlacedPatch> patches;
  // The digest of its composed image; none when it is not drawn.
  std::optional<uint64_t> pixels;
  KindSet kinds = 0;
  KindSet stopping = 0;  // those of its kinds on which the game stops (or does what is undefined)
  // False when the work of reading its version ran out before it was
  // composed: its size, patches and pixels are not compared.
  bool reached = true;
};

// The name the game matches: up to the first NUL byte, ASCII letters in
// upper case.
LumpName matched_name(const LumpName& name);

// The digest of an image's size, palette indices and covered pixels.
uint64_t pixel_digest(const IndexedImage& image);

enum class ChangeKind : uint8_t { unchanged, changed, added, renamed, removed };
std::string_view change_name(ChangeKind kind);  // "unchanged", "changed", ...

// The pixels that differ between two images, laid with their top left
// corners together: a pixel outside one image counts as one no post covers.
struct PixelDifference {
  uint64_t count = 0;
  // The smallest box that holds them, both corners included; meaningless
  // when count is 0.
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  friend bool operator==(const PixelDifference&, const PixelDifference&) = default;
};
PixelDifference pixel_difference(const IndexedImage& old_image, const IndexedImage& new_image);
// Whether the pixel at x, y of the new image differs from the old one's, as
// pixel_difference() counts it.
bool pixel_differs(const IndexedImage& old_image, const IndexedImage& new_image, int x, int y);

struct TextureChange {
  ChangeKind kind = ChangeKind::unchanged;
  // The old version's texture: of the same name, or the one it was renamed
  // from; none for an added one.
  std::optional<size_t> old;
  bool size = false;     // its width or height differ
  bool patches = false;  // its patches differ
  bool pixels = false;   // its pixels differ (or one of the two is not drawn)
  // How many pixels differ and where, once measured (Comparison::measured).
  std::optional<PixelDifference> difference;
  KindSet gained = 0;
  KindSet lost = 0;
  bool regressed = false;
};

struct ChangeCounts {
  size_t unchanged = 0;
  size_t changed = 0;
  size_t added = 0;
  size_t removed = 0;
  size_t renamed = 0;
  size_t regressed = 0;
  friend bool operator==(const ChangeCounts&, const ChangeCounts&) = default;
};

struct Comparison {
  std::vector<TextureChange> textures;  // by the new version's textures
  std::vector<size_t> removed;          // the old version's textures that are gone, in its order
  ChangeCounts counts;
  bool palette_changed = false;
  // Not every texture was compared: the work of reading a version ran out
  // before its checks or its pixels reached them (TextureVersion::reached);
  // those are counted unchanged, or added and removed.
  bool out_of_work = false;
  // The change of the new version's texture of this name (matched_name()),
  // none when it has none such.
  const TextureChange* of(const LumpName& name) const;
  std::vector<std::pair<uint64_t, size_t>> by_name;  // matched name's key, texture; sorted
  // The flats compared the same way, each a 64 by 64 picture of the 4,096
  // bytes the game reads (no patches) with the kinds of start-up found in
  // it; none when neither version has a flat.
  std::shared_ptr<const Comparison> flats;
};

// Compares the textures of two versions, each given once per matched name.
Comparison compare_textures(std::span<const TextureVersion> old_version,
                            std::span<const TextureVersion> new_version);

}  // namespace keldrave
