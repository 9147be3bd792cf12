// The IWAD: a second WAD, which the game loads before the one indexed and
// whose lumps it finds when the WAD has none of a name (-iwad doom2.wad
// -file mytex.wad). It is only read, never written, and nothing of it goes
// into the index files, whose offsets point into the WAD alone: it stands in
// for the patches the WAD lacks on standard error and on the page.
//
// Its directory is read once, in pieces of a bounded size, and of it only
// the lumps of the PNAMES names and the palette are kept, so that the memory
// a run takes does not depend on what its header claims.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/file.h"
#include "io/runtime.h"
#include "wad/lump_name.h"
#include "wad/wad_reader.h"

namespace keldrave {

struct Iwad {
  Iwad(Runtime& runtime, const std::string& path) : file(runtime, path) {}

  InputFile file;
  // By number in PNAMES: the last lump of the name in the IWAD, as the game
  // finds it (the name upper-cased, the directory's names as stored).
  std::vector<std::optional<DirectoryEntry>> patches;
  // The last PLAYPAL, which the game loads.
  std::optional<DirectoryEntry> palette;
};

// What an open file's header says of it as the IWAD, read before anything
// is written.
struct IwadHeader {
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

IwadHeader read_iwad_header(InputFile& file, Failure& failed);

// Reads the IWAD's directory, once: the last lump of each name (PNAMES's,
// upper-cased, in their order) and the last PLAYPAL. A read that fails is
// left pending, a runtime error at the next check.
void find_in_iwad(Runtime& runtime, Iwad& iwad, const std::vector<LumpName>& names);

}  // namespace keldrave
