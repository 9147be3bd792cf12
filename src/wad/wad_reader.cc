#include "wad/wad_reader.h"

#include <algorithm>
#include <array>
#include <string>

#include "wad/lump_name.h"

namespace keldrave {

size_t WadReader::read_up_to(int64_t pos, int64_t count, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(std::clamp<int64_t>(file_size() - pos, 0, count)));
  return read(pos, bytes);
}

void WadReader::read_exact(int64_t pos, std::span<uint8_t> dst, const std::string& what) {
  if (read(pos, dst) != dst.size()) stop_at(what, pos);
}

void WadReader::stop_at(const std::string& what, int64_t pos) {
  std::string where = what + " at offset " + std::to_string(pos);
  // The size when the read came up short: another program may have cut the
  // file since it was opened.
  const int64_t file_size = file_.size_now();
  std::string size = " (" + std::to_string(file_size) + " bytes)";
  // A failed read of this file, not a failure of another file pending.
  if (const Failure& failure = runtime_.pending_failure();
      failure.code != 0 && failure.operation == Operation::read && failure.file == file_.name()) {
    runtime_.stop_unreadable({": " + where + " could not be read", {}});
  }
  if (pos < 0) runtime_.stop_unreadable({": " + where + " lies before the start of the file", {}});
  if (pos >= file_size)
    runtime_.stop_unreadable({": " + where + " lies past the end of the file" + size, {}});
  runtime_.stop_unreadable({": " + where + " runs past the end of the file" + size, {}});
}

void WadReader::stop_missing(const LumpName& name) {
  runtime_.stop_unreadable({" has no lump named " + printable_name(name),
                            "a PWAD must carry TEXTURE1, PNAMES and P_START itself, since the index "
                            "points into this one file"});
}

void WadReader::stop_directory_cut() {
  stop_at("the directory of " + std::to_string(header().lump_count) + " entries", header().directory_offset);
}

const WadHeader& WadReader::header() {
  if (!header_) {
    std::array<uint8_t, WadHeader::kBytes> bytes{};
    read_exact(0, bytes, "the 12-byte header");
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
  if (end == ScanEnd::kCutShort) stop_directory_cut();
  return found;
}

WadReader::Found WadReader::require_lump(const LumpName& name) {
  std::optional<Found> found = find_lump(name);
  if (!found) stop_missing(name);
  return *found;
}

}  // namespace keldrave
