// Where each texture and patch of the loaded set comes from: the files of
// the set, in load order, whose TEXTURE1 or TEXTURE2 defines a texture of a
// name, and those that hold a lump of a patch's name. Of those, the one an
// output shows a texture or patch from replaces the earlier ones and is
// replaced by the later ones; the game takes the last.
//
// Texture names are compared as the game compares them, case-blind, up to
// their first NUL; patch names as the game searches the directory for them.
// Each file's texture lumps (the last of each name in the file) are read
// once, up to kReadBytes each, and every directory once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "wad/loaded_set.h"
#include "wad/lump_name.h"

namespace keldrave {

struct Provenance {
  // Of a texture lump, at most this much is read for its names.
  static constexpr int64_t kReadBytes = int64_t{8} << 20;

  // By name key: the files (their places in the set) that have one of the
  // name, in load order, each once.
  std::unordered_map<uint64_t, std::vector<size_t>> textures;
  std::unordered_map<uint64_t, std::vector<size_t>> patches;
  // Of each file, how many lumps its directory has (as far as the file
  // holds it).
  std::vector<size_t> lump_counts;

  // The files before and after `file` that have a texture (or patch) of
  // this name.
  struct Related {
    std::vector<size_t> replaces;
    std::vector<size_t> replaced_by;
    bool empty() const { return replaces.empty() && replaced_by.empty(); }
  };
  Related of_texture(const LumpName& name, size_t file) const;
  Related of_patch(const LumpName& name, size_t file) const;
};

// The key of a texture's name as the game compares it: upper case, up to
// its first NUL.
uint64_t texture_key(const LumpName& name);
// And of a patch's name as the game searches the directory for it.
uint64_t patch_key(const LumpName& name);

// Reads the set for the names of these patches and of every texture. A
// failed read is left pending, as the set's readers leave theirs.
Provenance find_provenance(LoadedSet& set, std::span<const LumpName> patch_names);

}  // namespace keldrave
