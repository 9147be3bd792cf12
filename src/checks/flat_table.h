// The flats of a set as the game finds them, over the directory of every
// file the game loads, in load order (the IWAD's entries, then each PWAD's).
//
// The game of 1994 (r_data.c, R_InitFlats) takes the last F_START and the
// last F_END of that directory, each on its own: the flats are the entries
// between them, and a flat's number is its entry's place minus the first
// flat's. A name is looked up as every lump is (W_CheckNumForName): the last
// entry of that name anywhere, so a flat outside the range still has a
// number, a negative one before it, past the last one after it. A PWAD with
// its own F_START..F_END so leaves the flats of the files before it outside;
// one with FF_START..F_END (or FF_END) spans from the IWAD's F_START to its
// own F_END and hides nothing.
//
// Boom (w_wad.c, W_CoalesceMarkedResource) moves every entry between a start
// marker (F_START or FF_START) and an end marker (F_END or FF_END), in load
// order, into one range at the end of the directory, and looks flats up in
// it alone: a flat outside every range is not found.
//
// Markers are compared as the game compares names: the 1994 game's as
// stored (upper case), Boom's letter case aside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "checks/game_target.h"
#include "wad/lump_name.h"

namespace keldrave {

// One entry of the set's directory.
struct LumpInSet {
  LumpName name;
  int32_t size = 0;
  int32_t offset = 0;  // of its data in its file
  size_t file = 0;     // the file's place in the load order, from 0
};

inline constexpr int32_t kFlatBytes = 4096;

struct Flat {
  size_t lump = 0;  // its entry's place in the set's directory
  int number = 0;   // the game's number of it
  LumpName name;
  size_t file = 0;
  int32_t size = 0;
  int32_t offset = 0;
  // Between a start and an end marker of its own file: a lump the file
  // means as a flat. The 1994 game's range may span other lumps too (a
  // PWAD's texture lumps between the IWAD's F_END and the PWAD's FF_START),
  // which count in the numbers but are not flats.
  bool marked = true;
};

class FlatTable {
 public:
  // The flats of the set for the target.
  static FlatTable of(std::span<const LumpInSet> lumps, GameTarget target);

  // Every entry of the range of flats, in number order, sub-markers of zero
  // size among them: they count in the numbers but are not flats.
  const std::vector<Flat>& range() const { return range_; }
  // Whether the set has the markers the target needs: the 1994 game stops
  // as it starts without an F_START or an F_END ("W_GetNumForName: F_START
  // not found!"), and takes no flat when the last F_END is before the last
  // F_START; Boom with none has an empty range.
  bool has_range() const { return has_range_; }
  // The entries left outside the game's range that lie between some start
  // and end marker of a file (the 1994 game only; Boom leaves none).
  const std::vector<Flat>& outside() const { return outside_; }
  // The lumps of 4,096 bytes of a PWAD (any file but the first) that lie
  // between no start and end marker: flats a PWAD forgot to mark, most
  // likely. The 1994 game finds one by name with a number outside its
  // range; Boom does not find it as a flat.
  const std::vector<Flat>& unmarked() const { return unmarked_; }

  // The number of the flat of this name as the target's start-up looks it up
  // (R_FlatNumForName): none when the game finds no lump of the name (for
  // the 1994 game, none of the set; for Boom, none in the range).
  std::optional<int> number_of(const LumpName& name) const;
  // Whether a name is found at all as the animations' first frame is
  // looked up: any lump for the 1994 game, a flat for Boom.
  bool found(const LumpName& name) const { return number_of(name).has_value(); }
  // The entry of the range of this number, or none when it lies outside.
  const Flat* at(int number) const;

 private:
  GameTarget target_ = GameTarget::vanilla;
  bool has_range_ = false;
  std::vector<Flat> range_;
  std::vector<Flat> outside_;
  std::vector<Flat> unmarked_;
  // The number of the last entry of each name the target looks up: every
  // lump of the set for the 1994 game, by its name as stored; the range's
  // for Boom, by its name in upper case.
  std::unordered_map<uint64_t, int> numbers_;
};

// Whether a range entry is a flat the page shows: not a marker of zero
// size, nor another lump that the range spans.
inline bool is_flat(const Flat& flat) { return flat.size != 0 && flat.marked; }

}  // namespace keldrave
