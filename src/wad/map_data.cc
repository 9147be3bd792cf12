/*
 * Reads a Doom-format map's lumps into a MapData, checks the numbers by which lines, sides,
 * sectors and vertexes refer to each other, and puts the faults into words. read_doom_map fetches
 * each lump through read_records, which charges the work and hands back whole records. Lines,
 * sectors and vertexes pass through one shared buffer, so each lump is decoded before the next is
 * read, while the sides stay undecoded in a buffer of their own. The checks wait until the reads
 * are done, since they compare against the final counts. fault_words needs the same MapData for
 * those counts.
 */
#include "wad/map_data.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "io/little_endian.h"
#include "io/text.h"

namespace keldrave {
namespace {

LumpName name_at(std::span<const uint8_t> record, size_t at) {
  return LumpName::from(record.subspan(at).first<LumpName::kBytes>());
}

// The record must hold two bytes from `at` on: the span is cut without a check here, so callers
// pass fixed places within a whole record.
uint16_t u16_at(std::span<const uint8_t> record, size_t at) {
  return load_le16(record.subspan(at).first<2>());
}

// Offsets, heights and vertex places can be negative: a stored 0xFFF8 comes out as -8.
int16_t s16_at(std::span<const uint8_t> record, size_t at) {
  return static_cast<int16_t>(u16_at(record, at));
}

// A fault of the kind, one record more: the first kFaultNumbers are named.
void note(std::vector<MapFault>& faults, MapFault::Kind kind, const char* lump, size_t number) {
  // Only the last fault is looked at, so records of one kind join in one fault only while no other
  // kind comes between them. That is why most checks below run in a loop of their own.
  if (faults.empty() || faults.back().kind != kind || faults.back().lump != lump) {
    faults.push_back({kind, lump, {}, 0});
  }
  MapFault& fault = faults.back();
  // The count goes on past the kept numbers: ten bad records leave eight numbers and a count of
  // 10.
  if (fault.numbers.size() < kFaultNumbers) fault.numbers.push_back(number);
  ++fault.count;
}

// The whole records of a lump, read at once into buffer: none when the work
// is used up. The buffer only grows: bytes a read does not reach (the file
// cut short meanwhile) are zeroed.
std::span<const uint8_t> read_records(WadReader& wad, const SetLump& lump, const char* what, size_t record,
                                      WorkLimit& work, std::vector<MapFault>& faults, bool& out_of_work,
                                      std::vector<uint8_t>& buffer) {
  // Once one lump could not be paid for, the later ones are not tried, even if they are small
  // enough to fit in what is left.
  if (out_of_work) return {};
  const int64_t size = lump.entry.size > 0 ? lump.entry.size : 0;
  // Only bytes the file holds are charged: a size the directory claims past
  // its end is a fault of this map, not work taken from the others.
  if (lump.entry.size < 0 || lump.entry.offset < 0 || lump.entry.offset + size > wad.file_size()) {
    faults.push_back({MapFault::Kind::outside_file, what, {}, 1});
    return {};
  }
  if (!work.spend(static_cast<uint64_t>(size) * kReadByteUnits)) {
    out_of_work = true;
    return {};
  }
  const auto bytes = static_cast<size_t>(size);
  if (buffer.size() < bytes) buffer.resize(bytes);
  // The buffer may be longer than this lump after an earlier, larger read, so only its first bytes
  // are used.
  const std::span<uint8_t> into = std::span(buffer).first(bytes);
  const ReadOutcome read = wad.read(lump.entry.offset, into);
  // Without this, a short read would leave bytes of an earlier lump to be decoded as records of
  // this one.
  if (read.count < bytes) std::fill(into.begin() + static_cast<std::ptrdiff_t>(read.count), into.end(), 0);
  // The size goes where record numbers otherwise stand, and fault_words takes it from there. With
  // 85 bytes of 30-byte records the fault holds 85, and the span returned below is cut to 60
  // bytes.
  if (bytes % record != 0) faults.push_back({MapFault::Kind::not_whole, what, {bytes}, 1});
  return into.first(bytes / record * record);
}

}  // namespace

// Decoded anew from side_bytes on each call, so i must be below side_count() and the data must not
// have been read over with another map since.
MapSide MapData::side(size_t i) const {
  const auto record = side_record(i);
  return {name_at(record, kSideUpperAt),
          name_at(record, kSideLowerAt),
          name_at(record, kSideMiddleAt),
          u16_at(record, kSideSectorAt),
          s16_at(record, 0),
          s16_at(record, 2)};
}

void read_doom_map(WadReader& wad, const FoundMap& map, WorkLimit& work, MapData& data, bool with_vertexes) {
  // The same MapData may have held an earlier map, so its results are emptied first. The two
  // buffers and signed_sides are left as they are: the first for reuse, the second because the
  // caller sets it before the read.
  data.lines.clear();
  data.side_bytes = {};
  data.sectors.clear();
  data.vertexes.clear();
  data.faults.clear();
  bool out_of_work = false;
  std::vector<uint8_t>& buffer = data.read_buffer;
  const std::span<const uint8_t> line_bytes =
      read_records(wad, map.linedefs, "LINEDEFS", kLineBytes, work, data.faults, out_of_work, buffer);
  data.lines.resize(line_bytes.size() / kLineBytes);
  for (size_t i = 0; i < data.lines.size(); ++i) {
    const auto record = line_bytes.subspan(i * kLineBytes, kLineBytes);
    // The values go by position into MapLine, whose fields are in another order than the record's:
    // special, front and back first, then the two vertexes and the flags. The tag, at byte 8, is
    // not kept.
    data.lines[i] = {u16_at(record, 6), u16_at(record, 10), u16_at(record, 12),
                     u16_at(record, 0), u16_at(record, 2),  u16_at(record, 4)};
  }
  // The sides get side_buffer because side_bytes goes on pointing into it after this function
  // returns; in read_buffer the sectors would overwrite them.
  data.side_bytes = read_records(wad, map.sidedefs, "SIDEDEFS", kSideBytes, work, data.faults, out_of_work,
                                 data.side_buffer);
  // From here on line_bytes shows other data, as this read reuses its buffer; the lines are
  // already decoded.
  const std::span<const uint8_t> sector_bytes =
      read_records(wad, map.sectors, "SECTORS", kSectorBytes, work, data.faults, out_of_work, buffer);
  data.sectors.resize(sector_bytes.size() / kSectorBytes);
  for (size_t i = 0; i < data.sectors.size(); ++i) {
    const auto record = sector_bytes.subspan(i * kSectorBytes, kSectorBytes);
    data.sectors[i] = {name_at(record, 4), name_at(record, 12), s16_at(record, 0), s16_at(record, 2)};
  }
  if (with_vertexes) {
    const std::span<const uint8_t> vertex_bytes =
        read_records(wad, map.vertexes, "VERTEXES", kVertexBytes, work, data.faults, out_of_work, buffer);
    data.vertexes.resize(vertex_bytes.size() / kVertexBytes);
    for (size_t i = 0; i < data.vertexes.size(); ++i) {
      const auto record = vertex_bytes.subspan(i * kVertexBytes, kVertexBytes);
      data.vertexes[i] = {s16_at(record, 0), s16_at(record, 2)};
    }
  }
  // A map read in part would give false faults, such as sides without sectors, so everything read
  // is dropped and this one fault replaces those gathered so far.
  if (out_of_work) {
    data.lines.clear();
    data.side_bytes = {};
    data.sectors.clear();
    data.vertexes.clear();
    data.faults = {{MapFault::Kind::out_of_work, "", {}, 1}};
    return;
  }
  const size_t sides = data.side_count();
  // The sides a line may name: under the 1994 game, none over 32767.
  const size_t named = data.signed_sides ? std::min<size_t>(sides, kFirstNegativeSide) : sides;
  for (size_t i = 0; i < data.lines.size(); ++i) {
    for (uint16_t side : {data.lines[i].front, data.lines[i].back}) {
      // kNoSide is passed over for front and back alike; a missing front side is noted in the next
      // loop.
      if (side == kNoSide || side < named) continue;
      // A number past the map's last side is out of range even when it is also over 32767;
      // side_negative is kept for sides that the map does hold.
      note(data.faults, side < sides ? MapFault::Kind::side_negative : MapFault::Kind::side_out_of_range,
           "LINEDEFS", i);
      // A line is noted once, by its first bad side, even when both are bad.
      break;
    }
  }
  // The game takes every line's front sector from its front side as the
  // level loads (P_LoadLineDefs, P_GroupLines).
  for (size_t i = 0; i < data.lines.size(); ++i) {
    if (data.lines[i].front == kNoSide) note(data.faults, MapFault::Kind::no_front_side, "LINEDEFS", i);
  }
  if (with_vertexes) {
    for (size_t i = 0; i < data.lines.size(); ++i) {
      // If VERTEXES could not be read, the list is empty and each line is noted here as well.
      if (data.lines[i].from >= data.vertexes.size() || data.lines[i].to >= data.vertexes.size())
        note(data.faults, MapFault::Kind::vertex_out_of_range, "LINEDEFS", i);
    }
  }
  // Steps through the stored records from one sector number to the next, without decoding the
  // three names of each side.
  const uint8_t* sector = data.side_bytes.data() + kSideSectorAt;
  for (size_t i = 0; i < sides; ++i, sector += kSideBytes) {
    if (load_le16(std::span<const uint8_t, 2>(sector, 2)) >= data.sectors.size())
      note(data.faults, MapFault::Kind::sector_out_of_range, "SIDEDEFS", i);
  }
}

std::string listed_numbers(const std::vector<size_t>& numbers, size_t count) {
  std::string words;
  for (size_t i = 0; i < numbers.size() && i < kFaultNumbers; ++i) {
    if (i > 0) words += ", ";
    words += number(static_cast<int64_t>(numbers[i]));
  }
  // What follows the listed numbers is worked out from count: 8 numbers with a count of 12 end in
  // "and 4 more", and 2 numbers with a count of 2 get no ending.
  const size_t listed = std::min(numbers.size(), kFaultNumbers);
  if (count > listed) words += " and " + number(static_cast<int64_t>(count - listed)) + " more";
  return words;
}

std::string fault_words(const MapFault& fault, const MapData& map) {
  const std::string many = fault.count > 1 ? "s " : " ";
  switch (fault.kind) {
    case MapFault::Kind::not_whole: {
      // SECTORS is the last case left, as read_doom_map reads only these four lumps.
      const size_t record = fault.lump == "LINEDEFS"   ? kLineBytes
                            : fault.lump == "SIDEDEFS" ? kSideBytes
                            : fault.lump == "VERTEXES" ? kVertexBytes
                                                       : kSectorBytes;
      const size_t size = fault.numbers.empty() ? 0 : fault.numbers[0];
      // The division drops the part record, as read_records does: 85 bytes of sides are given as 2
      // records.
      return fault.lump + " holds " + number(static_cast<int64_t>(size)) + " bytes, not a whole number of " +
             number(static_cast<int64_t>(record)) + "-byte records: the game reads " +
             number(static_cast<int64_t>(size / record));
    }
    case MapFault::Kind::outside_file:
      return fault.lump + " is not all in its file: the game cannot read it";
    case MapFault::Kind::side_out_of_range:
      return "line" + many + listed_numbers(fault.numbers, fault.count) +
             (fault.count > 1 ? " name" : " names") + " a side that the map does not have (it has " +
             number(static_cast<int64_t>(map.side_count())) + ")";
    case MapFault::Kind::side_negative:
      return "line" + many + listed_numbers(fault.numbers, fault.count) +
             (fault.count > 1 ? " name" : " names") +
             " a side numbered over 32767, which the game reads as a negative number: a side before the "
             "map's first";
    case MapFault::Kind::sector_out_of_range:
      return "side" + many + listed_numbers(fault.numbers, fault.count) +
             (fault.count > 1 ? " name" : " names") + " a sector that the map does not have (it has " +
             number(static_cast<int64_t>(map.sectors.size())) + ")";
    case MapFault::Kind::no_front_side:
      return "line" + many + listed_numbers(fault.numbers, fault.count) +
             (fault.count > 1 ? " have" : " has") + " no front side, which every line needs";
    case MapFault::Kind::vertex_out_of_range:
      return "line" + many + listed_numbers(fault.numbers, fault.count) +
             (fault.count > 1 ? " name" : " names") + " a vertex that the map does not have (it has " +
             number(static_cast<int64_t>(map.vertexes.size())) + ")";
    case MapFault::Kind::out_of_work:
      return "not read: the work allowed for the maps was used up";
  }
  return {};
}

}  // namespace keldrave
