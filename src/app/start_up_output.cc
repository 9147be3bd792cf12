/*
 * Turns the checked start-up into the plain strings and numbers of the listing. listed_start_up
 * copies the findings, animations, switches and flats in turn, and has listed_flat go through all
 * the findings again for those on its own flat. A start-up that does not apply yields its target
 * alone, with the rest left at its defaults.
 */
#include "app/start_up_output.h"

namespace keldrave {

namespace {

ListedFlat listed_flat(const StartUp& start, const LoadedSet& set, const Flat& flat) {
  ListedFlat listed{flat.name, set.path(flat.file), flat.offset, flat.size, flat.number, {}, {}};
  listed.animation = flat_animation(start, flat.number);
  for (const StartUpFinding& found : start.checks.findings)
    if (found.flat_lump == flat.lump) listed.checks.emplace_back(start_up_kind_name(found.kind));
  return listed;
}

}  // namespace

ListedStartUp listed_start_up(const StartUp& start, const LoadedSet& set) {
  ListedStartUp listed;
  listed.target = std::string(target_name(start.target));
  if (!start.applies) return listed;
  listed.mode = std::string(game_mode_name(start.mode));
  listed.textures_checked = start.textures_checked;
  for (const StartUpFinding& found : start.checks.findings)
    listed.findings.push_back(
        {std::string(start_up_kind_name(found.kind)), found.stops, found.subject, found.words});
  for (const Animation& animation : start.checks.animations)
    listed.animations.push_back(animation_span(animation));
  for (const SwitchPair& pair : start.checks.switches)
    listed.switches.push_back(printable_name(pair.off) + "/" + printable_name(pair.on));
  // Entries of the range that are no flats, such as sub-markers, are left out; flats outside the
  // range follow those within it.
  for (const Flat& flat : start.flats.range())
    if (is_flat(flat)) listed.flats.push_back(listed_flat(start, set, flat));
  for (const Flat& flat : start.flats.outside()) listed.flats.push_back(listed_flat(start, set, flat));
  return listed;
}

}  // namespace keldrave
