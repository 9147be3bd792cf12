// Reading the WAD: its header, the search of its lump directory by name, and
// the stop when the file cannot deliver what it points to, with what was
// being read. Nothing here writes to the WAD or knows the output files.
//
// What a failed read is, the phase says by the call it makes: read_or_stop()
// makes it the read error (status 1, "could not be read"); read_checked()
// makes it a runtime error at the place it names; read() and read_up_to()
// give it back, for the phase to check at its place
// (runtime.check(place, read)) or to hand to stop_at() in its Shortfall. A
// reader made with ReadFailures::left_pending leaves the failure of each of
// its reads pending as well, for the next check.
//
// A WAD is a 12-byte header, the lumps' data, and a directory of 16-byte
// entries giving each lump's offset, size and name. The directory is the
// header's count of entries from the header's offset, never more.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/file.h"
#include "io/little_endian.h"
#include "io/runtime.h"
#include "wad/lump_name.h"

namespace keldrave {

inline constexpr LumpName kTexture1 = LumpName::of("TEXTURE1");
inline constexpr LumpName kTexture2 = LumpName::of("TEXTURE2");
inline constexpr LumpName kPatchNames = LumpName::of("PNAMES");
inline constexpr LumpName kPatchStart = LumpName::of("P_START");

struct WadHeader {
  static constexpr size_t kBytes = 12;
  static constexpr size_t kLumpCountAt = 4;  // bytes 0..3 identify the file: IWAD or PWAD
  static constexpr size_t kDirectoryOffsetAt = 8;

  int32_t lump_count = 0;
  int32_t directory_offset = 0;

  static WadHeader decode(std::span<const uint8_t, kBytes> bytes) {
    return {load_le32(bytes.subspan<kLumpCountAt, 4>()), load_le32(bytes.subspan<kDirectoryOffsetAt, 4>())};
  }
};

struct DirectoryEntry {
  static constexpr size_t kBytes = 16;
  static constexpr size_t kOffsetAt = 0;
  static constexpr size_t kSizeAt = 4;
  static constexpr size_t kNameAt = 8;

  int32_t offset = 0;  // of the lump's data in the file
  int32_t size = 0;
  LumpName name;
  friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;

  static DirectoryEntry decode(std::span<const uint8_t, kBytes> bytes) {
    return {load_le32(bytes.subspan<kOffsetAt, 4>()), load_le32(bytes.subspan<kSizeAt, 4>()),
            LumpName::from(bytes.subspan<kNameAt, LumpName::kBytes>())};
  }
};

// What a file whose first 4 bytes are these is, when it is not a WAD, for
// a person: "it is not a WAD", or what it looks like; empty for a WAD.
std::string not_a_wad_words(std::span<const uint8_t, 4> first);

class WadReader {
 public:
  // What a failed read does besides being given back: nothing, or it is
  // left pending, a runtime error at the next check, for a reader whose
  // every failed read is one (the gallery page's).
  enum class ReadFailures { given_back, left_pending };

  WadReader(Runtime& runtime, InputFile& file, ReadFailures failures = ReadFailures::given_back)
      : runtime_(runtime), file_(file), failures_(failures) {}

  int64_t file_size() const { return file_.size(); }

  // Why what a stop names did not arrive whole: its read failed, and the
  // stop's words name that failure; or, with code 0, the file as it is now
  // does not hold it whole.
  struct Shortfall {
    Failure read_failure;
    static Shortfall not_in_file() { return {}; }
    bool read_failed() const { return read_failure.code != 0; }
  };
  static Shortfall shortfall_of(const ReadOutcome& read) { return {read.failure}; }

