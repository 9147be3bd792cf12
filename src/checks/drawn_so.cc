#include "checks/drawn_so.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <span>
#include <utility>

#include "io/little_endian.h"
#include "wad/map_lumps.h"

namespace keldrave {
namespace {

constexpr LumpName kSkyFlat = LumpName::of("F_SKY1");
constexpr uint16_t kTwoSided = 4;
constexpr uint16_t kUpperUnpegged = 8;
constexpr uint16_t kLowerUnpegged = 16;
// R_DrawColumn reads a wall's row masked with this.
constexpr int kRowMask = 127;

const std::vector<DrawnFinding> kNoFindings;

bool sky(const MapSector& sector) { return searched_name(sector.ceiling) == kSkyFlat; }

// The ranges both lists cover; each list in order, its ranges apart.
std::vector<ColumnRange> common(std::span<const ColumnRange> a, std::span<const ColumnRange> b) {
  std::vector<ColumnRange> both;
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    const int first = std::max(a[i].first, b[j].first);
    const int last = std::min(a[i].last, b[j].last);
    if (first <= last) both.push_back({first, last});
    if (a[i].last < b[j].last) {
      ++i;
    } else {
      ++j;
    }
  }
  return both;
}

// At most two ranges, in place: what the mask makes of a run of columns or
// rows, worked out for every part drawn without allocating.
struct TwoRanges {
  std::array<ColumnRange, 2> ranges{};
  size_t count = 0;
  std::span<const ColumnRange> span() const { return std::span(ranges).first(count); }
};

TwoRanges wrapped_in_place(int64_t first, int64_t count, int mask) {
  if (count <= 0) return {};
  if (count > mask) return {{{{0, mask}}}, 1};
  const auto from = static_cast<int>(first & mask);
  const auto to = static_cast<int>((first + count - 1) & mask);
  if (from <= to) return {{{{from, to}}}, 1};
  return {{{{0, to}, {from, mask}}}, 2};
}

}  // namespace

std::string_view drawn_kind_name(DrawnKind kind) {
  switch (kind) {
    case DrawnKind::medusa:
      return "medusa";
    case DrawnKind::tutti_frutti:
      return "tutti-frutti";
    case DrawnKind::see_through:
      return "see-through";
    case DrawnKind::hall_of_mirrors:
      return "hall-of-mirrors";
  }
  return "";
}

std::string_view part_name(WallPart part) {
  switch (part) {
    case WallPart::upper:
      return "upper";
    case WallPart::middle:
      return "middle";
    case WallPart::lower:
      return "lower";
    case WallPart::sky:
      return "sky";
  }
  return "";
}

int width_mask(int width) {
  int power = 1;
  while (power * 2 <= width) power *= 2;
  return power - 1;
}

std::vector<ColumnRange> wrapped(int64_t first, int64_t count, int mask) {
  const TwoRanges ranges = wrapped_in_place(first, count, mask);
  return {ranges.span().begin(), ranges.span().end()};
}

std::vector<DrawnPart> drawn_parts(const MapData& map, const TextureOf& texture_of) {
  std::vector<DrawnPart> parts;
  visit_drawn_parts(map, texture_of, [&](const DrawnPart& part) { parts.push_back(part); });
  return parts;
}

