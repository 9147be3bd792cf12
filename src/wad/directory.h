// The lump directory of a WAD: the header's count of 16-byte entries from the
// directory offset (none for a count of 0 or below). Entries past the end of
// the file are missing; a search that reaches one cannot go on.
#pragma once

#include <cstdint>
#include <vector>

#include "wad/read_buffer.h"

namespace keldrave {

inline constexpr size_t kEntryBytes = 16;

class Directory {
 public:
  Directory() = default;
  // bytes: what the file holds of the directory, from its offset on.
  Directory(std::vector<uint8_t> bytes, int32_t count);

  // Entries that lie wholly inside the file.
  size_t available() const { return bytes_.size() / kEntryBytes; }
  // Whether the file ends before the last entry the header counts.
  bool cut_short() const { return available() < declared_; }
  // Entry i: offset (bytes 0..3), size (4..7), name (8..15).
  const uint8_t* entry(size_t i) const { return &bytes_[i * kEntryBytes]; }
  NAMET name(size_t i) const;

  struct Search {
    enum Outcome { kFound, kMissing, kCutShort } outcome;
    size_t index;
  };
  // The first entry from index `from` on that carries the name.
  Search find(const NAMET& name, size_t from) const;

 private:
  std::vector<uint8_t> bytes_;
  size_t declared_ = 0;
};

}  // namespace keldrave