  // Up to dst.size() bytes from byte position pos: fewer at the end of the
  // file, none outside it. A failure delivers nothing and is given back.
  ReadOutcome read(int64_t pos, std::span<uint8_t> dst);
  // Up to count bytes from pos into bytes, which is first sized to what the
  // file holds of them, so that a count the WAD claims never sizes a buffer
  // beyond the file.
  ReadOutcome read_up_to(int64_t pos, int64_t count, std::vector<uint8_t>& bytes);
  // Exactly dst.size() bytes from pos, or the read error: a failed read and
  // fewer bytes both end the run as unreadable, naming what: "the 12-byte
  // header", say.
  void read_or_stop(int64_t pos, std::span<uint8_t> dst, const std::string& what);
  // Exactly dst.size() bytes from pos. A failed read is a runtime error at
  // place (the check there reports it); fewer bytes are the read error, as
  // in read_or_stop().
  void read_checked(int64_t pos, std::span<uint8_t> dst, Place place, const std::string& what);
  // Ends the run: what lies at pos, and the file does not hold it whole. The
  // words say that its read failed, or else where it lies against the file
  // as it is now (another program may have cut it since it was opened).
  // With `needs`, what is that many bytes long, and a start inside the file
  // says where the file ends instead.
  [[noreturn]] void stop_at(const std::string& what, int64_t pos, size_t needs, const Shortfall& shortfall);
  // Ends the run: the directory has no lump of this name.
  [[noreturn]] void stop_missing(const LumpName& name);
  // Ends the run: the file does not deliver the whole directory.
  [[noreturn]] void stop_directory_cut(const Shortfall& shortfall);
  // Whether the header, once read, places the directory partly or wholly
  // outside the file.
  bool directory_outside_file() const;

  // The header, read on first use; a file shorter than it is the read error.
  const WadHeader& header();
  // Once the file's first 4 bytes are read and are neither IWAD nor PWAD,
  // what the file is, for a person: "it is not a WAD", or what it looks
  // like; empty otherwise. A stop then says only this of the file.
  const std::string& not_a_wad() const { return not_a_wad_; }
  // Whether the file's first 4 bytes, once read, are PWAD.
  bool is_pwad() const { return pwad_; }

  struct Found {
    size_t index = 0;
    DirectoryEntry entry;
  };
  // The first entry of exactly this name. A directory that the file cuts
  // short before a match is the read error.
  std::optional<Found> find_lump(const LumpName& name);
  // The same, and a name not in the directory is the read error too.
  Found require_lump(const LumpName& name);

  enum class ScanEnd {
    kStopped,     // the visitor asked to stop
    kComplete,    // every entry the header counts was visited
    kCutShort,    // the file ended before the last entry
    kReadFailed,  // a read failed before the last entry
  };
  struct ScanOutcome {
    ScanEnd end = ScanEnd::kComplete;
    Failure failure;  // the failed read's, for kReadFailed
  };
  // Visits the entries from index `from` on, in order, while
  // visit(index, entry) returns true. Every search of the directory goes
  // through here: it reads the directory in pieces of a bounded size, so the
  // memory a run takes does not depend on what the header claims.
  template <typename Visit>
  ScanOutcome scan(size_t from, Visit visit);

 private:
  // "the directory of N entries".
  std::string directory_words();
  // Ends the run as unreadable; on a file that is no WAD, saying so in
  // place of what the run could not read in it.
  [[noreturn]] void stop(Unreadable unreadable);
  // Reads entries [from, from + n) into chunk_; the count is of bytes.
  ReadOutcome read_entries(size_t from, size_t n);
  // Entry i of those read.
  DirectoryEntry entry_read(size_t i) const;

  Runtime& runtime_;
  InputFile& file_;
  ReadFailures failures_;
  std::optional<WadHeader> header_;
  std::string not_a_wad_;
  bool pwad_ = false;
  std::vector<uint8_t> chunk_;
};

template <typename Visit>
WadReader::ScanOutcome WadReader::scan(size_t from, Visit visit) {
  constexpr size_t kChunkEntries = 4096;
  const int32_t count = header().lump_count;
  const size_t declared = count > 0 ? static_cast<size_t>(count) : 0;
  for (size_t first = from; first < declared;) {
    size_t wanted = std::min(kChunkEntries, declared - first);
    ReadOutcome read = read_entries(first, wanted);
    size_t arrived = read.count / DirectoryEntry::kBytes;
    for (size_t i = 0; i < arrived; ++i) {
      if (!visit(first + i, entry_read(i))) return {ScanEnd::kStopped, {}};
    }
    if (read.failed()) return {ScanEnd::kReadFailed, read.failure};
    if (arrived < wanted) return {ScanEnd::kCutShort, {}};
    first += wanted;
  }
  return {ScanEnd::kComplete, {}};
}

}  // namespace keldrave
