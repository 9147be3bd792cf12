/*
 * Builds the JSON text of drawing findings by hand. One entry point gives an object with an array
 * for each kind asked for, the other a single array of the findings without a texture; both pass
 * each finding to append_finding(). A finding holds its map as an index, so the MapUses given must
 * be the one it counts in.
 */
#include "listing/drawn_listing.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace keldrave {
namespace {

using Json = nlohmann::ordered_json;

// The findings are appended straight into one string: a finding is a few
// numbers and names, and a tree of the library's values for each would
// cost more than the walk that found it.
void append_number(std::string& text, int64_t value) {
  // The longest int64_t, -9223372036854775808, takes 20 characters, so to_chars() has room for
  // every value.
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  text.append(digits.data(), end);
}

// Ranges 3 to 5 and 9 to 9 give [[3,5],[9,9]]; no ranges give [].
void append_ranges(std::string& text, const std::vector<ColumnRange>& ranges) {
  text += '[';
  for (size_t i = 0; i < ranges.size(); ++i) {
    text += i == 0 ? "[" : ",[";
    append_number(text, ranges[i].first);
    text += ',';
    append_number(text, ranges[i].last);
    text += ']';
  }
  text += ']';
}

void append_finding(std::string& text, const DrawnFinding& found, const MapUses& uses) {
  // Map names are as the game plays them: upper-case letters and digits.
  const LumpName name = searched_name(uses.maps()[found.map].found.name);
  size_t length = 0;
  while (length < name.bytes.size() && name.bytes[length] != 0) ++length;
  const std::string map(reinterpret_cast<const char*>(name.bytes.data()), length);
  // A quote, backslash or control byte would break the JSON if copied as it is, so such a name
  // goes through the library's escaping.
  bool plain = true;
  for (char c : map) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') plain = false;
  }
  text += R"({"map":)";
  text += plain ? "\"" + map + "\"" : Json(map).dump();
  if (found.part == WallPart::sky) {
    text += R"(,"part":"sky")";
  } else {
    text += R"(,"line":)";
    append_number(text, static_cast<int64_t>(found.line));
    text += found.back ? R"(,"side":"back","part":")" : R"(,"side":"front","part":")";
    // Goes in unescaped, so a part name must hold nothing that JSON escapes.
    text += part_name(found.part);
    text += '"';
  }
  if (found.kind == DrawnKind::tutti_frutti) {
    text += R"(,"rows":)";
    append_ranges(text, found.rows);
  } else if (found.kind != DrawnKind::hall_of_mirrors) {
    // A hall of mirrors gets neither rows nor columns.
    text += R"(,"columns":)";
    append_ranges(text, found.columns);
  }
  if (found.more_ranges != 0) {
    text += R"(,"more_ranges":)";
    append_number(text, static_cast<int64_t>(found.more_ranges));
  }
  text += '}';
}

}  // namespace

std::string listed_drawn(const DrawnSo& drawn, const MapUses& uses, size_t number,
                         const std::vector<DrawnKind>& kinds) {
  const std::vector<DrawnFinding>& findings = drawn.of_texture(number);
  std::string text = "{";
  // The order of kinds sets the order of the keys, and a kind without findings still gets its
  // empty array.
  for (DrawnKind kind : kinds) {
    text += text.size() == 1 ? "\"" : ",\"";
    text += drawn_kind_name(kind);
    text += "\":[";
    bool first = true;
    for (const DrawnFinding& found : findings) {
      if (found.kind != kind) continue;
      if (!first) text += ',';
      append_finding(text, found, uses);
      first = false;
    }
    text += ']';
  }
  return text + "}";
}

std::string listed_drawn_without_texture(const DrawnSo& drawn, const MapUses& uses) {
  std::string text = "[";
  for (const DrawnFinding& found : drawn.without_texture()) {
    // A size of 1 is the bracket alone, so the first finding gets no comma.
    if (text.size() > 1) text += ',';
    append_finding(text, found, uses);
  }
  return text + "]";
}

}  // namespace keldrave
