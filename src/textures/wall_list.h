// The wall list: the records of the two list files, every record once, in
// ascending name order (names compared as 8 unsigned bytes); on equal names
// the records of the second list come first, and records of one list keep
// their order. The list files are deleted afterwards.
//
// Memory stays within a fixed bound whatever the lists claim: the wall list
// is written a block at a time. Each pass over both lists keeps the first
// records in that order after the last one written, a block of them or a
// little more; an ordinary WAD takes a single pass. The first pass reads
// both lists whole, so that a list that cannot be read is reported before
// anything is written, and notes which records of each chunk of a list come
// first and last in that order; later passes read only the chunks that may
// hold records of their block, so that lists already in order, as those of
// a WAD whose offset table is a hole, cost about three passes in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "io/runtime.h"

namespace keldrave {

// The places of this part, with their names, for the list of every place.
std::span<const NamedPlace> wall_list_places();

struct WallListFiles {
  std::string list1;  // of TEXTURE1
  std::string list2;  // of TEXTURE2
  std::string wall_list;
};

// How the merge divides its work.
struct WallListSizes {
  // A pass writes at least this many records, or all that are left, and
  // fewer than twice as many; it holds up to twice as many in memory, 24
  // bytes each: 48 MiB.
  size_t block = size_t{1} << 20;
  // The records of a list summed up together by the first pass, at least:
  // as many as one read of a list file takes.
  size_t chunk = 4096;
};

void write_wall_list(Runtime& runtime, const WallListFiles& files, WallListSizes sizes = {});

}  // namespace keldrave
