#include "testing/bad_wads.h"

#include <optional>

#include "app/run.h"
#include "io/little_endian.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

const std::vector<TextureDef> kTextures1 = {{"B"}, {"A"}};
const std::vector<TextureDef> kTextures2 = {{"C"}};

// Entries: S_START, S_END, TEXTURE1, TEXTURE2, PNAMES, P_START, P1, P2, P_END;
// the directory follows the lumps.
WadBuilder base() { return game_wad({kTextures1, kTextures2, {"P1", "P2"}, {"P1", "P2"}, {}}); }

// Entries in this order, the directory first, so that the last lump ends the
// file; the file is cut `keep` bytes into that last lump.
Bytes ending_in(const std::vector<std::pair<std::string, Bytes>>& lumps, size_t keep) {
  WadBuilder builder;
  for (const auto& [name, data] : lumps) builder.lump(name, data);
  Bytes wad = builder.directory_first().build();
  wad.resize(wad.size() - lumps.back().second.size() + keep);
  return wad;
}

Bytes texture1_last(size_t keep) {
  return ending_in({{"TEXTURE2", texture_lump(kTextures2)},
                    {"PNAMES", pnames_lump({"P1"})},
                    {"P_START", {}},
                    {"P1", {1}},
                    {"TEXTURE1", texture_lump(kTextures1)}},
                   keep);
}

Bytes pnames_last(size_t keep) {
  return ending_in({{"TEXTURE1", texture_lump(kTextures1)},
                    {"P_START", {}},
                    {"P1", {1}},
                    {"PNAMES", pnames_lump({"P1", "P1"})}},
                   keep);
}

Bytes header(Bytes wad, std::optional<int32_t> count, std::optional<int32_t> offset) {
  if (count) store_le32(std::span(wad).subspan<4, 4>(), *count);
  if (offset) store_le32(std::span(wad).subspan<8, 4>(), *offset);
  return wad;
}

Bytes cut(Bytes wad, size_t length) {
  wad.resize(length);
  return wad;
}

// The WAD with the 32-bit value at byte `at` set to value.
Bytes patched(Bytes wad, size_t at, int32_t value) {
  store_le32(std::span(wad).subspan(at).first<4>(), value);
  return wad;
}

const Bytes kBase = base().build();
const size_t kDirectory = kBase.size() - size_t{9} * 16;
size_t entry_field(size_t entry, size_t field) { return kDirectory + 16 * entry + field; }
size_t lump_at(size_t entry) { return static_cast<size_t>(base().offset_of(entry)); }

}  // namespace

std::vector<BadWad> bad_wads() {
  return {
      // Cut short.
      {"cut inside the header", cut(kBase, 7), kReadErrorStatus, StopsIn::texture_lists},
      {"cut inside the TEXTURE2 entry", cut(kBase, entry_field(3, 10)), kReadErrorStatus, StopsIn::texture2},
      {"cut inside the last entry, never examined", cut(kBase, entry_field(8, 10)), 0, StopsIn::nowhere},
      {"cut inside a texture lump's count", texture1_last(2), kReadErrorStatus, StopsIn::texture_lists},
      {"cut inside a texture lump's table", texture1_last(6), kReadErrorStatus, StopsIn::texture_lists},
      {"cut 21 bytes into the last definition", texture1_last(4 + 8 + 32 + 21), kReadErrorStatus,
       StopsIn::texture_lists},
      {"cut 27 bytes into the last definition", texture1_last(4 + 8 + 32 + 27), 0, StopsIn::nowhere},
      {"cut inside the PNAMES count", pnames_last(3), kReadErrorStatus, StopsIn::patch_index},
      {"cut inside a patch name", pnames_last(4 + 8 + 5), kReadErrorStatus, StopsIn::patch_index},
      // Header fields.
      {"lump count of zero", header(kBase, 0, {}), kReadErrorStatus, StopsIn::texture_lists},
      {"negative lump count", header(kBase, -1, {}), kReadErrorStatus, StopsIn::texture_lists},
      {"huge lump count", header(kBase, INT32_MAX, {}), 0, StopsIn::nowhere},
      {"lump count one short", header(kBase, 8, {}), 0, StopsIn::nowhere},
      {"lump count without PNAMES", header(kBase, 4, {}), kReadErrorStatus, StopsIn::patch_index},
      {"directory offset past the end", header(kBase, {}, 1 << 30), kReadErrorStatus, StopsIn::texture_lists},
      {"negative directory offset", header(kBase, {}, -16), kReadErrorStatus, StopsIn::texture_lists},
      {"directory offset of the largest value", header(kBase, {}, INT32_MAX), kReadErrorStatus,
       StopsIn::texture_lists},
      {"huge lump count from just after the header", header(kBase, INT32_MAX, 12), kReadErrorStatus,
       StopsIn::texture_lists},
      {"directory offset inside the header", header(kBase, {}, 4), kReadErrorStatus, StopsIn::texture_lists},
      {"directory overlapping the lumps", header(kBase, {}, static_cast<int32_t>(kDirectory) - 8),
       kReadErrorStatus, StopsIn::texture_lists},
      // Lump offsets and counts.
      {"texture lump offset past the end", patched(kBase, entry_field(2, 0), 1 << 30), kReadErrorStatus,
       StopsIn::texture_lists},
      {"negative texture lump offset", patched(kBase, entry_field(2, 0), -4), kReadErrorStatus,
       StopsIn::texture_lists},
      {"negative texture count", patched(kBase, lump_at(2), -5), 0, StopsIn::nowhere},
      {"huge texture count", patched(kBase, lump_at(2), INT32_MAX), kReadErrorStatus, StopsIn::texture_lists},
      {"table entry past the end", patched(kBase, lump_at(2) + 4, INT32_MAX), kReadErrorStatus,
       StopsIn::texture_lists},
      {"negative table entry", patched(kBase, lump_at(2) + 4, INT32_MIN), kReadErrorStatus,
       StopsIn::texture_lists},
      {"PNAMES offset past the end", patched(kBase, entry_field(4, 0), 1 << 30), kReadErrorStatus,
       StopsIn::patch_index},
      {"PNAMES count of 65535", patched(kBase, lump_at(4), 0xFFFF), kReadErrorStatus, StopsIn::patch_index},
      {"negative PNAMES count, low half 2", patched(kBase, lump_at(4), -65534), 0, StopsIn::nowhere},
      // Names.
      {"texture name without a NUL", patched(kBase, lump_at(2) + 12, 0x41414141), 0, StopsIn::nowhere},
      {"patch name with a byte after its NUL", patched(kBase, lump_at(4) + 4 + 4, 0x58), 0, StopsIn::nowhere},
  };
}

std::vector<std::string> files_left(StopsIn stops_in) {
  switch (stops_in) {
    case StopsIn::texture_lists:
      return {"DOOM.WAD", "TEXTURE1.DAT", "WALLLIST.DAT"};
    case StopsIn::texture2:
      return {"DOOM.WAD", "TEXTURE1.DAT", "TEXTURE2.DAT", "WALLLIST.DAT"};
    case StopsIn::nowhere:
    case StopsIn::patch_index:
      break;
  }
  return {"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"};
}

}  // namespace keldrave
