// Synthetic WADs for the benchmarks, and the cost of the per-entry search.
//
//   wadgen FILE LUMPS TEXTURES PATCHES
//       writes a WAD of LUMPS directory entries: TEXTURES textures in each of
//       TEXTURE1 and TEXTURE2, PATCHES names in PNAMES, one lump per patch
//       after P_START, and filler lumps; names in random order.
//   wadgen --sparse FILE TEXTURES
//       writes a sparse WAD whose TEXTURE1 and TEXTURE2 both point at one
//       lump claiming TEXTURES textures, its offset table a hole (every entry
//       0, so every texture is the lump's own first bytes), then PNAMES with
//       one patch after P_START: a few KB on disk, a record per claimed
//       texture in each list.
//   wadgen --hostile-page FILE TEXTURES
//       writes a sparse WAD for the gallery page: TEXTURES textures that
//       share one definition of 1 by 1 whose 32,767 patches switch between
//       two patch lumps of 64 MiB each, holes of the file: about 328 KB on
//       disk, 128 MiB long.
//   wadgen --page FILE TEXTURES PATCHES
//       writes a WAD of TEXTURES textures of 64x128 to 256x256, texture i
//       made of patch i and patch i + 7 (of PATCHES, each a picture of
//       64x128 to 256x256 with a post per column) at (16, 16).
//   wadgen --pack FILE TEXTURES PATCHES [FLATS]
//       writes a texture pack as a PWAD, OTEX-sized with 2,600 and 4,000
//       (and 1,300 flats between FF_START and F_END):
//       TEXTURES textures of 64 to 256 by 128 in its TEXTURE1, texture i of
//       patch i and patch i + 1 (of PATCHES, each a picture of 64 or 128 by
//       128, of smooth bands as painted walls have, one post per column) at
//       (0, 0) and (32, 0); its own PNAMES, no PLAYPAL.
//   wadgen --texture-pwad IWAD FILE
//       writes a modder's texture PWAD over IWAD (testing/wad_builder.h,
//       texture_pwad_of()): the IWAD's TEXTURE1 with one texture more, its
//       PNAMES with one name more, the one new patch, and no PLAYPAL.
//   wadgen --shared FILE TEXTURES
//       writes a WAD whose TEXTURE1 has TEXTURES entries that all share one
//       definition of 1 by 1 and no patch (1,000,000 of them: 4 MB).
//   wadgen --missing-patches FILE TEXTURES
//       writes a WAD whose TEXTURE1 has TEXTURES entries that share one
//       definition of 32,767 patches, each a name of PNAMES that has no lump
//       (40 of them: 590 KB).
//   wadgen --outside-columns FILE TEXTURES
//       writes a WAD whose TEXTURE1 has TEXTURES entries that share one
//       definition of 4,096 by 1 with 32,767 placements of one patch 4,096
//       wide whose columns all start outside its lump (40 of them: 344 KB).
//   wadgen --wide-checks FILE PATCHES BYTES
//       writes a WAD of a small texture and one of 32,767 by 128 with
//       PATCHES placements of a patch of 32,767 columns, each the same post
//       of 128 rows, at x 0; the file made BYTES long (a hole) when longer.
//   wadgen --renamed IWAD FILE COPIES
//       writes a texture PWAD over IWAD: the IWAD's TEXTURE1 COPIES times,
//       each copy's textures renamed, and the IWAD's PNAMES, so that every
//       patch is drawn from the IWAD.
//   wadgen --maps FILE MAPS
//       writes a PWAD of MAPS maps to play over freedoom2.wad, each of 4,000
//       lines, 6,000 sides and 1,000 sectors naming the IWAD's textures and
//       flats.
//   wadgen --entry-reads FILE
//       prints how many 16-byte directory reads a reader makes that searches
//       the directory one entry at a time for every lump and patch, from the
//       first entry (or from just past P_START for a patch).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "testing/wad_builder.h"
#include "wad/texture_definition.h"