void visit_drawn_parts(const MapData& map, const TextureOf& texture_of,
                       const std::function<void(const DrawnPart&)>& visit) {
  const auto& sectors = map.sectors;
  auto sector_of = [&](uint16_t side) -> const MapSector* {
    if (!map.has_side(side)) return nullptr;
    const uint16_t sector = load_le16(map.side_record(side).subspan<kSideSectorAt, 2>());
    return sector < sectors.size() ? &sectors[sector] : nullptr;
  };
  // Whether each sector's ceiling is the sky, found once.
  std::vector<uint8_t> skies(sectors.size());
  for (size_t s = 0; s < sectors.size(); ++s) skies[s] = sky(sectors[s]) ? 1 : 0;
  auto sky_over = [&](const MapSector* sector) {
    return skies[static_cast<size_t>(sector - sectors.data())] != 0;
  };
  // Neighbouring sides mostly name what the side before named in the same
  // part: the last name of each part and its texture, before texture_of.
  std::array<LumpName, 3> last_name{};
  std::array<WallTexture, 3> last_texture{};
  std::array<bool, 3> last_known{};
  auto texture_named = [&](WallPart part, const LumpName& name) {
    const auto at = static_cast<size_t>(part);
    if (!last_known[at] || last_name[at] != name) {
      last_name[at] = name;
      last_texture[at] = texture_of(name);
      last_known[at] = true;
    }
    return last_texture[at];
  };
  for (size_t l = 0; l < map.lines.size(); ++l) {
    const MapLine& line = map.lines[l];
    if (line.from >= map.vertexes.size() || line.to >= map.vertexes.size()) continue;
    const MapVertex& v1 = map.vertexes[line.from];
    const MapVertex& v2 = map.vertexes[line.to];
    // The line's length in whole units, worked out for the parts that need
    // it; most lines run along an axis, and need no root.
    auto length = [&] {
      const int64_t dx = int64_t{v2.x} - v1.x;
      const int64_t dy = int64_t{v2.y} - v1.y;
      if (dx == 0 || dy == 0) return std::abs(dx) + std::abs(dy);
      return static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
    };
    const bool two_sided = (line.flags & kTwoSided) != 0 && line.back != kNoSide;
    for (const bool back : {false, true}) {
      const uint16_t side_number = back ? line.back : line.front;
      const MapSector* front = sector_of(side_number);
      if (front == nullptr) continue;
      const MapSide side = map.side(side_number);
      auto add = [&](WallPart part, const LumpName& name, int64_t low, int64_t high, bool masked,
                     auto row_zero) {
        if (high <= low) return;
        DrawnPart drawn;
        drawn.line = l;
        drawn.back = back;
        drawn.part = part;
        drawn.masked = masked;
        // '-' is no texture, whatever follows it (R_CheckTextureNumForName).
        drawn.texture = name.bytes[0] == '-' ? WallTexture{} : texture_named(part, name);
        if (drawn.texture.state == WallTexture::State::missing) return;
        if (drawn.texture.state == WallTexture::State::found && drawn.texture.number != 0 &&
            !drawn.texture.faulty)
          return;
        if (masked && (drawn.texture.state != WallTexture::State::found || drawn.texture.number == 0)) return;
        drawn.first_column = side.x_offset;
        drawn.columns = length();
        const int64_t zero = row_zero(drawn.texture.height) + side.y_offset;
        drawn.first_row = zero - high;
        drawn.rows = high - low;
        visit(drawn);
      };
      const int64_t floor = front->floor_height;
      const int64_t ceiling = front->ceiling_height;
      if (!two_sided) {
        add(WallPart::middle, side.middle, floor, ceiling, false,
            [&](int height) { return (line.flags & kLowerUnpegged) != 0 ? floor + height : ceiling; });
        continue;
      }
      const MapSector* other = sector_of(back ? line.front : line.back);
      if (other == nullptr) continue;
      const int64_t other_floor = other->floor_height;
      const int64_t other_ceiling = other->ceiling_height;
      // Between two skies the side's top is the other ceiling: no upper part.
      const int64_t top = sky_over(front) && sky_over(other) ? other_ceiling : ceiling;
      if (other_ceiling < top) {
        add(WallPart::upper, side.upper, std::max(other_ceiling, floor), top, false,
            [&](int height) { return (line.flags & kUpperUnpegged) != 0 ? top : other_ceiling + height; });
      }
      if (other_floor > floor) {
        add(WallPart::lower, side.lower, floor, std::min(other_floor, top), false,
            [&](int) { return (line.flags & kLowerUnpegged) != 0 ? top : other_floor; });
      }
      add(WallPart::middle, side.middle, std::max(floor, other_floor), std::min(ceiling, other_ceiling), true,
          [&](int) { return int64_t{0}; });
    }
  }
}

