// Builds WAD files in memory for tests, fuzz seeds and benchmarks: a 12-byte
// header, the lumps' data in the order added, then the directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/bytes.h"
#include "wad/patch_picture.h"

namespace keldrave {

// Names are up to 8 raw bytes (a std::string may hold NUL and high bytes);
// shorter ones are padded with NUL.
struct TextureDef {
  std::string name;
  uint16_t width = 64;
  uint16_t height = 128;
  std::vector<uint16_t> patches = {0};  // patch numbers, one per patch
  // The x and y origin of each patch, in order; (0, 0) for those past the end.
  std::vector<std::pair<int16_t, int16_t>> origins = {};
};

// The bytes of a texture lump: count, offset table, definitions.
Bytes texture_lump(const std::vector<TextureDef>& textures);
// The bytes of a PNAMES lump: count, then the names.
Bytes pnames_lump(const std::vector<std::string>& names);

// The bytes of a picture (a patch lump): width (as many as the columns) and
// height, offsets 0, a table of the columns' offsets, and the columns, each
// its posts (row, length, a byte of padding, pixels, a byte of padding) and
// the row 255 that ends it.
Bytes picture_lump(const std::vector<std::vector<PicturePost>>& columns, uint16_t height);
// The picture of rows of characters, all of one length: '.' is no pixel, any
// other character the palette index of its code; each run down a column is a
// post.
Bytes picture_of(const std::vector<std::string>& rows);
// A PLAYPAL lump of one palette, whose colour i is (i, 255 - i, 7 i mod 256).
Bytes playpal_lump();

// A patch of a gallery WAD: its PNAMES name, and its picture when the WAD
// has a lump of it.
struct GalleryPatch {
  std::string name;
  std::optional<Bytes> picture;
};
// A WAD for the gallery: PLAYPAL (playpal_lump()) unless left out, TEXTURE1,
// PNAMES of the patches in order, and between P_START and P_END the pictures
// of those that have one.
Bytes gallery_wad(const std::vector<TextureDef>& textures, const std::vector<GalleryPatch>& patches,
                  bool with_palette = true);

// A gallery WAD of textures with what the game's rules find in them: FIRST
// (never drawn), MEDUSA (column 31 covered by both its patches: medusa 31),
// HOLEY (a patch half as wide: hole 32-63), BROKEN (its patch GONE has no
// lump: missing-patch, hole 0-63). P1 is 32 by 128, P2 33 by 128.
Bytes rules_wad();

// A modder's texture PWAD over an IWAD, as it is commonly made: the IWAD's
// first TEXTURE1 with one texture more (kNewTexture, 8 by 8, of the one
// new patch at 0, 0), the IWAD's PNAMES with the new patch's name
// (kNewPatch) after them, and the new patch's picture (new_patch_rows(),
// palette indices 'p' and 'q'); no PLAYPAL.
inline constexpr const char* kNewTexture = "MYTEX";
inline constexpr const char* kNewPatch = "MYPATCH";
std::vector<std::string> new_patch_rows();
Bytes texture_pwad_of(const Bytes& iwad);

class WadBuilder {
 public:
  // A lump with data; its entry follows those added before it.
  WadBuilder& lump(const std::string& name, const Bytes& data);
  // A zero-size marker such as P_START.
  WadBuilder& marker(const std::string& name) { return lump(name, {}); }
  // An entry whose offset and size are given as they are, with no data.
  WadBuilder& entry(const std::string& name, int32_t offset, int32_t size);
  // Header fields as written, in place of the true ones.
  WadBuilder& lump_count(int32_t count);
  WadBuilder& directory_offset(int32_t offset);
  // Puts the directory right after the header, so the last lump ends the file.
  WadBuilder& directory_first();

  Bytes build() const;
  // Where the data of the i-th entry starts in the built file.
  int32_t offset_of(size_t i) const;

 private:
  struct Entry {
    std::string name;
    Bytes data;
    std::optional<int32_t> offset;
    int32_t size;
  };
  std::vector<Entry> entries_;
  std::optional<int32_t> count_;
  std::optional<int32_t> directory_offset_;
  bool directory_first_ = false;
};

// The lumps of a small game WAD: a sprite section, the texture lumps, PNAMES,
// and one lump per patch name between P_START and P_END, whose data is the
// name's bytes.
struct GameWad {
  std::vector<TextureDef> texture1;
  std::optional<std::vector<TextureDef>> texture2;
  std::vector<std::string> pnames;
  std::vector<std::string> patches;
  std::vector<std::string> sprites;
};
WadBuilder game_wad(const GameWad& contents);

// A map for the builder: its lines, sides and sectors as the Doom format has
// them (LINEDEFS, SIDEDEFS, SECTORS), the other lumps empty.
struct LineDef {
  uint16_t front = 0;
  uint16_t back = 0xFFFF;  // none
  uint16_t special = 0;
  uint16_t from = 0;  // the vertices
  uint16_t to = 1;
  uint16_t flags = 0;
};
struct SideDef {
  std::string upper = "-";
  std::string middle = "-";
  std::string lower = "-";
  uint16_t sector = 0;
  int16_t x_offset = 0;
  int16_t y_offset = 0;
};
struct SectorDef {
  std::string floor = "FLOOR";
  std::string ceiling = "CEIL";
  int16_t floor_height = 0;
  int16_t ceiling_height = 128;
};
struct VertexDef {
  int16_t x = 0;
  int16_t y = 0;
};
struct MapDef {
  enum class Format { doom, hexen, udmf };
  std::string name = "MAP01";
  std::vector<LineDef> lines;
  std::vector<SideDef> sides;
  std::vector<SectorDef> sectors;
  Format format = Format::doom;
  std::vector<VertexDef> vertexes;  // none: VERTEXES is empty
};
// Adds a map's lumps: its marker, THINGS, LINEDEFS, SIDEDEFS, VERTEXES,
// SEGS, SSECTORS, NODES, SECTORS, REJECT and BLOCKMAP, and for Hexen's
// format BEHAVIOR; for UDMF, the marker, TEXTMAP and ENDMAP.
WadBuilder& add_map(WadBuilder& wad, const MapDef& map);
// The bytes of the three lumps.
Bytes linedefs_lump(const std::vector<LineDef>& lines);
Bytes sidedefs_lump(const std::vector<SideDef>& sides);
Bytes sectors_lump(const std::vector<SectorDef>& sectors);
Bytes vertexes_lump(const std::vector<VertexDef>& vertexes);

// Little-endian appends; a name fills a field of WIDTH bytes, zero-filled
// after it (and cut to the field).
void put16(Bytes& out, uint16_t value);
void put32(Bytes& out, int32_t value);
void put_name(Bytes& out, const std::string& name, size_t width = 8);

}  // namespace keldrave
