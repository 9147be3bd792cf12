/*
 * Turns the results of the game checks into warning lines, returned as strings for the caller to
 * print. Each texture with a finding that stops_game accepts becomes one entry, its name followed
 * by the reasons in parentheses, and the entries are then packed into lines under a heading that
 * gives their number. What does not fit in the last permitted line is folded into a count. A
 * separate warning tells when the checks covered only the first textures.
 */
#include "checks/check_words.h"

#include <algorithm>
#include <string_view>

#include "wad/lump_name.h"

namespace keldrave {
namespace {

constexpr std::string_view kPrefix = "keldrave: ";
constexpr size_t kColumns = 80;
// Limits the lines of entries; the heading comes on top, so a full warning has nine lines.
constexpr size_t kMaxLines = 8;
// Of the patches of one texture, at most this many are named.
constexpr size_t kNamedPatches = 3;

// A name bare when it holds only letters, digits, "_" and "-", else quoted.
std::string word_of(const LumpName& name) {
  std::string word = printable_name(name);
  // The test runs on the printable form, so an escaped character brings quotes with it. An empty
  // name is quoted too, since all_of holds for an empty range and the name would otherwise vanish
  // from the text.
  const bool bare = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
  return bare ? word : '"' + word + '"';
}

// "A", "A and B", "A, B and C", "A, B, C and 4 more".
std::string listed(const std::vector<std::string>& words) {
  const size_t shown = std::min(words.size(), kNamedPatches);
  std::string text;
  for (size_t i = 0; i < shown; ++i) {
    // With names left out, " and " is kept for the count: four words give "A, B, C and 1 more".
    const bool last = i + 1 == shown && shown == words.size();
    if (i != 0) text += last ? " and " : ", ";
    text += words[i];
  }
  if (shown < words.size()) text += " and " + std::to_string(words.size() - shown) + " more";
  return text;
}

std::string lump_word(TextureLump lump) { return lump == TextureLump::texture1 ? "TEXTURE1" : "TEXTURE2"; }

// "BFALL1 (patch BFALL1_1 has no lump)".
std::string entry_of(const CheckedTexture& texture) {
  // Gives each of the four kinds below that was found, not just the one that put the texture on
  // the list.
  const TextureChecks& checks = texture.checks;
  std::vector<std::string> reasons;
  if (checks.has(CheckKind::missing_patch)) {
    std::vector<std::string> names;
    for (const LumpName& name : checks.missing_patches) names.push_back(word_of(name));
    reasons.push_back((names.size() == 1 ? "patch " : "patches ") + listed(names) +
                      (names.size() == 1 ? " has no lump" : " have no lump"));
  }
  if (checks.has(CheckKind::bad_patch_index)) {
    std::vector<std::string> numbers;
    for (int number : checks.bad_patch_numbers) numbers.push_back(std::to_string(number));
    reasons.push_back((numbers.size() == 1 ? "patch number " : "patch numbers ") + listed(numbers) +
                      (numbers.size() == 1 ? " is outside PNAMES" : " are outside PNAMES"));
  }
  if (checks.has(CheckKind::bad_directory)) {
    reasons.push_back(lump_word(texture.lump) + " places its definition at " +
                      std::to_string(texture.table_offset) + ", past the lump's " +
                      std::to_string(texture.lump_size) + " bytes");
  }
  if (checks.has(CheckKind::over_64k)) {
    reasons.push_back("composite columns take " + std::to_string(checks.composite_bytes) +
                      " bytes, over 64 KB");
  }
  // Without a readable definition the texture goes by its place in the lump, counted from 1:
  // number_in_lump 0 is "texture 1".
  std::string text = texture.readable ? word_of(texture.name)
                                      : "texture " + std::to_string(texture.number_in_lump + 1) + " of " +
                                            lump_word(texture.lump);
  text += " (";
  // Semicolons part the reasons because the lists inside them already use commas.
  for (size_t i = 0; i < reasons.size(); ++i) text += (i == 0 ? "" : "; ") + reasons[i];
  return text + ")";
}

}  // namespace

std::vector<std::string> game_stop_words(const GameChecks& checks) {
  std::vector<std::string> entries;
  for (const CheckedTexture& texture : checks.textures) {
    if (std::any_of(texture.checks.kinds.begin(), texture.checks.kinds.end(),
                    [](const KindFound& found) { return stops_game(found.kind); })) {
      entries.push_back(entry_of(texture));
    }
  }
  if (entries.empty()) return {};
  const size_t n = entries.size();
  std::vector<std::string> lines{std::string(kPrefix) + "warning: the game would stop or misbehave on " +
                                 std::to_string(n) + (n == 1 ? " texture:" : " textures:")};
  // Each entry but the last is followed by a comma.
  auto word = [&](size_t i) { return entries[i] + (i + 1 < n ? "," : ""); };
  auto more = [](size_t left) { return "and " + std::to_string(left) + " more"; };
  auto fits = [&](const std::string& line, const std::string& text) {
    // Counts the same blank that add puts in, so the two must change together. A 69-byte entry and
    // its comma exactly fill a fresh line: 10 + 70 = 80.
    const size_t blank = line.size() > kPrefix.size() ? 1 : 0;
    return line.size() + blank + text.size() <= kColumns;
  };
  auto add = [&](std::string& line, const std::string& text) {
    if (line.size() > kPrefix.size()) line += ' ';
    line += text;
  };
  std::string line(kPrefix);
  size_t lines_of_textures = 0;
  for (size_t i = 0; i < n; ++i) {
    // An entry too long for a fresh line is still put there whole, as breaking before it would
    // gain nothing.
    if (line.size() > kPrefix.size() && !fits(line, word(i))) {
      lines.push_back(line);
      line = kPrefix;
      ++lines_of_textures;
    }
    // Reached with line holding just the prefix, once seven lines of entries are out.
    if (lines_of_textures + 1 == kMaxLines) {
      // The last line: the entries that fit with the count of the others
      // after them, unless all the rest fit.
      std::string last = line;
      size_t end = i;
      for (; end < n && fits(last, word(end)); ++end) add(last, word(end));
      if (end < n) {
        // As many entries as fit before "and N more", the last of them
        // without its comma.
        last = line;
        // The fallback when not even entry i fits beside a count: the line then says only how many
        // are left.
        add(last, more(n - i));
        std::string shown = line;
        // Stops before the last entry, so the count never falls to 0. With n = 20 and i = 15, the
        // first candidate is entry 15 and "and 4 more".
        for (size_t k = i; k + 1 < n; ++k) {
          std::string candidate = shown;
          add(candidate, entries[k]);
          add(candidate, more(n - k - 1));
          if (candidate.size() > kColumns) break;
          last = candidate;
          // Later candidates build on shown, which has the comma that the candidate's own last
          // entry goes without.
          add(shown, word(k));
        }
      }
      line = last;
      break;
    }
    add(line, word(i));
  }
  if (line.size() > kPrefix.size()) lines.push_back(line);
  return lines;
}

std::vector<std::string> checks_cut_words(const GameChecks& checks) {
  if (!checks.out_of_work) return {};
  return {std::string(kPrefix) + "warning: the game's rules are checked on the first " +
          std::to_string(checks.textures.size()) + " of the " + std::to_string(checks.texture_count) +
          " textures it loads: the rest would take more work than this WAD's size allows"};
}

}  // namespace keldrave
