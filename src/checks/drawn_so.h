// Where the maps draw a texture so that its faults show.
//
// A texture's kinds (checks/texture_checks.h) are true of the texture; each
// shows only where a map draws it in the way that reads the faulty columns
// or rows. The walls are taken as the game sets them up when the map loads
// (P_LoadSideDefs, P_LoadSegs, R_StoreWallRange), with every sector at the
// heights the map gives it: doors, lifts and crushers are not followed.
//
// Each side of a line shows up to three parts. A line drawn one-sided (it
// lacks the two-sided flag or a back side) shows its middle texture as a
// solid wall from the floor to the ceiling of its side's sector. A line
// drawn two-sided shows, on each side, an upper part where the other
// side's ceiling is lower, a lower part where its floor is higher (each
// clipped to the side's own opening), and the middle texture, if any, as a
// masked texture in the opening the two share. Where both ceilings are the
// sky (F_SKY1), the side's top is taken down to the other ceiling: no upper
// part is drawn.
//
// The rows a part shows: its texture's row 0 is at the sector's ceiling, or
// for the lower-unpegged one-sided middle at the floor plus the texture's
// height; for the upper, at the other ceiling plus the texture's height, or
// with upper-unpegged at the side's top; for the lower, at the other floor,
// or with lower-unpegged at the side's top; the side's y offset moves it
// down. The rows repeat every 128 (R_DrawColumn masks the row with 127).
// The columns: the x offset, then one a map unit along the line from its
// start (the front side's first vertex, the back side's second), wrapped by
// the texture's width mask (the largest power of two not over the width).
//
// The sky: where a sector's ceiling or floor is F_SKY1 the game draws the
// level's sky texture in its place (R_DrawPlanes), through R_DrawColumn
// and its row mask, from row 100 at the horizon up and down by the view's
// half height: rows 0 to 199 at the full screen, every row after the mask;
// 16 to 183 above the status bar, 16 to 127 and 0 to 55. A sky under 128
// rows shows the rows at or past its height (of one up to 100 rows, above
// the horizon) wherever the player sees the sky.
//
// The kinds drawn so:
//   medusa           composite columns shown in a two-sided line's middle;
//   tutti-frutti     rows at or past the height of a texture under 128 rows
//                    shown on a solid part (never in a two-sided middle,
//                    which is drawn post by post and does not repeat), or
//                    as the sky of a map that draws the sky;
//   see-through      see-through columns shown on a solid part;
//   hall-of-mirrors  a solid part shown with no texture ('-', or texture 0,
//                    which the game never draws).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/side_textures.h"
#include "checks/texture_checks.h"
#include "wad/lump_name.h"
#include "wad/map_data.h"