using namespace keldrave;

namespace {

std::string random_name(std::mt19937& rng, char first) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  std::string name(1, first);
  for (int i = 0; i < 7; ++i) name += kChars[rng() % (sizeof kChars - 1)];
  return name;
}

int generate(const char* file, long lumps, long textures, long patches) {
  std::mt19937 rng(12345);
  std::vector<std::string> patch_names;
  for (long i = 0; i < patches; ++i) patch_names.push_back(random_name(rng, 'P'));
  auto textures_of = [&](char first) {
    std::vector<TextureDef> list;
    for (long i = 0; i < textures; ++i) {
      TextureDef def{random_name(rng, first), static_cast<uint16_t>(64 << (rng() % 3)), 128, {}};
      for (unsigned p = 0; p < 1 + rng() % 3; ++p)
        def.patches.push_back(static_cast<uint16_t>(rng() % patches));
      list.push_back(def);
    }
    return list;
  };
  WadBuilder builder;
  long fillers = std::max(0L, lumps - patches - 5);
  for (long i = 0; i < fillers / 2; ++i) builder.lump(random_name(rng, 'F'), Bytes(16, 1));
  builder.lump("TEXTURE1", texture_lump(textures_of('T')));
  builder.lump("TEXTURE2", texture_lump(textures_of('U')));
  std::vector<std::string> listed = patch_names;
  std::shuffle(listed.begin(), listed.end(), rng);
  builder.lump("PNAMES", pnames_lump(listed));
  builder.marker("P_START");
  for (const std::string& name : patch_names) builder.lump(name, Bytes(32, 2));
  builder.marker("P_END");
  for (long i = fillers / 2; i < fillers; ++i) builder.lump(random_name(rng, 'F'), Bytes(16, 1));
  Bytes wad = builder.build();
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(wad.data()), static_cast<std::streamsize>(wad.size()));
  return 0;
}

int sparse(const char* file, long textures) {
  WadBuilder builder;
  builder.directory_first().lump("PNAMES", pnames_lump({"P1"})).marker("P_START").lump("P1", Bytes(32, 2));
  // The texture lump comes last: after the WAD built so far and the 32 bytes
  // of the two directory entries that point at it.
  const auto lump_at = static_cast<int32_t>(builder.build().size() + 32);
  const auto lump_size = static_cast<int32_t>(4 + 4 * textures);
  builder.entry("TEXTURE1", lump_at, lump_size).entry("TEXTURE2", lump_at, lump_size);
  Bytes wad = builder.build();
  wad.resize(static_cast<size_t>(lump_at));
  put32(wad, static_cast<int32_t>(textures));
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(wad.data()), static_cast<std::streamsize>(wad.size()));
  std::filesystem::resize_file(file, static_cast<uintmax_t>(lump_at) + static_cast<uintmax_t>(lump_size));
  return 0;
}

void write_file(const char* file, const Bytes& wad) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(wad.data()), static_cast<std::streamsize>(wad.size()));
}

int hostile_page(const char* file, long textures) {
  constexpr int32_t kPatchBytes = 64 << 20;
  Bytes lump;
  put32(lump, static_cast<int32_t>(textures));
  const auto definition_at = static_cast<int32_t>(4 + 4 * textures);
  for (long i = 0; i < textures; ++i) put32(lump, definition_at);
  TextureDefinition definition;
  definition.name = LumpName::of("SWITCH");
  definition.width = 1;
  definition.height = 1;
  definition.patch_count = 32767;
  for (int i = 0; i < 32767; ++i) definition.patches.push_back({0, 0, static_cast<uint16_t>(i % 2)});
  const Bytes bytes = definition.encode();
  lump.insert(lump.end(), bytes.begin(), bytes.end());
  WadBuilder builder;
  builder.directory_first()
      .lump("TEXTURE1", lump)
      .lump("PNAMES", pnames_lump({"PA", "PB"}))
      .marker("P_START");
  // The two patch lumps come last, a hole after the WAD built so far and the
  // 32 bytes of their directory entries.
  const auto patches_at = static_cast<int32_t>(builder.build().size() + 32);
  builder.entry("PA", patches_at, kPatchBytes).entry("PB", patches_at + kPatchBytes, kPatchBytes);
  Bytes wad = builder.build();
  write_file(file, wad);
  std::filesystem::resize_file(file,
                               static_cast<uintmax_t>(patches_at) + 2 * static_cast<uintmax_t>(kPatchBytes));
  return 0;
}

