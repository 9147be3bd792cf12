// The gallery page: one self-contained HTML file (no other file, nothing
// from a network) that shows the wall textures in the order they are
// given, written as a stream, so that it takes no more memory for a WAD of
// many textures than for one of few.
//
// What other tools may read in it:
// - the first line of the body (id "summary") counts the textures and the
//   marked ones (id "marked");
// - each drawn texture is an <img> whose data-texture attribute is its name
//   (escaped as keldrave's words on standard error escape names) and whose
//   src is a PNG data URI (picture/png.h: 8-bit paletted with the page's
//   palette, RGBA only where no index is left for transparent pixels), its
//   width and height attributes the texture's size;
// - beside it, in the same <figure>: its size, its lump (TEXTURE1 or
//   TEXTURE2), its patches by PNAMES name with their origins, and its marks
//   (class "mark"). A texture that is not drawn has the same, without the
//   image: its name is then on a <span class="noimage">.
// - its head names keldrave and its version as the page's generator, and
//   (id "target") the rules the checks follow, the game mode and what the
//   game's start-up finds;
// - a frame of an animation says its animation in its caption (class
//   "animation", "frame of FIRST..LAST"), a switch texture its switch
//   (class "switch", "switch OFF/ON");
// - after the textures, the section of the flats (id "flats"): each flat a
//   <figure data-flat="name"> with its 64-by-64 image, its file, number and
//   size, its animation and the kinds of start-up found in it; with
//   --compare, its change as a texture's (data-change, class "regressed",
//   and for a changed one the old image beside and the changed pixels
//   over the new), and the filter shows the flats with the textures.
// - what the game's own rules find in it (checks/texture_checks.h): the
//   figure's data-kinds attribute holds the kinds' names, blank-separated,
//   the caption labels them (class "kind", with "stop" for those on which
//   the game stops or does what is undefined), and the columns of each kind
//   lie over the image, hidden until switched on (one <span> per range, its
//   class "k-" and the kind's name, --x its first column and --n how many);
//   the head (id "kinds") counts the textures of each kind.
// - where the maps draw a texture so that a kind shows: the figure's
//   data-drawn attribute ("medusa-drawn tutti-frutti-drawn"), a span of
//   class "drawn" after the kind's label, and the head's line (id "drawn").
// For a person: a filter box (by name, patch:NAME, is:KIND, is:stops,
// is:marked, is:used, is:needed, is:unused, map:NAME, is:drawn-so, is:KIND-drawn) that counts the textures it
// shows, a switch for the columns with a legend of their tints, zoom 1x, 2x and 4x with sharp pixels, and a
// link under each image that saves it as a PNG file as it is.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checks/drawn_so.h"
#include "checks/texture_checks.h"
#include "io/file.h"
#include "output/text_file.h"

