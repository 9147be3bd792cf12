#include "testing/wad_builder.h"

#include <algorithm>

#include "wad/texture_definition.h"

namespace keldrave {

void put16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(Bytes& out, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_name(Bytes& out, const std::string& name, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

Bytes texture_lump(const std::vector<TextureDef>& textures) {
  Bytes definitions;
  std::vector<int32_t> offsets;
  int32_t table_end = 4 + 4 * static_cast<int32_t>(textures.size());
  for (const TextureDef& texture : textures) {
    offsets.push_back(table_end + static_cast<int32_t>(definitions.size()));
    TextureDefinition definition;
    definition.name = LumpName::of(texture.name);
    definition.width = static_cast<int16_t>(texture.width);
    definition.height = static_cast<int16_t>(texture.height);
    definition.patch_count = static_cast<int16_t>(texture.patches.size());
    for (size_t i = 0; i < texture.patches.size(); ++i) {
      auto [x, y] = i < texture.origins.size() ? texture.origins[i] : std::pair<int16_t, int16_t>{0, 0};
      definition.patches.push_back({x, y, texture.patches[i]});
    }
    const Bytes bytes = definition.encode();
    definitions.insert(definitions.end(), bytes.begin(), bytes.end());
  }
  Bytes lump;
  put32(lump, static_cast<int32_t>(textures.size()));
  for (int32_t offset : offsets) put32(lump, offset);
  lump.insert(lump.end(), definitions.begin(), definitions.end());
  return lump;
}

Bytes pnames_lump(const std::vector<std::string>& names) {
  Bytes lump;
  put32(lump, static_cast<int32_t>(names.size()));
  for (const std::string& name : names) put_name(lump, name);
  return lump;
}

Bytes picture_lump(const std::vector<std::vector<PicturePost>>& columns, uint16_t height) {
  Picture picture{{static_cast<int16_t>(columns.size()), static_cast<int16_t>(height), 0, 0}, columns};
  return picture.encode();
}

Bytes picture_of(const std::vector<std::string>& rows) {
  std::vector<std::vector<PicturePost>> columns(rows.empty() ? 0 : rows[0].size());
  for (size_t x = 0; x < columns.size(); ++x) {
    for (size_t y = 0; y < rows.size(); ++y) {
      if (rows[y][x] == '.') continue;
      if (y == 0 || rows[y - 1][x] == '.') columns[x].push_back({static_cast<uint8_t>(y), {}});
      columns[x].back().pixels.push_back(static_cast<uint8_t>(rows[y][x]));
    }
  }
  return picture_lump(columns, static_cast<uint16_t>(rows.size()));
}

Bytes playpal_lump() {
  Bytes lump;
  for (int i = 0; i < 256; ++i) {
    lump.push_back(static_cast<uint8_t>(i));
    lump.push_back(static_cast<uint8_t>(255 - i));
    lump.push_back(static_cast<uint8_t>(7 * i));
  }
  return lump;
}

WadBuilder& WadBuilder::lump(const std::string& name, const Bytes& data) {
  entries_.push_back({name, data, std::nullopt, static_cast<int32_t>(data.size())});
  return *this;
}

WadBuilder& WadBuilder::entry(const std::string& name, int32_t offset, int32_t size) {
  entries_.push_back({name, {}, offset, size});
  return *this;
}

WadBuilder& WadBuilder::lump_count(int32_t count) {
  count_ = count;
  return *this;
}

WadBuilder& WadBuilder::directory_offset(int32_t offset) {
  directory_offset_ = offset;
  return *this;
}

WadBuilder& WadBuilder::directory_first() {
  directory_first_ = true;
  return *this;
}

int32_t WadBuilder::offset_of(size_t i) const {
  if (entries_[i].offset) return *entries_[i].offset;
  int32_t offset = 12 + (directory_first_ ? 16 * static_cast<int32_t>(entries_.size()) : 0);
  for (size_t k = 0; k < i; ++k) offset += static_cast<int32_t>(entries_[k].data.size());
  return offset;
}

Bytes WadBuilder::build() const {
  Bytes data;
  for (const Entry& e : entries_) data.insert(data.end(), e.data.begin(), e.data.end());
  Bytes directory;
  for (size_t i = 0; i < entries_.size(); ++i) {
    put32(directory, offset_of(i));
    put32(directory, entries_[i].size);
    put_name(directory, entries_[i].name);
  }
  Bytes wad = {'I', 'W', 'A', 'D'};
  put32(wad, count_.value_or(static_cast<int32_t>(entries_.size())));
  int32_t natural = directory_first_ ? 12 : 12 + static_cast<int32_t>(data.size());
  put32(wad, directory_offset_.value_or(natural));
  const Bytes& first = directory_first_ ? directory : data;
  const Bytes& second = directory_first_ ? data : directory;
  wad.insert(wad.end(), first.begin(), first.end());
  wad.insert(wad.end(), second.begin(), second.end());
  return wad;
}

WadBuilder game_wad(const GameWad& contents) {
  WadBuilder builder;
  builder.marker("S_START");
  for (const std::string& sprite : contents.sprites)
    builder.lump(sprite, Bytes(sprite.begin(), sprite.end()));
  builder.marker("S_END");
  builder.lump("TEXTURE1", texture_lump(contents.texture1));
  if (contents.texture2) builder.lump("TEXTURE2", texture_lump(*contents.texture2));
  builder.lump("PNAMES", pnames_lump(contents.pnames));
  builder.marker("P_START");
  for (const std::string& patch : contents.patches) builder.lump(patch, Bytes(patch.begin(), patch.end()));
  builder.marker("P_END");
  return builder;
}

Bytes gallery_wad(const std::vector<TextureDef>& textures, const std::vector<GalleryPatch>& patches,
                  bool with_palette) {
  WadBuilder builder;
  if (with_palette) builder.lump("PLAYPAL", playpal_lump());
  builder.lump("TEXTURE1", texture_lump(textures));
  std::vector<std::string> names;
  names.reserve(patches.size());
  for (const GalleryPatch& patch : patches) names.push_back(patch.name);
  builder.lump("PNAMES", pnames_lump(names)).marker("P_START");
  for (const GalleryPatch& patch : patches) {
    if (patch.picture) builder.lump(patch.name, *patch.picture);
  }
  return builder.marker("P_END").build();
}

Bytes rules_wad() {
  auto solid = [](int width) {
    return picture_of(std::vector<std::string>(128, std::string(static_cast<size_t>(width), 'a')));
  };
  return gallery_wad({{"FIRST", 64, 128, {0, 0}, {{0, 0}, {32, 0}}},
                      {"MEDUSA", 64, 128, {0, 1}, {{0, 0}, {31, 0}}},
                      {"HOLEY", 64, 128, {0}},
                      {"BROKEN", 64, 128, {2}}},
                     {{"P1", solid(32)}, {"P2", solid(33)}, {"GONE", std::nullopt}});
}

std::vector<std::string> new_patch_rows() {
  return {"pppppppp", "pqqqqqqp", "pq....qp", "pq.pp.qp", "pq.pp.qp", "pq....qp", "pqqqqqqp", "pppppppp"};
}

Bytes texture_pwad_of(const Bytes& iwad) {
  auto le32_of = [](const Bytes& bytes, size_t at) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(bytes.at(at)) | static_cast<uint32_t>(bytes.at(at + 1)) << 8 |
        static_cast<uint32_t>(bytes.at(at + 2)) << 16 | static_cast<uint32_t>(bytes.at(at + 3)) << 24);
  };
  auto le32 = [&](size_t at) { return le32_of(iwad, at); };
  auto lump = [&](const std::string& name) {
    std::string padded = name;
    padded.resize(8, '\0');
    const auto count = static_cast<size_t>(le32(4));
    const auto directory = static_cast<size_t>(le32(8));
    for (size_t i = 0; i < count; ++i) {
      const size_t at = directory + 16 * i;
      if (std::equal(padded.begin(), padded.end(), iwad.begin() + static_cast<std::ptrdiff_t>(at + 8))) {
        const auto offset = static_cast<size_t>(le32(at));
        return Bytes(iwad.begin() + static_cast<std::ptrdiff_t>(offset),
                     iwad.begin() + static_cast<std::ptrdiff_t>(offset + static_cast<size_t>(le32(at + 4))));
      }
    }
    return Bytes{};
  };
  const Bytes texture1 = lump("TEXTURE1");
  const Bytes pnames = lump("PNAMES");
  const auto textures = static_cast<size_t>(texture1.at(0) | texture1.at(1) << 8);
  const auto names = static_cast<size_t>(pnames.at(0) | pnames.at(1) << 8);
  // The new texture's definition, as the builder writes one.
  const Bytes one = texture_lump({{kNewTexture, 8, 8, {static_cast<uint16_t>(names)}}});
  // The old lump with 4 bytes more in its table, each offset moved by them,
  // and the new definition at its end.
  const size_t table = 4 + 4 * textures;
  Bytes lump1(texture1.size() + 4);
  std::copy(texture1.begin(), texture1.begin() + static_cast<std::ptrdiff_t>(table), lump1.begin());
  std::copy(texture1.begin() + static_cast<std::ptrdiff_t>(table), texture1.end(),
            lump1.begin() + static_cast<std::ptrdiff_t>(table + 4));
  auto store = [&](size_t at, size_t value) {
    for (size_t k = 0; k < 4; ++k) lump1[at + k] = static_cast<uint8_t>(value >> (8 * k));
  };
  store(0, textures + 1);
  for (size_t i = 0; i < textures; ++i)
    store(4 + 4 * i, static_cast<size_t>(le32_of(texture1, 4 + 4 * i)) + 4);
  store(table, texture1.size() + 4);
  for (size_t k = 8; k < one.size(); ++k) lump1.push_back(one[k]);
  // The old names, then the new one.
  Bytes names_lump(pnames.begin(), pnames.begin() + 4 + static_cast<std::ptrdiff_t>(8 * names));
  names_lump[0] = static_cast<uint8_t>(names + 1);
  names_lump[1] = static_cast<uint8_t>((names + 1) >> 8);
  put_name(names_lump, kNewPatch);
  Bytes pwad = WadBuilder()
                   .lump("TEXTURE1", lump1)
                   .lump("PNAMES", names_lump)
                   .marker("P_START")
                   .lump(kNewPatch, picture_of(new_patch_rows()))
                   .marker("P_END")
                   .build();
  pwad[0] = 'P';
  return pwad;
}

Bytes linedefs_lump(const std::vector<LineDef>& lines) {
  Bytes lump;
  for (const LineDef& line : lines) {
    put16(lump, line.from);
    put16(lump, line.to);
    put16(lump, line.flags);
    put16(lump, line.special);
    put16(lump, 0);  // tag
    put16(lump, line.front);
    put16(lump, line.back);
  }
  return lump;
}

Bytes sidedefs_lump(const std::vector<SideDef>& sides) {
  Bytes lump;
  for (const SideDef& side : sides) {
    put16(lump, static_cast<uint16_t>(side.x_offset));
    put16(lump, static_cast<uint16_t>(side.y_offset));
    put_name(lump, side.upper);
    put_name(lump, side.lower);
    put_name(lump, side.middle);
    put16(lump, side.sector);
  }
  return lump;
}

Bytes sectors_lump(const std::vector<SectorDef>& sectors) {
  Bytes lump;
  for (const SectorDef& sector : sectors) {
    put16(lump, static_cast<uint16_t>(sector.floor_height));
    put16(lump, static_cast<uint16_t>(sector.ceiling_height));
    put_name(lump, sector.floor);
    put_name(lump, sector.ceiling);
    put16(lump, 160);  // light, special, tag
    put16(lump, 0);
    put16(lump, 0);
  }
  return lump;
}

Bytes vertexes_lump(const std::vector<VertexDef>& vertexes) {
  Bytes lump;
  for (const VertexDef& vertex : vertexes) {
    put16(lump, static_cast<uint16_t>(vertex.x));
    put16(lump, static_cast<uint16_t>(vertex.y));
  }
  return lump;
}

WadBuilder& add_map(WadBuilder& wad, const MapDef& map) {
  wad.marker(map.name);
  if (map.format == MapDef::Format::udmf) {
    return wad
        .lump("TEXTMAP",
              {'n', 'a', 'm', 'e', 's', 'p', 'a', 'c', 'e', '=', '"', 'd', 'o', 'o', 'm', '"', ';'})
        .marker("ENDMAP");
  }
  wad.marker("THINGS")
      .lump("LINEDEFS", linedefs_lump(map.lines))
      .lump("SIDEDEFS", sidedefs_lump(map.sides))
      .lump("VERTEXES", vertexes_lump(map.vertexes))
      .marker("SEGS")
      .marker("SSECTORS")
      .marker("NODES")
      .lump("SECTORS", sectors_lump(map.sectors))
      .marker("REJECT")
      .marker("BLOCKMAP");
  if (map.format == MapDef::Format::hexen) wad.marker("BEHAVIOR");
  return wad;
}

}  // namespace keldrave
