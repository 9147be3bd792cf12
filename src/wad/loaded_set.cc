/*
 * Keeps several WADs in load order and answers name lookups over all of them. Files are added
 * first, and their order decides the result: each lookup is a forward scan in which a later match
 * overwrites an earlier one, so the last lump of a name wins. The header check stands apart from
 * the set and works on one open file, telling in words what keeps it from being read.
 */
#include "wad/loaded_set.h"

#include <algorithm>
#include <array>

namespace keldrave {
namespace {

constexpr const char* kCutShort = "; the file looks cut short, as by an incomplete download";

}  // namespace

SetFileHeader read_set_file_header(InputFile& file, Failure& failed) {
  SetFileHeader found;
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
  // A negative count is taken as no entries, while lump_count and the message keep it as stored.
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

// Zeroes what follows the first NUL, so that whole-name comparison ignores leftover bytes:
// "PNAMES", NUL, "X" becomes "PNAMES" and two NULs. A name of 8 bytes without a NUL comes back
// unchanged.
LumpName as_stored(LumpName name) {
  auto nul = std::find(name.bytes.begin(), name.bytes.end(), uint8_t{0});
  std::fill(nul, name.bytes.end(), uint8_t{0});
  return name;
}

LoadedSet::~LoadedSet() = default;

void LoadedSet::add(const std::string& path, bool iwad) {
  auto file = std::make_unique<File>();
  file->path = path;
  file->iwad = iwad;
  file->owned = std::make_unique<InputFile>(runtime_, path);
  file->file = file->owned.get();
  file->reader = std::make_unique<WadReader>(runtime_, *file->file, WadReader::ReadFailures::left_pending);
  // Each File has its own heap block, so references given out by path(), file() and reader() hold
  // while files_ grows.
  files_.push_back(std::move(file));
}

// Leaves owned empty, so destroying the set does not destroy this file; the caller must keep it
// alive as long as the set uses it.
void LoadedSet::add_wad(InputFile& wad) {
  auto file = std::make_unique<File>();
  file->path = wad.name();
  file->file = &wad;
  file->reader = std::make_unique<WadReader>(runtime_, wad, WadReader::ReadFailures::left_pending);
  wad_ = files_.size();
  files_.push_back(std::move(file));
}

int64_t LoadedSet::bytes() const {
  int64_t total = 0;
  for (const auto& file : files_) total += file->file->size();
  return total;
}

void LoadedSet::find_game_lumps() {
  constexpr LumpName kTexture1Stored = LumpName::of("TEXTURE1");
  constexpr LumpName kTexture2Stored = LumpName::of("TEXTURE2");
  constexpr LumpName kPatchNamesStored = LumpName::of("PNAMES");
  // Starts afresh, so a repeated call keeps no lump of an earlier scan.
  game_ = {};
  scan([&](const SetLump& lump) {
    const LumpName name = as_stored(lump.entry.name);
    if (name == kTexture1Stored) game_.texture1 = lump;
    if (name == kTexture2Stored) game_.texture2 = lump;
    if (name == kPatchNamesStored) game_.pnames = lump;
    // Needs no as_stored(): PLAYPAL leaves a single byte over, which must be NUL either way.
    if (lump.entry.name == kPlaypal) game_.palette = lump;
    return true;
  });
}

std::vector<std::optional<SetLump>> LoadedSet::last_of(std::span<const LumpName> names, size_t except) {
  std::vector<LumpName> distinct(names.begin(), names.end());
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::vector<std::optional<SetLump>> last(distinct.size());
  scan([&](const SetLump& lump) {
    // Returning true passes over the lump; false would end the scan for the later files too.
    if (lump.file == except) return true;
    auto it = std::lower_bound(distinct.begin(), distinct.end(), lump.entry.name);
    if (it != distinct.end() && *it == lump.entry.name)
      last[static_cast<size_t>(it - distinct.begin())] = lump;
    return true;
  });
  std::vector<std::optional<SetLump>> found(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    // The names need not be sorted or distinct: the answer goes to the asker's position i, and
    // repeated names get the same lump.
    found[i] = last[static_cast<size_t>(std::lower_bound(distinct.begin(), distinct.end(), names[i]) -
                                        distinct.begin())];
  }
  return found;
}

}  // namespace keldrave
