// The loaded set: every WAD the game loads, in the order it loads them (the
// IWAD first, then the WADs of -file and the WAD being indexed as the
// command line gives them), and the game's directory over them. The game
// searches that directory from its end: of the lumps of a name, the last
// in the set wins. Its TEXTURE1, TEXTURE2 and PNAMES are each the last of
// its name in the set, each found on its own (a later file's TEXTURE1
// replaces an earlier one's even when that file has no PNAMES), and its
// palette is the last PLAYPAL.
//
// Every file is only read, never written, and nothing of the other files
// goes into the index files, whose offsets point into the WAD alone.
//
// Every lump of the set stays reachable in load order, with its file and
// its place in that file's directory (scan()): the directories are read in
// pieces of a bounded size, each time they are searched, so that the memory
// a run takes does not depend on what the headers claim. What is kept is
// what the game takes by name: the lumps above, found once
// (find_game_lumps()), and the last lump of each patch name (patches).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/file.h"
#include "io/runtime.h"
#include "wad/lump_name.h"
#include "wad/wad_reader.h"

namespace keldrave {

inline constexpr LumpName kPlaypal = LumpName::of("PLAYPAL");

// A lump of the set: the file that holds it (its place in the load order,
// from 0), its entry's place in that file's directory, and the entry.
struct SetLump {
  size_t file = 0;
  size_t index = 0;
  DirectoryEntry entry;
  friend bool operator==(const SetLump&, const SetLump&) = default;
};

// The lumps the game takes by name from the whole set, each the last of its
// name; none where no file has one.
struct GameLumps {
  std::optional<SetLump> texture1;
  std::optional<SetLump> texture2;
  std::optional<SetLump> pnames;
  std::optional<SetLump> palette;
};

// A name as the game keeps a directory's: its bytes up to the first NUL.
LumpName as_stored(LumpName name);

class LoadedSet {
 public:
  explicit LoadedSet(Runtime& runtime) : runtime_(runtime) {}
  LoadedSet(const LoadedSet&) = delete;
  LoadedSet& operator=(const LoadedSet&) = delete;
  ~LoadedSet();

  // The next file of the load order, by its path as given: the set makes
  // its InputFile, which the run opens (file()) before anything is written.
  // The IWAD is the first, and said so.
  void add(const std::string& path, bool iwad = false);
  // The WAD being indexed, the next file of the load order: its file is the
  // run's own, open already, which the set reads and never closes.
  void add_wad(InputFile& wad);

  size_t size() const { return files_.size(); }
  // The WAD's place in the load order; size() until it is added.
  size_t wad() const { return wad_; }
  // Whether the set holds files besides the WAD.
  bool has_others() const { return files_.size() > (wad_ < files_.size() ? 1 : 0); }
  const std::string& path(size_t file) const { return files_.at(file)->path; }
  bool is_iwad(size_t file) const { return files_.at(file)->iwad; }
  // What a file other than the WAD is, in words: "the IWAD", "a WAD of
  // --file".
  std::string what(size_t file) const { return is_iwad(file) ? "the IWAD" : "a WAD of --file"; }
  InputFile& file(size_t file) { return *files_.at(file)->file; }
  // A reader of the file whose every failed read is left pending, a
  // runtime error at the next check.
  WadReader& reader(size_t file) { return *files_.at(file)->reader; }
  // The bytes of every file of the set, each as it was opened: what the
  // limits of work count.
  int64_t bytes() const;

  // Visits every lump of the set in load order, file by file, each file's
  // entries in its directory's order, while visit(const SetLump&) returns
  // true. A file whose directory ends early (cut short, a failed read) ends
  // its part of the visit there; a failed read is left pending. Gives
  // whether the visit went to the end.
  template <typename Visit>
  bool scan(Visit visit);

  // Reads every directory once: the game's TEXTURE1, TEXTURE2, PNAMES and
  // PLAYPAL (game()).
  void find_game_lumps();
  const GameLumps& game() const { return game_; }

  // The last lump of each of these names in the set, in their order, the
  // files other than `except` only (npos: every file); names compared byte
  // for byte with the directory's. One scan of the set.
  static constexpr size_t npos = static_cast<size_t>(-1);
  std::vector<std::optional<SetLump>> last_of(std::span<const LumpName> names, size_t except = npos);

  // By number in the WAD's PNAMES: the last lump of the name (upper-cased)
  // in the files other than the WAD, as the game finds a patch the WAD
  // lacks; filled by the index of the patches (patches/patch_index.h).
  std::vector<std::optional<SetLump>> patches;

 private:
  struct File {
    std::string path;
    bool iwad = false;
    std::unique_ptr<InputFile> owned;  // none for the WAD, which the run owns
    InputFile* file = nullptr;
    std::unique_ptr<WadReader> reader;
  };
  Runtime& runtime_;
  std::vector<std::unique_ptr<File>> files_;
  size_t wad_ = npos;
  GameLumps game_;
};

template <typename Visit>
bool LoadedSet::scan(Visit visit) {
  for (size_t f = 0; f < files_.size(); ++f) {
    const WadReader::ScanOutcome scanned =
        files_[f]->reader->scan(0, [&](size_t index, const DirectoryEntry& entry) {
          return visit(SetLump{f, index, entry});
        });
    if (scanned.end == WadReader::ScanEnd::kStopped) return false;
  }
  return true;
}

// What an open file's header says of it as a file of the set, read before
// anything is written.
struct SetFileHeader {
  // What keeps it from being read: its header or its directory not whole in
  // the file, in the words of a stop ("the directory of 3 entries at offset
  // 900 runs past the end of the file (12 bytes); ..."); empty when nothing
  // does. A read that failed is given in `failed`.
  std::string unreadable;
  // When its first 4 bytes are neither IWAD nor PWAD, what it is ("it is not
  // a WAD"); empty otherwise.
  std::string not_a_wad;
  bool pwad = false;       // its first 4 bytes are PWAD
  int32_t lump_count = 0;  // as its header gives it
};

SetFileHeader read_set_file_header(InputFile& file, Failure& failed);

}  // namespace keldrave
