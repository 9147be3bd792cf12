/*
 * Turns what MapUses has gathered into JSON text. The maps array is built as a tree of
 * ordered_json values and dumped once at the end, while the uses of a single texture or flat are
 * written straight into a string by one template, which takes a callback for the counts that
 * differ between sides and sectors. Names that need escaping go through dumped() on both routes,
 * so they are written the same way, and nothing is kept between calls.
 */
#include "listing/map_listing.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "listing/code_points.h"

namespace keldrave {
namespace {

using Json = nlohmann::ordered_json;

Json path_json(const std::string& path) {
  // A path that is not UTF-8 is written byte by byte, as the listing's own.
  Json value = path;
  // The dump is made only for its check: it throws type_error on a string that is not valid UTF-8,
  // which the assignment above does not. Left uncaught here, the error would come up in dumped()
  // and cost the whole listing.
  try {
    (void)value.dump();
  } catch (const Json::type_error&) {
    value = bytes_as_code_points(path);
  }
  return value;
}

std::string dumped(const Json& value) { return value.dump(-1, ' ', true); }

const char* format_name(MapFormat format) {
  switch (format) {
    case MapFormat::doom:
      return "doom";
    case MapFormat::hexen:
      return "hexen";
    case MapFormat::udmf:
      return "udmf";
  }
  // Reached only by a value outside the enumerators. With no default case, a compiler can warn
  // when a new one is not handled.
  return "";
}

const char* stop_kind_name(MapStop::Kind kind) {
  switch (kind) {
    case MapStop::Kind::texture:
      return "texture";
    case MapStop::Kind::flat:
      return "flat";
    case MapStop::Kind::sky:
      return "sky";
    case MapStop::Kind::sky_flat:
      return "sky-flat";
    case MapStop::Kind::border_flat:
      return "border-flat";
    case MapStop::Kind::finale_flat:
      return "finale-flat";
  }
  return "";
}

}  // namespace

std::string listed_maps(const MapUses& uses, const std::vector<std::string>& files) {
  Json maps = Json::array();
  for (const MapReport& map : uses.maps()) {
    Json stops = Json::array();
    for (const MapStop& stop : map.stops) {
      stops.push_back({{"name", name_as_code_points(stop.name)},
                       {"kind", stop_kind_name(stop.kind)},
                       {"numbers", stop.numbers},
                       {"count", stop.count}});
    }
    // An index into files; one past the end gives null instead of a read out of bounds, so with 2
    // files a 2 is listed as null.
    const size_t file = map.found.file;
    maps.push_back({{"name", name_as_code_points(map.found.name)},
                    {"file", file < files.size() ? path_json(files[file]) : Json(nullptr)},
                    {"format", format_name(map.found.format)},
                    {"playable", map.playable},
                    {"sky", map.sky ? Json(name_as_code_points(*map.sky)) : Json(nullptr)},
                    {"sides", map.sides},
                    {"sectors", map.sectors},
                    {"stops", stops},
                    {"faults", map.faults}});
  }
  return dumped(maps);
}

namespace {

// A map's name as a key of JSON, appended to text: most are letters and
// digits alone, and are written as they are.
void append_key(std::string& text, const LumpName& name) {
  // Only the NULs at the end are dropped: MAP01 and its padding give length 5. A NUL with other
  // bytes after it stays within length and makes the name not plain.
  size_t length = name.bytes.size();
  while (length > 0 && name.bytes[length - 1] == 0) --length;
  bool plain = true;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = name.bytes[i];
    // JSON needs control bytes, quotes and backslashes escaped, and bytes from 0x80 up are not
    // ASCII. One such byte sends the whole name through the library.
    if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') plain = false;
  }
  if (!plain) {
    text += dumped(Json(name_as_code_points(name)));
    return;
  }
  text += '"';
  text.append(reinterpret_cast<const char*>(name.bytes.data()), length);
  text += '"';
}

// ,"key":value (the first without its comma).
void append_count(std::string& text, const char* key, size_t value, bool first = false) {
  if (!first) text += ',';
  text += '"';
  text += key;
  text += "\":";
  // The largest 64-bit value has 20 digits, so to_chars has room for any size_t and its error code
  // need not be looked at.
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  text.append(digits.data(), end);
}

// A texture's or flat's uses, written here key by key into one string: a
// tree of the library's values for each would take most of the listing's
// time.
template <typename Uses, typename Counts>
std::string uses_text(const MapUses& uses, UseStatus status, const std::string& why, const Uses& by_map,
                      Counts counts) {
  std::string text = R"({"status":")";
  // An estimate that saves regrowing: 10 maps reserve 64 + 960 = 1024 bytes. Longer text still
  // fits, at the cost of another allocation.
  text.reserve(64 + by_map.size() * 96);
  text += status_name(status);
  text += R"(","why":)";
  // The condition takes both tests together: a reason that comes with another status is dropped,
  // and an empty one becomes null, without quotes.
  text += status == UseStatus::needed && !why.empty() ? dumped(Json(why)) : "null";
  text += R"(,"maps":{)";
  bool first = true;
  for (const auto& [map, use] : by_map) {
    if (!first) text += ',';
    // The key of by_map is an index into uses.maps(), used without a bounds check, so by_map has
    // to come from the same MapUses.
    append_key(text, uses.maps()[map].found.name);
    text += ":{";
    counts(text, use);
    text += '}';
    first = false;
  }
  text += "}}";
  return text;
}

}  // namespace

std::string listed_texture_uses(const MapUses& uses, size_t number) {
  const UseStatus status = uses.texture_status(number);
  return uses_text(uses, status, uses.texture_need(number), uses.texture_uses(number),
                   [](std::string& text, const SideUses& use) {
                     // The brace has just been written, so the first count goes without a comma:
                     // {"sides":2,"upper":1 and so on.
                     append_count(text, "sides", use.sides, true);
                     append_count(text, "upper", use.upper);
                     append_count(text, "middle", use.middle);
                     append_count(text, "lower", use.lower);
                     append_count(text, "two_sided", use.two_sided);
                   });
}

std::string listed_flat_uses(const MapUses& uses, const LumpName& name) {
  const UseStatus status = uses.flat_status(name);
  return uses_text(uses, status, uses.flat_need(name), uses.flat_uses(name),
                   [](std::string& text, const SectorUses& use) {
                     append_count(text, "sectors", use.sectors, true);
                     append_count(text, "floor", use.floor);
                     append_count(text, "ceiling", use.ceiling);
                   });
}

}  // namespace keldrave