namespace keldrave {

struct PageHead {
  std::string wad;              // the WAD's path, as given; shown as standard error shows it
  std::string colours;          // where the colours come from, one sentence
  bool checked = false;         // the game's rules are checked: the page gives their counts
  bool checks_complete = true;  // and their work did not run out
  bool with_files = false;      // the set has more files than the WAD: the head counts each one's textures
  // The target and the game mode, and what the game's start-up finds, one
  // sentence each; empty when the start-up is not checked.
  std::string target = {};
  std::vector<std::string> start_up = {};
  // The maps of the set were read: the page gives what they use. Their
  // number, and how many of them would stop the game as they load.
  bool maps_read = false;
  uint64_t maps = 0;
  uint64_t maps_stopping = 0;
  // The maps' sides that show a part of no texture ('-'): a hall of
  // mirrors no texture is named for.
  uint64_t mirrors_without_texture = 0;
  // The kinds the maps' drawing is counted by: under Boom, not the kinds it
  // mends.
  std::vector<DrawnKind> drawn_kinds = {DrawnKind::medusa, DrawnKind::tutti_frutti, DrawnKind::see_through,
                                        DrawnKind::hall_of_mirrors};
  // With --no-index: the game's textures over the set, in the game's
  // order, where no WALLLIST.DAT is made; and what the page's textures come
  // from, for its "From" line, in place of the WAD ("the set of doom2.wad
  // and maps.wad").
  bool game_order = false;
  std::string from = {};
};

// A kind of the game's rules that a map draws so that it shows
// (checks/drawn_so.h), beside the kind's label: the kind drawn so, and how
// often ("on 3 sides of 2 maps", "as the sky of 1 map").
struct DrawnLabel {
  CheckKind kind{};  // medusa, under-128, see-through, never-drawn
  DrawnKind drawn{};
  std::string how_often;
};

// With --compare: the old version's path, as given, its counts of each
// kind of change (the page opens on the changes), and whether the palette
// changed.
struct PageComparison {
  std::string old;
  std::array<uint64_t, 6> counts{};  // changed, added, removed, renamed, unchanged, regressed
  bool palette_changed = false;
  // The counts of the flats' changes, in the same order; none when neither
  // version has a flat.
  std::optional<std::array<uint64_t, 6>> flat_counts = std::nullopt;
  // The old version's wall textures, for the top line beside the new one's.
  uint64_t old_textures = 0;
};

struct PatchEntry {
  std::string name;  // as the page shows it
  int x = 0;
  int y = 0;
};

struct TextureEntry {
  std::string name;  // as the page shows it
  int width = 0;
  int height = 0;
  std::string lump;                 // TEXTURE1 or TEXTURE2
  std::vector<PatchEntry> patches;  // the first ones, when there are many
  size_t patch_count = 0;           // all of them
  std::vector<std::string> marks;
  std::span<const uint8_t> png;  // the image; empty when it is not drawn
  // Where the index records another lump of a patch than the game draws:
  // the texture as the index's lumps draw it, shown small beside; empty
  // otherwise.
  std::span<const uint8_t> index_png;
  std::string file_name;  // the name its PNG file is saved as (png_export/file_names.h)
  // Every patch's own name, as the page shows it, for the filter: without
  // the file it is drawn from.
  std::vector<std::string> patch_names;
  const TextureChecks* checks = nullptr;  // what the game's rules find; none when not checked
  // The file of the set it comes from, by its name, and one sentence of
  // where it comes from: the files whose definition of its name or whose
  // lump of one of its patches' names it replaces, or that replace it;
  // empty without a set. replaced: there are such files.
  std::string file;
  std::string provenance;
  bool replaced = false;
  // Where the game draws a patch from another lump than the index records:
  // one sentence for each such patch, after the labels.
  std::vector<std::string> game_lumps;
  // The animation whose frame it is ("FIRST..LAST") and the switch whose
  // texture it is ("OFF/ON"); empty when it is neither.
  std::string animation;
  std::string switch_pair;
  // What the maps make of it, when they were read: "used", "needed" or
  // "unused"; the maps that name it, as the page shows them; and one line
  // of it for the caption ("used by MAP01 (4 sides), MAP07 (1 side)").
  std::string status = {};
  std::vector<std::string> maps = {};
  std::string uses = {};
  // With --compare: the kind of its change ("changed", "added", "removed",
  // "renamed", "unchanged"; empty without), what changed in a sentence,
  // whether it regressed; the old version's image beside (empty when it has
  // none or it is the same), and over the new image its changed pixels
  // (an image, transparent where none changed) and their box.
  std::string change;
  std::string change_words;
  bool regressed = false;
  std::span<const uint8_t> old_png;
  int old_width = 0;
  int old_height = 0;
  std::span<const uint8_t> changed_png;
  std::array<int, 4> changed_box{};  // x0, y0, x1, y1
  std::vector<DrawnLabel> drawn = {};
};

// A flat of the set, after the textures: 64 by 64, in the page's palette.
struct FlatEntry {
  std::string name;  // as the page shows it
  std::string file;  // the file that holds it, as the page shows it
  int number = 0;    // the game's number of it
  int32_t size = 0;
  std::span<const uint8_t> png;  // the image; empty when it is not drawn
  std::string animation;         // "FIRST..LAST" of the animation whose frame it is; empty for none
  // The kinds of start-up found in it, each with whether the game stops on
  // it and what it does.
  struct Kind {
    std::string name;
    bool stops = false;
    std::string words;
  };
  std::vector<Kind> kinds;
  // With --compare: the kind of its change (as a texture's), what changed
  // in a sentence, for a changed one the old version's image beside,
  // whether it regressed, and over the new image its changed pixels and
  // their box, as a texture's.
  std::string change = {};
  std::string change_words = {};
  std::span<const uint8_t> old_png = {};
  bool regressed = false;
  std::span<const uint8_t> changed_png = {};
  std::array<int, 4> changed_box{};  // x0, y0, x1, y1
};

// Patches listed beside a texture at most; the count says how many more.
inline constexpr size_t kListedPatches = 64;

struct PageSummary {
  uint64_t listed = 0;  // textures on the page
  uint64_t marked = 0;
  uint64_t damaged = 0;    // of the marked, those marked for more than the limit of work
  uint64_t not_drawn = 0;  // listed, but not drawn: the page reached its limit of work in them
  uint64_t left_out = 0;   // textures of the list not on the page: it reached its limit of work
};

class PageWriter {
 public:
  // Writes everything before the first texture.
  PageWriter(TextOut& sink, const PageHead& head, const PageComparison* compare = nullptr);
  void texture(const TextureEntry& entry);
  // A flat, after every texture: the first one opens the section of the
  // flats (id "flats"), whose figures hold data-flat (the name, lower case).
  void flat(const FlatEntry& entry);
  // Writes the end of the page and its top line.
  void finish(const PageSummary& summary);