TextureFaults faults_of(const TextureChecks& checks, int height) {
  TextureFaults faults;
  if (const KindFound* found = checks.find(CheckKind::medusa)) faults.medusa = found->columns;
  if (const KindFound* found = checks.find(CheckKind::see_through)) faults.see_through = found->columns;
  faults.under_128 = checks.has(CheckKind::under_128);
  faults.height = height;
  return faults;
}

namespace {

// The first kFindingRanges of the ranges into kept, and a count of the rest.
void keep(std::vector<ColumnRange> ranges, std::vector<ColumnRange>& kept, size_t& more) {
  if (ranges.size() > kFindingRanges) {
    more = ranges.size() - kFindingRanges;
    ranges.resize(kFindingRanges);
  }
  kept = std::move(ranges);
}

}  // namespace

std::vector<DrawnFinding> findings_of(const DrawnPart& part, const TextureFaults& faults, size_t map) {
  std::vector<DrawnFinding> findings;
  auto finding = [&](DrawnKind kind) {
    DrawnFinding found;
    found.kind = kind;
    found.map = map;
    found.line = part.line;
    found.back = part.back;
    found.part = part.part;
    return found;
  };
  const bool textured = part.texture.state == WallTexture::State::found && part.texture.number != 0;
  if (!textured) {
    if (!part.masked) findings.push_back(finding(DrawnKind::hall_of_mirrors));
    return findings;
  }
  // Most textures have none of these faults: nothing to work out.
  if (faults.medusa.empty() && (part.masked || (faults.see_through.empty() && !faults.under_128)))
    return findings;
  const TwoRanges wrapped_columns =
      wrapped_in_place(part.first_column, part.columns, width_mask(part.texture.width));
  const std::span<const ColumnRange> columns = wrapped_columns.span();
  if (part.masked) {
    if (std::vector<ColumnRange> shown = common(columns, faults.medusa); !shown.empty()) {
      findings.push_back(finding(DrawnKind::medusa));
      keep(std::move(shown), findings.back().columns, findings.back().more_ranges);
    }
    return findings;
  }
  if (faults.under_128 && faults.height <= kRowMask) {
    const std::array<ColumnRange, 1> past_end = {{{std::max(faults.height, 0), kRowMask}}};
    if (std::vector<ColumnRange> shown =
            common(wrapped_in_place(part.first_row, part.rows, kRowMask).span(), past_end);
        !shown.empty()) {
      findings.push_back(finding(DrawnKind::tutti_frutti));
      keep(std::move(shown), findings.back().rows, findings.back().more_ranges);
    }
  }
  if (std::vector<ColumnRange> shown = common(columns, faults.see_through); !shown.empty()) {
    findings.push_back(finding(DrawnKind::see_through));
    keep(std::move(shown), findings.back().columns, findings.back().more_ranges);
  }
  return findings;
}

void DrawnSo::add_map(size_t map, const MapData& data, const TextureOf& texture_of) {
  const TextureFaults none;
  visit_drawn_parts(data, texture_of, [&](const DrawnPart& part) {
    const bool numbered = part.texture.state == WallTexture::State::found;
    const TextureFaults& faults =
        numbered && part.texture.number < faults_.size() ? faults_[part.texture.number] : none;
    for (DrawnFinding& found : findings_of(part, faults, map)) {
      if (!numbered) {
        without_texture_.push_back(std::move(found));
        continue;
      }
      if (by_texture_.size() <= part.texture.number) by_texture_.resize(part.texture.number + 1);
      by_texture_[part.texture.number].push_back(std::move(found));
    }
  });
}

