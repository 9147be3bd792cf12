// The texture lists: each texture lump ("TEXTURE1", "TEXTURE2") into its list
// file, one wall record per entry of the lump's offset table, in table order,
// with a progress dot each.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/runtime.h"
#include "wad/wad_reader.h"

namespace keldrave {

// The places of this part, with their names, for the list of every place.
std::span<const NamedPlace> texture_list_places();

enum class TextureLump { texture1, texture2 };

// A WAD without "TEXTURE1" cannot be read; one without "TEXTURE2" gives an
// empty second list.
void write_texture_list(Runtime& runtime, WadReader& wad, TextureLump lump, const std::string& list_file);

// Reads the texture lump at lump_offset as its list is read, and writes
// nothing: what would stop the list stops the run here, in the same words.
// For a lump of another file of the set, read before anything is written.
// With names, each texture's name goes there, in table order.
void read_texture_lump(Runtime& runtime, WadReader& wad, TextureLump lump, int32_t lump_offset,
                       std::vector<LumpName>* names = nullptr);

}  // namespace keldrave
