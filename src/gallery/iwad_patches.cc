#include "gallery/iwad_patches.h"

#include <array>

#include "fs/path.h"
#include "io/printable.h"
#include "io/text.h"

namespace keldrave {

IwadPatches::IwadPatches(Runtime& runtime, Iwad& iwad)
    : iwad_(iwad),
      reader_(runtime, iwad.file, WadReader::ReadFailures::left_pending),
      file_name_(printable(split(iwad.file.name()).name, kBackslashInPaths)),
      head_("Patches with no lump in the WAD are drawn from the IWAD " +
            printable(iwad.file.name(), kBackslashInPaths) + ".") {}

std::optional<PatchRecord> IwadPatches::lump(uint16_t patch) const {
  if (patch >= iwad_.patches.size() || !iwad_.patches[patch]) return std::nullopt;
  return PatchRecord{iwad_.patches[patch]->offset, iwad_.patches[patch]->size};
}

std::optional<Palette> IwadPatches::palette(std::string& colours, const std::string& grey) {
  if (!iwad_.palette) {
    colours = "Neither the WAD nor " + file_name_ + " has a PLAYPAL lump" + grey;
    return std::nullopt;
  }
  const DirectoryEntry& lump = *iwad_.palette;
  std::array<uint8_t, Palette::kBytes> bytes{};
  const size_t delivered = lump.size >= int32_t{Palette::kBytes} ? reader_.read(lump.offset, bytes).count : 0;
  if (delivered < bytes.size()) {
    colours = "The WAD has no PLAYPAL lump, and that of " + file_name_ + " (offset " + number(lump.offset) +
              ", size " + number(lump.size) + ") does not hold a palette of 768 bytes in the file" + grey;
    return std::nullopt;
  }
  colours = "The WAD has no PLAYPAL lump: colours of the first palette of the PLAYPAL of " + file_name_ + ".";
  return Palette::from(bytes);
}

}  // namespace keldrave
