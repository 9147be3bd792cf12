/*
 * Writes the gallery as a single HTML page that carries its own style, script and images, and
 * recognises the start of such a page. The PageWriter's constructor puts out the head and
 * remembers where the summary line stands; texture() appends one figure per call; finish() closes
 * the page and goes back to fill in the summary, whose counts are known only by then. The style
 * and script find their elements by the ids, classes, data attributes and CSS variables that the
 * markup here gives them, so these have to change together.
 */
#include "gallery/page.h"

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
// The page's first lines, then its mark (with the version) or, on a page of
// keldrave 1.1.0, which had no mark, the start of its title.
constexpr std::string_view kPageStart = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
)";
constexpr std::string_view kPageMark = R"(<meta name="generator" content="keldrave )";
constexpr std::string_view kTitleStart = "<title>Wall textures of ";
// Bytes of a PNG turned into base64 at a time: a multiple of 3.
constexpr size_t kBase64Chunk = size_t{3} << 14;

// The size of an image is its --w and --h, which texture() sets on the figure, times --zoom, which
// the script sets on the root. A figure without an image has no --w, so its caption falls back to
// 0px and takes the 14em minimum.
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
figcaption { max-width: max(calc(var(--w, 0px) * var(--zoom)), 14em); margin-top: 4px; overflow-wrap: anywhere; }
img { display: block; image-rendering: pixelated; width: calc(var(--w) * var(--zoom)); height: calc(var(--h) * var(--zoom));
  background: repeating-conic-gradient(#4a4a4a 0 25%, #3a3a3a 0 50%) 0 0 / 16px 16px; }
.noimage { display: block; padding: 12px; border: 1px dashed #777; }
.marks { margin: 4px 0 0; padding-left: 1.2em; color: #ff9090; }
.patches { color: #aaa; }
</style>
)";

// Stands in the head, so it waits for the document before it looks for elements. The filter
// compares in lower case with data-name, which texture() writes in lower case. A save link gets
// its address from the image when it is clicked, so the page need not hold the PNG's base64 twice.
constexpr std::string_view kScript = R"(<script>
document.addEventListener('DOMContentLoaded', () => {
  const figures = document.querySelectorAll('main figure');
  const filter = document.getElementById('filter');
  filter.addEventListener('input', () => {
    const words = filter.value.trim().toLowerCase();
    for (const figure of figures) figure.hidden = words !== '' && !figure.dataset.name.includes(words);
  });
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

// The first number is the total: with 120 listed and 30 left out it says 150, then that the page
// ends after 120 and that the other 30 are missing.
std::string summary_line(const PageSummary& summary) {
  std::string text = number(static_cast<int64_t>(summary.listed + summary.left_out)) +
                     " wall textures, in the order of WALLLIST.DAT; <span id=\"marked\">" +
                     number(static_cast<int64_t>(summary.marked)) + "</span> marked";
  text += summary.marked == 0 ? "." : " for what is wrong with them (outlined in red).";
  if (summary.left_out != 0) {
    text += " The page ends after " + number(static_cast<int64_t>(summary.listed)) + " of them: the other " +
            number(static_cast<int64_t>(summary.left_out)) + " would pass its limit of drawing work.";
  }
  return text;
}

// The top line, padded to its fixed size.
std::string summary_element(const std::string& text) {
  std::string element = "<p id=\"summary\">" + text;
  // The 5 bytes kept back are those of the closing tag and its line break. The placeholder and the
  // final line have to be equally long, or the second would run into the markup that follows or
  // leave a rest of the first.
  element.resize(std::max(element.size(), kSummaryBytes - 5), ' ');
  return element + "</p>\n";
}

// Everything before the first texture; gives where the top line is.
uint64_t write_head(PageSink& sink, const PageHead& head) {
  const std::string wad = html_escaped(printable(head.wad, kBackslashInPaths));
  sink.append(std::string(kPageStart) + std::string(kPageMark) + KELDRAVE_VERSION "\">\n" +
              std::string(kTitleStart) + wad + "</title>\n");
  sink.append(kStyle);
  sink.append(kScript);
  sink.append("</head>\n<body>\n<header>\n");
  // Taken just before the line is appended, so it is the offset of its first byte, where finish()
  // writes.
  const uint64_t summary_at = sink.appended();
  sink.append(summary_element("Drawing the wall textures of WALLLIST.DAT..."));
  sink.append("<p>From " + wad + ". " + html_escaped(head.colours) + "</p>\n");
  sink.append(
      R"(<p><input type="search" id="filter" placeholder="Filter by name" aria-label="Filter by name"> Zoom )"
      R"(<button data-zoom="1" aria-pressed="true">1x</button> )"
      R"(<button data-zoom="2" aria-pressed="false">2x</button> )"
      R"(<button data-zoom="4" aria-pressed="false">4x</button></p>
</header>
<main>
)");
  return summary_at;
}

}  // namespace

// The first lines have to match byte for byte, so a change to kPageStart would leave pages already
// written unrecognised.
bool is_keldrave_page(std::string_view start) {
  if (!start.starts_with(kPageStart)) return false;
  start.remove_prefix(kPageStart.size());
  return start.starts_with(kPageMark) || start.starts_with(kTitleStart);
}

std::string html_escaped(std::string_view text) {
  std::string result;
  // Both kinds of quotation mark are replaced, so the result fits in attribute values as well as
  // in text. Going character by character keeps the ampersand of a new entity from being escaped
  // again.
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
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    // Up to three bytes are packed from the top of 24 bits and taken out six bits at a time; n
    // bytes fill n + 1 digits and the rest is padding. The single byte 0x4D gives the values 19
    // and 16, so "TQ==".
    uint32_t group = uint32_t{bytes[i]} << 16;
    if (n > 1) group |= uint32_t{bytes[i + 1]} << 8;
    if (n > 2) group |= bytes[i + 2];
    for (size_t k = 0; k < 4; ++k) text += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

PageWriter::PageWriter(PageSink& sink, const PageHead& head)
    : sink_(sink), summary_at_(write_head(sink, head)) {}

void PageWriter::texture(const TextureEntry& entry) {
  const std::string name = html_escaped(entry.name);
  const std::string size = number(entry.width) + "&times;" + number(entry.height);
  std::string figure = "<figure data-name=\"" + html_escaped(lower(entry.name)) + "\"";
  if (!entry.marks.empty()) figure += " class=\"marked\"";
  // An empty png means that there is no image: the figure then gets no size, a box in place of the
  // image and no save link.
  if (!entry.png.empty())
    figure += " style=\"--w:" + number(entry.width) + "px;--h:" + number(entry.height) + "px\"";
  sink_.append(figure + ">\n");
  if (entry.png.empty()) {
    sink_.append(R"(<span class="noimage" data-texture=")" + name + "\">no image</span>\n");
  } else {
    sink_.append("<img data-texture=\"" + name + "\" alt=\"" + name + "\" width=\"" + number(entry.width) +
                 "\" height=\"" + number(entry.height) + "\" src=\"data:image/png;base64,");
    // A full chunk of 49152 bytes gives 65536 digits without padding, so the pieces join into one
    // valid text; "=" can come at the end of the last piece alone.
    for (size_t at = 0; at < entry.png.size(); at += kBase64Chunk) {
      sink_.append(base64(entry.png.subspan(at, std::min(kBase64Chunk, entry.png.size() - at))));
    }
    sink_.append("\">\n");
  }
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
  // The entry may name fewer patches than the texture has: with a count of 40 and 32 named, the
  // caption ends in "and 8 more".
  if (entry.patch_count > entry.patches.size()) {
    caption += " and " + number(static_cast<int64_t>(entry.patch_count - entry.patches.size())) + " more";
  }
  caption += "</span>";
  if (!entry.marks.empty()) {
    caption += "\n<ul class=\"marks\">";
    for (const std::string& mark : entry.marks)
      caption += "<li class=\"mark\">" + html_escaped(mark) + "</li>";
    caption += "</ul>";
  }
  sink_.append(caption + "</figcaption>\n</figure>\n");
}

// Has to come after the last texture. Until the overwrite the page shows the line that says it is
// still being drawn, so a page left unfinished does not give counts.
void PageWriter::finish(const PageSummary& summary) {
  sink_.append("</main>\n</body>\n</html>\n");
  sink_.overwrite(summary_at_, summary_element(summary_line(summary)));
}

}  // namespace keldrave
