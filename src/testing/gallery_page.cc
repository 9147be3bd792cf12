#include "testing/gallery_page.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "testing/png_file.h"

namespace keldrave {
namespace {

// What lies between `before` and the next `until` from `at` on; empty when
// `before` is not there.
std::string between(std::string_view text, std::string_view before, std::string_view until, size_t at = 0) {
  size_t start = text.find(before, at);
  if (start == std::string_view::npos) return {};
  start += before.size();
  size_t end = text.find(until, start);
  return std::string(
      text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string unescaped(std::string text) {
  const std::array<std::pair<std::string_view, char>, 5> kEntities = {
      {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'}}};
  for (const auto& [entity, c] : kEntities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), 1, c);
    }
  }
  return text;
}

std::string without_tags(const std::string& html) {
  std::string text;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') in_tag = true;
    if (!in_tag) text += c;
    if (c == '>') in_tag = false;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return unescaped(text);
}

std::vector<uint8_t> from_base64(std::string_view text) {
  std::vector<uint8_t> bytes;
  uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
    if (value < 0) continue;
    group = (group << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(group >> bits));
    }
  }
  return bytes;
}

// Each kind's label in a figure, with its columns.
std::string labelled_checks(std::string_view figure) {
  if (figure.find(" data-kinds=\"") == std::string_view::npos) return {};
  std::string text;
  for (size_t at = figure.find("<span class=\"kind"); at != std::string_view::npos;
       at = figure.find("<span class=\"kind", at + 1)) {
    const std::string_view label = figure.substr(at, figure.find("</span>", at) - at);
    text += (text.empty() ? "" : "; ") + std::string(label.substr(label.rfind('>') + 1));
    if (label.find("data-columns=") != std::string_view::npos)
      text += " " + between(label, "data-columns=\"", "\"");
  }
  return text.empty() ? "clean" : text;
}

// The spans of the overlay, by kind: "medusa 31; see-through 0-63,70".
std::string overlaid_columns(std::string_view figure) {
  std::string text;
  std::string last_kind;
  for (size_t at = figure.find("<span class=\"k-"); at != std::string_view::npos;
       at = figure.find("<span class=\"k-", at + 1)) {
    const std::string kind = between(figure, "<span class=\"k-", "\"", at);
    const int first = std::stoi(between(figure, "--x:", ";", at));
    const int count = std::stoi(between(figure, ";--n:", "\"", at));
    const std::string range =
        std::to_string(first) + (count == 1 ? "" : "-" + std::to_string(first + count - 1));
    if (kind == last_kind) {
      text.append(",").append(range);
    } else {
      text.append(text.empty() ? "" : "; ").append(kind).append(" ").append(range);
    }
    last_kind = kind;
  }
  return text;
}

}  // namespace

GalleryPage read_gallery_page(const std::string& html) {
  GalleryPage page;
  page.summary = without_tags(between(html, "<p id=\"summary\">", "</p>"));
  page.kinds = without_tags(between(html, "<p id=\"kinds\">", "</p>"));
  page.target = without_tags(between(html, "<p id=\"target\">", "</p>"));
  std::string marked = between(html, "<span id=\"marked\">", "</span>");
  if (!marked.empty()) page.marked = std::stoll(marked);
  for (size_t at = html.find("<figure"); at != std::string::npos; at = html.find("<figure", at + 1)) {
    std::string_view figure = std::string_view(html).substr(at, html.find("</figure>", at) - at);
    PageFigure entry;
    const bool flat = figure.starts_with("<figure data-flat=");
    entry.name = between(figure, flat ? "data-flat=\"" : "data-texture=\"", "\"");
    if (figure.find("<img ") != std::string_view::npos) {
      entry.width = std::stoi(between(figure, " width=\"", "\""));
      entry.height = std::stoi(between(figure, " height=\"", "\""));
      entry.image = decoded_png(from_base64(between(figure, "src=\"data:image/png;base64,", "\"")));
    }
    entry.caption = between(figure, "<figcaption>", "</figcaption>");
    if (const size_t small = figure.find("<img class=\"index\""); small != std::string_view::npos)
      entry.index_image = decoded_png(from_base64(between(figure, "src=\"data:image/png;base64,", "\"", small)));
    entry.checks = labelled_checks(figure);
    entry.overlay = overlaid_columns(figure);
    for (size_t mark = figure.find("<li class=\"mark\">"); mark != std::string_view::npos;
         mark = figure.find("<li class=\"mark\">", mark + 1)) {
      entry.marks.push_back(unescaped(between(figure, "<li class=\"mark\">", "</li>", mark)));
    }
    (flat ? page.flats : page.figures).push_back(std::move(entry));
  }
  return page;
}

Image image_of(const std::vector<std::string>& rows) {
  Image image{rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
  for (const std::string& row : rows) {
    for (char c : row) {
      auto i = static_cast<uint8_t>(c);
      if (c == '.') {
        image.rgba.insert(image.rgba.end(), {0, 0, 0, 0});
      } else {
        image.rgba.insert(image.rgba.end(),
                          {i, static_cast<uint8_t>(255 - i), static_cast<uint8_t>(7 * i), 255});
      }
    }
  }
  return image;
}

std::vector<std::string> rows_of(const Image& image) {
  std::vector<std::string> rows(static_cast<size_t>(image.height),
                                std::string(static_cast<size_t>(image.width), '?'));
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const uint8_t* pixel = image.rgba.data() + 4 * (y * rows[y].size() + x);
      auto c = static_cast<char>(pixel[0]);
      if (pixel[3] == 0) {
        rows[y][x] = '.';
      } else if (image_of({std::string(1, c)}).rgba == std::vector<uint8_t>(pixel, pixel + 4)) {
        rows[y][x] = c;
      }
    }
  }
  return rows;
}

}  // namespace keldrave
