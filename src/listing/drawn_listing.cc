#include "listing/drawn_listing.h"

#include <nlohmann/json.hpp>

namespace keldrave {
namespace {

using Json = nlohmann::ordered_json;

Json ranges_json(const std::vector<ColumnRange>& ranges) {
  Json list = Json::array();
  for (const ColumnRange& range : ranges) list.push_back({range.first, range.last});
  return list;
}

Json finding_json(const DrawnFinding& found, const MapUses& uses) {
  // Map names are as the game plays them: upper-case letters and digits.
  const LumpName name = searched_name(uses.maps()[found.map].found.name);
  size_t length = 0;
  while (length < name.bytes.size() && name.bytes[length] != 0) ++length;
  Json item = {{"map", std::string(reinterpret_cast<const char*>(name.bytes.data()), length)},
               {"line", found.line},
               {"side", found.back ? "back" : "front"},
               {"part", std::string(part_name(found.part))}};
  if (found.kind == DrawnKind::tutti_frutti) {
    item["rows"] = ranges_json(found.rows);
  } else if (found.kind != DrawnKind::hall_of_mirrors) {
    item["columns"] = ranges_json(found.columns);
  }
  if (found.more_ranges != 0) item["more_ranges"] = found.more_ranges;
  return item;
}

}  // namespace

std::string listed_drawn(const DrawnSo& drawn, const MapUses& uses, size_t number,
                         const std::vector<DrawnKind>& kinds) {
  if (drawn.of_texture(number).empty()) {
    // Most textures: every kind's list empty.
    std::string text = "{";
    for (DrawnKind kind : kinds)
      text += (text.size() == 1 ? "\"" : ",\"") + std::string(drawn_kind_name(kind)) + "\":[]";
    return text + "}";
  }
  Json by_kind = Json::object();
  for (DrawnKind kind : kinds) {
    Json list = Json::array();
    for (const DrawnFinding& found : drawn.of_texture(number)) {
      if (found.kind == kind) list.push_back(finding_json(found, uses));
    }
    by_kind[std::string(drawn_kind_name(kind))] = std::move(list);
  }
  return by_kind.dump();
}

std::string listed_drawn_without_texture(const DrawnSo& drawn, const MapUses& uses) {
  Json list = Json::array();
  for (const DrawnFinding& found : drawn.without_texture()) list.push_back(finding_json(found, uses));
  return list.dump();
}

}  // namespace keldrave