int page(const char* file, long textures, long patches) {
  std::mt19937 rng(12345);
  auto side = [&](int low) {
    return static_cast<uint16_t>(low << (rng() % 3 == 0 ? 0 : rng() % 3 == 0 ? 1 : 2));
  };
  std::vector<TextureDef> list;
  for (long i = 0; i < textures; ++i) {
    TextureDef def{random_name(rng, 'T'), side(64), side(64) < 128 ? uint16_t{128} : uint16_t{256}, {}};
    def.width = std::min<uint16_t>(def.width, 256);
    def.patches = {static_cast<uint16_t>(i % patches), static_cast<uint16_t>((i + 7) % patches)};
    def.origins = {{0, 0}, {16, 16}};
    list.push_back(def);
  }
  std::vector<std::string> names;
  WadBuilder builder;
  builder.lump("PLAYPAL", playpal_lump()).lump("TEXTURE1", texture_lump(list));
  for (long i = 0; i < patches; ++i) names.push_back(random_name(rng, 'P'));
  builder.lump("PNAMES", pnames_lump(names)).marker("P_START");
  for (const std::string& name : names) {
    const int width = 64 << (rng() % 3);
    const int height = 128 << (rng() % 2);
    std::vector<std::vector<PicturePost>> columns(static_cast<size_t>(width));
    for (auto& column : columns) {
      // Posts of at most 128 pixels, as the game's format takes them.
      for (int top = 0; top < height && top < 255; top += 128) {
        PicturePost post{static_cast<uint8_t>(top), Bytes(static_cast<size_t>(std::min(128, height - top)))};
        for (uint8_t& pixel : post.pixels) pixel = static_cast<uint8_t>(rng());
        column.push_back(std::move(post));
      }
    }
    builder.lump(name, picture_lump(columns, static_cast<uint16_t>(height)));
  }
  builder.marker("P_END");
  write_file(file, builder.build());
  return 0;
}

int pack(const char* file, long textures, long patches, long flats = 0) {
  std::mt19937 rng(4242);
  std::vector<TextureDef> list;
  for (long i = 0; i < textures; ++i) {
    TextureDef def{random_name(rng, 'O'), static_cast<uint16_t>(64 << (rng() % 3)), 128, {}};
    def.patches = {static_cast<uint16_t>(i % patches), static_cast<uint16_t>((i + 1) % patches)};
    def.origins = {{0, 0}, {32, 0}};
    list.push_back(def);
  }
  std::vector<std::string> names;
  for (long i = 0; i < patches; ++i) names.push_back(random_name(rng, 'Q'));
  WadBuilder builder;
  builder.lump("TEXTURE1", texture_lump(list)).lump("PNAMES", pnames_lump(names)).marker("P_START");
  for (const std::string& name : names) {
    const int width = 64 << (rng() % 2);
    const auto base = static_cast<uint8_t>(rng());
    std::vector<std::vector<PicturePost>> columns(static_cast<size_t>(width));
    for (size_t x = 0; x < columns.size(); ++x) {
      PicturePost post{0, Bytes(128)};
      for (size_t y = 0; y < post.pixels.size(); ++y)
        post.pixels[y] = static_cast<uint8_t>(base + (x / 8 + y / 16) % 8 + (rng() % 4 == 0 ? 1 : 0));
      columns[x].push_back(std::move(post));
    }
    builder.lump(name, picture_lump(columns, 128));
  }
  builder.marker("P_END");
  // Flats after the IWAD's, as the 1994 game takes them: FF_START..F_END.
  if (flats > 0) {
    builder.marker("FF_START");
    for (long i = 0; i < flats; ++i) {
      Bytes flat(4096);
      const auto base = static_cast<uint8_t>(rng());
      for (size_t at = 0; at < flat.size(); ++at)
        flat[at] = static_cast<uint8_t>(base + (at % 64 / 8 + at / 512) % 8);
      builder.lump(random_name(rng, 'F'), flat);
    }
    builder.marker("F_END");
  }
  Bytes wad = builder.build();
  wad[0] = 'P';
  write_file(file, wad);
  return 0;
}

