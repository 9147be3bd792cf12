#include "patches/patch_index.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "io/text.h"
#include "patches/patch_record.h"

namespace keldrave {
namespace {

#define KELDRAVE_PATCH_INDEX_PLACES(X) \
  X(kCreateIndex, 0x10)                \
  X(kFoundPatchNames, 0x30)            \
  X(kReadCountLow, 0x50)               \
  X(kReadCountHigh, 0x60)              \
  X(kReadingPatches, 0x70)             \
  X(kReadNames, 0x80)                  \
  X(kPatchOffset, 0x90)                \
  X(kPatchSize, 0xA0)                  \
  X(kPatchDot, 0xB0)                   \
  X(kPatchesEnd, 0xC0)                 \
  X(kIndexDone, 0xD0)
KELDRAVE_DEFINE_PLACES(kPatchIndexPart, KELDRAVE_PATCH_INDEX_PLACES);

// Patch names are matched in upper case: a to z only, no other byte changes.
LumpName upper_case(LumpName name) {
  for (uint8_t& byte : name.bytes) {
    byte = static_cast<uint8_t>(upper(static_cast<char>(byte)));
  }
  return name;
}

// Where each distinct patch name has its lumps: the directory is read once,
// front to back, and each entry looked up among the (at most 65,535) names.
class PatchLumps {
 public:
  explicit PatchLumps(std::vector<LumpName> names) : names_(std::move(names)) {
    std::sort(names_.begin(), names_.end());
    names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
    lumps_.resize(names_.size());
  }

  // Reads the directory; entries from first_patch on are after "P_START".
  // A failed read is a runtime error at the next check.
  void scan(Runtime& runtime, WadReader& wad, size_t first_patch) {
    WadReader::ScanOutcome scanned = wad.scan(0, [&](size_t index, const DirectoryEntry& entry) {
      auto it = std::lower_bound(names_.begin(), names_.end(), entry.name);
      if (it != names_.end() && *it == entry.name) {
        Lumps& lumps = lumps_[static_cast<size_t>(it - names_.begin())];
        if (index >= first_patch && !lumps.first_after_start) lumps.first_after_start = entry;
        lumps.last = entry;
      }
      return true;
    });
    cut_short_ =
        scanned.end == WadReader::ScanEnd::kCutShort || scanned.end == WadReader::ScanEnd::kReadFailed;
    read_failure_ = scanned.failure;
    if (scanned.end == WadReader::ScanEnd::kReadFailed) runtime.record_failure(read_failure_);
  }

  struct Lumps {
    std::optional<DirectoryEntry> first_after_start;
    std::optional<DirectoryEntry> last;
  };
  const Lumps& of(const LumpName& name) const {
    return lumps_[static_cast<size_t>(std::lower_bound(names_.begin(), names_.end(), name) - names_.begin())];
  }
  // Whether the file ends, or a read fails, before the last entry the
  // header counts.
  bool cut_short() const { return cut_short_; }
  // Whether a read of the directory failed. Its failure stays pending until
  // the first check of the patch loop, which reports it; a stop before that
  // check is the read error, and says that the read failed.
  WadReader::Shortfall shortfall() const { return {read_failure_}; }

