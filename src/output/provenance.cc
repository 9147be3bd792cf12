/*
 * Finds which files of a loaded set hold each texture and patch name, and answers which of them
 * lie before or after a given file. One scan of the directories notes the patch lumps and each
 * file's texture lumps; those texture lumps are then read for the names they define. Filling and
 * lookup share the same key functions, so a name matches in any case.
 */
#include "output/provenance.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>

#include "io/little_endian.h"
#include "io/text.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

LumpName upper_stored(LumpName name) {
  name = as_stored(name);
  for (uint8_t& byte : name.bytes) byte = static_cast<uint8_t>(upper(static_cast<char>(byte)));
  return name;
}

void add(std::vector<size_t>& files, size_t file) {
  // Looking at the last entry alone is enough while files arrive grouped: 0, 0, 2 becomes 0, 2,
  // but 0, 2, 0 would keep both zeros.
  if (files.empty() || files.back() != file) files.push_back(file);
}

Provenance::Related related(const std::unordered_map<uint64_t, std::vector<size_t>>& by_name, uint64_t key,
                            size_t file) {
  Provenance::Related found;
  auto it = by_name.find(key);
  if (it == by_name.end()) return found;
  // The file itself goes in neither list: of 0, 1, 3 with file 1, it replaces 0 and is replaced by
  // 3.
  for (size_t other : it->second) {
    if (other < file) found.replaces.push_back(other);
    if (other > file) found.replaced_by.push_back(other);
  }
  return found;
}

}  // namespace

uint64_t texture_key(const LumpName& name) { return upper_stored(name).key(); }
uint64_t patch_key(const LumpName& name) { return upper_stored(name).key(); }

Provenance::Related Provenance::of_texture(const LumpName& name, size_t file) const {
  return related(textures, texture_key(name), file);
}

Provenance::Related Provenance::of_patch(const LumpName& name, size_t file) const {
  return related(patches, patch_key(name), file);
}

Provenance find_provenance(LoadedSet& set, std::span<const LumpName> patch_names) {
  constexpr LumpName kTexture1Stored = LumpName::of("TEXTURE1");
  constexpr LumpName kTexture2Stored = LumpName::of("TEXTURE2");
  Provenance found;
  std::unordered_set<uint64_t> wanted;
  for (const LumpName& name : patch_names) wanted.insert(patch_key(name));
  found.lump_counts.assign(set.size(), 0);
  // Of each file, its last TEXTURE1 and TEXTURE2, which it gives the game.
  std::vector<std::array<std::optional<DirectoryEntry>, 2>> texture_lumps(set.size());
  set.scan([&](const SetLump& lump) {
    // Each lump writes over the count, so the last one scanned leaves its index plus one; a file
    // without lumps keeps 0.
    found.lump_counts[lump.file] = lump.index + 1;
    const LumpName stored = as_stored(lump.entry.name);
    if (stored == kTexture1Stored) texture_lumps[lump.file][0] = lump.entry;
    if (stored == kTexture2Stored) texture_lumps[lump.file][1] = lump.entry;
    const uint64_t key = patch_key(lump.entry.name);
    // The test comes first because operator[] would create an entry for every lump name in the
    // set.
    if (wanted.count(key) != 0) add(found.patches[key], lump.file);
    return true;
  });
  std::vector<uint8_t> bytes;
  for (size_t file = 0; file < set.size(); ++file) {
    for (const std::optional<DirectoryEntry>& lump : texture_lumps[file]) {
      if (!lump || lump->offset < 0 || lump->size < 4) continue;
      // Fewer bytes than the lump's size may arrive, so the limits below go by bytes.size().
      set.reader(file).read_up_to(lump->offset, std::min<int64_t>(lump->size, Provenance::kReadBytes), bytes);
      if (bytes.size() < 4) continue;
      const int32_t count = load_le32(std::span(bytes).first<4>());
      // The loop ends at the count or where the bytes run out, whichever is first: 12 bytes hold
      // the count and two offsets. A negative count never enters it.
      for (int64_t i = 0; i < count && 4 + 4 * (i + 1) <= static_cast<int64_t>(bytes.size()); ++i) {
        const int32_t at = load_le32(std::span(bytes).subspan(static_cast<size_t>(4 + 4 * i)).first<4>());
        // Offsets count from the lump's start. The sum is made in 64 bits, as an offset near the
        // int32_t maximum would overflow; a bad one skips that texture alone.
        if (at < 0 || int64_t{at} + int64_t{LumpName::kBytes} > static_cast<int64_t>(bytes.size())) continue;
        const LumpName name =
            LumpName::from(std::span(bytes).subspan(static_cast<size_t>(at)).first<LumpName::kBytes>());
        add(found.textures[texture_key(name)], file);
      }
    }
  }
  return found;
}

}  // namespace keldrave