int shared(const char* file, long textures) {
  Bytes lump;
  put32(lump, static_cast<int32_t>(textures));
  const auto definition_at = static_cast<int32_t>(4 + 4 * textures);
  for (long i = 0; i < textures; ++i) put32(lump, definition_at);
  TextureDefinition definition;
  definition.name = LumpName::of("SAME");
  definition.width = 1;
  definition.height = 1;
  const Bytes bytes = definition.encode();
  lump.insert(lump.end(), bytes.begin(), bytes.end());
  write_file(file, WadBuilder()
                       .lump("PLAYPAL", playpal_lump())
                       .lump("TEXTURE1", lump)
                       .lump("PNAMES", pnames_lump({"P1"}))
                       .marker("P_START")
                       .lump("P1", picture_of({"a"}))
                       .build());
  return 0;
}

int missing_patches(const char* file, long textures) {
  constexpr int kPatches = 32767;
  Bytes lump;
  put32(lump, static_cast<int32_t>(textures));
  const auto definition_at = static_cast<int32_t>(4 + 4 * textures);
  for (long i = 0; i < textures; ++i) put32(lump, definition_at);
  TextureDefinition definition;
  definition.name = LumpName::of("MISSING");
  definition.width = 64;
  definition.height = 128;
  definition.patch_count = kPatches;
  std::vector<std::string> names;
  for (int i = 0; i < kPatches; ++i) {
    definition.patches.push_back({0, 0, static_cast<uint16_t>(i)});
    names.push_back("N" + std::to_string(1000000 + i));
  }
  const Bytes bytes = definition.encode();
  lump.insert(lump.end(), bytes.begin(), bytes.end());
  write_file(file, WadBuilder()
                       .lump("PLAYPAL", playpal_lump())
                       .lump("TEXTURE1", lump)
                       .lump("PNAMES", pnames_lump(names))
                       .marker("P_START")
                       .marker("P_END")
                       .build());
  return 0;
}

int outside_columns(const char* file, long textures) {
  Bytes picture;
  put16(picture, 4096);
  put16(picture, 1);
  put32(picture, 0);
  for (int column = 0; column < 4096; ++column) put32(picture, 0x7FFFFFFF);
  Bytes lump;
  put32(lump, static_cast<int32_t>(textures));
  const auto definition_at = static_cast<int32_t>(4 + 4 * textures);
  for (long i = 0; i < textures; ++i) put32(lump, definition_at);
  TextureDefinition definition;
  definition.name = LumpName::of("OUTSIDE");
  definition.width = 4096;
  definition.height = 1;
  definition.patch_count = 32767;
  definition.patches.assign(32767, {0, 0, 0});
  const Bytes bytes = definition.encode();
  lump.insert(lump.end(), bytes.begin(), bytes.end());
  write_file(file, WadBuilder()
                       .lump("TEXTURE1", lump)
                       .lump("PNAMES", pnames_lump({"POUTSIDE"}))
                       .marker("P_START")
                       .lump("POUTSIDE", picture)
                       .marker("P_END")
                       .build());
  return 0;
}

