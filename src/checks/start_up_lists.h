// The lists of switches and animations the game sets up as it starts, before
// any map is loaded: the game of 1994 has them built in; Boom reads them from
// the last SWITCHES and ANIMATED lumps of the set (its ports ship their own,
// the same lists, in the WAD they load first of all), each record as it
// stands, up to a terminator that the lump may lack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "wad/lump_name.h"

namespace keldrave {

// A switch: the texture shown before it is used, the one after, and the
// first episode of the switch list (1, 2 or 3) whose game has it.
struct SwitchPair {
  LumpName off;
  LumpName on;
  int episode = 1;
  friend bool operator==(const SwitchPair&, const SwitchPair&) = default;
};

// An animation: its first and last frame, both textures or both flats; the
// frames are every texture or flat whose number lies between, both included.
// speed is in tics per frame.
struct AnimationDef {
  bool textures = false;  // false: flats
  LumpName first;
  LumpName last;
  int32_t speed = 8;
  friend bool operator==(const AnimationDef&, const AnimationDef&) = default;
};

// The game's built-in lists (p_switch.c's alphSwitchList, p_spec.c's
// animdefs): 19 switches of episode 1, 10 of episode 2, 11 of episode 3;
// 9 flat animations and 13 of textures, all at 8 tics.
std::span<const SwitchPair> built_in_switches();
std::span<const AnimationDef> built_in_animations();

// What is wrong with a Boom lump of records as a whole.
enum class RecordsFault : uint8_t {
  none,
  cut_short,      // the lump ends inside a record: the port reads its rest past the lump
  no_terminator,  // the lump ends after a whole record, with no terminator: the port reads on past it
};

// ANIMATED: records of 23 bytes (a signed byte, -1 ends the list, 0 for
// flats, any other for textures; the last frame's name in 9 bytes, then the
// first's, each up to its first NUL; the speed, 4 bytes little-endian).
inline constexpr size_t kAnimatedRecordBytes = 23;
struct AnimatedLump {
  std::vector<AnimationDef> animations;  // up to the terminator or the lump's end
  RecordsFault fault = RecordsFault::none;
};
AnimatedLump read_animated(std::span<const uint8_t> lump);

// SWITCHES: records of 20 bytes (the off texture's name in 9 bytes, the
// on texture's in 9, the episode, 2 bytes little-endian and signed; 0 ends
// the list).
inline constexpr size_t kSwitchesRecordBytes = 20;
struct SwitchesLump {
  std::vector<SwitchPair> switches;  // up to the terminator or the lump's end
  RecordsFault fault = RecordsFault::none;
};
SwitchesLump read_switches(std::span<const uint8_t> lump);

}  // namespace keldrave
