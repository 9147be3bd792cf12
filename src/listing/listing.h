// The listing of a complete run: a JSON document for scripts, with every
// wall texture of WALLLIST.DAT in its order (its definition as the WAD holds
// it at the record's offset, each patch with its lump as PATCINDX.DAT records
// it, and what the game's rules find in it) and every patch of PATCINDX.DAT
// with the textures that use it. Like the page, it reads the two index files
// back through the file system and never writes them, and it is written as a
// stream, one texture or patch at a time, within the page's limit of work.
//
// Its keys, which scripts rely on (more may follow; these keep their
// meaning): at the top "generator" ("keldrave VERSION", written first, which
// tells an earlier listing), "wad", "iwad" (null without one), "checks"
// ({"checked": textures the game's checks reached, "of": textures the game
// loads, TEXTURE1's and TEXTURE2's}; null when the run did not check),
// "target" ("vanilla" or "boom", the rules the checks follow), "mode"
// (the game mode found from the set's maps: "shareware", "registered",
// "ultimate" or "commercial"; null when the start-up was not checked),
// "start_up" (null when not checked; else {"textures_checked": whether the
// animations and switches were checked, "findings": each {"kind", "stops",
// "name", "words"}, "animations": each "FIRST..LAST" the game sets up,
// "switches": each "OFF/ON"}), "flats" (null when not checked; else each
// flat as the target finds it, and each one the 1994 game leaves outside its
// range: {"name", "file", "offset", "size", "number", "animation": its
// "FIRST..LAST" or null, "checks": the kinds of start-up found in it}),
// "kinds" (every kind the checks may find, in their order, each
// {"stops", "columns", "meaning"}: whether the game stops or does what is
// undefined on it, whether it carries column ranges, one line of what it
// means), "textures", "patches", and "cut" (null when the listing is whole;
// otherwise where it ends: {"textures": listed, "of": in WALLLIST.DAT}), and
// "maps" after "kinds" when the run read the maps (listing/map_listing.h). A
// texture: "name", "lump" ("TEXTURE1" or "TEXTURE2"; null when its
// definition lies in neither alone), "offset", "width", "height" (null when
// its definition is not whole in the file), "patches" (each "name", "x",
// "y", "offset", "size", and "game" where the game draws another lump than
// the index records, or the lump of another file, the IWAD's: {"file",
// "offset", "size"}; a name and record that PNAMES and the index lack are
// null), "checks" ({} for a clean texture; otherwise each kind found maps to
// its [first, last] column ranges; null when the checks did not reach it),
// "unchecked" (null when checked; else why not, one word of
// kUncheckedReasons) and "missing_patches" (the PNAMES names of its patches
// that have no lump anywhere in the game's directory, each once, in patch
// order; null when the checks did not look the lumps up), "animation"
// ("FIRST..LAST" of the animation whose frame it is, or null), "switch"
// ("OFF/ON" of the switch whose texture it is, or null), and "uses" when
// the run read the maps of a set that has some. A patch: "name",
// "offset", "size", "used_by" (the listed textures that use it, in
// WALLLIST.DAT's order).
//
// With a WAD of --file: at the top "set" (the files in load order, each
// {"file", "lumps"}), and for each texture and patch "file" (the path of
// the file it comes from), "replaces" and "replaced_by" (the paths of the
// files whose definition or lump of its name it replaces, and of those
// that replace it). With --no-index, or a later file's TEXTURE1, the
// textures are the game's (output/game_textures.h).
//
// Names are the WAD's bytes, each byte beyond ASCII as \u00XX; a path that
// is valid UTF-8 is written as it is, any other with each byte beyond ASCII
// as \u00XX.
//
// Its failures are runtime errors at places of its own; the index files are
// complete by then.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checks/texture_checks.h"
#include "compare/comparison.h"
#include "compare/version.h"
#include "io/runtime.h"
#include "output/game_textures.h"
#include "output/provenance.h"
#include "output/text_file.h"
#include "patches/patch_record.h"
#include "wad/loaded_set.h"
#include "wad/lump_name.h"
#include "wad/texture_definition.h"

