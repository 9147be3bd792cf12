// Writes the seed corpus of the fuzzer: small WADs of the shapes that matter.
#include <fstream>
#include <string>
#include <vector>

#include "testing/wad_builder.h"

using namespace keldrave;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::vector<TextureDef> walls = {{"STARTAN3", 128, 128, {5}},
                                   {"BIGDOOR1", 128, 96, {1, 2}},
                                   {"sky1", 256, 128, {256}},
                                   {"STARTAN3", 64, 64, {6}}};
  std::vector<std::string> names = {"WALL00_1", "wall00_2", "DOOR2_1", "TFOGF0"};
  std::vector<Bytes> seeds = {
      game_wad({walls,
                std::vector<TextureDef>{{"SW1COMP"}, {"AASTINKY", 24, 72, {177}}},
                names,
                {"WALL00_1", "WALL00_2", "DOOR2_1"},
                {"TFOGF0"}})
          .build(),
      game_wad({walls, std::nullopt, names, {"WALL00_1", "WALL00_2", "DOOR2_1", "TFOGF0"}, {}}).build(),
      game_wad({{}, std::vector<TextureDef>{}, {}, {}, {}}).build(),
      game_wad({walls, walls, {"GONE", "DOOR2_1"}, {"DOOR2_1", "DOOR2_1"}, {"DOOR2_1"}})
          .directory_first()
          .build(),
      // For the gallery: pictures that overlap, with gaps, and a patch
      // without a lump.
      gallery_wad(
          {{"TWO", 4, 3, {0, 1}, {{0, 0}, {2, -1}}}, {"GONE", 8, 8, {2, 0}, {{-1, 3}}}},
          {{"P1", picture_of({"abc", "def", "ghi"})}, {"P2", picture_of({"oo", ".o", "o."})}, {"GONE", {}}}),
  };
  // For the maps that the page reads: flats, a map whose sides and
  // sectors name textures, flats and '-', a line of Boom's type 242, and a
  // Hexen map after it.
  WadBuilder maps = game_wad({walls, std::nullopt, names, {"WALL00_1", "WALL00_2", "DOOR2_1"}, {}});
  maps.marker("F_START").lump("FLAT1", Bytes(4096, 7)).lump("F_SKY1", Bytes(4096, 9)).marker("F_END");
  MapDef map;
  map.lines = {{0, 0xFFFF, 0}, {1, 2, 242}, {2, 9, 260}};
  map.sides = {{"-", "STARTAN3", "-", 0}, {"BIGDOOR1", "-", "sky1", 1}, {"-FOO", "GONE", "-", 3}};
  map.sectors = {{"FLAT1", "F_SKY1"}, {"-", "FLAT1"}};
  add_map(maps, map);
  map.name = "E1M1";
  map.format = MapDef::Format::hexen;
  add_map(maps, map);
  seeds.push_back(maps.build());
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream(dir + "/seed" + std::to_string(i) + ".wad", std::ios::binary)
        .write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
  }
  return 0;
}
