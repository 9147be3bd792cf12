/*
 * Reads a WAD's header and directory on demand and turns data the file cannot deliver into a stop
 * that says what was being read. Directory searches run through scan(), which gets the header, has
 * read_entries() fill chunk_ and decodes each entry from it with entry_read(). The stops meet in
 * stop(), which hands the words to the runtime, or replaces them when the first four bytes have
 * shown that the file is no WAD.
 */
#include "wad/wad_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "wad/lump_name.h"

namespace keldrave {
namespace {

constexpr std::string_view kCutShort = "; the file looks cut short, as by an incomplete download";

}  // namespace

std::string not_a_wad_words(std::span<const uint8_t, 4> first) {
  const std::string_view bytes(reinterpret_cast<const char*>(first.data()), first.size());
  if (bytes == "IWAD" || bytes == "PWAD") return {};
  if (bytes == std::string_view("PK\x03\x04", 4)) {
    return "it is a zip archive, such as a .pk3, which keldrave does not read";
  }
  return "it is not a WAD";
}

ReadOutcome WadReader::read(int64_t pos, std::span<uint8_t> dst) {
  ReadOutcome read = file_.read_at(pos, dst);
  // The failure is recorded and still returned, so a caller sees the same outcome in either mode.
  if (read.failed() && failures_ == ReadFailures::left_pending) runtime_.record_failure(read.failure);
  return read;
}

ReadOutcome WadReader::read_up_to(int64_t pos, int64_t count, std::vector<uint8_t>& bytes) {
  // In a file of 100 bytes, a count of 50 from position 90 gives 10 bytes, and from 120 the
  // difference of -20 becomes 0. The count must not be negative, as clamp needs its bounds in
  // order. The read can still bring fewer bytes than this size, so the outcome's count is what
  // tells how many are valid.
  bytes.resize(static_cast<size_t>(std::clamp<int64_t>(file_size() - pos, 0, count)));
  return read(pos, bytes);
}

void WadReader::read_or_stop(int64_t pos, std::span<uint8_t> dst, const std::string& what) {
  ReadOutcome read = this->read(pos, dst);
  if (read.count != dst.size()) stop_at(what, pos, 0, shortfall_of(read));
}

void WadReader::read_checked(int64_t pos, std::span<uint8_t> dst, Place place, const std::string& what) {
  ReadOutcome read = this->read(pos, dst);
  // The check comes before the count is compared: a failed read delivers nothing, and would
  // otherwise be reported as a file that is too short.
  runtime_.check(place, read);
  if (read.count < dst.size()) stop_at(what, pos, 0, Shortfall::not_in_file());
}

bool WadReader::directory_outside_file() const {
  // stop_at() asks this even while header() is failing, so it must answer without trying to read
  // the header again.
  if (!header_) return false;
  int64_t start = header_->directory_offset;
  // Worked out in 64 bits because a large lump count times 16 does not fit in 32. With offset 12
  // and 100 lumps the end is 1612, and a file of exactly 1612 bytes holds the directory.
  int64_t end = start + int64_t{header_->lump_count} * int64_t{DirectoryEntry::kBytes};
  return start < 0 || end > file_size();
}

void WadReader::stop_at(const std::string& what, int64_t pos, size_t needs, const Shortfall& shortfall) {
  std::string where = what + " at offset " + std::to_string(pos);
  // The size when the read came up short: another program may have cut the
  // file since it was opened.
  const int64_t file_size = file_.size_now();
  std::string size = " (" + std::to_string(file_size) + " bytes)";
  Unreadable unreadable;
  // A failed read is told first, since its position explains nothing. Otherwise, in a file of 1000
  // bytes, position 1000 lies past the end, while 990 runs past it, or, with needs of 24, is said
  // to need 24 bytes where the file ends at 1000.
  if (shortfall.read_failed()) {
    unreadable.what = where + " could not be read";
    unreadable.failure = shortfall.read_failure;
  } else if (pos < 0) {
    unreadable.what = where + " lies before the start of the file";
  } else if (pos >= file_size) {
    unreadable.what = where + " lies past the end of the file" + size;
  } else if (needs != 0) {
    unreadable.what = where + " needs " + std::to_string(needs) + " bytes, and the file ends at offset " +
                      std::to_string(file_size);
  } else {
    unreadable.what = where + " runs past the end of the file" + size;
  }
  // The directory itself outside the file: in any layout, the end of the
  // file is missing.
  if (header_ && what == directory_words() && !shortfall.read_failed() && pos >= 0 && needs == 0) {
    unreadable.what += kCutShort;
  }
  // Whatever was being read, a directory that the file does not hold says
  // first what is wrong with the file.
  if (directory_outside_file() && what != directory_words()) {
    // header_ is set here, since directory_outside_file() is false without it. The directory is
    // left out as the cause when it is itself what was being read.
    int64_t start = header_->directory_offset;
    unreadable.cause = directory_words() + " at offset " + std::to_string(start) +
                       (start < 0            ? " lies before the start of the file"
                        : start >= file_size ? " lies past the end of the file" + size
                                             : " runs past the end of the file" + size) +
                       std::string(kCutShort);
  }
  stop(std::move(unreadable));
}

void WadReader::stop(Unreadable unreadable) {
  if (!not_a_wad_.empty()) {
    // Clearing everything drops the read failure and the cause too, so neither is reported beside
    // the words about the file.
    unreadable = {};
    unreadable.what = "does not begin with IWAD or PWAD: " + not_a_wad_;
    unreadable.of_file = true;
  }
  runtime_.stop_unreadable(std::move(unreadable));
}

void WadReader::stop_missing(const LumpName& name) {
  Unreadable unreadable;
  unreadable.what = "has no lump named " + printable_name(name);
  unreadable.of_file = true;
  unreadable.hint = "a PWAD must carry TEXTURE1 and PNAMES itself, since the index points into this one file";
  stop(std::move(unreadable));
}

std::string WadReader::directory_words() {
  // header() may itself end in stop_at(), so stop_at() asks for these words only once header_ is
  // set; otherwise a short header would lead back here without end.
  return "the directory of " + std::to_string(header().lump_count) + " entries";
}

void WadReader::stop_directory_cut(const Shortfall& shortfall) {
  stop_at(directory_words(), header().directory_offset, 0, shortfall);
}

const WadHeader& WadReader::header() {
  if (!header_) {
    std::array<uint8_t, WadHeader::kBytes> bytes{};
    ReadOutcome read = this->read(0, bytes);
    // The kind of file is settled before the length is tested: a text file of 6 bytes is then
    // reported as no WAD, not as one with a short header.
    if (read.count >= 4) {
      not_a_wad_ = not_a_wad_words(std::span(bytes).first<4>());
      pwad_ = std::equal(bytes.begin(), bytes.begin() + 4, "PWAD");
    }
    if (read.count != bytes.size()) stop_at("the 12-byte header", 0, 0, shortfall_of(read));
    header_ = WadHeader::decode(bytes);
  }
  return *header_;
}

ReadOutcome WadReader::read_entries(size_t from, size_t n) {
  // Each call overwrites the entries of the one before, so a visitor must not start another scan
  // on the same reader.
  chunk_.resize(n * DirectoryEntry::kBytes);
  int64_t pos = int64_t{header().directory_offset} + static_cast<int64_t>(from * DirectoryEntry::kBytes);
  return read(pos, chunk_);
}

// Counts from the start of chunk_, not of the directory, and is meaningful only for entries that
// arrived whole.
DirectoryEntry WadReader::entry_read(size_t i) const {
  return DirectoryEntry::decode(
      std::span(chunk_).subspan(i * DirectoryEntry::kBytes).first<DirectoryEntry::kBytes>());
}

std::optional<WadReader::Found> WadReader::find_lump(const LumpName& name) {
  std::optional<Found> found;
  // The visitor returns false at the first match, so a later lump of the same name is not seen.
  // The scan then ends as kStopped, and a directory cut short after the match stops nothing.
  ScanOutcome scanned = scan(0, [&](size_t index, const DirectoryEntry& entry) {
    if (entry.name != name) return true;
    found = Found{index, entry};
    return false;
  });
  if (scanned.end == ScanEnd::kReadFailed) stop_directory_cut({scanned.failure});
  if (scanned.end == ScanEnd::kCutShort) stop_directory_cut(Shortfall::not_in_file());
  return found;
}

WadReader::Found WadReader::require_lump(const LumpName& name) {
  std::optional<Found> found = find_lump(name);
  // stop_missing() does not return, so the optional holds a value below.
  if (!found) stop_missing(name);
  return *found;
}

}  // namespace keldrave