 private:
  TextOut& sink_;
  bool compared_ = false;
  bool checked_ = false;
  bool checks_complete_ = true;
  bool game_order_ = false;
  // With --compare: the old version's path and how many wall textures it
  // has, for the top line.
  std::string old_ = {};
  uint64_t old_textures_ = 0;
  uint64_t summary_at_ = 0;
  uint64_t kinds_at_ = 0;
  uint64_t files_at_ = 0;
  bool with_files_ = false;
  // Textures of each file, in the order of their first texture.
  std::vector<std::pair<std::string, uint64_t>> file_counts_;
  // Textures of each kind, clean, on which the game stops, not checked.
  std::array<uint64_t, kCheckKinds> kind_counts_{};
  uint64_t clean_ = 0;
  uint64_t stopping_ = 0;
  uint64_t unchecked_ = 0;
  bool flats_open_ = false;
  bool maps_read_ = false;
  uint64_t maps_ = 0;
  uint64_t maps_stopping_ = 0;
  uint64_t maps_at_ = 0;
  std::array<uint64_t, 3> status_counts_{};  // used, needed, unused
  // Textures drawn so, in all and of each kind; sides of no texture.
  uint64_t drawn_at_ = 0;
  uint64_t drawn_ = 0;
  std::array<uint64_t, kDrawnKinds> drawn_counts_{};
  uint64_t mirrors_without_texture_ = 0;
  std::vector<DrawnKind> drawn_kinds_;
};

// How many first bytes of a file tell whether keldrave wrote it as a page.
inline constexpr size_t kPageStartBytes = 256;
// Whether a file beginning with these bytes (up to kPageStartBytes of them)
// is a page of keldrave: this page, or one of keldrave 1.1.0, by its first
// lines.
bool is_keldrave_page(std::string_view start);
// What these first bytes say of the page: keldrave's whole page, a part of
// one (its mark says "partial" until the page is whole), or none of its.
Mark page_mark(std::string_view start);

// Text as it may stand in HTML, in an element or a quoted attribute, with
// what standard error escapes in a name escaped as it does there (visible(),
// io/printable.h), so that nothing on the page can hide or reorder its
// words.
std::string html_escaped(std::string_view text);
// Bytes in base64 (RFC 4648), as a data URI carries them.
std::string base64(std::span<const uint8_t> bytes);

}  // namespace keldrave
