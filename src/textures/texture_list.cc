#include "textures/texture_list.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "io/record_file.h"
#include "textures/wall_record.h"

namespace keldrave {
namespace {

#define KELDRAVE_TEXTURE_LIST_PLACES(X) \
  X(kCreateList1, 0x10)                 \
  X(kFound1, 0x20)                      \
  X(kCloseList1, 0x30)                  \
  X(kCreateList2, 0x50)                 \
  X(kFound2, 0x60)                      \
  X(kCloseList2, 0x70)                  \
  X(kNotFound2, 0x80)                   \
  X(kEmptyLine2, 0x90)
KELDRAVE_DEFINE_PLACES(kTextureListPart, KELDRAVE_TEXTURE_LIST_PLACES);

struct LumpTraits {
  LumpName name;
  const char* found_text = nullptr;
  Place create{};
  Place found{};
  Place close{};
};

constexpr LumpTraits kTraits1 = {kTexture1, "TEXTURE1 found.  ", kCreateList1, kFound1, kCloseList1};
constexpr LumpTraits kTraits2 = {kTexture2, "TEXTURE2 found.  ", kCreateList2, kFound2, kCloseList2};

// Offset-table entries are read this many at a time.
constexpr size_t kTableBatch = 16384;
// Definitions this close together are read in one go, up to this many bytes.
constexpr int64_t kCoalesceGap = 512;
constexpr int64_t kMaxSpan = 1 << 20;

struct Definition {
  std::array<uint8_t, WallRecord::kDefinitionBytes> bytes{};  // what was not delivered stays 0
  size_t delivered = 0;
  Failure read_failure;  // of the read that was to deliver it; code 0: none
};

// Reads the first bytes of the definitions at these file offsets, into
// definitions; gives whether a read failed.
// Definitions lie side by side in a real lump, so reading them in file order,
// neighbours together, costs a few reads per lump rather than one per
// texture, and never more bytes than the spans they cover.
bool read_definitions(WadReader& wad, const std::vector<int32_t>& positions,
                      std::vector<Definition>& definitions) {
  constexpr auto kBytes = static_cast<int64_t>(WallRecord::kDefinitionBytes);
  definitions.assign(positions.size(), Definition{});
  bool failed = false;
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
    int64_t end = start + kBytes;
    for (; last < order.size(); ++last) {
      int64_t next = positions[order[last]];
      int64_t next_end = next + kBytes;
      if (next > end + kCoalesceGap || next_end - start > kMaxSpan) break;
      end = std::max(end, next_end);
    }
    ReadOutcome read = wad.read_up_to(start, end - start, span);
    failed = failed || read.failed();
    auto got = static_cast<int64_t>(read.count);
    for (size_t k = first; k < last; ++k) {
      Definition& definition = definitions[order[k]];
      definition.read_failure = read.failure;
      int64_t offset = positions[order[k]] - start;
      definition.delivered = static_cast<size_t>(std::clamp<int64_t>(got - offset, 0, kBytes));
      if (definition.delivered != 0) {
        std::copy_n(span.begin() + offset, definition.delivered, definition.bytes.begin());
      }
    }
    first = last;
  }
  return failed;
}

// Walks the texture lump at lump_offset and appends one wall record per
// texture to the list, with a dot each on the console; with no list, only
// reads it.
void write_textures(Runtime& runtime, WadReader& wad, const LumpName& lump, int32_t lump_offset,
                    RecordFile* list, std::vector<LumpName>* names = nullptr) {
  const std::string lump_name = printable_name(lump);
  std::array<uint8_t, 4> count_bytes{};
  wad.read_or_stop(lump_offset, count_bytes, "the texture count of " + lump_name);
  int32_t texture_count = load_le32(count_bytes);
  // The records and the dots go unchecked; whatever fails is reported at the
  // check after the list file's close.
  if (list != nullptr)
    runtime.writeln("Reading " + std::to_string(texture_count) + " textures.").left_pending();

  std::vector<uint8_t> table;
  std::vector<int32_t> positions;
  std::vector<Definition> definitions;
  int64_t table_at = int64_t{lump_offset} + 4;
  for (int64_t i = 0; i < texture_count;) {
    auto batch = static_cast<size_t>(std::min<int64_t>(kTableBatch, texture_count - i));
    ReadOutcome table_read = wad.read_up_to(table_at, int64_t{4} * static_cast<int64_t>(batch), table);
    size_t entries = table_read.count / 4;
    table_at += static_cast<int64_t>(4 * entries);
    positions.resize(entries);
    for (size_t k = 0; k < entries; ++k) {
      // The lump's offset plus the entry, in 32 bits with wrap-around.
      auto entry = static_cast<uint32_t>(load_le32(std::span(table).subspan(4 * k).first<4>()));
      positions[k] = static_cast<int32_t>(entry + static_cast<uint32_t>(lump_offset));
    }
    // A batch whose read failed ends in the read error, at its first
    // definition not delivered; its textures before that one go into the
    // list, but no dot follows the failed read.
    const bool read_failed = read_definitions(wad, positions, definitions);
    for (size_t k = 0; k < entries; ++k) {
      const Definition& definition = definitions[k];
      if (definition.delivered < TextureDefinition::kFixedBytes) {
        wad.stop_at("texture " + std::to_string(i + static_cast<int64_t>(k) + 1) + " of " + lump_name,
                    positions[k], TextureDefinition::kFixedBytes, {definition.read_failure});
      }
      if (names != nullptr)
        names->push_back(WallRecord::from_definition(definition.bytes, positions[k]).name);
      if (list == nullptr) continue;
      write_wall_record(*list, WallRecord::from_definition(definition.bytes, positions[k])).left_pending();
      if (!read_failed) runtime.write(".").left_pending();
    }
    if (entries < batch) {
      wad.stop_at("the offset table of " + lump_name + " (" + std::to_string(texture_count) + " entries)",
                  int64_t{lump_offset} + 4, 0, WadReader::shortfall_of(table_read));
    }
    i += static_cast<int64_t>(batch);
  }
  if (list != nullptr) runtime.writeln().left_pending();
}

}  // namespace

void write_texture_list(Runtime& runtime, WadReader& wad, TextureLump lump, const std::string& list_file) {
  const LumpTraits& traits = lump == TextureLump::texture1 ? kTraits1 : kTraits2;
  RecordFile list(runtime, list_file);
  runtime.check(traits.create, list.create());
  if (std::optional<WadReader::Found> found = wad.find_lump(traits.name)) {
    runtime.check(traits.found, runtime.write(traits.found_text));
    write_textures(runtime, wad, traits.name, found->entry.offset, &list);
  } else if (lump == TextureLump::texture2) {
    runtime.check(kNotFound2, runtime.writeln("TEXTURE2 not found."));
    runtime.check(kEmptyLine2, runtime.writeln());
  } else {
    wad.stop_missing(traits.name);
  }
  runtime.check(traits.close, list.close());
}

void read_texture_lump(Runtime& runtime, WadReader& wad, TextureLump lump, int32_t lump_offset,
                       std::vector<LumpName>* names) {
  write_textures(runtime, wad, lump == TextureLump::texture1 ? kTexture1 : kTexture2, lump_offset, nullptr,
                 names);
}

std::span<const NamedPlace> texture_list_places() { return kNamedPlaces; }

}  // namespace keldrave
