/*
 * Works out what the game sets up from the loaded set before any map is played. One scan collects
 * the lumps, the names of the first file for the mode, and the places of ANIMATED and SWITCHES. If
 * flat markers were seen, the flats are laid out for the target, the lists of animations and
 * switches are chosen, and check_start_up() weighs them against the textures. The functions at the
 * end turn a texture's or flat's number into words through the tables those checks filled.
 */
#include "checks/set_start_up.h"

#include <algorithm>
#include <vector>

namespace keldrave {

namespace {

constexpr LumpName kAnimated = LumpName::of("ANIMATED");
constexpr LumpName kSwitches = LumpName::of("SWITCHES");

}  // namespace

StartUp check_set_start_up(LoadedSet& set, const GameChecks& game, GameTarget target) {
  StartUp start;
  start.target = target;
  std::vector<LumpInSet> lumps;
  std::vector<LumpName> names;
  std::optional<SetLump> animated;
  std::optional<SetLump> switches;
  set.scan([&](const SetLump& lump) {
    const LumpName name = as_stored(lump.entry.name);
    lumps.push_back({name, lump.entry.size, lump.entry.offset, lump.file});
    // The game tells its mode from the IWAD's maps alone, the first file.
    if (lump.file == 0) names.push_back(name);
    start.applies = start.applies || name == LumpName::of("F_START") || name == LumpName::of("FF_START");
    // Each later lump of the name replaces the earlier one, so the last in the set is read. Its
    // place is size() - 1 because it has just been pushed.
    if (name == kAnimated) {
      animated = lump;
      start.animated_lump = lumps.size() - 1;
    }
    if (name == kSwitches) {
      switches = lump;
      start.switches_lump = lumps.size() - 1;
    }
    return true;
  });
  start.mode = game_mode_of(names);
  // Without flat markers only what the scan gathered and the mode are set; the flats and checks
  // stay empty.
  if (!start.applies) return start;
  start.flats = FlatTable::of(lumps, target);

  AnimatedLump animated_list;
  SwitchesLump switches_list;
  StartUpLists lists{built_in_animations(), built_in_switches()};
  // A negative size is taken as zero.
  auto read_lump = [&](const SetLump& lump) {
    std::vector<uint8_t> bytes;
    // Read whole, as the game reads it: the file holds it, and its bytes
    // are in the set's, which the work counts.
    set.reader(lump.file).read_up_to(lump.entry.offset, std::max<int32_t>(lump.entry.size, 0), bytes);
    return bytes;
  };
  if (target == GameTarget::vanilla) {
    start.animated_lump.reset();
    start.switches_lump.reset();
  } else {
    if (animated) {
      animated_list = read_animated(read_lump(*animated));
      lists.animations = animated_list.animations;
      lists.animated_fault = animated_list.fault;
    }
    if (switches) {
      switches_list = read_switches(read_lump(*switches));
      lists.switches = switches_list.switches;
      lists.switches_fault = switches_list.fault;
    }
  }

  std::vector<SetTexture> textures;
  // check_start_up() takes a texture's place in the list as its number, so a list with textures
  // left out would shift the numbers after them.
  start.textures_checked = game.complete && game.textures.size() == game.texture_count;
  if (start.textures_checked) {
    for (const CheckedTexture& texture : game.textures)
      textures.push_back({as_stored(texture.name), texture.file});
  } else {
    // Only the lists are emptied: the flats are still checked, and a fault in the records of
    // either lump is still reported.
    lists.animations = {};
    lists.switches = {};
  }
  start.checks = check_start_up(target, start.mode, textures, start.flats, lists);
  return start;
}

std::string animation_span(const Animation& animation) {
  return printable_name(animation.def.first) + ".." + printable_name(animation.def.last);
}

namespace {

std::optional<std::string> animation_at(const StartUpChecks& checks,
                                        const std::vector<std::optional<size_t>>& by_number, size_t number) {
  // The table holds places in checks.animations, not texture or flat numbers, hence the two steps.
  if (number >= by_number.size() || !by_number[number]) return std::nullopt;
  return animation_span(checks.animations[*by_number[number]]);
}

}  // namespace

std::optional<std::string> texture_animation(const StartUp& start, size_t number) {
  return animation_at(start.checks, start.checks.texture_animation, number);
}

std::optional<std::string> flat_animation(const StartUp& start, int number) {
  // A flat outside the game's range can have a negative number, which the cast below would turn
  // into a huge one.
  if (number < 0) return std::nullopt;
  return animation_at(start.checks, start.checks.flat_animation, static_cast<size_t>(number));
}

std::optional<std::string> texture_switch(const StartUp& start, size_t number) {
  const std::vector<std::optional<size_t>>& by_number = start.checks.texture_switch;
  if (number >= by_number.size() || !by_number[number]) return std::nullopt;
  const SwitchPair& pair = start.checks.switches[*by_number[number]];
  return printable_name(pair.off) + "/" + printable_name(pair.on);
}

}  // namespace keldrave