int wide_checks(const char* file, long patches, long bytes) {
  constexpr int kWidth = 32767;
  Bytes picture;
  put16(picture, kWidth);
  put16(picture, 128);
  put32(picture, 0);
  for (int column = 0; column < kWidth; ++column)
    put32(picture, static_cast<int32_t>(column_offset_at(kWidth)));
  picture.insert(picture.end(), {0, 128, 0});
  for (int row = 0; row < 128; ++row) picture.push_back(static_cast<uint8_t>(row));
  picture.insert(picture.end(), {0, 0xFF});
  write_file(
      file,
      WadBuilder()
          .lump("TEXTURE1",
                texture_lump({{"FIRST", 8, 128, {1}},
                              {"WIDE", kWidth, 128, std::vector<uint16_t>(static_cast<size_t>(patches), 0)}}))
          .lump("PNAMES", pnames_lump({"PWIDE", "PSMALL"}))
          .marker("P_START")
          .lump("PWIDE", picture)
          .lump("PSMALL", picture_of(std::vector<std::string>(128, std::string(8, 'a'))))
          .marker("P_END")
          .build());
  if (bytes > 0 && static_cast<uintmax_t>(bytes) > std::filesystem::file_size(file))
    std::filesystem::resize_file(file, static_cast<uintmax_t>(bytes));
  return 0;
}

int renamed(const char* iwad_path, const char* file, long copies) {
  std::ifstream in(iwad_path, std::ios::binary);
  const Bytes iwad((std::istreambuf_iterator<char>(in)), {});
  auto le32 = [&](size_t at) {
    return static_cast<int32_t>(iwad[at] | iwad[at + 1] << 8 | iwad[at + 2] << 16 |
                                static_cast<uint32_t>(iwad[at + 3]) << 24);
  };
  auto lump_of = [&](const std::string& wanted) {
    const auto count = static_cast<size_t>(le32(4));
    const auto directory = static_cast<size_t>(le32(8));
    for (size_t i = 0; i < count; ++i) {
      std::string name(iwad.begin() + static_cast<long>(directory + 16 * i + 8),
                       iwad.begin() + static_cast<long>(directory + 16 * i + 16));
      name.resize(std::min(name.find('\0'), name.size()));
      if (name == wanted) {
        const auto at = static_cast<size_t>(le32(directory + 16 * i));
        return Bytes(iwad.begin() + static_cast<long>(at),
                     iwad.begin() + static_cast<long>(at) + le32(directory + 16 * i + 4));
      }
    }
    return Bytes{};
  };
  const Bytes texture1 = lump_of("TEXTURE1");
  const Bytes pnames = lump_of("PNAMES");
  auto at32 = [&](size_t at) {
    return static_cast<int32_t>(texture1[at] | texture1[at + 1] << 8 | texture1[at + 2] << 16 |
                                static_cast<uint32_t>(texture1[at + 3]) << 24);
  };
  const auto count = static_cast<size_t>(at32(0));
  Bytes definitions;
  std::vector<int32_t> offsets;
  const auto table_end = static_cast<int32_t>(4 + 4 * count * static_cast<size_t>(copies));
  for (long copy = 0; copy < copies; ++copy) {
    for (size_t i = 0; i < count; ++i) {
      const auto from = static_cast<size_t>(at32(4 + 4 * i));
      const size_t patches = static_cast<size_t>(texture1[from + 20] | texture1[from + 21] << 8);
      Bytes definition(texture1.begin() + static_cast<long>(from),
                       texture1.begin() + static_cast<long>(from + 22 + 10 * patches));
      std::string name = "X" + std::to_string(copy) + std::to_string(100000 + i).substr(1);
      std::fill(definition.begin(), definition.begin() + 8, uint8_t{0});
      std::copy(name.begin(), name.end(), definition.begin());
      offsets.push_back(table_end + static_cast<int32_t>(definitions.size()));
      definitions.insert(definitions.end(), definition.begin(), definition.end());
    }
  }
  Bytes lump;
  put32(lump, static_cast<int32_t>(offsets.size()));
  for (int32_t offset : offsets) put32(lump, offset);
  lump.insert(lump.end(), definitions.begin(), definitions.end());
  write_file(file, WadBuilder().lump("TEXTURE1", lump).lump("PNAMES", pnames).build());
  return 0;
}

