#include "wad/wad_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace keldrave {

void read_error_stop(Io& io) {
  io.writeln_regardless("Error reading DOOM.WAD");
  Io::stop(kReadErrorStatus);
}

void READBYTES(Io& io, Wad& wad, uint8_t n) {
  if (io.read_with_count(wad.IWAD, wad.buffer.from(1), n) != n) read_error_stop(io);
}

void READHEADER(Io& io, Wad& wad) {
  READBYTES(io, wad, 12);
  wad.POS = wad.buffer.RLONG(3);
  io.seek(wad.IWAD, wad.POS);
  io.check(Site::kSeekDirectory);

  int32_t count = wad.buffer.RLONG(2);
  int64_t wanted = count > 0 ? int64_t{count} * int64_t{kEntryBytes} : 0;
  int64_t in_file = wad.POS >= 0 ? wad.IWAD.size - wad.POS : 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::clamp<int64_t>(in_file, 0, wanted)));
  bytes.resize(io.read_with_count(wad.IWAD, bytes.data(), bytes.size()));
  wad.directory = Directory(std::move(bytes), count);
}

std::optional<size_t> FINDLUMP(Io& io, Wad& wad, const NAMET& name) {
  wad.TXR = name;
  Directory::Search search = wad.directory.find(wad.TXR, 0);
  if (search.outcome == Directory::Search::kCutShort) read_error_stop(io);
  if (search.outcome == Directory::Search::kMissing) return std::nullopt;
  std::memcpy(wad.buffer.from(1), wad.directory.entry(search.index), kEntryBytes);
  return search.index;
}

}  // namespace keldrave
