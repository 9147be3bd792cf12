/*
 * Writes a page of wall textures and flats as one HTML file, with each image held in it as base64
 * PNG. The PageWriter constructor writes the head, in which the lines whose numbers are not known
 * yet are placeholders of a fixed size, and keeps their places. Then texture and flat append a
 * figure for each entry, while texture adds to the counts. At the end finish closes the page, puts
 * the real lines over the placeholders and last turns the page's mark from partial to whole, which
 * page_mark reads back. All textures have to come before the first flat, and finish after
 * everything else.
 */
#include "page/page.h"

#include <algorithm>
#include <array>

#include "io/printable.h"
#include "io/text.h"

namespace keldrave {
namespace {

// The top line is written first as a placeholder of this many bytes (more
// than the longest line, whose numbers have at most 20 digits), and
// over it at the end, padded with blanks, which HTML does not show.
constexpr size_t kSummaryBytes = 400;
// Of the old version's path, at most this much is named on the top line:
// the rest of the line takes up to 240 bytes of its room.
constexpr size_t kMaxOldPathBytes = 120;
// The same for the line of the kinds, which holds a button of at most
// about 140 bytes for each of the kinds.
constexpr size_t kKindsBytes = 4096;
// And the line of the maps.
constexpr size_t kMapsBytes = 512;
// And the line of what the maps draw so.
constexpr size_t kDrawnBytes = 768;
// The page's first lines, then its mark (with the version) or, on a page of
// keldrave 1.1.0, which had no mark, the start of its title.
constexpr std::string_view kPageStart = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
)";
// page_mark compares these bytes and those of kPageStart exactly, and finish adds up their sizes
// to find where the version ends. A change to either string makes pages written before it unknown
// to page_mark.
constexpr std::string_view kPageMark = R"(<meta name="generator" content="keldrave )";
// What follows the version: the page is a part until its last write puts the
// whole page's end of the mark over it, in place, with blanks for the word.
constexpr std::string_view kPartialEnd = R"( partial">)";
// The blanks after the closing bracket fall between two tags of the head, where HTML does not show
// them.
constexpr std::string_view kWholeEnd = R"(">        )";
// A shorter end would leave bytes of the partial one behind, and a longer one would run over the
// title's line. Both are 10 bytes: a blank, the 7 letters, the quote and the bracket against the
// quote, the bracket and 8 blanks.
static_assert(kPartialEnd.size() == kWholeEnd.size());
constexpr std::string_view kTitleStart = "<title>Wall textures of ";
// Bytes of a PNG turned into base64 at a time: a multiple of 3.
constexpr size_t kBase64Chunk = size_t{3} << 14;