namespace keldrave {

// The places of this part, with their names, for the list of every place.
std::span<const NamedPlace> listing_places();

// The place of the report when the run refuses a listing before it writes
// anything (the run makes those checks itself).
Place listing_refused_place();

// A kind that the game's rules find in a texture, by its name, with its
// columns; none for a kind that carries none.
struct CheckFound {
  std::string kind;
  std::vector<ColumnRange> columns;
  friend bool operator==(const CheckFound&, const CheckFound&) = default;
};

// What the game's rules find in a texture, in the order they are listed;
// empty for a clean texture.
using ListedChecks = std::vector<CheckFound>;

// The lump the game draws a patch from, where it differs from the index's.
struct GameLump {
  std::string file;  // the path of the WAD that holds it
  int32_t offset = 0;
  int32_t size = 0;
};

// Where a texture or a patch comes from, with a set: the path of its file,
// and those of the files whose definition or lump of its name it replaces
// (earlier) and that replace it (later).
struct ListedOrigin {
  std::string file;
  std::vector<std::string> replaces;
  std::vector<std::string> replaced_by;
};

// A patch of a texture as the listing has it.
struct ListedPatch {
  std::optional<LumpName> name;  // none when its number is outside PNAMES
  int x = 0;
  int y = 0;
  std::optional<PatchRecord> lump;  // none when its number is outside the index
  std::optional<GameLump> game;
  std::optional<ListedOrigin> origin;  // with a set, where the lump the game draws comes from
};

// Why the checks did not reach a texture: "work", their work ran out before
// it; "not-loaded", the game does not load it (the game's directory has
// another texture lump, or none it can load).
inline constexpr std::string_view kUncheckedWork = "work";
inline constexpr std::string_view kUncheckedNotLoaded = "not-loaded";

struct ListedTexture {
  LumpName name;
  std::optional<std::string_view> lump;  // TEXTURE1 or TEXTURE2; none when not sure
  int32_t offset = 0;
  // None when the definition is not whole in the file.
  std::optional<int> width;
  std::optional<int> height;
  std::vector<ListedPatch> patches;  // as many as the file holds whole
  // Why the checks did not reach it (its checks are then null); none when
  // they did.
  std::optional<std::string_view> unchecked;
  // Its patches' names that have no lump in the game's directory; none when
  // not looked up.
  std::optional<std::vector<LumpName>> missing_patches;
  // With --no-index, its number among the game's textures (GameChecks).
  std::optional<size_t> game_number;
  std::optional<ListedOrigin> origin;  // with a set
  // The animation whose frame it is ("FIRST..LAST") and the switch whose
  // texture it is ("OFF/ON"), as the game sets them up.
  std::optional<std::string> animation = {};
  std::optional<std::string> switch_pair = {};
  // What the maps make of it, as JSON (listing/map_listing.h); none when the
  // maps were not read, null when the game does not load it.
  std::optional<std::string> uses = std::nullopt;
  // Where the maps draw it so that its faults show, as JSON
  // (listing/drawn_listing.h); none when the maps were not read.
  std::optional<std::string> drawn = std::nullopt;
};

// How many textures the game's checks reached of those the game loads.
struct ChecksCount {
  uint64_t checked = 0;
  uint64_t of = 0;
};

// What the game makes of the set as it starts, as the listing has it.
struct ListedFinding {
  std::string kind;
  bool stops = false;
  LumpName name;
  std::string words;
};
struct ListedFlat {
  LumpName name;
  std::string file;  // the path of the file that holds it
  int32_t offset = 0;
  int32_t size = 0;
  int number = 0;
  std::optional<std::string> animation;  // "FIRST..LAST" of the animation whose frame it is
  std::vector<std::string> checks;       // the kinds of start-up found in it
  // What the maps make of it, as JSON (listing/map_listing.h); none when the
  // maps were not read or the set has none.
  std::optional<std::string> uses = std::nullopt;
};
struct ListedStartUp {
  std::string target;               // "vanilla" or "boom"
  std::optional<std::string> mode;  // none when the set is not checked
  bool textures_checked = false;    // the animations and switches were checked
  std::vector<ListedFinding> findings;
  std::vector<std::string> animations;  // "FIRST..LAST", each set up
  std::vector<std::string> switches;    // "OFF/ON", each set up
  std::vector<ListedFlat> flats;
};

// A file of the set as the listing's "set" gives it.
struct ListedFile {
  std::string path;
  size_t lumps = 0;
};

// With --compare: the old version's path, the old version itself and what
// the new one changed.
struct ListedComparison {
  std::string old;
  Version* old_version = nullptr;
  const Comparison* comparison = nullptr;
};

struct ListingHead {
  std::string wad;                          // the WAD's path, as given
  std::optional<std::string> iwad;          // the IWAD's, when the run has one
  std::optional<ChecksCount> checks;        // none when the run did not check
  std::vector<ListedFile> set;              // in load order; empty without files besides the WAD
  const ListedStartUp* start_up = nullptr;  // none when the run did not check
  // The maps of the set, as JSON (listing/map_listing.h); none when they
  // were not read.
  std::optional<std::string> maps = std::nullopt;
  const ListedComparison* compare = nullptr;  // none without --compare
  // Where the maps show a part of no texture (listing/drawn_listing.h).
  std::optional<std::string> drawn_without_texture = std::nullopt;
};

// Where a cut listing ends: the first `listed` textures of `of`.
struct ListingCut {
  uint64_t listed = 0;
  uint64_t of = 0;
};

// Writes the document into sink, a texture or a patch at a time: the head
// when made, then the textures, then (after end_textures) the patches.
class ListingWriter {
 public:
  ListingWriter(TextOut& sink, const ListingHead& head);
  void texture(const ListedTexture& texture, const ListedChecks& checks);
  void end_textures();
  void patch(const std::optional<LumpName>& name, const PatchRecord& lump, std::span<const LumpName> used_by,
             const std::optional<ListedOrigin>& origin = {});
  void finish(const std::optional<ListingCut>& cut);

