#include "wad/iwad.h"

#include <algorithm>
#include <array>

namespace keldrave {
namespace {

constexpr LumpName kPalette = LumpName::of("PLAYPAL");
constexpr const char* kCutShort = "; the file looks cut short, as by an incomplete download";

}  // namespace

IwadHeader read_iwad_header(InputFile& file, Failure& failed) {
  IwadHeader found;
  const int64_t size = file.size();
  const std::string of_size = " (" + std::to_string(size) + " bytes)";
  std::array<uint8_t, WadHeader::kBytes> bytes{};
  ReadOutcome read = file.read_at(0, bytes);
  const std::string header = "the 12-byte header at offset 0";
  if (read.failed()) {
    failed = read.failure;
    found.unreadable = header + " could not be read";
    return found;
  }
  if (read.count >= 4) {
    found.not_a_wad = not_a_wad_words(std::span(bytes).first<4>());
    found.pwad = std::equal(bytes.begin(), bytes.begin() + 4, "PWAD");
  }
  if (read.count < bytes.size()) {
    found.unreadable =
        header + (size == 0 ? " lies past the end of the file" : " runs past the end of the file") + of_size;
    return found;
  }
  const WadHeader wad = WadHeader::decode(bytes);
  found.lump_count = wad.lump_count;
  const int64_t start = wad.directory_offset;
  const int64_t entries = std::max<int64_t>(wad.lump_count, 0);
  const std::string directory =
      "the directory of " + std::to_string(wad.lump_count) + " entries at offset " + std::to_string(start);
  if (start < 0) {
    found.unreadable = directory + " lies before the start of the file" + kCutShort;
  } else if (entries > 0 && start >= size) {
    found.unreadable = directory + " lies past the end of the file" + of_size + kCutShort;
  } else if (entries > 0 && start + entries * int64_t{DirectoryEntry::kBytes} > size) {
    found.unreadable = directory + " runs past the end of the file" + of_size + kCutShort;
  }
  return found;
}

void find_in_iwad(Runtime& runtime, Iwad& iwad, const std::vector<LumpName>& names) {
  std::vector<LumpName> distinct = names;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::vector<std::optional<DirectoryEntry>> last(distinct.size());
  // A reader that leaves a failed read pending: the next check reports it.
  WadReader reader(runtime, iwad.file, WadReader::ReadFailures::left_pending);
  reader.scan(0, [&](size_t, const DirectoryEntry& entry) {
    auto it = std::lower_bound(distinct.begin(), distinct.end(), entry.name);
    if (it != distinct.end() && *it == entry.name) last[static_cast<size_t>(it - distinct.begin())] = entry;
    if (entry.name == kPalette) iwad.palette = entry;
    return true;
  });
  iwad.patches.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    iwad.patches[i] = last[static_cast<size_t>(std::lower_bound(distinct.begin(), distinct.end(), names[i]) -
                                               distinct.begin())];
  }
}

}  // namespace keldrave