namespace {

// Whether a sector of the map has the sky for its ceiling or its floor: the
// game draws the sky on every plane of the sky flat (R_DrawPlanes).
bool draws_sky(const MapData& map) {
  return std::ranges::any_of(map.sectors, [](const MapSector& sector) {
    return searched_name(sector.ceiling) == kSkyFlat || searched_name(sector.floor) == kSkyFlat;
  });
}

}  // namespace

void DrawnSo::add_sky(size_t map, const MapData& data, const WallTexture& sky) {
  if (sky.state != WallTexture::State::found || sky.number >= faults_.size()) return;
  const TextureFaults& faults = faults_[sky.number];
  if (!faults.under_128 || faults.height > kRowMask || !draws_sky(data)) return;
  DrawnFinding found;
  found.kind = DrawnKind::tutti_frutti;
  found.map = map;
  found.part = WallPart::sky;
  found.rows = {{std::max(faults.height, 0), kRowMask}};
  if (by_texture_.size() <= sky.number) by_texture_.resize(sky.number + 1);
  by_texture_[sky.number].push_back(std::move(found));
}

bool DrawnSo::faulty(size_t number) const {
  if (number >= faults_.size()) return false;
  const TextureFaults& faults = faults_[number];
  return !faults.medusa.empty() || !faults.see_through.empty() || faults.under_128;
}

const std::vector<DrawnFinding>& DrawnSo::of_texture(size_t number) const {
  return number < by_texture_.size() ? by_texture_[number] : kNoFindings;
}

DrawnCount count_of(const std::vector<DrawnFinding>& findings, DrawnKind kind) {
  std::set<std::tuple<size_t, size_t, bool>> sides;
  std::set<size_t> maps;
  std::set<size_t> skies;
  for (const DrawnFinding& found : findings) {
    if (found.kind != kind) continue;
    if (found.part == WallPart::sky) {
      skies.insert(found.map);
      continue;
    }
    sides.emplace(found.map, found.line, found.back);
    maps.insert(found.map);
  }
  return {sides.size(), maps.size(), skies.size()};
}

DrawnCount DrawnSo::count(size_t number, DrawnKind kind) const { return count_of(of_texture(number), kind); }

DrawnCount DrawnSo::count(DrawnKind kind) const {
  std::vector<DrawnFinding> all = without_texture_;
  for (const std::vector<DrawnFinding>& findings : by_texture_) {
    for (const DrawnFinding& found : findings) {
      if (found.kind == kind) all.push_back(found);
    }
  }
  return count_of(all, kind);
}

std::string sides_of_maps(const DrawnCount& count) {
  return std::to_string(count.sides) + (count.sides == 1 ? " side" : " sides") + " of " +
         std::to_string(count.maps) + (count.maps == 1 ? " map" : " maps");
}

namespace {

// " and as the sky of 1 map", or nothing when no sky is drawn so.
std::string as_the_sky(const DrawnCount& count, const char* joined) {
  if (count.skies == 0) return "";
  return std::string(joined) + "as the sky of " + std::to_string(count.skies) +
         (count.skies == 1 ? " map" : " maps");
}

}  // namespace

std::string where_drawn(const DrawnCount& count) {
  if (count.sides == 0) return as_the_sky(count, "");
  return "on " + sides_of_maps(count) + as_the_sky(count, ", and ");
}

std::string drawn_words(const DrawnSo& drawn, const std::vector<DrawnKind>& kinds) {
  std::string line = "keldrave: by the maps' use:";
  bool first = true;
  for (DrawnKind kind : kinds) {
    const DrawnCount count = drawn.count(kind);
    std::string name =
        kind == DrawnKind::hall_of_mirrors ? "hall of mirrors" : std::string(drawn_kind_name(kind));
    if (first && kind == DrawnKind::medusa) name = "Medusa drawn";
    line += (first ? " " : ", ") + name + " on ";
    first = false;
    line += count.sides == 0 ? "0" : sides_of_maps(count);
    line += as_the_sky(count, " and ");
  }
  return line;
}

}  // namespace keldrave
