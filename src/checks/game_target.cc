/*
 * Turns targets and modes into names and back, reads a set's mode off its lump names, and drops
 * from finished checks the kinds the target draws right. leave_out_mended() runs after the checks
 * and asks target_mends() about each kind found, so the checks themselves need not know the
 * target.
 */
#include "checks/game_target.h"

#include <vector>

namespace keldrave {

std::string_view target_name(GameTarget target) { return target == GameTarget::boom ? "boom" : "vanilla"; }

std::optional<GameTarget> target_named(std::string_view name) {
  if (name == "vanilla") return GameTarget::vanilla;
  if (name == "boom") return GameTarget::boom;
  return std::nullopt;
}

std::string_view game_mode_name(GameMode mode) {
  switch (mode) {
    case GameMode::shareware:
      return "shareware";
    case GameMode::registered:
      return "registered";
    case GameMode::ultimate:
      return "ultimate";
    case GameMode::commercial:
      return "commercial";
  }
  return "shareware";
}

GameMode game_mode_of(std::span<const LumpName> names) {
  bool e2m1 = false;
  bool e4m1 = false;
  for (const LumpName& name : names) {
    // MAP01 outranks the rest and ends the search at once. The episode maps need the whole pass,
    // since names come in any order: E2M1 followed by E4M1 must still give ultimate. An empty span
    // gives shareware.
    if (name == LumpName::of("MAP01")) return GameMode::commercial;
    e4m1 = e4m1 || name == LumpName::of("E4M1");
    e2m1 = e2m1 || name == LumpName::of("E2M1");
  }
  if (e4m1) return GameMode::ultimate;
  return e2m1 ? GameMode::registered : GameMode::shareware;
}

bool target_mends(GameTarget target, CheckKind kind) {
  if (target != GameTarget::boom) return false;
  switch (kind) {
    case CheckKind::medusa:
    case CheckKind::over_64k:
    case CheckKind::column_offset_wraps:
    case CheckKind::lump_number_wraps:
    case CheckKind::tall_patch:
    case CheckKind::under_128:
    case CheckKind::taller_than_128:
      return true;
    default:
      return false;
  }
}

void leave_out_mended(GameTarget target, GameChecks& checks) {
  // Vanilla mends nothing, so the pass is skipped. Under Boom only the kinds are erased and the
  // textures stay, so indices into checks.textures remain valid.
  if (target == GameTarget::vanilla) return;
  for (CheckedTexture& texture : checks.textures)
    std::erase_if(texture.checks.kinds,
                  [&](const KindFound& found) { return target_mends(target, found.kind); });
}

int switch_episode(GameMode mode) {
  switch (mode) {
    case GameMode::shareware:
      return 1;
    case GameMode::registered:
    case GameMode::ultimate:
      return 2;
    case GameMode::commercial:
      return 3;
  }
  return 1;
}

}  // namespace keldrave