// The figures give their sizes as custom properties, and the rules here multiply them by --zoom,
// so that a zoom button only has to set one property on the root. --w and --h are lengths, while
// --x, --y, --n and --m are plain numbers of image pixels, made lengths by the 1px: --x:16 at zoom
// 2 is 32px from the left. The k- classes that set --tint have to bear the names that kind_name
// gives, as texture builds the class from them.
constexpr std::string_view kStyle = R"(<style>
:root { --zoom: 1; color-scheme: dark; }
body { margin: 0; font: 13px/1.4 system-ui, sans-serif; background: #262626; color: #ddd; }
header { position: sticky; top: 0; z-index: 1; padding: 8px 12px; background: #1b1b1b; border-bottom: 1px solid #444; }
header p { margin: 0 0 6px; }
#summary { font-weight: bold; }
button[aria-pressed="true"] { font-weight: bold; }
main { display: flex; flex-wrap: wrap; align-items: flex-start; gap: 12px; padding: 12px; }
figure { margin: 0; padding: 6px; background: #333; border-radius: 4px; }
figure.marked { outline: 2px solid #d04040; }
figure.stops:not(.marked) { outline: 2px dashed #d04040; }
figcaption { max-width: max(calc(var(--w, 0px) * var(--zoom)), 14em); margin-top: 4px; overflow-wrap: anywhere; }
img { display: block; image-rendering: pixelated; width: calc(var(--w) * var(--zoom)); height: calc(var(--h) * var(--zoom));
  background: repeating-conic-gradient(#4a4a4a 0 25%, #3a3a3a 0 50%) 0 0 / 16px 16px; }
img.index { width: calc(var(--w) * var(--zoom) / 2); height: calc(var(--h) * var(--zoom) / 2); margin-top: 2px; }
.noimage { display: block; padding: 12px; border: 1px dashed #777; }
.marks { margin: 4px 0 0; padding-left: 1.2em; color: #ff9090; }
.patches { color: #aaa; }
.game { color: #ffd580; }
.picture { position: relative; width: fit-content; }
.overlay { display: none; position: absolute; inset: 0; pointer-events: none; }
body.columns .overlay { display: block; }
.overlay span { position: absolute; opacity: .5; background: var(--tint);
  left: calc(var(--x) * var(--zoom) * 1px); width: calc(var(--n) * var(--zoom) * 1px);
  top: calc(var(--y) * var(--zoom) * 1px); height: calc(var(--m) * var(--zoom) * 1px); }
.kind { display: inline-block; margin: 2px 4px 0 0; padding: 0 4px; border-radius: 3px; background: #5a4a10; color: #ffd580; }
.kind.stop { background: #6a1c1c; color: #ffb0b0; }
button.kind { margin-right: 0; border: 0; font: inherit; cursor: pointer; }
.tint { display: inline-block; width: .8em; height: .8em; margin-right: 3px; vertical-align: -1px; background: var(--tint); }
.k-hole { --tint: #00c8e0; } .k-medusa { --tint: #ff30ff; } .k-see-through { --tint: #ff3030; }
.k-y-origin-ignored { --tint: #ffe000; } .k-post-shift { --tint: #ff8c00; } .k-tall-patch { --tint: #6a7aff; }
#flats { display: flex; flex-wrap: wrap; align-items: flex-start; gap: 12px; padding: 12px; border-top: 1px solid #444; }
#flats h2 { flex-basis: 100%; margin: 0; font-size: 15px; }
.animation, .switch { color: #9fd0ff; }
.pair { display: flex; gap: 6px; align-items: flex-start; }
.pair .was img { width: calc(var(--ow) * var(--zoom)); height: calc(var(--oh) * var(--zoom)); }
.pair .label { color: #aaa; font-size: 11px; }
.changed-pixels { display: none; position: absolute; left: 0; top: 0; pointer-events: none; background: none !important; }
.changed-box { display: none; position: absolute; pointer-events: none; outline: 1px solid #ff40ff;
  left: calc(var(--x) * var(--zoom) * 1px); width: calc(var(--n) * var(--zoom) * 1px);
  top: calc(var(--y) * var(--zoom) * 1px); height: calc(var(--m) * var(--zoom) * 1px); }
body.outline .changed-pixels, body.outline .changed-box { display: block; }
.change { display: inline-block; margin: 2px 4px 0 0; padding: 0 4px; border-radius: 3px; background: #2a4a6a; color: #bde; }
figure.regressed { outline: 2px solid #ff40ff; }
main figure[data-change="changed"], main figure[data-change="renamed"],
#flats figure[data-change="changed"], #flats figure[data-change="renamed"] { order: 0; }
main figure[data-change="added"], #flats figure[data-change="added"] { order: 1; }
main figure[data-change="removed"], #flats figure[data-change="removed"] { order: 2; }
main figure[data-change="unchanged"], #flats figure[data-change="unchanged"] { order: 3; }
#flats h2 { order: -1; }
.k-column-offset-wraps { --tint: #40ff40; } .k-lump-number-wraps { --tint: #00a070; } .k-width-wrap { --tint: #b0b0b0; }
</style>
)";

// A figure is shown when every word of the filter matches it, so an empty filter shows them all.
// The filter is put in lower case before it is split, so the attributes it is compared with have
// to be written in lower case as well. The tests go from the special words to the general ones:
// is:stops, is:used and their like are answered before the last is: test, which looks the word up
// among the figure's kinds.
constexpr std::string_view kScript = R"(<script>
document.addEventListener('DOMContentLoaded', () => {
  // With an old version, the flats are filtered with the textures.
  const compared = document.body.dataset.compare !== undefined;
  const figures = document.querySelectorAll(compared ? 'main figure, #flats figure' : 'main figure');
  const filter = document.getElementById('filter');
  const shown = document.getElementById('shown');
  // One word of the filter: part of a name, patch:NAME, file:NAME, is:KIND, is:stops, is:marked,
  // is:replaced, is:used, is:needed, is:unused, is:unknown, map:NAME, is:drawn-so or is:KIND-drawn; with
  // an old version, is:changed, is:added, is:removed, is:renamed, is:unchanged, is:regressed and
  // is:different (any but unchanged, and an unchanged one that regressed).
  const changes = ['changed', 'added', 'removed', 'renamed', 'unchanged'];
  // Only these: never-drawn is a kind of the checks, not of what the maps draw.
  const drawnKinds = ['medusa-drawn', 'tutti-frutti-drawn', 'see-through-drawn', 'hall-of-mirrors-drawn'];
  const matches = (figure, word) => {
    if (word === 'is:regressed') return figure.classList.contains('regressed');
    if (word === 'is:different')
      return (figure.dataset.change || 'unchanged') !== 'unchanged' || figure.classList.contains('regressed');
    if (word.startsWith('is:') && changes.includes(word.slice(3))) return figure.dataset.change === word.slice(3);
    if (word.startsWith('patch:')) return (figure.dataset.patches || '').split('\t').includes(word.slice(6));
    if (word.startsWith('file:')) return (figure.dataset.file || '').includes(word.slice(5));
    if (word === 'is:replaced') return figure.hasAttribute('data-replaced');
    if (word === 'is:stops') return figure.classList.contains('stops');
    if (word === 'is:marked') return figure.classList.contains('marked');
    if (['is:used', 'is:needed', 'is:unused', 'is:unknown'].includes(word)) return figure.dataset.status === word.slice(3);
    if (word === 'is:drawn-so') return (figure.dataset.drawn || '') !== '';
    if (word.startsWith('is:') && drawnKinds.includes(word.slice(3)))
      return (figure.dataset.drawn || '').split(' ').includes(word.slice(3));
    if (word.startsWith('map:')) return (figure.dataset.maps || '').split(' ').includes(word.slice(4));
    if (word.startsWith('is:')) return (figure.dataset.kinds || '').split(' ').includes(word.slice(3));
    return (figure.dataset.name ?? figure.dataset.flat).includes(word);
  };
  const apply = () => {
    const words = filter.value.trim().toLowerCase().split(/\s+/).filter((word) => word !== '');
    let count = 0;
    for (const figure of figures) {
      figure.hidden = !words.every((word) => matches(figure, word));
      if (!figure.hidden) ++count;
    }
    shown.textContent = count === figures.length ? `all ${count} shown` : `${count} of ${figures.length} shown`;
  };
  filter.addEventListener('input', apply);
  // With an old version, the page opens on the changes.
  if (compared && filter.value === '') filter.value = 'is:different';
  apply();
  const outline = document.getElementById('outline');
  if (outline) {
    const show = () => document.body.classList.toggle('outline', outline.checked);
    outline.addEventListener('change', show);
    show();
  }
  document.querySelector('header').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-filter]');
    if (!button) return;
    filter.value = button.dataset.filter;
    apply();
  });
  const columns = document.getElementById('columns');
  columns.addEventListener('change', () => document.body.classList.toggle('columns', columns.checked));
  const zooms = document.querySelectorAll('button[data-zoom]');
  for (const button of zooms) {
    button.addEventListener('click', () => {
      document.documentElement.style.setProperty('--zoom', button.dataset.zoom);
      for (const other of zooms) other.setAttribute('aria-pressed', String(other === button));
    });
  }
  document.querySelector('main').addEventListener('click', (event) => {
    const link = event.target.closest('a.save');
    if (link) link.href = link.closest('figure').querySelector('img').src;
  });
});
</script>
)";

// The top line. With --compare, the old version's count follows the new
// one's: "903 wall textures (907 in freedm.wad), in ...".
std::string summary_line(const PageSummary& summary, bool game_order, const std::string* old,
                         uint64_t old_textures) {
  // Left out textures count too, so the first number is of all the textures there are: with 900
  // listed and 3 left out the line starts with 903, and its last sentence tells of the 900 and the
  // other 3.
  const uint64_t textures = summary.listed + summary.left_out;
  std::string text =
      number(static_cast<int64_t>(textures)) + (textures == 1 ? " wall texture" : " wall textures");
  if (old != nullptr) {
    // A path too long for the line's room is left out.
    const std::string in = html_escaped(printable(*old, kBackslashInPaths));
    // The length is taken after escaping, where one ampersand is five bytes, since that is what
    // fills the line. A long path is replaced whole and not cut short, as a cut could fall in the
    // middle of an entity.
    text += " (" + number(static_cast<int64_t>(old_textures)) + " in " +
            (in.size() <= kMaxOldPathBytes ? in : std::string("the old version")) + ")";
  }
  text += std::string(game_order ? ", in the game's order, TEXTURE1's then TEXTURE2's"
                                 : ", in the order of WALLLIST.DAT") +
          "; <span id=\"marked\">" + number(static_cast<int64_t>(summary.marked)) + "</span> marked";
  text += summary.marked == 0 ? "." : " for what is wrong with them (outlined in red).";
  // This sentence is written only when the page ended early, but the fixed size of the line has to
  // hold it together with the longest old path.
  if (summary.left_out != 0) {
    text += " The page ends after " + number(static_cast<int64_t>(summary.listed)) + " of them: the other " +
            number(static_cast<int64_t>(summary.left_out)) + " would pass its limit of drawing work.";
  }
  return text;
}

// A line of the head written over at the end, padded to its fixed size.
std::string padded_element(std::string_view id, const std::string& text, size_t bytes) {
  // The text goes in as it is, so that it can hold buttons and spans: what comes from the WAD or
  // from a path has to be escaped before.
  std::string element = "<p id=\"" + std::string(id) + "\">" + text;
  // The 5 bytes kept back are the closing tag and its line break, so an element whose text fits is
  // exactly as long as asked. A summary of 400 bytes has 16 for its opening tag and 5 for its end,
  // which leaves 379 for the text. A longer text is not cut but makes the element longer, and
  // written over its placeholder it would cover what follows, so each size has to be chosen for
  // the longest line.
  element.resize(std::max(element.size(), bytes - 5), ' ');
  return element + "</p>\n";
}

// Both the placeholder and the final line are made here, which keeps them at the same size.
std::string summary_element(const std::string& text) {
  return padded_element("summary", text, kSummaryBytes);
}

std::string class_of(CheckKind kind) { return stops_game(kind) ? "kind stop" : "kind"; }

// The line of the head that counts the textures of each kind; each count
// is a button that filters the page by its kind.
std::string kinds_line(const std::array<uint64_t, kCheckKinds>& counts, uint64_t clean, uint64_t stopping,
                       uint64_t unchecked, bool complete) {
  // The filter is what the script puts in the search field on a click, so it has to be a word that
  // the script's matches knows. The text is not escaped, because it may hold the tint's tag.
  auto button = [](const std::string& classes, const std::string& filter, const std::string& text) {
    return "<button class=\"" + classes + "\" data-filter=\"" + filter + "\">" + text + "</button>";
  };
  std::string text = "By the game's rules: ";
  if (stopping != 0) {
    text += button("kind stop", "is:stops",
                   number(static_cast<int64_t>(stopping)) + (stopping == 1 ? " texture" : " textures") +
                       " on which the game stops or misbehaves") +
            "; ";
  }
  std::string kinds;
  // The index is the value of the CheckKind, as in texture, where the counts are made. Kinds found
  // on no texture are passed over. A texture with two kinds counts under both, so these numbers
  // can add up to more than the number of textures.
  for (size_t k = 0; k < kCheckKinds; ++k) {
    if (counts[k] == 0) continue;
    const auto kind = static_cast<CheckKind>(k);
    const std::string name(kind_name(kind));
    // The swatch has the same class as the kind's bands over the images, so it shows the colour to
    // look for there. Kinds without columns draw no bands and get none.
    const std::string tint = has_columns(kind) ? "<i class=\"tint k-" + name + "\"></i>" : "";
    kinds +=
        (kinds.empty() ? "" : ", ") +
        button(class_of(kind), "is:" + name, tint + name + " " + number(static_cast<int64_t>(counts[k])));
  }
  if (!kinds.empty()) text += kinds + "; ";
  text += number(static_cast<int64_t>(clean)) + " clean";
  // The same number has two reasons: when the checks ran to their end, what they did not reach is
  // what the game does not load, and otherwise the work allowed for them ran out.
  if (unchecked != 0) {
    text += "; " + number(static_cast<int64_t>(unchecked)) +
            (complete ? " not loaded by the game"
                      : " not checked: the checks would take more work than this WAD's size allows");
  }
  return text + ".";
}

// The line of the head that says what the maps use: each count of the
// textures is a button that filters the page by it.
std::string maps_line(uint64_t maps, uint64_t stopping, const std::array<uint64_t, 3>& counts) {
  std::string text = "The maps: " + number(static_cast<int64_t>(maps)) + (maps == 1 ? " map" : " maps");
  if (stopping != 0) {
    text += ", <span class=\"kind stop\">" + number(static_cast<int64_t>(stopping)) +
            (stopping == 1 ? " stops" : " stop") + " the game as it loads</span>";
  }
  // Without maps there is no use to tell of, so the line ends here, after the count and the maps
  // that stop the game.
  if (maps == 0) return text + ".";
  text += "; of the textures here, ";
  // The order has to be that of the names in PageWriter::texture, which fills the counts by the
  // same index. A status of unknown is in neither list, so those textures are not counted on this
  // line.
  constexpr std::array<const char*, 3> kStatuses = {"used", "needed", "unused"};
  for (size_t i = 0; i < kStatuses.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::string(R"(<button class="kind" data-filter="is:)") + kStatuses[i] +
            R"(">)" + number(static_cast<int64_t>(counts[i])) + " " + kStatuses[i] + "</button>";
  }
  return text + ".";
}

// The line of the head that says where the maps draw the textures so that
// their kinds show: each count is a button that filters the page by it.
std::string drawn_line(uint64_t textures, const std::array<uint64_t, kDrawnKinds>& counts,
                       const std::vector<DrawnKind>& kinds, uint64_t mirrors) {
  std::string text = R"(Drawn so by the maps: <button class="kind" data-filter="is:drawn-so">)";
  text += number(static_cast<int64_t>(textures));
  text += textures == 1 ? " texture</button>" : " textures</button>";
  // The kinds come in the order the caller gave, but each count is looked up by the kind's own
  // value. A kind of the list that no texture shows is still written, with 0.
  for (size_t k = 0; k < kinds.size(); ++k) {
    const std::string kind(drawn_kind_name(kinds[k]));
    text += k == 0 ? ": " : ", ";
    text.append(R"(<button class="kind" data-filter="is:)").append(kind).append(R"(-drawn">)");
    text.append(kind).append(" ");
    text.append(number(static_cast<int64_t>(counts[static_cast<size_t>(kinds[k])]))).append("</button>");
  }
  // These are sides with no texture, so the page has no figures for them, and the count is plain
  // text and not a button.
  if (mirrors != 0) {
    text.append("; a hall of mirrors on ").append(number(static_cast<int64_t>(mirrors)));
    text += mirrors == 1 ? " side of no texture" : " sides of no texture";
  }
  return text + ".";
}

// Offsets in bytes from the start of what was appended to the sink. An offset is noted even where
// its line was not written, and is then where the next thing starts, so finish may write over a
// place only under the same condition under which write_head wrote the placeholder.
struct HeadPlaces {
  uint64_t summary = 0;  // where the top line is
  uint64_t kinds = 0;    // and the line of the kinds
  uint64_t maps = 0;     // and the line of the maps, when they were read
  uint64_t drawn = 0;    // and the line of what they draw so
  uint64_t files = 0;    // and the line of the files
};

// Everything before the first texture.
HeadPlaces write_head(TextOut& sink, const PageHead& head, const PageComparison* compare) {
  const std::string wad = html_escaped(printable(head.wad, kBackslashInPaths));
  // These pieces have to be the first bytes of the page and in this order: page_mark looks for
  // them at the start, and finish works out the place of the partial end from their sizes. The
  // page starts out marked as a part.
  sink.append(std::string(kPageStart) + std::string(kPageMark) + KELDRAVE_VERSION + std::string(kPartialEnd) +
              "\n" + std::string(kTitleStart) + wad + "</title>\n");
  sink.append(kStyle);
  sink.append(kScript);
  // The script reads the data-compare attribute to tell whether to filter the flats too and to
  // open on the changes.
  sink.append(compare == nullptr ? "</head>\n<body>\n<header>\n"
                                 : "</head>\n<body data-compare>\n<header>\n");
  const uint64_t summary_at = sink.appended();
  sink.append(summary_element(head.game_order ? "Drawing the game's wall textures..."
                                              : "Drawing the wall textures of WALLLIST.DAT..."));
  // The name in wad is escaped already, so only the other source is escaped here. Escaping it
  // twice would show the entities themselves.
  const std::string from = head.from.empty() ? wad : html_escaped(head.from);
  sink.append("<p>From " + from + ". " + html_escaped(head.colours) + "</p>\n");
  if (!head.target.empty()) {
    std::string line = html_escaped(head.target);
    for (const std::string& found : head.start_up) line += "<br>\n" + html_escaped(found);
    sink.append("<p id=\"target\">" + line + "</p>\n");
  }
  // This line is written on every page, but finish fills it only when the textures were checked.
  // Without checks it stays an empty paragraph.
  const uint64_t kinds_at = sink.appended();
  sink.append(padded_element("kinds", head.checked ? "Checking the textures by the game's rules..." : "",
                             kKindsBytes));
  const uint64_t maps_at = sink.appended();
  if (head.maps_read) sink.append(padded_element("maps", "Reading the maps...", kMapsBytes));
  const uint64_t drawn_at = sink.appended();
  // Without maps nothing is drawn, so the line is left out, and finish tests the same two
  // conditions before it writes there.
  if (head.maps_read && head.maps > 0) sink.append(padded_element("drawn", "", kDrawnBytes));
  if (compare != nullptr) {
    // The counts of each kind of change, each a button that filters by it.
    static constexpr std::array<std::string_view, 6> kChanges = {"changed", "added",     "removed",
                                                                 "renamed", "unchanged", "regressed"};
    // With flats, each button counts both: "3 changed textures, 1 changed
    // flat"; the filter shows both.
    auto counted = [](uint64_t count, std::string_view change, std::string_view what) {
      return number(static_cast<int64_t>(count)) + " " + std::string(change) + " " + std::string(what) +
             (count == 1 ? "" : "s");
    };
    std::string line = R"(<p id="compare">Against )" +
                       html_escaped(printable(compare->old, kBackslashInPaths)) +
                       R"(: <button class="change" data-filter="is:different">every change</button>)";
    // The counts are taken by position, so they have to be in the order of kChanges. The last,
    // regressed, is no change of its own but a mark beside one, so its textures are counted under
    // their change as well.
    for (size_t i = 0; i < kChanges.size(); ++i) {
      const std::string change(kChanges[i]);
      // With flats each button holds a comma of its own, so a semicolon keeps the buttons apart.
      const char* separator = i == 0 ? " " : compare->flat_counts ? "; " : ", ";
      line += std::string(separator) + R"(<button class="change" data-filter="is:)" + change + R"(">)" +
              (compare->flat_counts ? counted(compare->counts[i], change, "texture") + ", " +
                                          counted((*compare->flat_counts)[i], change, "flat")
                                    : number(static_cast<int64_t>(compare->counts[i])) + " " + change) +
              "</button>";
    }
    line += ".";
    if (compare->palette_changed)
      line +=
          R"( <b id="palette">The palette (PLAYPAL) changed: the textures are compared by palette index, )"
          "each version drawn in its own colours.</b>";
    // Last, so that its words do not run into a sentence after them.
    line += R"( <label><input type="checkbox" id="outline" checked> Outline the changed pixels</label>)";
    sink.append(line + "</p>\n");
  }
  const uint64_t files_at = sink.appended();
  if (head.with_files)
    sink.append(padded_element("files", "Counting the textures of each file...", kKindsBytes));
  // The words of a set, of the maps, of what they draw and of the changes
  // only where the page has them.
  const bool drawn = head.maps_read && head.maps > 0;
  const std::string_view kChangeWords =
      ", is:changed, is:added, is:removed, is:renamed, is:unchanged, is:regressed, is:different";
  // The placeholder names only words that can match something on this page, and the field gets
  // wider with each group of them: with files and maps but nothing drawn by the maps, 64 + 8 + 56
  // = 128 characters.
  sink.append(std::string(R"(<p><input type="search" id="filter" placeholder="Filter: name, patch:NAME, )") +
              (head.with_files ? "file:NAME, " : "") + "is:KIND, is:stops, is:marked" +
              (head.with_files ? ", is:replaced" : "") +
              (head.maps_read ? ", is:used, is:needed, is:unused, is:unknown, map:NAME" : "") +
              (drawn ? ", is:drawn-so, is:KIND-drawn" : "") +
              (compare != nullptr ? std::string(kChangeWords) : std::string()) +
              R"(" aria-label="Filter" size=")" +
              std::to_string(64 + (head.with_files ? 8 : 0) + (head.maps_read ? 56 : 0) + (drawn ? 28 : 0) +
                             (compare != nullptr ? 88 : 0)) +
              R"("> )");
  // The script finds these by their ids and data attributes. The zoom button that starts as
  // pressed has to agree with the --zoom of 1 in the style. The main element opened here is closed
  // by the first flat, or by finish when there is none.
  sink.append(R"(<span id="shown"></span> )"
              R"(<label><input type="checkbox" id="columns"> Show the columns of each kind</label> Zoom )"
              R"(<button data-zoom="1" aria-pressed="true">1x</button> )"
              R"(<button data-zoom="2" aria-pressed="false">2x</button> )"
              R"(<button data-zoom="4" aria-pressed="false">4x</button></p>
</header>
<main>
)");
  // The values are given by position, in the order of the fields of HeadPlaces. All have the same
  // type, so two in the wrong order would still compile, and finish would write one line over
  // another.
  return {summary_at, kinds_at, maps_at, drawn_at, files_at};
}

// A new image's changed pixels over it, a texture's or a flat's, and the
// outline of their box: both shown by the head's switch.
std::string changed_pixels(const std::string& name, int width, int height, std::span<const uint8_t> png,
                           const std::array<int, 4>& box) {
  // The name has to be escaped already. The box holds the first column and row and then the last
  // ones, both inside it, hence the 1 added: a box of 8, 0, 15, 31 gives --x:8, --y:0, --n:8 and
  // --m:32. Both elements are placed absolutely, so they need a parent that is positioned, as the
  // picture div is.
  return R"(<img class="changed-pixels" data-changed=")" + name + R"(" alt="" width=")" + number(width) +
         R"(" height=")" + number(height) + R"(" src="data:image/png;base64,)" + base64(png) +
         R"("><div class="changed-box" style="--x:)" + number(box[0]) + ";--y:" + number(box[1]) +
         ";--n:" + number(box[2] - box[0] + 1) + ";--m:" + number(box[3] - box[1] + 1) + R"("></div>)";
}

}  // namespace

// A part of a page counts as well as a whole one.
bool is_keldrave_page(std::string_view start) { return page_mark(start) != Mark::none; }

// Judges a file by its first bytes alone, without reading to its end. The start given has to reach
// the bracket that closes the mark's tag, or a part cannot be told from a whole page.
Mark page_mark(std::string_view start) {
  if (!start.starts_with(kPageStart)) return Mark::none;
  start.remove_prefix(kPageStart.size());
  if (start.starts_with(kTitleStart)) return Mark::whole;
  if (!start.starts_with(kPageMark)) return Mark::none;
  // The mark's tag, up to its ">", tells a part from a whole page.
  const std::string_view tag = start.substr(0, start.find('>') + 1);
  // On a whole page the blanks of kWholeEnd come after the bracket, so they are not in the tag,
  // which then ends with the quote and the bracket right after the version.
  return tag.ends_with(kPartialEnd) ? Mark::partial : Mark::whole;
}

// Both kinds of quotes are replaced, so the result can stand in an attribute as well as in text.
// The text is gone through once, so the ampersands written here are not escaped again, but a
// second call on the result would do so: each text has to pass through here exactly once.
std::string html_escaped(std::string_view text) {
  std::string result;
  for (char c : visible(text)) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      case '\'':
        result += "&#39;";
        break;
      default:
        result += c;
    }
  }
  return result;
}

std::string base64(std::span<const uint8_t> bytes) {
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Three bytes, or the one or two left at the end, become four characters: 4 bytes give (4 + 2) /
  // 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = uint32_t{bytes[i]} << 16;
    if (n > 1) group |= uint32_t{bytes[i + 1]} << 8;
    if (n > 2) group |= bytes[i + 2];
    // The 24 bits are taken six at a time from the top. With n bytes in the group, n + 1 digits
    // hold data and the rest are padding: the single byte 0x4D gives the group 0x4D0000, whose
    // digits 19 and 16 are T and Q, and so TQ==.
    for (size_t k = 0; k < 4; ++k) text += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

// Writes the whole head at once, so a page has begun as soon as its writer exists. What the last
// lines need of the head and of the comparison is kept in members, as those lines are only made in
// finish.
PageWriter::PageWriter(TextOut& sink, const PageHead& head, const PageComparison* compare)
    : sink_(sink),
      compared_(compare != nullptr),
      checked_(head.checked),
      checks_complete_(head.checks_complete),
      game_order_(head.game_order),
      with_files_(head.with_files),
      maps_read_(head.maps_read),
      maps_(head.maps),
      maps_stopping_(head.maps_stopping),
      mirrors_without_texture_(head.mirrors_without_texture),
      drawn_kinds_(head.drawn_kinds) {
  // old_ is given to the top line only when compared_ is set, so without a comparison it can stay
  // empty.
  if (compare != nullptr) {
    old_ = compare->old;
    old_textures_ = compare->old_textures;
  }
  const HeadPlaces places = write_head(sink, head, compare);
  summary_at_ = places.summary;
  kinds_at_ = places.kinds;
  maps_at_ = places.maps;
  drawn_at_ = places.drawn;
  files_at_ = places.files;
}

// Builds the figure's opening tag first, together with the labels and the overlay, since one pass
// over the kinds yields all three, then writes the images, and last the caption with the labels.
// The counts for the lines of the head are raised on the way, so each texture has to be given
// once.
void PageWriter::texture(const TextureEntry& entry) {
  const std::string name = html_escaped(entry.name);
  const std::string size = number(entry.width) + "&times;" + number(entry.height);
  const bool stops =
      entry.checks != nullptr && std::any_of(entry.checks->kinds.begin(), entry.checks->kinds.end(),
                                             [](const KindFound& found) { return stops_game(found.kind); });
  // The head counts the new version's textures: a removed one's checks are
  // the old version's.
  const bool counted = checked_ && entry.change != "removed";
  // A texture that was checked and is not clean raises neither of the first two counts: it shows
  // in the counts of its kinds. One with several kinds that stop the game still adds only 1 to
  // stopping_.
  if (counted) {
    if (entry.checks == nullptr)
      ++unchecked_;
    else if (entry.checks->clean())
      ++clean_;
    if (stops) ++stopping_;
  }
  // Names are put in lower case because the script does the same with the filter's words, and the
  // patches are parted by tabs because it splits them there.
  std::string figure = "<figure data-name=\"" + html_escaped(lower(entry.name)) + "\" data-patches=\"";
  for (size_t i = 0; i < entry.patch_names.size(); ++i)
    figure += (i == 0 ? "" : "\t") + html_escaped(lower(entry.patch_names[i]));
  figure += "\"";
  std::string labels;
  std::string overlay;
  if (entry.checks != nullptr) {
    figure += " data-kinds=\"";
    // Each kind with columns draws them in a band of the image's height of
    // its own, in whole pixels, so that no pixel mixes two kinds' tints: of
    // a height under their number, a pixel each, past the image.
    const auto bands =
        static_cast<int64_t>(std::count_if(entry.checks->kinds.begin(), entry.checks->kinds.end(),
                                           [](const KindFound& found) { return !found.columns.empty(); }));
    // At least one row for each band, so that none has a height of 0: an image 2 pixels high with
    // 3 such kinds gets bands of a pixel each, the last one below the image.
    const int64_t band_height = std::max<int64_t>(entry.height, bands);
    int64_t band = 0;
    for (const KindFound& found : entry.checks->kinds) {
      // With no kind that has columns there is nothing to divide by, and no band is drawn either.
      const int64_t band_top = bands == 0 ? 0 : band * band_height / bands;
      // The height is the next band's top less this one's, not a rounded share, so the bands meet
      // without gaps and fill the image: 3 bands in 128 rows start at 0, 42 and 85 and are 42, 43
      // and 43 high.
      const int64_t band_rows = bands == 0 ? 0 : (band + 1) * band_height / bands - band_top;
      // Only a kind with columns uses up a band, so those without leave no empty strip between the
      // others.
      if (!found.columns.empty()) ++band;
      const std::string band_style = ";--y:" + number(band_top) + ";--m:" + number(band_rows);
      const std::string kind(kind_name(found.kind));
      if (counted) ++kind_counts_[static_cast<size_t>(found.kind)];
      // The first kind is known by its address, so the loop has to go over the elements
      // themselves, by reference, and not over copies.
      figure += (&found == entry.checks->kinds.data() ? "" : " ") + kind;
      std::string columns;  // "16-31,48-63"
      for (const ColumnRange& range : found.columns) {
        const std::string first = number(range.first);
        const std::string last = number(range.last);
        const bool one = range.first == range.last;
        if (!columns.empty()) columns += ',';
        columns += first;
        if (!one) columns.append("-").append(last);
        // A range holds both of its ends, so 16 to 31 becomes --x:16 and --n:16.
        overlay.append(R"(<span class="k-)").append(kind).append(R"(" style="--x:)").append(first);
        overlay.append(";--n:").append(number(range.last - range.first + 1)).append(band_style);
        overlay.append(R"(" title=")");
        overlay.append(kind).append(one ? ": column " : ": columns ").append(first);
        if (!one) overlay.append(" to ").append(last);
        overlay.append(R"("></span>)");
      }
      labels.append(R"(<span class=")").append(class_of(found.kind)).append("\"");
      // A kind that can have columns gets the attribute even when none were found, and it is then
      // empty. The words in the title are added only when there are some.
      if (has_columns(found.kind)) labels.append(R"( data-columns=")").append(columns).append("\"");
      labels.append(R"( title=")").append(html_escaped(kind_meaning(found.kind)));
      if (!columns.empty()) labels.append(" (columns ").append(columns).append(")");
      labels.append(R"(">)").append(kind).append("</span>");
      // What the maps draw is told right after the kind it comes from, and the name of how it is
      // drawn is added only where it differs from the kind's.
      for (const DrawnLabel& drawn : entry.drawn) {
        if (drawn.kind != found.kind) continue;
        const std::string drawn_kind(drawn_kind_name(drawn.drawn));
        labels.append(R"( <span class="drawn">)");
        if (drawn_kind != kind) labels.append("(" + drawn_kind + ") ");
        labels.append("drawn so " + html_escaped(drawn.how_often) + "</span>");
      }
    }
    figure += "\"";
  } else if (checked_) {
    labels =
        R"(<span class="kind" title="the checks did not reach this texture, or the game does not load it">)"
        "not checked</span>";
  }
  const bool marked = !entry.marks.empty();
  std::string classes =
      std::string(marked ? "marked" : "") + (marked && stops ? " " : "") + (stops ? "stops" : "");
  if (entry.regressed) classes += classes.empty() ? "regressed" : " regressed";
  if (!classes.empty()) figure += " class=\"" + classes + "\"";
  if (compared_ && !entry.change.empty()) figure += " data-change=\"" + entry.change + "\"";
  // Without an image the sizes stay unset, and the caption's rule falls back to 0px and so to its
  // least width of 14em.
  if (!entry.png.empty())
    figure += " style=\"--w:" + number(entry.width) + "px;--h:" + number(entry.height) + "px\"";
  if (!entry.status.empty()) {
    figure += " data-status=\"" + entry.status + "\" data-maps=\"";
    for (size_t i = 0; i < entry.maps.size(); ++i)
      figure += (i == 0 ? "" : " ") + html_escaped(lower(entry.maps[i]));
    figure += "\"";
    // The index is the place of the status in this list, which has to match the list in maps_line.
    // Another status, such as unknown, raises no count.
    for (size_t i = 0; i < status_counts_.size(); ++i) {
      if (entry.status == std::array<const char*, 3>{"used", "needed", "unused"}[i]) ++status_counts_[i];
    }
  }
  if (!entry.file.empty()) {
    figure += " data-file=\"" + html_escaped(lower(entry.file)) + "\"";
    // The files are kept in the order in which the page first meets them, which is also the order
    // of the line in finish. A new one goes in with 0 and is then counted like one that was there
    // before.
    auto it = std::find_if(file_counts_.begin(), file_counts_.end(),
                           [&](const auto& counted) { return counted.first == entry.file; });
    if (it == file_counts_.end()) it = file_counts_.insert(file_counts_.end(), {entry.file, 0});
    ++it->second;
  }
  if (entry.replaced) figure += " data-replaced";
  if (!entry.drawn.empty()) {
    figure += " data-drawn=\"";
    // Each kind of drawing gets the ending -drawn, which keeps these words apart from those of the
    // checks: is:medusa asks for what the checks found, is:medusa-drawn for what the maps show.
    for (size_t i = 0; i < entry.drawn.size(); ++i) {
      figure += (i == 0 ? "" : " ") + std::string(drawn_kind_name(entry.drawn[i].drawn)) + "-drawn";
      ++drawn_counts_[static_cast<size_t>(entry.drawn[i].drawn)];
    }
    figure += "\"";
    // Raised once for a texture however many ways it is drawn, as it is the count for is:drawn-so.
    ++drawn_;
  }
  sink_.append(figure + ">\n");
  // Holds whether the outer div is open: it takes in both pictures and has to be closed after the
  // new one, also when the new one has no image.
  const bool pair = !entry.old_png.empty();
  if (pair) {
    // The old version beside the new, at the same zoom.
    sink_.append(R"(<div class="pair"><div class="was" style="--ow:)" + number(entry.old_width) +
                 "px;--oh:" + number(entry.old_height) + R"(px"><img class="old" data-old=")" + name +
                 R"(" alt=")" + name + R"( before" width=")" + number(entry.old_width) + R"(" height=")" +
                 number(entry.old_height) + R"(" src="data:image/png;base64,)" + base64(entry.old_png) +
                 R"("><span class="label">before</span></div>)" + "\n");
  }
  if (entry.png.empty()) {
    sink_.append(R"(<span class="noimage" data-texture=")" + name + "\">no image</span>\n");
  } else {
    sink_.append(R"(<div class="picture"><img data-texture=")" + name + "\" alt=\"" + name + "\" width=\"" +
                 number(entry.width) + "\" height=\"" + number(entry.height) +
                 "\" src=\"data:image/png;base64,");
    // An image can be large, so it is turned into text and appended a piece at a time and not held
    // whole as base64. Each piece but the last is a multiple of 3 bytes, so padding can only come
    // at the very end: 100000 bytes go as 49152, 49152 and 1696.
    for (size_t at = 0; at < entry.png.size(); at += kBase64Chunk) {
      sink_.append(base64(entry.png.subspan(at, std::min(kBase64Chunk, entry.png.size() - at))));
    }
    sink_.append("\">");
    // The bands go inside the picture div, after the image, so that their positions count from the
    // image's corner and they lie over it.
    if (!overlay.empty()) sink_.append(R"(<div class="overlay" aria-hidden="true">)" + overlay + "</div>");
    if (!entry.changed_png.empty())
      sink_.append(changed_pixels(name, entry.width, entry.height, entry.changed_png, entry.changed_box));
    sink_.append("</div>\n");
  }
  if (pair) sink_.append("</div>\n");
  std::string caption = "<figcaption><b>" + name + "</b> " + size + ", " + html_escaped(entry.lump);
  if (!entry.png.empty()) {
    caption += R"( <a class="save" href="#" download=")" + html_escaped(entry.file_name) + "\">save PNG</a>";
  }
  caption += "<br>\n<span class=\"patches\">";
  if (entry.patch_count == 0) caption += "no patches";
  for (size_t i = 0; i < entry.patches.size(); ++i) {
    const PatchEntry& patch = entry.patches[i];
    caption += (i == 0 ? "" : ", ") + html_escaped(patch.name) + " (" + number(patch.x) + ", " +
               number(patch.y) + ")";
  }
  // The entry may list fewer patches than the texture has: with a count of 20 and 12 listed, the
  // caption ends with "and 8 more". The test before keeps the unsigned subtraction from going
  // below 0.
  if (entry.patch_count > entry.patches.size()) {
    caption += " and " + number(static_cast<int64_t>(entry.patch_count - entry.patches.size())) + " more";
  }
  caption += "</span>";
  if (!labels.empty()) caption += "<br>\n<span class=\"labels\">" + labels + "</span>";
  if (!entry.provenance.empty())
    caption += "<br>\n<span class=\"file\">" + html_escaped(entry.provenance) + "</span>";
  if (!entry.animation.empty())
    caption += "<br>\n<span class=\"animation\">frame of " + html_escaped(entry.animation) + "</span>";
  if (!entry.switch_pair.empty())
    caption += "<br>\n<span class=\"switch\">switch " + html_escaped(entry.switch_pair) + "</span>";
  if (compared_ && !entry.change.empty()) {
    caption +=
        "<br>\n<span class=\"change\">" + entry.change + (entry.regressed ? ", regressed" : "") + "</span>";
    if (!entry.change_words.empty())
      caption += " <span class=\"what\">" + html_escaped(entry.change_words) + "</span>";
  }
  for (const std::string& lump : entry.game_lumps)
    caption += "<br>\n<span class=\"game\">" + html_escaped(lump) + "</span>";
  // This image has a line of its own in the caption, and so it is there also for a texture that
  // has no picture above.
  if (!entry.index_png.empty()) {
    // Half the size, at least a pixel; its pixels kept sharp as the page's.
    caption += "<br>\n<img class=\"index\" alt=\"" + name + " as the index draws it\" title=\"" + name +
               " as the index draws it\" width=\"" + number(std::max(1, entry.width / 2)) + "\" height=\"" +
               number(std::max(1, entry.height / 2)) + "\" src=\"data:image/png;base64," +
               base64(entry.index_png) + "\">";
  }
  if (!entry.uses.empty()) caption += "<br>\n<span class=\"uses\">" + html_escaped(entry.uses) + "</span>";
  if (!entry.marks.empty()) {
    caption += "\n<ul class=\"marks\">";
    for (const std::string& mark : entry.marks)
      caption += "<li class=\"mark\">" + html_escaped(mark) + "</li>";
    caption += "</ul>";
  }
  sink_.append(caption + "</figcaption>\n</figure>\n");
}

// Builds a whole figure in one string and appends it once, as a flat's image is shown at 64 by 64
// pixels. Unlike texture, it raises no counts: those of the flats come ready with the comparison.
void PageWriter::flat(const FlatEntry& entry) {
  // The first flat ends the part of the textures, which is why no texture may follow it: its
  // figure would land in the section of the flats, outside the main element in which the script
  // and the style look for textures. On a page without flats the section is not written at all.
  if (!flats_open_) {
    sink_.append("</main>\n<section id=\"flats\">\n<h2>Flats, as the game finds them</h2>\n");
    flats_open_ = true;
  }
  const std::string name = html_escaped(entry.name);
  // A flat's kinds bring their own words and say themselves whether they stop the game, so
  // stops_game and kind_meaning are not asked here.
  const bool stops =
      std::any_of(entry.kinds.begin(), entry.kinds.end(), [](const auto& kind) { return kind.stops; });
  // The attribute is data-flat and not data-name, and the script takes it as the name when there
  // is no data-name.
  std::string figure = "<figure data-flat=\"" + html_escaped(lower(entry.name)) + "\"";
  if (!entry.kinds.empty()) {
    figure += " data-kinds=\"";
    for (size_t i = 0; i < entry.kinds.size(); ++i)
      figure += (i == 0 ? "" : " ") + html_escaped(entry.kinds[i].name);
    figure += "\"";
  }
  const std::string classes = std::string(stops ? "stops" : "") + (stops && entry.regressed ? " " : "") +
                              (entry.regressed ? "regressed" : "");
  if (!classes.empty()) figure += " class=\"" + classes + "\"";
  if (!entry.change.empty()) figure += " data-change=\"" + entry.change + "\"";
  figure += " style=\"--w:64px;--h:64px\">\n";
  // With an old image two more divs are opened, one around both images and one around the new one,
  // and each is closed under the same test below.
  const bool pair = !entry.old_png.empty();
  // The old version's flat beside, at the same zoom.
  if (pair)
    figure += R"(<div class="pair"><img class="old" data-old=")" + name + R"(" alt=")" + name +
              R"( before" width="64" height="64" src="data:image/png;base64,)" + base64(entry.old_png) +
              "\">";
  if (entry.png.empty()) {
    figure += R"(<span class="noimage">no image</span>)";
  } else {
    // A changed flat's picture holds its changed pixels over it.
    if (pair) figure += R"(<div class="picture">)";
    figure += "<img data-flat=\"" + name + "\" alt=\"" + name +
              R"(" width="64" height="64" src="data:image/png;base64,)" + base64(entry.png) + "\">";
    if (!entry.changed_png.empty())
      figure += changed_pixels(name, 64, 64, entry.changed_png, entry.changed_box);
    if (pair) figure += "</div>";
  }
  if (pair) figure += "</div>";
  std::string caption = "\n<figcaption><b>" + name + "</b> " + html_escaped(entry.file) + ", number " +
                        number(entry.number) + ", " + number(entry.size) + " bytes";
  if (!entry.animation.empty())
    caption += "<br>\n<span class=\"animation\">frame of " + html_escaped(entry.animation) + "</span>";
  if (!entry.kinds.empty()) {
    caption += "<br>\n<span class=\"labels\">";
    for (const FlatEntry::Kind& kind : entry.kinds)
      caption += std::string("<span class=\"kind") + (kind.stops ? " stop" : "") + "\" title=\"" +
                 html_escaped(kind.words) + "\">" + html_escaped(kind.name) + "</span>";
    caption += "</span>";
  }
  if (!entry.change.empty()) {
    caption +=
        "<br>\n<span class=\"change\">" + entry.change + (entry.regressed ? ", regressed" : "") + "</span>";
    if (!entry.change_words.empty())
      caption += " <span class=\"what\">" + html_escaped(entry.change_words) + "</span>";
  }
  sink_.append(figure + caption + "</figcaption>\n</figure>\n");
}

// Has to be called once, after the last texture and flat, since the counts are complete only then.
// The end of the page is appended before the placeholders are filled, and the mark changes after
// all of that, so a page that was broken off at any step before still reads as a part.
void PageWriter::finish(const PageSummary& summary) {
  sink_.append(flats_open_ ? "</section>\n</body>\n</html>\n" : "</main>\n</body>\n</html>\n");
  sink_.overwrite(summary_at_, summary_element(summary_line(summary, game_order_, compared_ ? &old_ : nullptr,
                                                            old_textures_)));
  // Each of these tests is the one under which the head promised the line, and each element is
  // padded to the size of its placeholder, so that it covers the old text fully and nothing more.
  if (checked_) {
    sink_.overwrite(
        kinds_at_,
        padded_element("kinds", kinds_line(kind_counts_, clean_, stopping_, unchecked_, checks_complete_),
                       kKindsBytes));
  }
  if (maps_read_) {
    sink_.overwrite(maps_at_,
                    padded_element("maps", maps_line(maps_, maps_stopping_, status_counts_), kMapsBytes));
    if (maps_ > 0) {
      sink_.overwrite(
          drawn_at_,
          padded_element("drawn", drawn_line(drawn_, drawn_counts_, drawn_kinds_, mirrors_without_texture_),
                         kDrawnBytes));
    }
  }
  if (with_files_) {
    // As many files as their room holds, then how many more.
    std::string line = html_escaped("Textures by the file they come from:");
    // After the loop this is the number of files named, and what is left of the list is told as a
    // number: with 30 files of which 25 fit, the line ends with "and 5 more".
    size_t written = 0;
    for (; written < file_counts_.size(); ++written) {
      const std::string next = (written == 0 ? " " : ", ") + html_escaped(file_counts_[written].first) + " " +
                               number(static_cast<int64_t>(file_counts_[written].second));
      // The 64 bytes are kept for what is still to come around the names: 14 for the opening tag,
      // 5 for its end, and up to 31 for the count of the others with a number of 20 digits and the
      // full stop, 50 in all. The name is measured after escaping, and the first that does not fit
      // ends the list.
      if (line.size() + next.size() + 64 > kKindsBytes) break;
      line += next;
    }
    if (file_counts_.empty()) line += " none";
    if (written < file_counts_.size())
      line += " and " + number(static_cast<int64_t>(file_counts_.size() - written)) + " more";
    sink_.overwrite(files_at_, padded_element("files", line + ".", kKindsBytes));
  }
  // The mark of a whole page, last.
  sink_.overwrite(kPageStart.size() + kPageMark.size() + std::string_view(KELDRAVE_VERSION).size(),
                  kWholeEnd);
}

}  // namespace keldrave