int entry_reads(const char* file) {
  std::ifstream in(file, std::ios::binary);
  Bytes wad((std::istreambuf_iterator<char>(in)), {});
  auto le32 = [&](size_t at) {
    return static_cast<int32_t>(wad[at] | wad[at + 1] << 8 | wad[at + 2] << 16 |
                                static_cast<uint32_t>(wad[at + 3]) << 24);
  };
  long count = le32(4);
  size_t directory = static_cast<size_t>(le32(8));
  std::vector<std::string> names;
  std::multimap<std::string, long> where;
  for (long i = 0; i < count; ++i) {
    names.emplace_back(wad.begin() + directory + 16 * i + 8, wad.begin() + directory + 16 * i + 16);
    where.emplace(names.back(), i);
  }
  // A search from entry `from` reads up to and including the match; without
  // one, to the end of the directory.
  auto reads = [&](const std::string& name, long from) {
    for (auto [it, end] = where.equal_range(name); it != end; ++it) {
      if (it->second >= from) return it->second - from + 1;
    }
    return count - from;
  };
  std::string pnames("PNAMES\0\0", 8), p_start("P_START\0", 8);
  long total = reads("TEXTURE1", 0) + reads("TEXTURE2", 0) + reads(pnames, 0) + reads(p_start, 0);
  long first_patch = reads(p_start, 0);
  auto pn = static_cast<size_t>(le32(
      directory + 16 * static_cast<size_t>(std::find(names.begin(), names.end(), pnames) - names.begin())));
  long n = wad[pn] | wad[pn + 1] << 8;
  for (long k = 0; k < n; ++k) {
    std::string name(wad.begin() + pn + 4 + 8 * k, wad.begin() + pn + 12 + 8 * k);
    for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    total += reads(name, first_patch);
  }
  std::printf("%ld\n", total);
  return 0;
}

int texture_pwad(const char* iwad_path, const char* file) {
  std::ifstream in(iwad_path, std::ios::binary);
  const Bytes iwad((std::istreambuf_iterator<char>(in)), {});
  const Bytes pwad = texture_pwad_of(iwad);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(pwad.data()), static_cast<std::streamsize>(pwad.size()));
  return out ? 0 : 1;
}