 private:
  void separate();
  TextOut& sink_;
  const ListedComparison* compare_ = nullptr;
  bool first_ = true;
};

// How many first bytes of a file tell whether keldrave wrote it as a
// listing, and whether these do: an earlier listing begins with its
// generator.
inline constexpr size_t kListingStartBytes = 64;
bool is_keldrave_listing(std::string_view start);
// What these first bytes say of the listing: keldrave's whole listing, a part
// of one (its generator says "partial" until the listing is whole), or none
// of its.
Mark listing_mark(std::string_view start);

// A file of the set besides the WAD, which the listing is never: its path,
// and what it is ("the IWAD", "a WAD of --file").
struct ReadOnlyPath {
  std::string path;
  std::string what;
};

struct ListingFiles {
  std::string wad;
  std::optional<std::string> iwad;
  std::string wall_list;
  std::string patch_index;
  std::string listing;
  std::vector<ReadOnlyPath> read_only;  // the set's files besides the WAD
  // With --no-index: the game's textures over the set, in place of the
  // index files', and the set; none otherwise.
  const GameTextureList* game_list = nullptr;
  LoadedSet* set = nullptr;
  // With files besides the WAD: where each texture and patch comes from.
  const Provenance* provenance = nullptr;
  const ListedComparison* compare = nullptr;  // none without --compare
};

// What the game's rules find in a texture of the listing: its checks, and,
// by the place of each patch in the definition, the lump the game draws it
// from where that is not the index's (none at the other places, and at
// those past the list's end).
// Where the checks did not reach the texture, `unchecked` says why and
// `checks` is empty; `missing_patches` as ListedTexture's.
struct TextureFindings {
  ListedChecks checks;
  std::vector<std::optional<GameLump>> game_lumps;
  std::optional<std::string_view> unchecked;
  std::optional<std::vector<LumpName>> missing_patches;
  std::optional<std::string> animation = {};
  std::optional<std::string> switch_pair = {};
  std::optional<std::string> uses = std::nullopt;   // as ListedTexture's
  std::optional<std::string> drawn = std::nullopt;  // as ListedTexture's
};
using ChecksOf =
    std::function<TextureFindings(const ListedTexture& texture, const TextureDefinition& definition)>;

// Writes the listing and says where it ends when its work ran out; `work`
// is what it may cost at most (the run gives page_work() of the WAD's and
// the IWAD's sizes), page_work() of the WAD's size when none is given.
// Without checks every texture is listed as clean; `count` is what the head
// says of the checks.
std::optional<ListingCut> write_listing(Runtime& runtime, const ListingFiles& files,
                                        std::optional<uint64_t> work = {}, const ChecksOf& checks = {},
                                        std::optional<ChecksCount> count = {},
                                        const ListedStartUp* start_up = nullptr,
                                        std::optional<std::string> maps = {},
                                        std::optional<std::string> drawn_without_texture = {});

}  // namespace keldrave
