#include "gallery/iwad_patches.h"

#include <array>
#include <vector>

#include "fs/path.h"
#include "io/printable.h"
#include "io/text.h"

namespace keldrave {
namespace {

std::string file_name(const std::string& path) { return printable(split(path).name, kBackslashInPaths); }

// The files of the set besides the WAD, in load order, as the page names
// them: "the IWAD doom2.wad" alone, else each path.
std::string others_named(const LoadedSet& set) {
  std::vector<std::string> paths;
  for (size_t file = 0; file < set.size(); ++file) {
    if (file != set.wad()) paths.push_back(printable(set.path(file), kBackslashInPaths));
  }
  if (paths.size() == 1) return (set.is_iwad(set.wad() == 0 ? 1 : 0) ? "the IWAD " : "") + paths.front();
  std::string named = "the other files of the set, ";
  for (size_t i = 0; i < paths.size(); ++i)
    named += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + paths[i];
  return named;
}

}  // namespace

// A file after the WAD replaces the WAD's own lumps of its names as well.
IwadPatches::IwadPatches(LoadedSet& set)
    : set_(set),
      head_(std::string(
                set.wad() + 1 < set.size()
                    ? "Patches with no lump in the WAD, and those a later file replaces, are drawn from "
                    : "Patches with no lump in the WAD are drawn from ") +
            others_named(set) + ".") {}

std::optional<PatchRecord> IwadPatches::lump(uint16_t patch) const {
  if (patch >= set_.patches.size() || !set_.patches[patch]) return std::nullopt;
  return PatchRecord{set_.patches[patch]->entry.offset, set_.patches[patch]->entry.size};
}

std::string IwadPatches::named(uint16_t patch, const std::string& name) const {
  return name + " (" + file_name(set_.path(set_.patches.at(patch)->file)) + ")";
}

std::optional<Palette> IwadPatches::palette(std::string& colours, const std::string& grey) {
  const std::optional<SetLump>& found = set_.game().palette;
  if (!found || found->file == set_.wad()) {
    colours = set_.size() == 2 ? "Neither the WAD nor " + file_name(set_.path(set_.wad() == 0 ? 1 : 0)) +
                                     " has a PLAYPAL lump" + grey
                               : "No file of the set has a PLAYPAL lump" + grey;
    return std::nullopt;
  }
  const DirectoryEntry& lump = found->entry;
  const std::string holder = file_name(set_.path(found->file));
  std::array<uint8_t, Palette::kBytes> bytes{};
  const size_t delivered =
      lump.size >= int32_t{Palette::kBytes} ? set_.reader(found->file).read(lump.offset, bytes).count : 0;
  if (delivered < bytes.size()) {
    colours = "The WAD has no PLAYPAL lump, and that of " + holder + " (offset " + number(lump.offset) +
              ", size " + number(lump.size) + ") does not hold a palette of 768 bytes in the file" + grey;
    return std::nullopt;
  }
  colours = "The WAD has no PLAYPAL lump: colours of the first palette of the PLAYPAL of " + holder + ".";
  return Palette::from(bytes);
}

}  // namespace keldrave
