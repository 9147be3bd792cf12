#include "wad/wad_reader.h"

#include <array>

namespace keldrave {

void read_error_stop(Runtime& runtime) {
  runtime.writeln_regardless("Error reading DOOM.WAD");
  runtime.stop(kReadErrorStatus);
}

void WadReader::read_exact(int64_t pos, std::span<uint8_t> dst) {
  if (read(pos, dst) != dst.size()) read_error_stop(runtime_);
}

const WadHeader& WadReader::header() {
  if (!header_) {
    std::array<uint8_t, WadHeader::kBytes> bytes{};
    read_exact(0, bytes);
    header_ = WadHeader::decode(bytes);
  }
  return *header_;
}

size_t WadReader::read_entries(size_t from, size_t n) {
  chunk_.resize(n * DirectoryEntry::kBytes);
  int64_t pos = int64_t{header().directory_offset} + static_cast<int64_t>(from * DirectoryEntry::kBytes);
  return read(pos, chunk_) / DirectoryEntry::kBytes;
}

DirectoryEntry WadReader::entry_read(size_t i) const {
  return DirectoryEntry::decode(
      std::span(chunk_).subspan(i * DirectoryEntry::kBytes).first<DirectoryEntry::kBytes>());
}

std::optional<WadReader::Found> WadReader::find_lump(const LumpName& name) {
  std::optional<Found> found;
  ScanEnd end = scan(0, [&](size_t index, const DirectoryEntry& entry) {
    if (entry.name != name) return true;
    found = Found{index, entry};
    return false;
  });
  if (end == ScanEnd::kCutShort) read_error_stop(runtime_);
  return found;
}

WadReader::Found WadReader::require_lump(const LumpName& name) {
  std::optional<Found> found = find_lump(name);
  if (!found) read_error_stop(runtime_);
  return *found;
}

}  // namespace keldrave
