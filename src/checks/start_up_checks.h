// What the game makes of the set's animations and switches as it starts,
// and of its flats, for a target: each finding with whether the game stops
// (or does what is undefined) on it.
//
// Animations (p_spec.c, P_InitPicAnims; the same in Boom's): an animation
// whose first frame is not found is skipped. Otherwise its last frame must
// be found (R_TextureNumForName, R_FlatNumForName: the game stops) and lie
// at least one number after the first ("bad cycle": it stops), and every
// texture or flat whose number lies between is a frame. Textures are looked
// up by name, letter case aside, the first of the name; "-" is number 0.
//
// Switches (p_switch.c, P_InitSwitchList): both textures of every switch of
// the game's episodes are looked up. The game of 1994 stops at one that is
// missing; Boom's ports warn ("P_InitSwitchList: unknown texture") and skip
// the switch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checks/flat_table.h"
#include "checks/game_target.h"
#include "checks/start_up_lists.h"
#include "wad/lump_name.h"

namespace keldrave {

// A texture as the game numbers them: TEXTURE1's, then TEXTURE2's.
struct SetTexture {
  LumpName name;
  size_t file = 0;  // the file whose texture lump holds it
};

// The kinds, in the order they are given.
enum class StartUpKind : uint8_t {
  no_flat_range,       // no F_START or F_END: the 1994 game stops as it starts
  flat_size,           // a flat not of 4,096 bytes
  flat_outside,        // a flat between a file's markers, outside the game's range
  flat_twice,          // a second flat of a name in the range: the first is never drawn
  flat_unmarked,       // a PWAD's lump of 4,096 bytes outside every range: a flat it forgot to mark
  missing_last_frame,  // an animation's first frame is found, its last is not
  bad_cycle,           // an animation's last frame is not after its first
  foreign_frame,       // a frame from another file than the first frame's
  speed_zero,          // an ANIMATED record of speed 0: a division by zero at a level's first tic
  switch_missing,      // a switch texture the game does not have
  records_cut_short,   // an ANIMATED or SWITCHES lump ends inside a record
  records_unended,     // an ANIMATED or SWITCHES lump without its terminator
};
inline constexpr size_t kStartUpKinds = 12;

// "no-flat-range", "flat-size", ... as the listing and the page name them.
std::string_view start_up_kind_name(StartUpKind kind);

struct StartUpFinding {
  StartUpKind kind{};
  bool stops = false;  // the game stops, or does what is undefined
  LumpName subject;    // the texture, flat or lump it is about
  std::string words;   // what the game does, for a person
  // The texture's number (a switch's or a frame's), or the flat's entry in
  // the set's directory, when it is about one.
  std::optional<int> texture;
  std::optional<size_t> flat_lump;
};

// An animation as the game sets it up: its definition and the numbers of
// its first and last frame.
struct Animation {
  AnimationDef def;
  int first = 0;
  int last = 0;
};

struct StartUpChecks {
  std::vector<StartUpFinding> findings;  // in kind order, then in list order
  std::vector<Animation> animations;     // those the game sets up (first and last found, in order)
  std::vector<SwitchPair> switches;      // those the game sets up (both textures found, in order)
  // By texture number and by flat number (of the range): the animation
  // (into animations) whose frame it is, and the switch (into switches)
  // whose texture it is.
  std::vector<std::optional<size_t>> texture_animation;
  std::vector<std::optional<size_t>> texture_switch;
  std::vector<std::optional<size_t>> flat_animation;
  size_t stopping() const;
};

struct StartUpLists {
  std::span<const AnimationDef> animations;
  std::span<const SwitchPair> switches;
  // Boom: the faults of the set's ANIMATED and SWITCHES lumps, when it has
  // them (the port's own, whole, otherwise).
  RecordsFault animated_fault = RecordsFault::none;
  RecordsFault switches_fault = RecordsFault::none;
};

StartUpChecks check_start_up(GameTarget target, GameMode mode, std::span<const SetTexture> textures,
                             const FlatTable& flats, const StartUpLists& lists);

// Standard error's lines for the findings on which the game stops: one
// line per kind, counted, and the names, as many to a line as fit in 80
// columns, on at most 8 lines; flats left outside the range in one line.
std::vector<std::string> start_up_stop_words(const StartUpChecks& checks);

}  // namespace keldrave