namespace keldrave {

enum class DrawnKind : uint8_t { medusa, tutti_frutti, see_through, hall_of_mirrors };
inline constexpr size_t kDrawnKinds = 4;

// "medusa", "tutti-frutti", "see-through", "hall-of-mirrors".
std::string_view drawn_kind_name(DrawnKind kind);

// A side's parts, and the sky, which belongs to no line or side.
enum class WallPart : uint8_t { upper, middle, lower, sky };
// "upper", "middle", "lower", "sky".
std::string_view part_name(WallPart part);

// A texture as the game finds a side's name for it.
struct WallTexture {
  enum class State : uint8_t { none, missing, found };
  State state = State::none;  // none: '-'; missing: the level stops as it loads
  size_t number = 0;          // found: the game's number of it (0 is never drawn)
  int width = 0;
  int height = 0;
};
using TextureOf = std::function<WallTexture(const LumpName&)>;

// One part of one side, as the map draws it when it loads.
struct DrawnPart {
  size_t line = 0;
  bool back = false;
  WallPart part = WallPart::middle;
  bool masked = false;  // a two-sided line's middle
  WallTexture texture;
  // The texture's columns along the side and its rows down the part,
  // before the width mask and the 128-row wrap: [first, first + count).
  int64_t first_column = 0;
  int64_t columns = 0;
  int64_t first_row = 0;
  int64_t rows = 0;
};

// The columns of [first, first + count) after the mask, as ranges in order.
std::vector<ColumnRange> wrapped(int64_t first, int64_t count, int mask);
// The largest power of two not over the width, less one, as the game masks
// a wall's columns.
int width_mask(int width);

// What one texture has that a map may show.
struct TextureFaults {
  std::vector<ColumnRange> medusa;
  std::vector<ColumnRange> see_through;
  bool under_128 = false;
  int height = 0;
  int width = 0;
};
// Of the checks of a texture, under the target they were made for.
TextureFaults faults_of(const TextureChecks& checks, int width, int height);

struct DrawnFinding {
  DrawnKind kind = DrawnKind::medusa;
  size_t map = 0;
  size_t line = 0;  // line and back: of no meaning for the sky
  bool back = false;
  WallPart part = WallPart::middle;
  // The faulty columns (medusa, see-through) or rows (tutti-frutti) shown,
  // the first kFindingRanges ranges of them, and how many ranges more.
  std::vector<ColumnRange> columns;
  std::vector<ColumnRange> rows;
  size_t more_ranges = 0;
  friend bool operator==(const DrawnFinding&, const DrawnFinding&) = default;
};

// A finding keeps at most this many ranges, so that its memory stays in
// proportion to the map's (a texture may have thousands of faulty ranges).
inline constexpr size_t kFindingRanges = 8;

// The kinds one part shows, of the map'th map.
std::vector<DrawnFinding> findings_of(const DrawnPart& part, const TextureFaults& faults, size_t map);

// How often a kind is drawn so: on how many sides (a line's front or back)
// of how many maps, and as the sky of how many maps.
struct DrawnCount {
  size_t sides = 0;
  size_t maps = 0;
  size_t skies = 0;
};

// The findings of every map, per texture by the game's number; those of no
// texture ('-') apart.
class DrawnSo {
 public:
  // The faults of the game's textures, by number.
  explicit DrawnSo(std::vector<TextureFaults> faults) : faults_(std::move(faults)) {}

  // Adds the map'th map: its data, and the textures its sides name as the
  // game finds them. Every part the map's sides show when it loads is
  // worked out (a part of no height, or a side, sector or vertex that the
  // map does not have, shows nothing; so does a two-sided middle of no
  // texture) where its texture may show a fault there.
  void add_map(size_t map, const MapData& data, const SideTextures& textures);
  // The same, each side's names found by texture_of.
  void add_map(size_t map, const MapData& data, const TextureOf& texture_of);
  // The map's sky, the texture the game draws it with, where a sector of the
  // map has the sky for its ceiling or floor: tutti-frutti where it is
  // under 128 rows, see-through on its see-through columns.
  void add_sky(size_t map, const MapData& data, const WallTexture& sky);

  const std::vector<DrawnFinding>& of_texture(size_t number) const;
  const std::vector<DrawnFinding>& without_texture() const { return without_texture_; }
  // Whether the game's texture of this number has a fault a map may show
  // on a two-sided line's middle, and on a solid part.
  bool masked_fault(size_t number) const;
  bool solid_fault(size_t number) const;

  DrawnCount count(DrawnKind kind) const;
  DrawnCount count(size_t number, DrawnKind kind) const;

 private:
  // The game's texture of this number as a side's field names it; or none
  // (SideTextures::kNoTexture) or missing.
  WallTexture texture(int32_t number) const;
  void add_part(size_t map, const DrawnPart& part);
  // The findings of the texture of this number, made room for.
  std::vector<DrawnFinding>& by_texture(size_t number);

  std::vector<TextureFaults> faults_;
  std::vector<std::vector<DrawnFinding>> by_texture_;
  std::vector<DrawnFinding> without_texture_;
};

// How findings are counted: the sides and maps they are on, and the maps
// whose sky they are.
DrawnCount count_of(const std::vector<DrawnFinding>& findings, DrawnKind kind);

// "3 sides of 2 maps", "1 side of 1 map".
std::string sides_of_maps(const DrawnCount& count);
// "on 3 sides of 2 maps", "on 3 sides of 2 maps, and as the sky of 1 map",
// "as the sky of 2 maps".
std::string where_drawn(const DrawnCount& count);

// Standard error's line: "keldrave: by the maps' use: Medusa drawn on 3 sides
// of 2 maps, tutti-frutti on 41 sides of 9 maps, see-through on 0, hall of
// mirrors on 0"; with only the kinds that apply (under Boom, see-through and
// hall of mirrors). A sky drawn so adds to its kind " and as the sky of 1
// map".
std::string drawn_words(const DrawnSo& drawn, const std::vector<DrawnKind>& kinds);

}  // namespace keldrave
