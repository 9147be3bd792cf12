/*
 * Checks the flats, animations and switches the game sets up as it starts, and words what goes
 * wrong. check_start_up() takes them in that order, adds its findings to one list and sorts it by
 * kind at the end. On the way it fills tables that lead from a texture's or flat's number to its
 * animation or switch, which need the number of a texture to be its place in the list given.
 * start_up_stop_words() then takes the findings marked as stopping the game and makes warning
 * lines of them, kind by kind.
 */
#include "checks/start_up_checks.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "io/text.h"

namespace keldrave {

namespace {

// Indexed by the value of StartUpKind, as is kNouns below, so both must keep the order of the
// enum.
constexpr std::array<std::string_view, kStartUpKinds> kNames = {
    "no-flat-range", "flat-size",          "flat-outside",      "flat-twice",
    "flat-unmarked", "missing-last-frame", "bad-cycle",         "foreign-frame",
    "speed-zero",    "switch-missing",     "records-cut-short", "records-unended",
};

// What a kind is about, in words short enough for the line that counts
// them: "1 flat of a wrong size".
struct KindNouns {
  std::string_view one;
  std::string_view many;
};
constexpr std::array<KindNouns, kStartUpKinds> kNouns = {{
    {"range of flats missing", "ranges of flats missing"},
    {"flat of a wrong size", "flats of a wrong size"},
    {"flat outside the range", "flats outside the range"},
    {"flat named twice", "flats named twice"},
    {"unmarked flat", "unmarked flats"},
    {"last frame missing", "last frames missing"},
    {"backward animation", "backward animations"},
    {"frame of another file", "frames of other files"},
    {"animation of speed 0", "animations of speed 0"},
    {"switch missing", "switches missing"},
    {"lump cut in a record", "lumps cut in a record"},
    {"unended lump", "unended lumps"},
}};

// The name is taken by value, so the caller's keeps its letter case for the messages.
LumpName in_upper_case(LumpName name) {
  for (uint8_t& byte : name.bytes) byte = static_cast<uint8_t>(upper(static_cast<char>(byte)));
  return name;
}

// The textures by name as the game looks them up: the first of a name,
// letter case aside.
class TextureNumbers {
 public:
  explicit TextureNumbers(std::span<const SetTexture> textures) {
    // Walking from the back lets an earlier texture overwrite a later one of the same name: with
    // WALL, DOOR, wall, place 2 is stored first and then replaced by 0.
    for (size_t i = textures.size(); i-- > 0;)
      first_[in_upper_case(textures[i].name).key()] = static_cast<int>(i);
  }
  std::optional<int> of(const LumpName& name) const {
    // Such a name is answered without a lookup, so it is never reported as missing.
    if (name.bytes[0] == '-') return 0;  // the game's "no texture"
    auto found = first_.find(in_upper_case(name).key());
    if (found == first_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::unordered_map<uint64_t, int> first_;
};

std::string name_word(const LumpName& name) { return printable_name(name); }

// The words of a flat that a later file's own F_START..F_END leaves out.
constexpr std::string_view kLeftOut = "lies outside the game's range of flats";

std::string records_words(RecordsFault fault, std::string_view lump, size_t record_bytes) {
  if (fault == RecordsFault::cut_short)
    return std::string(lump) + " ends inside a record of " + std::to_string(record_bytes) +
           " bytes: the port reads the rest of it past the lump";
  return std::string(lump) + " has no terminator: the port reads records on past the lump";
}

}  // namespace

std::string_view start_up_kind_name(StartUpKind kind) { return kNames[static_cast<size_t>(kind)]; }

size_t StartUpChecks::stopping() const {
  return static_cast<size_t>(std::count_if(findings.begin(), findings.end(),
                                           [](const StartUpFinding& found) { return found.stops; }));
}

StartUpChecks check_start_up(GameTarget target, GameMode mode, std::span<const SetTexture> textures,
                             const FlatTable& flats, const StartUpLists& lists) {
  StartUpChecks checks;
  // Every entry starts empty, which means that the texture or flat belongs to no animation or
  // switch.
  checks.texture_animation.resize(textures.size());
  checks.texture_switch.resize(textures.size());
  checks.flat_animation.resize(flats.range().size());
  std::vector<StartUpFinding> found;
  auto add = [&](StartUpKind kind, bool stops, const LumpName& subject,
                 std::string words) -> StartUpFinding& {
    // The reference returned is good only until the next add(), which may move the list, so
    // callers fill in the finding at once.
    return found.emplace_back(StartUpFinding{kind, stops, subject, std::move(words), {}, {}});
  };
  const bool vanilla = target == GameTarget::vanilla;

  // Flats.
  if (vanilla && !flats.has_range())
    add(StartUpKind::no_flat_range, true, LumpName::of("F_START"),
        "the set has no F_START and F_END in that order: the game stops as it starts or finds no flat");
  std::unordered_set<uint64_t> later_names;
  // From the back, a name that is already in the set belongs to a later flat. If flats 3 and 7
  // share a name, 7 goes in first and 3 is the one reported.
  for (size_t i = flats.range().size(); i-- > 0;) {
    const Flat& flat = flats.range()[i];
    if (!is_flat(flat)) continue;
    // The 1994 game's flat names are compared byte for byte here, those of the other targets with
    // letter case aside.
    const uint64_t key = (vanilla ? flat.name : in_upper_case(flat.name)).key();
    if (!later_names.insert(key).second)
      add(StartUpKind::flat_twice, false, flat.name,
          "flat " + std::to_string(flat.number) +
              " has the name of a later flat: the game draws the later one");
  }
  // Only a short flat stops the game: one of 4,000 bytes does, as the read runs past its end,
  // while one of 8,192 is reported without stopping it.
  for (const Flat& flat : flats.range()) {
    if (!is_flat(flat) || flat.size == kFlatBytes) continue;
    const bool short_lump = flat.size < kFlatBytes;
    add(StartUpKind::flat_size, short_lump, flat.name,
        "is " + std::to_string(flat.size) + " bytes; the game reads 4,096" +
            (short_lump ? ", past the lump's end" : " and leaves the rest"))
        .flat_lump = flat.lump;
  }
  for (const Flat& flat : flats.unmarked())
    add(StartUpKind::flat_unmarked, false, flat.name,
        vanilla
            ? "is 4,096 bytes outside every F_START..F_END of its file: as a flat, the game finds it by name "
              "with a number outside its range"
            : "is 4,096 bytes outside every F_START..F_END: as a flat, the port does not find it and draws "
              "its own \"no texture\" flat")
        .flat_lump = flat.lump;
  // A flat between its file's markers that the game's range, the last
  // F_START to the last F_END, leaves out: before it, a later file's own
  // F_START..F_END left it out; after it, its markers are not the ones the
  // game takes (FF_START..FF_END, say). Found by name all the same, its
  // number lies outside the game's tables.
  for (const Flat& flat : flats.outside()) {
    const std::string number = " (number " + std::to_string(flat.number) + ")";
    // The lack of a range is tested first, as the other two causes speak of one.
    // start_up_stop_words() tells the cause by whether the words begin with kLeftOut, so that text
    // must stay at the front.
    const std::string cause =
        !flats.has_range() ? "lies between its file's markers, but the game has no range of flats" + number
        : flat.number < 0
            ? std::string(kLeftOut) + number
            : "lies between markers the game does not take, after its range of flats, which ends at "
              "the last F_END" +
                  number;
    add(StartUpKind::flat_outside, true, flat.name,
        cause + ": a map or an animation using it reads outside the game's tables")
        .flat_lump = flat.lump;
  }

  // Animations.
  const TextureNumbers texture_numbers(textures);
  if (!vanilla && lists.animated_fault != RecordsFault::none)
    add(lists.animated_fault == RecordsFault::cut_short ? StartUpKind::records_cut_short
                                                        : StartUpKind::records_unended,
        true, LumpName::of("ANIMATED"),
        records_words(lists.animated_fault, "ANIMATED", kAnimatedRecordBytes));
  for (const AnimationDef& def : lists.animations) {
    auto number_of = [&](const LumpName& name) {
      return def.textures ? texture_numbers.of(name) : flats.number_of(name);
    };
    // Textures and flats both come down to a number here, so the tests of missing and backward
    // frames below serve both.
    std::optional<int> first = number_of(def.first);
    // The 1994 game asks for the first flat among all lumps, Boom among flats.
    if (!first) continue;
    // The last frame is looked up only once the first is found: an animation whose first frame is
    // absent is passed over without a finding, even if its last is absent too.
    std::optional<int> last = number_of(def.last);
    const std::string span = name_word(def.first) + ".." + name_word(def.last);
    if (!last) {
      // A missing last texture stops every target, a missing last flat only the 1994 game. In
      // either case the animation is not recorded, so its frames get no entry in the tables.
      if (def.textures || vanilla) {
        add(StartUpKind::missing_last_frame, true, def.last,
            "the last frame of " + span + " is missing: the game stops (" +
                (def.textures ? "R_TextureNumForName: " : "R_FlatNumForName: ") + name_word(def.last) +
                " not found)");
      } else {
        add(StartUpKind::missing_last_frame, false, def.last,
            "the last frame of " + span +
                " is missing: PrBoom+ and dsda-doom take their own \"no texture\" flat in its place, "
                "and the animation runs to it");
      }
      continue;
    }
    // What a finding of the whole animation is about: its first frame.
    auto about_first = [&](StartUpFinding& finding) {
      if (def.textures)
        finding.texture = *first;
      else if (const Flat* flat = flats.at(*first))
        finding.flat_lump = flat->lump;
    };
    // The count takes in both ends, so at least two frames are needed: 10 to 11 gives 2 and
    // passes, 10 to 10 gives 1 and is reported, as is any last frame before the first.
    if (*last - *first + 1 < 2) {
      about_first(add(StartUpKind::bad_cycle, true, def.first,
                      "the last frame of " + span +
                          " is not after the first: the game stops (P_InitPicAnims: bad cycle from " +
                          name_word(def.first) + " to " + name_word(def.last) + ")"));
      continue;
    }
    // Unlike a backward animation, one of speed 0 goes on to be recorded, since its frames are
    // still known.
    if (def.speed == 0)
      about_first(
          add(StartUpKind::speed_zero, true, def.first,
              "ANIMATED gives " + span + " a speed of 0: the game divides by zero at a level's first tic"));
    // Taken before the push, the size is the place the animation is about to get.
    const size_t index = checks.animations.size();
    checks.animations.push_back({def, *first, *last});
    // The frames: their file against the first frame's.
    std::optional<size_t> first_file;
    std::vector<StartUpFinding> foreign;
    for (int number = *first; number <= *last; ++number) {
      // Stays empty where the number leads to no flat or to an entry that is not a flat; such a
      // frame is neither compared nor taken as the first file.
      std::optional<size_t> file;
      StartUpFinding frame{StartUpKind::foreign_frame,
                           false,
                           {},
                           "is a frame of " + span +
                               " from another file than its first frame: the game animates it in the cycle",
                           {},
                           {}};
      if (def.textures) {
        if (number < 0 || static_cast<size_t>(number) >= textures.size()) continue;
        // A frame shared by two animations ends up with the later one, as its entry is
        // overwritten. The same holds for flats.
        checks.texture_animation[static_cast<size_t>(number)] = index;
        file = textures[static_cast<size_t>(number)].file;
        frame.subject = textures[static_cast<size_t>(number)].name;
        frame.texture = number;
      } else if (const Flat* flat = flats.at(number)) {
        checks.flat_animation[static_cast<size_t>(number)] = index;
        // An entry of the range that is not a flat, such as a marker, still gets its place in the
        // cycle but no file, so it can't be reported as foreign.
        if (is_flat(*flat)) file = flat->file;
        frame.subject = flat->name;
        frame.flat_lump = flat->lump;
      }
      if (!file) continue;
      // The first frame with a file sets the one the rest are held against. Frames from files 1,
      // 1, 2 and 1 give one finding, for the third.
      if (!first_file)
        first_file = file;
      else if (*file != *first_file)
        foreign.push_back(std::move(frame));
    }
    for (StartUpFinding& frame : foreign) found.push_back(std::move(frame));
  }

  // Switches.
  if (!vanilla && lists.switches_fault != RecordsFault::none)
    add(lists.switches_fault == RecordsFault::cut_short ? StartUpKind::records_cut_short
                                                        : StartUpKind::records_unended,
        true, LumpName::of("SWITCHES"),
        records_words(lists.switches_fault, "SWITCHES", kSwitchesRecordBytes));
  const int episode = switch_episode(mode);
  for (const SwitchPair& pair : lists.switches) {
    // A pair for a later episode than the mode's is skipped before its names are looked up, so its
    // missing textures are no findings.
    if (pair.episode > episode) continue;
    std::optional<int> off = texture_numbers.of(pair.off);
    std::optional<int> on = texture_numbers.of(pair.on);
    // Both names are tested, so a pair that lacks both gives two findings.
    for (const auto& [name, number] : {std::pair{pair.off, off}, std::pair{pair.on, on}}) {
      if (number) continue;
      if (vanilla)
        (void)add(StartUpKind::switch_missing, true, name,
                  "switch texture " + name_word(name) +
                      " is missing: the game stops as it starts (R_TextureNumForName: " + name_word(name) +
                      " not found)");
      else
        (void)add(StartUpKind::switch_missing, false, name,
                  "switch texture " + name_word(name) +
                      " is missing: the port warns (P_InitSwitchList: unknown texture " + name_word(name) +
                      ") and leaves the switch " + name_word(pair.off) + "/" + name_word(pair.on) + " out");
    }
    // Only a pair with both textures is recorded. The size before the push is its place, which
    // both textures lead to; a later pair that uses the same texture takes the entry over.
    if (off && on) {
      checks.texture_switch[static_cast<size_t>(*off)] = checks.switches.size();
      checks.texture_switch[static_cast<size_t>(*on)] = checks.switches.size();
      checks.switches.push_back(pair);
    }
  }

  // A stable sort keeps the findings of one kind in the order they were added, which is also the
  // order in which the warnings name them.
  std::stable_sort(found.begin(), found.end(),
                   [](const StartUpFinding& a, const StartUpFinding& b) { return a.kind < b.kind; });
  checks.findings = std::move(found);
  return checks;
}

std::vector<std::string> start_up_stop_words(const StartUpChecks& checks) {
  constexpr std::string_view kPrefix = "keldrave: ";
  constexpr size_t kColumns = 80;
  constexpr size_t kMaxLines = 8;
  std::vector<std::string> lines;
  for (size_t k = 0; k < kStartUpKinds; ++k) {
    std::vector<std::string> names;
    // Findings that don't stop the game are left out here, and a kind with none left gives no line
    // at all.
    for (const StartUpFinding& found : checks.findings)
      if (found.stops && static_cast<size_t>(found.kind) == k) names.push_back(printable_name(found.subject));
    if (names.empty()) continue;
    const auto kind = static_cast<StartUpKind>(k);
    if (kind == StartUpKind::flat_outside) {
      // One line for them all: a PWAD's own F_START..F_END leaves out every
      // flat before it; markers the game does not take, those between them.
      const bool left_out =
          std::all_of(checks.findings.begin(), checks.findings.end(), [](const StartUpFinding& f) {
            // Other kinds pass the test, so a single flat outside the range for another cause is
            // enough to choose the general wording.
            return f.kind != StartUpKind::flat_outside || f.words.starts_with(kLeftOut);
          });
      lines.push_back(std::string(kPrefix) + "warning: " + std::to_string(names.size()) +
                      (names.size() == 1 ? " flat lies" : " flats lie") +
                      " outside the game's range of flats (" +
                      (left_out ? "a later F_START..F_END leaves them out"
                                : "the last F_START to the last F_END, which the game takes") +
                      "): a map or an animation using one reads outside the game's tables");
      continue;
    }
    const KindNouns& nouns = kNouns[k];
    lines.push_back(std::string(kPrefix) + "warning: the game would stop or misbehave on " +
                    std::to_string(names.size()) + " " +
                    std::string(names.size() == 1 ? nouns.one : nouns.many) + ":");
    // As many names to a line as fit; the eighth line keeps room for the
    // count of those left.
    const size_t n = names.size();
    // Carried from line to line, so each line goes on at the first name not yet written.
    size_t i = 0;
    // With sixty names of eight characters, a line holds seven: the prefix takes 10 columns, the
    // first name and its comma 9, and each further one 10, which makes 79. Seven lines take 49
    // names, the eighth takes six more and ends in "and 5 more", at exactly 80 columns.
    for (size_t line_count = 0; i < n && line_count < kMaxLines; ++line_count) {
      const bool last_line = line_count + 1 == kMaxLines;
      std::string line(kPrefix);
      for (; i < n; ++i) {
        // The comma is counted in the width, and the very last name has none.
        const std::string with =
            line + (line.size() > kPrefix.size() ? " " : "") + names[i] + (i + 1 < n ? "," : "");
        // A name too long for the width is still written if the line is otherwise empty; without
        // that test no line could ever take it and the names would stall there.
        if (with.size() > kColumns && line.size() > kPrefix.size()) break;
        // On the last line a name is taken only if the count of those after it fits as well. The
        // final name of all needs no such room, as nothing is left to count.
        if (last_line && i + 1 < n &&
            with.size() + (" and " + std::to_string(n - i - 1) + " more").size() > kColumns)
          break;
        line = with;
      }
      // The space before "and" is dropped when no name fitted, since the prefix already ends in
      // one.
      if (last_line && i < n)
        line += (line.size() > kPrefix.size() ? " and " : "and ") + std::to_string(n - i) + " more";
      lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace keldrave
