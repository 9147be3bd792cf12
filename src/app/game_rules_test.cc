// What the game's own rules find, as whole runs show it: every case of the
// checks, on the page (its labels and the columns over its image) and in
// the listing, read back as other tools read them.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "checks/game_target.h"
#include "checks/texture_checks.h"
#include "testing/check_cases.h"
#include "testing/gallery_page.h"
#include "testing/run_in_memory.h"

namespace keldrave {
namespace {

using Json = nlohmann::ordered_json;

// "T: medusa 31 / U: clean" as a map of texture to what is found.
std::map<std::string, std::string> by_texture(const std::string& expected) {
  std::map<std::string, std::string> found;
  for (size_t at = 0; at < expected.size();) {
    size_t end = expected.find(" / ", at);
    if (end == std::string::npos) end = expected.size();
    const std::string one = expected.substr(at, end - at);
    const size_t colon = one.find(": ");
    found[one.substr(0, colon)] = one.substr(colon + 2);
    at = end + 3;
  }
  return found;
}

// Of "medusa 31; under-128", the kinds that carry columns: "medusa 31".
std::string with_columns(const std::string& checks) {
  std::string kept;
  std::istringstream kinds(checks);
  for (std::string kind; std::getline(kinds, kind, ';');) {
    if (kind.starts_with(' ')) kind.erase(0, 1);
    const std::optional<CheckKind> named = kind_named(kind.substr(0, kind.find(' ')));
    if (named && has_columns(*named)) kept += (kept.empty() ? "" : "; ") + kind;
  }
  return kept;
}

// A texture's "checks" in the listing, written as the cases write them.
std::string listed_checks(const Json& checks) {
  std::string text;
  for (const auto& [kind, ranges] : checks.items()) {
    text += (text.empty() ? "" : "; ") + kind;
    for (size_t i = 0; i < ranges.size(); ++i) {
      const int first = ranges[i][0].get<int>();
      const int last = ranges[i][1].get<int>();
      text +=
          (i == 0 ? " " : ",") + std::to_string(first) + (first == last ? "" : "-" + std::to_string(last));
    }
  }
  return text.empty() ? "clean" : text;
}

TEST(GameRules, EachCaseOnThePageAndInTheListing) {
  for (const CheckCase& row : check_cases()) {
    SCOPED_TRACE(row.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad_of(row));
    const RunOutcome outcome = run_in_memory(fs, {"-g", "page.html", "-l", "list.json"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::map<std::string, std::string> expected = by_texture(row.expected);
    expected["FIRST"] = "never-drawn";

    std::map<std::string, std::string> labelled;
    std::map<std::string, std::string> overlaid;
    std::map<std::string, std::string> expected_overlay;
    const Bytes page = fs.contents("page.html");
    for (const PageFigure& figure : read_gallery_page(std::string(page.begin(), page.end())).figures) {
      labelled[figure.name] = figure.checks;
      if (!figure.image) continue;
      overlaid[figure.name] = figure.overlay;
      expected_overlay[figure.name] = with_columns(expected[figure.name]);
    }
    EXPECT_EQ(labelled, expected);
    EXPECT_EQ(overlaid, expected_overlay);

    std::map<std::string, std::string> listed;
    const Bytes listing = fs.contents("list.json");
    const Json document = Json::parse(listing.begin(), listing.end());
    for (const Json& texture : document["textures"])
      listed[texture["name"].get<std::string>()] = listed_checks(texture["checks"]);
    EXPECT_EQ(listed, expected);
  }
}

// "medusa 31; under-128; shadowed" without the kinds Boom's ports mend.
std::string as_boom(const std::string& checks) {
  std::string kept;
  std::istringstream kinds(checks);
  for (std::string kind; std::getline(kinds, kind, ';');) {
    if (kind.starts_with(' ')) kind.erase(0, 1);
    const std::optional<CheckKind> named = kind_named(kind.substr(0, kind.find(' ')));
    if (named && target_mends(GameTarget::boom, *named)) continue;
    kept += (kept.empty() ? "" : "; ") + kind;
  }
  return kept.empty() ? "clean" : kept;
}

TEST(GameRules, BoomLeavesOutTheKindsItsPortsDrawRight) {
  size_t left_out = 0;
  for (const CheckCase& row : check_cases()) {
    SCOPED_TRACE(row.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad_of(row));
    const RunOutcome outcome = run_in_memory(fs, {"--target", "boom", "-g", "page.html", "-l", "list.json"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::map<std::string, std::string> expected = by_texture(row.expected);
    for (auto& [name, checks] : expected) {
      left_out += as_boom(checks) != checks ? 1 : 0;
      checks = as_boom(checks);
    }
    expected["FIRST"] = "never-drawn";
    std::map<std::string, std::string> labelled;
    const Bytes page = fs.contents("page.html");
    for (const PageFigure& figure : read_gallery_page(std::string(page.begin(), page.end())).figures)
      labelled[figure.name] = figure.checks;
    EXPECT_EQ(labelled, expected);
    std::map<std::string, std::string> listed;
    const Bytes listing = fs.contents("list.json");
    const Json document = Json::parse(listing.begin(), listing.end());
    for (const Json& texture : document["textures"])
      listed[texture["name"].get<std::string>()] = listed_checks(texture["checks"]);
    EXPECT_EQ(listed, expected);
  }
  EXPECT_GE(left_out, 7u) << "the cases hold each kind Boom mends";
}

}  // namespace
}  // namespace keldrave
