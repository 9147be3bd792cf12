#include "textures/texture_lists.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "textures/wall_record.h"

namespace keldrave {
namespace {

struct TextureLump {
  const char* list_file;
  NAMET name;
  const char* found_text;
  Site create;
  Site found;
  Site close;
};

constexpr TextureLump kLump1 = {"TEXTURE1.DAT", kTexture1, "TEXTURE1 found.  ",
                                Site::kCreateTexture1, Site::kFoundTexture1, Site::kCloseTexture1};
constexpr TextureLump kLump2 = {"TEXTURE2.DAT", kTexture2, "TEXTURE2 found.  ",
                                Site::kCreateTexture2, Site::kFoundTexture2, Site::kCloseTexture2};

// Offset-table entries are read this many at a time.
constexpr size_t kTableBatch = 16384;
// Definitions this close together are read in one go, up to this many bytes.
constexpr int64_t kCoalesceGap = 512;
constexpr int64_t kMaxSpan = 1 << 20;

struct Definition {
  std::array<uint8_t, kDefinitionBytes> bytes{};  // what was not delivered stays 0
  size_t delivered = 0;
};

// Reads the first 28 bytes of the definitions at these file offsets through
// TIWAD. Definitions lie side by side in a real lump, so reading them in
// file order, neighbours together, costs a few reads per lump rather than one
// per texture, and never more bytes than the spans they cover.
std::vector<Definition> read_definitions(Io& io, FileVar& TIWAD, const std::vector<int32_t>& positions) {
  std::vector<Definition> definitions(positions.size());
  std::vector<size_t> order(positions.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return positions[a] < positions[b]; });

  std::vector<uint8_t> span;
  for (size_t first = 0; first < order.size();) {
    int64_t start = positions[order[first]];
    size_t last = first + 1;
    if (start < 0) {  // outside the file: nothing to read
      first = last;
      continue;
    }
    int64_t end = start + int64_t{kDefinitionBytes};
    for (; last < order.size(); ++last) {
      int64_t next = positions[order[last]];
      int64_t next_end = next + int64_t{kDefinitionBytes};
      if (next > end + kCoalesceGap || next_end - start > kMaxSpan) break;
      end = std::max(end, next_end);
    }
    span.resize(static_cast<size_t>(std::clamp<int64_t>(TIWAD.size - start, 0, end - start)));
    io.seek(TIWAD, static_cast<int32_t>(start));
    auto got = static_cast<int64_t>(io.read_with_count(TIWAD, span.data(), span.size()));
    for (size_t k = first; k < last; ++k) {
      Definition& definition = definitions[order[k]];
      int64_t offset = positions[order[k]] - start;
      definition.delivered =
          static_cast<size_t>(std::clamp<int64_t>(got - offset, 0, int64_t{kDefinitionBytes}));
      if (definition.delivered != 0) {
        std::memcpy(definition.bytes.data(), span.data() + offset, definition.delivered);
      }
    }
    first = last;
  }
  return definitions;
}

void texture_phase(Io& io, Wad& wad, FileVar& OUTF, const TextureLump& lump, bool may_be_missing) {
  Io::bind(OUTF, lump.list_file);
  io.create(OUTF, 4);
  io.check(lump.create);
  READHEADER(io, wad);
  if (FINDLUMP(io, wad, lump.name)) {
    io.write(lump.found_text);
    io.check(lump.found);
    READTEXTURES(io, wad, OUTF);
  } else if (may_be_missing) {
    io.writeln("TEXTURE2 not found.");
    io.check(Site::kNotFoundTexture2);
    io.writeln();
    io.check(Site::kEmptyLineTexture2);
  } else {
    read_error_stop(io);
  }
  io.close(OUTF);
  io.check(lump.close);
}

}  // namespace

void WRITEDATA(Io& io, ReadBuffer& buffer, FileVar& OUTF) {
  for (int k = 1; k <= 13; k += 4) io.write_record(OUTF, buffer.from(k));
}

void READTEXTURES(Io& io, Wad& wad, FileVar& OUTF) {
  ReadBuffer& buffer = wad.buffer;
  int32_t TXTRPOS = buffer.RLONG(1);
  io.seek(wad.IWAD, TXTRPOS);
  READBYTES(io, wad, 4);
  int32_t NOTXTR = buffer.RLONG(1);
  io.writeln("Reading " + std::to_string(NOTXTR) + " textures.");

  std::vector<uint8_t> table;
  std::vector<int32_t> positions;
  for (int64_t COUNT = 1; COUNT <= NOTXTR;) {
    auto batch = static_cast<size_t>(std::min<int64_t>(kTableBatch, NOTXTR - COUNT + 1));
    table.resize(std::min(4 * batch, bytes_left(wad.IWAD)));
    size_t entries = io.read_with_count(wad.IWAD, table.data(), table.size()) / 4;
    positions.resize(entries);
    for (size_t i = 0; i < entries; ++i) {
      // The lump's offset plus the entry, in 32 bits with wrap-around.
      positions[i] = static_cast<int32_t>(static_cast<uint32_t>(load_le32(&table[4 * i])) +
                                          static_cast<uint32_t>(TXTRPOS));
    }
    std::vector<Definition> definitions = read_definitions(io, wad.TIWAD, positions);
    for (size_t i = 0; i < entries; ++i) {
      if (definitions[i].delivered < kDefinitionFixedBytes) read_error_stop(io);
      WallRecord record = wall_record(definitions[i].bytes.data(), positions[i]);
      std::memcpy(buffer.from(1), record.data(), record.size());
      WRITEDATA(io, buffer, OUTF);
      io.write(".");
    }
    if (entries < batch) read_error_stop(io);  // the table runs into the end of the file
    COUNT += static_cast<int64_t>(batch);
  }
  io.writeln();
}

void texture_phase_1(Io& io, Wad& wad, FileVar& OUTF) {
  texture_phase(io, wad, OUTF, kLump1, false);
}

void texture_phase_2(Io& io, Wad& wad, FileVar& OUTF) {
  io.seek(wad.IWAD, 0);
  io.check(Site::kRewindForTexture2);
  texture_phase(io, wad, OUTF, kLump2, true);
}

}  // namespace keldrave