// A PWAD of maps to play over freedoom2.wad: each of 4,000 lines (half of
// them two-sided) over 4,001 vertexes, 6,000 sides and 1,000 sectors of
// varied heights naming textures and flats
// that the IWAD has; names MAP01 to MAP99, then E1M1 to E9M9, then
// LEVEL001 on.
int maps(const char* file, long count) {
  static const std::vector<std::string> kTextures = {"STARTAN3", "BIGDOOR2", "STEP6",  "BROWN1",
                                                     "COMPTALL", "SUPPORT2", "DOOR3",  "METAL",
                                                     "TEKWALL4", "BRICK7",   "STONE2", "SILVER2"};
  static const std::vector<std::string> kFlats = {"FLOOR4_8", "CEIL3_5", "FLAT1", "NUKAGE1", "F_SKY1"};
  WadBuilder wad;
  for (long m = 0; m < count; ++m) {
    MapDef map;
    char name[32];
    if (m < 99) {
      std::snprintf(name, sizeof name, "MAP%02ld", m + 1);
    } else if (m < 99 + 81) {
      std::snprintf(name, sizeof name, "E%ldM%ld", (m - 99) / 9 + 1, (m - 99) % 9 + 1);
    } else {
      std::snprintf(name, sizeof name, "LEVEL%03ld", m - 179);
    }
    map.name = name;
    for (uint16_t i = 0; i < 1000; ++i) {
      map.sectors.push_back({kFlats[i % 4], kFlats[(i + m) % 5], static_cast<int16_t>(8 * (i % 5)),
                             static_cast<int16_t>(96 + 16 * (i % 7))});
    }
    for (uint16_t i = 0; i < 6000; ++i) {
      const std::string& wall = kTextures[(i + static_cast<size_t>(m)) % kTextures.size()];
      map.sides.push_back(
          i < 2000 ? SideDef{"-", wall, "-", static_cast<uint16_t>(i % 1000)}
                   : SideDef{wall, "-", kTextures[i % kTextures.size()], static_cast<uint16_t>(i % 1000)});
    }
    for (uint16_t i = 0; i < 4000; ++i) {
      const auto to = static_cast<uint16_t>(i + 1);
      map.lines.push_back(i < 2000 ? LineDef{i, 0xFFFF, 0, i, to}
                                   : LineDef{static_cast<uint16_t>(2 * i - 2000),
                                             static_cast<uint16_t>(2 * i - 1999), 0, i, to, 4});
    }
    // Each line from one vertex to the next, 64 units along, row by row.
    for (int16_t k = 0; k <= 4000; ++k)
      map.vertexes.push_back({static_cast<int16_t>(64 * (k % 100)), static_cast<int16_t>(64 * (k / 100))});
    add_map(wad, map);
  }
  Bytes bytes = wad.build();
  bytes[0] = 'P';
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--entry-reads") return entry_reads(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--sparse") return sparse(argv[2], std::atol(argv[3]));
  if (argc == 4 && std::string(argv[1]) == "--hostile-page") return hostile_page(argv[2], std::atol(argv[3]));
  if (argc == 5 && std::string(argv[1]) == "--page")
    return page(argv[2], std::atol(argv[3]), std::atol(argv[4]));
  if (argc == 5 && std::string(argv[1]) == "--pack")
    return pack(argv[2], std::atol(argv[3]), std::atol(argv[4]));
  if (argc == 6 && std::string(argv[1]) == "--pack")
    return pack(argv[2], std::atol(argv[3]), std::atol(argv[4]), std::atol(argv[5]));
  if (argc == 4 && std::string(argv[1]) == "--shared") return shared(argv[2], std::atol(argv[3]));
  if (argc == 4 && std::string(argv[1]) == "--missing-patches")
    return missing_patches(argv[2], std::atol(argv[3]));
  if (argc == 4 && std::string(argv[1]) == "--outside-columns")
    return outside_columns(argv[2], std::atol(argv[3]));
  if (argc == 5 && std::string(argv[1]) == "--wide-checks")
    return wide_checks(argv[2], std::atol(argv[3]), std::atol(argv[4]));
  if (argc == 5 && std::string(argv[1]) == "--renamed") return renamed(argv[2], argv[3], std::atol(argv[4]));
  if (argc == 4 && std::string(argv[1]) == "--texture-pwad") return texture_pwad(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--maps") return maps(argv[2], std::atol(argv[3]));
  if (argc == 5) return generate(argv[1], std::atol(argv[2]), std::atol(argv[3]), std::atol(argv[4]));
  std::fprintf(
      stderr,
      "usage: wadgen FILE LUMPS TEXTURES PATCHES | wadgen --sparse FILE TEXTURES | wadgen "
      "--hostile-page FILE TEXTURES | wadgen --page FILE TEXTURES PATCHES | wadgen --pack FILE TEXTURES "
      "PATCHES [FLATS] | wadgen --texture-pwad "
      "IWAD FILE | "
      "wadgen --shared FILE TEXTURES | wadgen --missing-patches FILE TEXTURES | wadgen --outside-columns "
      "FILE TEXTURES | wadgen --wide-checks FILE PATCHES BYTES | wadgen --renamed IWAD FILE COPIES | wadgen "
      "--entry-reads FILE | wadgen --maps FILE MAPS\n");
  return 2;
}
