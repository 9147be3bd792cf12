#include "patches/patch_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "wad/lump_index.h"

namespace keldrave {
namespace {

constexpr size_t kNameBytes = 8;

// Patch names are matched in upper case: a to z only, no other byte changes.
NAMET upper_case(NAMET name) {
  for (uint8_t& byte : name) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<uint8_t>(byte - 0x20);
  }
  return name;
}

// Reads n bytes through TIWAD into buffer bytes 1..n; a failure is reported
// at the check, and fewer bytes than asked is the read error.
void read_exactly(Io& io, Wad& wad, size_t n, Site site) {
  size_t TMP = io.read_with_count(wad.TIWAD, wad.buffer.from(1), n);
  io.check(site);
  if (TMP < n) read_error_stop(io);
}

// Puts the directory entry of the patch in buffer bytes 1..16, or offset 0
// and size 0 with a warning when the WAD has no lump of that name.
void find_patch(Io& io, Wad& wad, const LumpIndex& index, size_t first_patch) {
  std::optional<size_t> found = index.first_from(wad.TXR, first_patch);
  // A directory cut short must be read to its end to know there is no match.
  if (!found && wad.directory.cut_short()) read_error_stop(io);
  if (!found) found = index.last(wad.TXR);
  if (found) {
    std::memcpy(wad.buffer.from(1), wad.directory.entry(*found), kEntryBytes);
    return;
  }
  std::memset(wad.buffer.from(1), 0, 8);
  io.warn("keldrave: warning: patch \"" + printable_name(wad.TXR) +
          "\" has no lump in the WAD; PATCINDX.DAT gives it offset 0 and size 0");
}

}  // namespace

std::string printable_name(const NAMET& name) {
  size_t length = name.size();
  while (length > 0 && name[length - 1] == 0) --length;
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = name[i];
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
      text += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}

void READPATCHES(Io& io, Wad& wad, FileVar& OUTF) {
  ReadBuffer& buffer = wad.buffer;
  Io::bind(OUTF, "PATCINDX.DAT");
  io.create(OUTF, 4);
  io.check(Site::kCreatePatchIndex);
  io.seek(wad.IWAD, 0);
  io.check(Site::kRewindForPatches);
  READHEADER(io, wad);
  if (!FINDLUMP(io, wad, kPatchNames)) read_error_stop(io);
  io.write("PNAMES found.  ");
  io.check(Site::kFoundPatchNames);
  int32_t TXTRPOS = buffer.RLONG(1);
  std::optional<size_t> patch_start = FINDLUMP(io, wad, kPatchStart);
  if (!patch_start) read_error_stop(io);
  size_t first_patch = *patch_start + 1;

  io.seek(wad.TIWAD, TXTRPOS);
  io.check(Site::kSeekPatchNames);
  read_exactly(io, wad, 2, Site::kReadCountLow);
  int32_t NOTXTR = buffer.RWORD(1);  // only the low 16 bits of the count
  read_exactly(io, wad, 2, Site::kReadCountHigh);
  io.writeln("Reading " + std::to_string(NOTXTR) + " patches.");
  io.check(Site::kReadingPatches);

  // All names in one read; names past the lump's end but inside the file
  // count as names.
  std::vector<uint8_t> names(std::min(kNameBytes * static_cast<size_t>(NOTXTR), bytes_left(wad.TIWAD)));
  size_t complete = io.read_with_count(wad.TIWAD, names.data(), names.size()) / kNameBytes;
  io.check(Site::kReadNames);

  LumpIndex index(wad.directory);
  for (int32_t COUNT = 1; COUNT <= NOTXTR; ++COUNT) {
    if (static_cast<size_t>(COUNT) > complete) read_error_stop(io);
    std::memcpy(wad.TXR.data(), &names[kNameBytes * static_cast<size_t>(COUNT - 1)], kNameBytes);
    wad.TXR = upper_case(wad.TXR);
    find_patch(io, wad, index, first_patch);
    io.write_record(OUTF, buffer.from(1));
    io.check(Site::kPatchOffset);
    io.write_record(OUTF, buffer.from(5));
    io.check(Site::kPatchSize);
    io.write(".");
    io.check(Site::kPatchDot);
  }
  io.writeln();
  io.check(Site::kPatchesEnd);
  io.writeln("PATCINDX.DAT Done.");
  io.check(Site::kPatchIndexDone);
}

}  // namespace keldrave