 private:
  std::vector<LumpName> names_;
  std::vector<Lumps> lumps_;
  bool cut_short_ = false;
  Failure read_failure_;  // code 0: none
};

// The directory entry of the patch, or none when the WAD has no lump of
// that name.
std::optional<DirectoryEntry> find_patch(WadReader& wad, const PatchLumps& lumps, const LumpName& name) {
  const PatchLumps::Lumps& found = lumps.of(name);
  if (found.first_after_start) return *found.first_after_start;
  // A directory cut short would have to be read to its end to know there is
  // no entry of the name after "P_START".
  if (lumps.cut_short()) wad.stop_directory_cut(lumps.shortfall());
  return found.last;
}

// Whether the file holds the lump whole.
bool inside_file(const DirectoryEntry& entry, int64_t file_size) {
  return entry.offset >= 0 && entry.size >= 0 && int64_t{entry.offset} + int64_t{entry.size} <= file_size;
}

}  // namespace

void write_patch_index(Runtime& runtime, WadReader& wad, RecordFile& index, PatchReport& report,
                       LoadedSet* set) {
  runtime.check(kCreateIndex, index.create());
  WadReader::Found pnames = wad.require_lump(kPatchNames);
  runtime.check(kFoundPatchNames, runtime.write("PNAMES found.  "));
  // Without "P_START", every patch is looked up in the whole directory.
  std::optional<WadReader::Found> patch_start = wad.find_lump(kPatchStart);
  if (!patch_start) runtime.keep([&] { report.no_patch_start = true; });
  size_t first_patch = patch_start ? patch_start->index + 1 : std::numeric_limits<size_t>::max();
  report.file_size = wad.file_size();
  report.pwad = wad.is_pwad();

  // Only the low 16 bits of the count say how many names there are.
  int64_t pos = pnames.entry.offset;
  std::array<uint8_t, 2> count_low{};
  wad.read_checked(pos, count_low, kReadCountLow, "the patch count of PNAMES");
  std::array<uint8_t, 2> count_high{};
  wad.read_checked(pos + 2, count_high, kReadCountHigh, "the patch count of PNAMES (its high half)");
  size_t name_count = load_le16(count_low);
  report.name_count = name_count;
  runtime.check(kReadingPatches, runtime.writeln("Reading " + std::to_string(name_count) + " patches."));

  // All names in one read; names past the lump's end but inside the file
  // count as names.
  int64_t names_at = pos + 4;
  std::vector<uint8_t> bytes;
  // A failed read is a runtime error here.
  ReadOutcome names_read = wad.read_up_to(names_at, int64_t{LumpName::kBytes} * int64_t(name_count), bytes);
  runtime.check(kReadNames, names_read);
  size_t complete = names_read.count / LumpName::kBytes;
  std::vector<LumpName> names;
  names.reserve(complete);
  for (size_t i = 0; i < complete; ++i) {
    names.push_back(
        upper_case(LumpName::from(std::span(bytes).subspan(i * LumpName::kBytes).first<LumpName::kBytes>())));
  }

  PatchLumps lumps(names);
  lumps.scan(runtime, wad, first_patch);
  const bool others = set != nullptr && set->has_others();
  if (others) {
    report.with_set = true;
    if (set->size() == 2) report.other_file = set->path(set->wad() == 0 ? 1 : 0);
    set->patches = set->last_of(names, set->wad());
  }
  for (size_t i = 0; i < name_count; ++i) {
    if (i >= complete) {
      wad.stop_at("the list of " + std::to_string(name_count) + " patch names in PNAMES", names_at, 0,
                  lumps.shortfall());
    }
    std::optional<DirectoryEntry> found = find_patch(wad, lumps, names[i]);
    if (!found && others && set->patches[i]) {
      runtime.keep([&] { ++report.in_iwad; });
    } else if (!found || !inside_file(*found, report.file_size)) {
      runtime.keep([&] { (found ? report.outside_file : report.without_lump).push_back({names[i], i + 1}); });
    }
    DirectoryEntry entry = found.value_or(DirectoryEntry{});
    // The record's two halves go out one by one, each checked at its place.
    const std::array<uint8_t, PatchRecord::kBytes> record = PatchRecord{entry.offset, entry.size}.encode();
    runtime.check(kPatchOffset, index.write(std::span(record).first<kRecordBytes>()));
    runtime.check(kPatchSize, index.write(std::span(record).subspan<kRecordBytes>()));
    // A stop from the last record on, during the game's checks say, leaves
    // the file whole.
    if (i + 1 == name_count) index.written_whole();
    runtime.check(kPatchDot, runtime.write("."));
  }
  index.written_whole();  // of no records
  // A fact kept as the others are: every record goes out whole before the
  // warnings say that every name was seen, so that with a record that fails
  // the run ends where it would have, one call per record.
  runtime.keep([&] { report.every_name_seen = true; });
  runtime.check(kPatchesEnd, runtime.writeln());
  runtime.check(kIndexDone, runtime.writeln("PATCINDX.DAT Done."));
}

void read_patch_names(WadReader& wad, int32_t offset) {
  const int64_t pos = offset;
  std::array<uint8_t, 2> count_low{};
  wad.read_or_stop(pos, count_low, "the patch count of PNAMES");
  std::array<uint8_t, 2> count_high{};
  wad.read_or_stop(pos + 2, count_high, "the patch count of PNAMES (its high half)");
  const size_t name_count = load_le16(count_low);
  std::vector<uint8_t> bytes;
  const ReadOutcome names_read =
      wad.read_up_to(pos + 4, int64_t{LumpName::kBytes} * int64_t(name_count), bytes);
  if (names_read.count < LumpName::kBytes * name_count) {
    wad.stop_at("the list of " + std::to_string(name_count) + " patch names in PNAMES", pos + 4, 0,
                WadReader::shortfall_of(names_read));
  }
}

std::span<const NamedPlace> patch_index_places() { return kNamedPlaces; }

}  // namespace keldrave
