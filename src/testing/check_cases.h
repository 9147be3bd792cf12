// The cases of the game's rules, one per kind beside its nearest clean
// case, as builder WADs: for the checks themselves, and for the page and the
// listing that show what they find.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/bytes.h"
#include "testing/wad_builder.h"

namespace keldrave {

// A post of `length` pixels from row `top`.
PicturePost post(int top, int length);
// A picture of `width` columns, each of these posts: one column's data,
// which every entry of the table points at, so that a wide picture stays
// small.
Bytes columns_of(int width, const std::vector<PicturePost>& posts, int height = 128);
// A picture of `width` columns, each one post from row 0 to its height.
Bytes solid(int width, int height = 128);

// A patch of a test WAD: its PNAMES name and its lump, under the name
// `stored` when that is given; none: no lump. `again`: a second lump of its
// name after P_END.
struct TestPatch {
  std::string name;
  std::optional<Bytes> lump;
  std::string stored = {};
  std::optional<Bytes> again = {};
};

struct CheckCase {
  std::string what;
  std::vector<TextureDef> texture1;  // after the first texture, FIRST
  std::vector<TestPatch> patches;    // numbers from 1: patch 0 is CLEAN, solid 64 x 128
  std::string expected;              // the textures after FIRST: "T: medusa 31 / U: clean"
  std::vector<TextureDef> texture2 = {};
  size_t filler = 0;  // empty lumps before P_START
  // The offset of T's definition in TEXTURE1's table, as the lump's length
  // plus this; its definition lies after the lump, in a lump of its own.
  std::optional<int> past_lump_end = {};
};

// The first texture of TEXTURE1 in every case: never drawn.
extern const TextureDef kFirst;

// A definition's bytes, as a texture lump holds them.
Bytes definition_bytes(const TextureDef& def);
// The WAD of a case.
Bytes wad_of(const CheckCase& row);

TextureDef texture(const std::string& name, int width, int height, std::vector<uint16_t> patches,
                   std::vector<std::pair<int16_t, int16_t>> origins = {});

// Every case.
std::vector<CheckCase> check_cases();

}  // namespace keldrave
