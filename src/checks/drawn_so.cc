#include "checks/drawn_so.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

bool sky(const MapSector& sector) {
  // Most ceilings are not the sky: their first letter says so.
  const uint8_t first = sector.ceiling.bytes[0];
  return (first == 'F' || first == 'f') && searched_name(sector.ceiling) == kSkyFlat;
}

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

TextureFaults faults_of(const TextureChecks& checks, int width, int height) {
  TextureFaults faults;
  faults.width = width;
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

namespace {

// What a side's three textures may show, part by part: a part drawn with a
// texture that has none of the faults it could show there is passed over.
enum Shows : uint8_t {
  kUpperShows = 1,   // on the upper part
  kMiddleShows = 2,  // on a one-sided middle, drawn solid
  kMaskedShows = 4,  // on a two-sided middle
  kLowerShows = 8,   // on the lower part
};

}  // namespace

WallTexture DrawnSo::texture(int32_t number) const {
  if (number == SideTextures::kNoTexture) return {};
  if (number < 0) return {WallTexture::State::missing};
  const auto at = static_cast<size_t>(number);
  if (at >= faults_.size()) return {WallTexture::State::found, at};
  return {WallTexture::State::found, at, faults_[at].width, faults_[at].height};
}

void DrawnSo::add_map(size_t map, const MapData& data, const SideTextures& textures) {
  const std::vector<MapSector>& sectors = data.sectors;
  const std::vector<MapVertex>& vertexes = data.vertexes;
  const size_t sides = data.side_count();
  if (textures.of_side.size() < sides) return;
  // A texture on a solid part shows no texture ('-', or texture 0, which the
  // game never draws) or its see-through columns and short rows; on a
  // two-sided middle, its composite columns. A missing one stops the level
  // before anything is drawn.
  auto solid = [&](int32_t number) {
    if (number == SideTextures::kNoTexture || number == 0) return true;
    return number > 0 && solid_fault(static_cast<size_t>(number));
  };
  auto masked = [&](int32_t number) { return number > 0 && masked_fault(static_cast<size_t>(number)); };
  std::vector<uint8_t> shows(textures.distinct.size());
  for (size_t i = 0; i < shows.size(); ++i) {
    const SideTextures::Fields& fields = textures.distinct[i];
    shows[i] = static_cast<uint8_t>((solid(fields[SideTextures::kUpper]) ? kUpperShows : 0) |
                                    (solid(fields[SideTextures::kMiddle]) ? kMiddleShows : 0) |
                                    (masked(fields[SideTextures::kMiddle]) ? kMaskedShows : 0) |
                                    (solid(fields[SideTextures::kLower]) ? kLowerShows : 0));
  }
  // Each side's sector, or -1 where the side names none the map has, and
  // what its textures may show there.
  std::vector<int32_t> side_sectors(sides);
  std::vector<uint8_t> side_shows(sides);
  const uint8_t* record = data.side_bytes.data();
  for (size_t s = 0; s < sides; ++s, record += kSideBytes) {
    const uint16_t sector = load_le16(std::span<const uint8_t, 2>(record + kSideSectorAt, 2));
    side_sectors[s] = sector < sectors.size() ? static_cast<int32_t>(sector) : -1;
    side_shows[s] = shows[textures.of_side[s]];
  }
  // The sides a line may name: under the 1994 game, none over 32767.
  const size_t named = data.signed_sides ? std::min<size_t>(sides, kFirstNegativeSide) : sides;
  // Whether each sector's ceiling is the sky.
  std::vector<uint8_t> skies(sectors.size());
  for (size_t s = 0; s < sectors.size(); ++s) skies[s] = sky(sectors[s]) ? 1 : 0;

  for (size_t l = 0; l < data.lines.size(); ++l) {
    const MapLine& line = data.lines[l];
    if (line.from >= vertexes.size() || line.to >= vertexes.size()) continue;
    // A part shown, from low to high, its texture's row 0 at row_zero
    // before the side's y offset.
    auto add = [&](bool back, WallPart part, int32_t number, int64_t low, int64_t high, bool in_middle,
                   int64_t row_zero) {
      const uint8_t* side = data.side_bytes.data() + size_t{back ? line.back : line.front} * kSideBytes;
      DrawnPart drawn;
      drawn.line = l;
      drawn.back = back;
      drawn.part = part;
      drawn.masked = in_middle;
      drawn.texture = texture(number);
      drawn.first_column = static_cast<int16_t>(load_le16(std::span<const uint8_t, 2>(side, 2)));
      // The line's length in whole units; most lines run along an axis, and
      // need no root.
      const MapVertex& v1 = vertexes[line.from];
      const MapVertex& v2 = vertexes[line.to];
      const int64_t dx = int64_t{v2.x} - v1.x;
      const int64_t dy = int64_t{v2.y} - v1.y;
      drawn.columns =
          dx == 0 || dy == 0
              ? std::abs(dx) + std::abs(dy)
              : static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
      const auto y_offset = static_cast<int16_t>(load_le16(std::span<const uint8_t, 2>(side + 2, 2)));
      drawn.first_row = row_zero + y_offset - high;
      drawn.rows = high - low;
      add_part(map, drawn);
    };
    auto sector_of = [&](uint16_t side) { return side < named ? side_sectors[side] : -1; };
    const bool two_sided = (line.flags & kTwoSided) != 0 && line.back != kNoSide;
    if (!two_sided) {
      // Each side drawn as a solid wall from its floor to its ceiling.
      for (const bool back : {false, true}) {
        const uint16_t side = back ? line.back : line.front;
        if (side == kNoSide) continue;
        const int32_t sector = sector_of(side);
        if (sector < 0 || (side_shows[side] & kMiddleShows) == 0) continue;
        const MapSector& here = sectors[static_cast<size_t>(sector)];
        const int32_t middle = textures.of(side)[SideTextures::kMiddle];
        if (here.ceiling_height <= here.floor_height) continue;
        add(back, WallPart::middle, middle, here.floor_height, here.ceiling_height, false,
            (line.flags & kLowerUnpegged) != 0 ? here.floor_height + texture(middle).height
                                               : here.ceiling_height);
      }
      continue;
    }
    const int32_t front_sector = sector_of(line.front);
    const int32_t back_sector = sector_of(line.back);
    if (front_sector < 0 || back_sector < 0) continue;
    for (const bool back : {false, true}) {
      const uint16_t side = back ? line.back : line.front;
      const uint8_t shown = side_shows[side];
      if (shown == 0) continue;
      const int32_t sector = back ? back_sector : front_sector;
      const int32_t other_sector = back ? front_sector : back_sector;
      const MapSector& here = sectors[static_cast<size_t>(sector)];
      const MapSector& other = sectors[static_cast<size_t>(other_sector)];
      const int64_t floor = here.floor_height;
      const int64_t ceiling = here.ceiling_height;
      const int64_t other_floor = other.floor_height;
      const int64_t other_ceiling = other.ceiling_height;
      // Between two skies the side's top is the other ceiling: no upper part.
      const int64_t top =
          skies[static_cast<size_t>(sector)] != 0 && skies[static_cast<size_t>(other_sector)] != 0
              ? other_ceiling
              : ceiling;
      const SideTextures::Fields& fields = textures.of(side);
      if ((shown & kUpperShows) != 0 && other_ceiling < top && std::max(other_ceiling, floor) < top) {
        const int32_t upper = fields[SideTextures::kUpper];
        add(back, WallPart::upper, upper, std::max(other_ceiling, floor), top, false,
            (line.flags & kUpperUnpegged) != 0 ? top : other_ceiling + texture(upper).height);
      }
      if ((shown & kLowerShows) != 0 && other_floor > floor && floor < std::min(other_floor, top)) {
        add(back, WallPart::lower, fields[SideTextures::kLower], floor, std::min(other_floor, top), false,
            (line.flags & kLowerUnpegged) != 0 ? top : other_floor);
      }
      const int64_t low = std::max(floor, other_floor);
      const int64_t high = std::min(ceiling, other_ceiling);
      if ((shown & kMaskedShows) != 0 && high > low)
        add(back, WallPart::middle, fields[SideTextures::kMiddle], low, high, true, 0);
    }
  }
}

void DrawnSo::add_map(size_t map, const MapData& data, const TextureOf& texture_of) {
  // Each side's three names on their own, as the game finds them.
  SideTextures textures;
  const size_t sides = data.side_count();
  for (size_t s = 0; s < sides; ++s) {
    const MapSide side = data.side(s);
    SideTextures::Fields fields{};
    const std::array<const LumpName*, 3> names = {&side.upper, &side.middle, &side.lower};
    for (size_t f = 0; f < 3; ++f) {
      const WallTexture found = names[f]->bytes[0] == '-' ? WallTexture{} : texture_of(*names[f]);
      fields[f] = found.state == WallTexture::State::none      ? SideTextures::kNoTexture
                  : found.state == WallTexture::State::missing ? SideTextures::kMissing
                                                               : static_cast<int32_t>(found.number);
    }
    textures.distinct.push_back(fields);
    textures.of_side.push_back(static_cast<uint32_t>(s));
  }
  add_map(map, data, textures);
}

void DrawnSo::add_part(size_t map, const DrawnPart& part) {
  const bool numbered = part.texture.state == WallTexture::State::found;
  static const TextureFaults kNone;
  const TextureFaults& faults =
      numbered && part.texture.number < faults_.size() ? faults_[part.texture.number] : kNone;
  for (DrawnFinding& found : findings_of(part, faults, map)) {
    if (!numbered) {
      without_texture_.push_back(std::move(found));
      continue;
    }
    if (by_texture_.size() <= part.texture.number) by_texture_.resize(part.texture.number + 1);
    by_texture_[part.texture.number].push_back(std::move(found));
  }
}

bool DrawnSo::masked_fault(size_t number) const {
  return number < faults_.size() && !faults_[number].medusa.empty();
}

namespace {

// Whether a sector of the map has the sky for its ceiling or its floor: the
// game draws the sky on every plane of the sky flat (R_DrawPlanes).
bool draws_sky(const MapData& map) {
  return std::any_of(map.sectors.begin(), map.sectors.end(), [](const MapSector& sector) {
    return searched_name(sector.ceiling) == kSkyFlat || searched_name(sector.floor) == kSkyFlat;
  });
}

}  // namespace

void DrawnSo::add_sky(size_t map, const MapData& data, const WallTexture& sky) {
  if (sky.state != WallTexture::State::found || sky.number >= faults_.size()) return;
  const TextureFaults& faults = faults_[sky.number];
  const bool short_rows = faults.under_128 && faults.height <= kRowMask;
  if ((!short_rows && faults.see_through.empty()) || !draws_sky(data)) return;
  auto finding = [&](DrawnKind kind) {
    DrawnFinding found;
    found.kind = kind;
    found.map = map;
    found.part = WallPart::sky;
    return found;
  };
  std::vector<DrawnFinding>& findings = by_texture(sky.number);
  if (short_rows) {
    findings.push_back(finding(DrawnKind::tutti_frutti));
    findings.back().rows = {{std::max(faults.height, 0), kRowMask}};
  }
  // The sky turns with the view through every column its width mask
  // leaves (R_DrawPlanes, R_GetColumn): each see-through one among them
  // shows garbage, as on a solid wall.
  const std::array<ColumnRange, 1> turned = {{{0, width_mask(faults.width)}}};
  if (std::vector<ColumnRange> shown = common(faults.see_through, turned); !shown.empty()) {
    findings.push_back(finding(DrawnKind::see_through));
    keep(std::move(shown), findings.back().columns, findings.back().more_ranges);
  }
}

std::vector<DrawnFinding>& DrawnSo::by_texture(size_t number) {
  if (by_texture_.size() <= number) by_texture_.resize(number + 1);
  return by_texture_[number];
}

bool DrawnSo::solid_fault(size_t number) const {
  if (number >= faults_.size()) return false;
  const TextureFaults& faults = faults_[number];
  return !faults.see_through.empty() || (faults.under_128 && faults.height <= kRowMask);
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
    // "on 0", but "on 0 sides and as the sky of 1 map".
    line += count.sides != 0 ? sides_of_maps(count) : count.skies != 0 ? "0 sides" : "0";
    line += as_the_sky(count, " and ");
  }
  return line;
}

}  // namespace keldrave
