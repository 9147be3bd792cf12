#include "app/run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <unordered_set>

#include "app/arguments.h"
#include "app/explain.h"
#include "app/start_up_output.h"
#include "app/surroundings.h"
#include "checks/check_words.h"
#include "checks/game_checks.h"
#include "checks/game_target.h"
#include "checks/set_drawn.h"
#include "checks/set_maps.h"
#include "checks/set_start_up.h"
#include "compare/version.h"
#include "fs/error_code.h"
#include "fs/path.h"
#include "gallery/gallery.h"
#include "io/file.h"
#include "io/folder_lock.h"
#include "io/record_file.h"
#include "io/runtime.h"
#include "listing/drawn_listing.h"
#include "listing/listing.h"
#include "listing/map_listing.h"
#include "output/game_textures.h"
#include "output/provenance.h"
#include "patches/patch_index.h"
#include "textures/texture_list.h"
#include "textures/wall_list.h"
#include "textures/wall_record.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

#define KELDRAVE_RUN_PLACES(X) \
  X(kUsageLine1, 0x10)         \
  X(kUsageLine2, 0x20)         \
  X(kUsageLine3, 0x30)         \
  X(kUsageLine4, 0x40)         \
  X(kUsageLine5, 0x50)         \
  X(kCloseWad, 0x60)           \
  X(kCloseIndex, 0x70)         \
  X(kHelp, 0x80)               \
  X(kVersion, 0x90)            \
  X(kOutOfMemory, 0xA0)        \
  X(kSharedStreams, 0xB0)      \
  X(kLockFolder, 0xC0)         \
  X(kLockPage, 0xD0)           \
  X(kIwadTarget, 0xE0)         \
  X(kLockPngFolder, 0xF0)      \
  X(kRefusePngFolder, 0x100)   \
  X(kOpenOwnTextures, 0x110)   \
  X(kReadOwnTextures, 0x120)   \
  X(kReadOldVersion, 0x130)
KELDRAVE_DEFINE_PLACES(kRunPart, KELDRAVE_RUN_PLACES);

// The files a run writes, named here only, and their paths in the output
// folder.
constexpr const char* kList1 = "TEXTURE1.DAT";
constexpr const char* kList2 = "TEXTURE2.DAT";
constexpr const char* kWallList = "WALLLIST.DAT";
constexpr const char* kPatchIndex = "PATCINDX.DAT";

// The path of a file in a folder; the name alone for the current folder.
std::string in_folder(const std::string& folder, const char* name) { return join(folder, name); }

struct OutputPaths {
  std::string list1, list2, wall_list, patch_index;

  explicit OutputPaths(const std::string& folder)
      : list1(in_folder(folder, kList1)),
        list2(in_folder(folder, kList2)),
        wall_list(in_folder(folder, kWallList)),
        patch_index(in_folder(folder, kPatchIndex)) {}
  OutputFiles files() const { return {{list1, list2}, {wall_list, patch_index}}; }
  // The run's files are looked up in the output folder held for the run.
  void place_in(HeldFolder& folder) const {
    folder.place(list1, kList1);
    folder.place(list2, kList2);
    folder.place(wall_list, kWallList);
    folder.place(patch_index, kPatchIndex);
  }
};

// Every file the run reads and writes, for the checks before its first write.
RunFiles run_files(const std::string& wad, const OutputPaths& paths, const Arguments& arguments) {
  RunFiles files{wad,
                 arguments.iwad,
                 arguments.files,
                 arguments.output_folder.empty() ? "." : arguments.output_folder,
                 {{paths.list1, TargetKind::list},
                  {paths.list2, TargetKind::list},
                  {paths.wall_list, TargetKind::index},
                  {paths.patch_index, TargetKind::index}},
                 false,
                 arguments.png_folder,
                 arguments.compare,
                 arguments.compare_iwad};
  if (arguments.no_index) files.targets.clear();  // no index file is made
  if (!arguments.gallery.empty()) files.targets.push_back({arguments.gallery, TargetKind::page});
  if (!arguments.listing.empty()) files.targets.push_back({arguments.listing, TargetKind::listing});
  files.wad_named = arguments.wad_given;
  return files;
}

// What a run knows beyond its runtime: the arguments, the files, and what
// the patch phase found amiss, for the words at the end.
struct RunState {
  explicit RunState(Arguments given)
      : arguments(std::move(given)), wad_path(arguments.wad), paths(arguments.output_folder) {}
  Arguments arguments;
  std::string wad_path;  // the WAD read
  OutputPaths paths;
  bool indexing = false;  // set once the WAD is open and the files are about to be made
  PatchReport patches;
  bool not_a_wad = false;            // the WAD, read whole, does not begin with IWAD or PWAD
  std::optional<HeldFolder> folder;  // held from the WAD's opening to the end of the run
  std::optional<PageSummary> page;   // what the page shows, once it is written
  // Every file the game loads, the WAD among them, open from the WAD's
  // opening to the end of the phases and the outputs.
  std::optional<LoadedSet> set;
  // The folder of the PNG files when it is not the output folder, held as
  // that one is.
  std::optional<HeldFolder> png_folder;
  std::optional<HeldFolder> flats_folder;  // the PNG files' flats/, once the first flat is written
  // The folders of the page and the listing when they are none of those,
  // held (not locked) as that one is.
  std::optional<HeldFolder> page_folder;
  std::optional<HeldFolder> listing_folder;
  PngSummary png;                         // how far the PNG files went
  bool png_begun = false;                 // their names are checked and the first may be written
  bool png_done = false;                  // the pass over the textures ended
  std::optional<ListingCut> listing_cut;  // where the listing ends, when its work ran out
  std::optional<GameChecks> game;         // the game's own rules, for a run with a page
  std::optional<StartUp> start_up;        // the game's start-up, with the same
  std::optional<MapUses> maps;            // what the maps of the set use, read with the checks
  std::optional<DrawnSo> drawn;           // where the maps draw the textures so that their kinds show
  // Where each texture and patch comes from, for a run with a page or a
  // listing and a WAD of --file (a run with at most --iwad has the outputs
  // of 1.3.0).
  std::optional<Provenance> provenance;
  // What the game no longer has of the WAD's textures, when a later file's
  // TEXTURE1 replaces the WAD's; empty otherwise.
  std::string replaced_words;
  // With --compare: the old version's set (its WAD in the WAD's place, the
  // IWAD of --compare-iwad in the IWAD's), the old version as the game
  // loads it, and what the new one changed.
  std::optional<InputFile> old_wad;
  std::optional<LoadedSet> old_set;
  std::optional<Version> old_version;
  std::optional<Comparison> comparison;
};

// The folder of the PNG files, held and locked as the output folder is; the
// output folder itself, held once, when it is the same.
HeldFolder& hold_png_folder(Runtime& runtime, RunState& state) {
  const std::string& folder = state.arguments.png_folder;
  if (state.folder && runtime.file_system().same_file(folder, state.folder->path())) return *state.folder;
  HeldFolder& held = state.png_folder.emplace(runtime, folder);
  if (held.hold(true) == HeldFolder::Held::made) runtime.warn(made_folder_words(folder));
  runtime.check(kLockPngFolder, held.lock());
  if (const std::optional<int>& why = held.why_unlocked()) {
    runtime.warn(unlocked_folder_words(held.path(), *why, runtime.file_system()));
  }
  return held;
}

// The PNG files' folder flats/, made when missing, held and locked as the
// PNG files' folder is.
HeldFolder& hold_flats_folder(Runtime& runtime, RunState& state) {
  const std::string folder = join(state.arguments.png_folder, "flats");
  HeldFolder& held = state.flats_folder.emplace(runtime, folder);
  if (held.hold(true) == HeldFolder::Held::made) runtime.warn(made_folder_words(folder));
  runtime.check(kLockPngFolder, held.lock());
  if (const std::optional<int>& why = held.why_unlocked()) {
    runtime.warn(unlocked_folder_words(held.path(), *why, runtime.file_system()));
  }
  return held;
}

// The folder of the page or the listing, held (not locked: two runs may
// write two pages in one folder), so that the file is made in the folder it
// was named in, whatever takes that folder's place during the run; one the
// run holds already when it is the same. A folder that cannot be opened is
// not held, and the file's create says what is wrong.
void hold_folder_of(Runtime& runtime, RunState& state, const std::string& path,
                    std::optional<HeldFolder>& held) {
  if (path.empty()) return;
  const SplitPath parts = split(path);
  const FileSystem& fs = runtime.file_system();
  for (std::optional<HeldFolder>* known : {&state.folder, &state.png_folder, &state.page_folder}) {
    if (*known && (*known)->held() && fs.same_file(parts.folder, (*known)->path())) {
      (*known)->place(path, parts.name);
      return;
    }
  }
  held.emplace(runtime, parts.folder);
  held->hold(false);
  held->place(path, parts.name);
}

// The operands after the WAD path are ignored, and named on standard error.
void name_ignored(Runtime& runtime, const Arguments& arguments) {
  for (const std::string& word : arguments.ignored) {
    runtime.warn(std::string(kPrefix) + "ignoring " + shown(word));
  }
}

void usage(Runtime& runtime) {
  runtime.check(kUsageLine1, runtime.writeln("ERROR: Unable to open DOOM.WAD"));
  runtime.check(kUsageLine2, runtime.writeln());
  runtime.check(kUsageLine3, runtime.writeln("format:  KELDRAVE <filename>"));
  runtime.check(kUsageLine4, runtime.writeln("  where <filename> specifies DOOM.WAD"));
  runtime.check(kUsageLine5, runtime.writeln(R"(  ex: KELDRAVE C:\GAMES\DOOM\DOOM.WAD)"));
}

// The help text, for the platform: "/?" and the README beside keldrave.exe
// on Windows, the manual page elsewhere.
std::vector<std::string> help_lines(bool windows) {
  return {
      "keldrave builds index files for the wall textures and wall patches of a Doom WAD.",
      "",
      "format:  KELDRAVE [options] <filename>",
      "  where <filename> is the WAD to read; without it, DOOM.WAD in the current directory",
      "",
      "Writes into the current directory, or into the folder of -o:",
      "  WALLLIST.DAT  16 bytes per texture of TEXTURE1 and TEXTURE2, in name order:",
      "                name, definition offset, width, height, patch count, mark",
      "  PATCINDX.DAT  8 bytes per patch name of PNAMES, in its order: offset, size",
      "The WAD is only read. A patch is the first lump of its name after P_START, or",
      "without P_START the last of its name; one with no lump gets offset 0, size 0.",
      "",
      "Options, before or after the WAD; -- ends them:",
      "  -o DIR, --output DIR  write the index files into the folder DIR",
      "  -g FILE, --gallery FILE",
      "                        after the index, write FILE: an HTML page that shows",
      "                        every wall texture of WALLLIST.DAT, drawn from the",
      "                        index and the WAD",
      "  -i FILE, --iwad FILE  the IWAD the WAD is played with (doom2.wad): names with",
      "                        no lump in the WAD but one in FILE are counted, not",
      "                        listed, and the page draws them from FILE; the index",
      "                        files still point into the WAD alone",
      "  -f FILE, --file FILE  one more WAD the game loads, after the IWAD: the WADs of",
      "                        -f and the WAD load in the order of the command line,",
      "                        a later lump of a name replacing an earlier one",
      "  -p DIR, --png DIR     after the index, write into the folder DIR every wall",
      "                        texture of WALLLIST.DAT as a PNG file of its name,",
      "                        drawn as the page draws it",
      "  -l FILE, --list FILE  after the index, write FILE: a JSON listing of every",
      "                        wall texture of WALLLIST.DAT and every patch of",
      "                        PATCINDX.DAT, for scripts",
      "  -n, --no-index        with -g, -l or -p only: no index file is made; they show",
      "                        the game's textures over the loaded set, and the WAD",
      "                        need hold no TEXTURE1 or PNAMES of its own",
      "  --target GAME         the rules the checks follow: vanilla (the game of 1994,",
      "                        the default) or boom (PrBoom+, dsda-doom: complevel 9)",
      "  -c FILE, --compare FILE",
      "                        with -g or -l: FILE is an earlier version of the WAD;",
      "                        the page and the listing show what changed in each",
      "                        wall texture (--compare-iwad FILE: its own IWAD)",
      std::string("  -h, --help") + (windows ? ", /?        " : "            ") + "this text",
      "  --version             the version of keldrave",
      "",
      "Exit status: 0 done; 1 the WAD could not be opened or read, or an option is wrong;",
      "255 interrupted; any other value the code of a runtime error.",
      windows ? "More in README.txt, beside keldrave.exe." : "More in the manual page: man keldrave",
  };
}

// Help or version text cut off by a reader that went away, in the middle
// or at its last write-out, was cut off on purpose: the run ends with the
// failure's status and nothing more to say.
bool cut_off_on_purpose(bool text_only, int code) { return text_only && is_broken_pipe(code); }

// The read error's words: the cause, what did not fit, the failure behind
// it, and the user's next step.
void add_unreadable_words(const Unreadable& unreadable, const std::string& wad, const FileSystem& fs,
                          std::vector<std::string>& words) {
  const std::string file = std::string(kPrefix) + shown(unreadable.file.empty() ? wad : unreadable.file);
  if (!unreadable.cause.empty()) words.push_back(file + ": " + unreadable.cause);
  words.push_back(file + (unreadable.of_file ? " " : ": ") + unreadable.what);
  if (unreadable.failure) words.push_back(failure_words(*unreadable.failure, fs));
  if (!unreadable.hint.empty()) words.push_back(std::string(kPrefix) + unreadable.hint);
}

void help(Runtime& runtime) {
  for (const std::string& line : help_lines(kWindows)) runtime.writeln(line).left_pending();
  runtime.check(kHelp);
}

// The WAD a run reads: the one the arguments name. Without one, DOOM.WAD;
// on a system whose names differ by letter case alone, a DOOM.WAD in other
// letter case (doom.wad) when there is no DOOM.WAD and it is the only one.
std::string wad_to_read(const Arguments& arguments, const FileSystem& fs) {
  if (arguments.wad_given) return arguments.wad;
  const std::vector<std::string> here = fs.names_in_current_directory();
  if (std::find(here.begin(), here.end(), arguments.wad) != here.end()) return arguments.wad;
  std::vector<std::string> others = same_name_in_other_case(arguments.wad, fs);
  return others.size() == 1 ? others.front() : arguments.wad;
}

// Opens a file of the set besides the WAD and makes sure its directory can
// be read, before anything is written: what stops it stops the run with
// status 1, its words on standard error and nothing on standard output.
// Gives the status.
int open_in_set(Runtime& runtime, InputFile& file, const std::string& noun) {
  const FileSystem& fs = runtime.file_system();
  const std::string& path = file.name();
  file.open().left_pending();  // taken here, as the WAD's is
  std::vector<std::string> words;
  if (int code = runtime.take_failure().code; code != 0) {
    words = iwad_open_failure_words(path, code, fs, noun);
  } else {
    Failure failed;
    const SetFileHeader header = read_set_file_header(file, failed);
    words = iwad_unreadable_words(path, header, failed, fs, noun);
    if (words.empty()) {
      for (const std::string& line : iwad_header_warnings(path, header, noun)) runtime.warn(line);
    }
  }
  for (const std::string& line : words) runtime.warn(line);
  return words.empty() ? 0 : kUsageStatus;
}

// The set in the game's load order: the IWAD, then the WADs of --file and
// the WAD as they stand on the command line. A file named twice, under any
// name, stops the run before any is opened; then each is opened and its
// header read in turn, the first that cannot be read stopping the run.
// Gives the status.
int open_set(Runtime& runtime, RunState& state, InputFile& wad) {
  const Arguments& asked = state.arguments;
  const FileSystem& fs = runtime.file_system();
  struct Named {
    std::string path;
    std::string what;  // for the words of a file named twice
    bool wad = false;
  };
  std::vector<Named> order;
  if (!asked.iwad.empty()) order.push_back({asked.iwad, "the IWAD"});
  for (size_t i = 0; i < asked.files.size(); ++i) {
    if (i == asked.files_before_wad) order.push_back({state.wad_path, "the WAD being read", true});
    order.push_back({asked.files[i], "a WAD of --file"});
  }
  if (asked.files_before_wad >= asked.files.size())
    order.push_back({state.wad_path, "the WAD being read", true});
  for (size_t later = 0; later < order.size(); ++later) {
    for (size_t earlier = 0; earlier < later; ++earlier) {
      if (!fs.same_file(order[later].path, order[earlier].path)) continue;
      const bool iwad_wad = (order[earlier].what == "the IWAD" && order[later].wad);
      runtime.warn(iwad_wad ? iwad_is_wad_words(order[earlier].path, order[later].path)
                            : twice_in_set_words(order[later].path, order[later].what, order[earlier].path,
                                                 order[earlier].what));
      return kUsageStatus;
    }
  }
  LoadedSet& set = state.set.emplace(runtime);
  for (const Named& named : order) {
    if (named.wad) {
      set.add_wad(wad);
      continue;
    }
    const bool iwad = named.what == "the IWAD";
    set.add(named.path, iwad);
    if (int status = open_in_set(runtime, set.file(set.size() - 1), iwad ? kTheIwad : kTheWad); status != 0)
      return status;
  }
  return 0;
}

// With --compare: the old version's set, in the new set's order with the
// old WAD in the WAD's place and the IWAD of --compare-iwad in the IWAD's
// (first, where the new set has none), each file opened and its header read
// as the new set's are. Gives the status.
int open_old_set(Runtime& runtime, RunState& state) {
  const Arguments& asked = state.arguments;
  if (asked.compare.empty()) return 0;
  LoadedSet& set = *state.set;
  LoadedSet& old_set = state.old_set.emplace(runtime);
  InputFile& old_wad = state.old_wad.emplace(runtime, asked.compare);
  auto add = [&](const std::string& path, bool iwad) {
    old_set.add(path, iwad);
    const bool old_iwad = iwad && !asked.compare_iwad.empty();
    return open_in_set(runtime, old_set.file(old_set.size() - 1),
                       old_iwad ? kTheOldIwad : (iwad ? kTheIwad : kTheWad));
  };
  if (!asked.compare_iwad.empty() && (set.size() == 0 || !set.is_iwad(0))) {
    if (int status = add(asked.compare_iwad, true); status != 0) return status;
  }
  for (size_t file = 0; file < set.size(); ++file) {
    int status = 0;
    if (file == set.wad()) {
      status = open_in_set(runtime, old_wad, kTheOldWad);
      if (status == 0) old_set.add_wad(old_wad);
    } else if (set.is_iwad(file) && !asked.compare_iwad.empty()) {
      status = add(asked.compare_iwad, true);
    } else {
      status = add(set.path(file), set.is_iwad(file));
    }
    if (status != 0) return status;
  }
  return 0;
}

// With --compare: the old version and the new one read as the game loads
// them, and what the new one changed, within the work of both sets' bytes.
void compare_with_old(Runtime& runtime, RunState& state) {
  if (!state.old_set) return;
  const uint64_t work = page_work(state.set->bytes() + state.old_set->bytes());
  const std::function<void()> poll = [&] { runtime.poll_interrupt(); };
  const GameTarget target = state.arguments.target;
  Version new_version(*state.set, work, target, poll);
  Version& old_version = state.old_version.emplace(*state.old_set, work, target, poll);
  state.comparison = compare_versions(old_version, new_version);
  runtime.check(kReadOldVersion);
}

// The game's TEXTURE1, TEXTURE2 and PNAMES over the set, read as the index
// reads the WAD's, before anything is written: bad input in any file stops
// the run in the WAD's words, naming that file. The WAD's own are left to
// the index unless with_wad. Under --no-index, which writes no transcript,
// the words go to standard error alone and the status is given; otherwise
// the read error stops the run. Gives the status.
int read_game_lumps(Runtime& runtime, LoadedSet& set, bool with_wad, bool no_index) {
  set.find_game_lumps();
  const GameLumps& game = set.game();
  const std::optional<SetLump>* lumps[] = {&game.texture1, &game.texture2, &game.pnames};
  for (const std::optional<SetLump>* lump : lumps) {
    if (!*lump || (!with_wad && (*lump)->file == set.wad())) continue;
    WadReader reader(runtime, set.file((*lump)->file));
    try {
      if (lump == &game.pnames) {
        read_patch_names(reader, (*lump)->entry.offset);
      } else {
        read_texture_lump(runtime, reader,
                          lump == &game.texture1 ? TextureLump::texture1 : TextureLump::texture2,
                          (*lump)->entry.offset);
      }
    } catch (Unreadable& unreadable) {
      unreadable.file = set.path((*lump)->file);
      if (!no_index) throw;
      std::vector<std::string> words;
      add_unreadable_words(unreadable, unreadable.file, runtime.file_system(), words);
      for (const std::string& line : words) runtime.warn(line);
      return kReadErrorStatus;
    }
  }
  return 0;
}

// The game's checks of each record of WALLLIST.DAT, as the listing names
// them: records in the list's order, those of one definition told apart by
// how many came before, and why the checks did not reach a record; its
// patches that have no lump in the game's directory; and the lumps the game
// draws its patches from where these are not the index's (another lump, or
// one of another file), each WAD by its path (the game's directory's, in
// order).
ChecksOf listed_checks(const GameChecks& game, std::vector<std::string> paths,
                       const StartUp* start_up = nullptr) {
  auto records = std::make_shared<ChecksByRecord>(game);
  return [&game, records, paths = std::move(paths), start_up](const ListedTexture& texture,
                                                              const TextureDefinition& definition) {
    TextureFindings listed;
    // With --no-index, the game's texture itself.
    const CheckedTexture* found =
        texture.game_number ? &game.textures.at(*texture.game_number) : records->next(texture.offset);
    if (found != nullptr) {
      for (const KindFound& kind : found->checks.kinds)
        listed.checks.push_back({std::string(kind_name(kind.kind)), kind.columns});
      if (start_up) {
        listed.animation = texture_animation(*start_up, found->number);
        listed.switch_pair = texture_switch(*start_up, found->number);
      }
    } else {
      listed.unchecked = game.out_of_work ? kUncheckedWork : kUncheckedNotLoaded;
    }
    if (!game.patch_lumps_known()) return listed;
    listed.missing_patches.emplace();
    std::unordered_set<uint64_t> missing_seen;
    for (const TexturePatch& patch : definition.patches) {
      const std::optional<LumpName> missing = game.missing_patch(patch.patch);
      if (missing && missing_seen.insert(missing->key()).second) listed.missing_patches->push_back(*missing);
      if (texture.game_number) continue;  // the listing has the game's lumps already
      std::optional<GamePatchLump> lump = game.differing_lump(patch.patch);
      if (!lump) {
        lump = game.game_lump(patch.patch);
        if (lump && lump->file == game.wad_file()) lump.reset();
      }
      listed.game_lumps.push_back(
          lump ? std::optional(GameLump{paths.at(lump->file), lump->offset, lump->size}) : std::nullopt);
    }
    return listed;
  };
}

// The listing's checks of each texture with what the maps make of it: its
// uses by the game's number of it; null where the game does not load it. A
// set without maps lists none.
ChecksOf with_map_uses(ChecksOf checks, const GameChecks& game, const MapUses& maps) {
  if (maps.maps().empty()) return checks;
  auto records = std::make_shared<ChecksByRecord>(game);
  return [checks = std::move(checks), records, &game, &maps](const ListedTexture& texture,
                                                             const TextureDefinition& definition) {
    TextureFindings listed = checks(texture, definition);
    const CheckedTexture* found =
        texture.game_number ? &game.textures.at(*texture.game_number) : records->next(texture.offset);
    listed.uses = found != nullptr ? listed_texture_uses(maps, found->number) : "null";
    return listed;
  };
}

// The listing's checks of each texture with where the maps draw it so that
// its kinds show. A set without maps lists none.
ChecksOf with_drawn(ChecksOf checks, const GameChecks& game, const MapUses& maps, const DrawnSo& drawn,
                    GameTarget target) {
  if (maps.maps().empty()) return checks;
  auto records = std::make_shared<ChecksByRecord>(game);
  return [checks = std::move(checks), records, &game, &maps, &drawn, kinds = drawn_kinds(target)](
             const ListedTexture& texture, const TextureDefinition& definition) {
    TextureFindings listed = checks(texture, definition);
    const CheckedTexture* found =
        texture.game_number ? &game.textures.at(*texture.game_number) : records->next(texture.offset);
    listed.drawn = found != nullptr ? listed_drawn(drawn, maps, found->number, kinds) : "null";
    return listed;
  };
}

// The maps of the set read with where they draw each texture so that its
// kinds show.
void read_maps(Runtime& runtime, RunState& state, LoadedSet& set) {
  state.drawn.emplace(texture_faults(*state.game));
  state.maps.emplace(read_set_maps(
      set, *state.game, *state.start_up, [&] { runtime.poll_interrupt(); }, drawn_so_of_maps(*state.drawn)));
}

// What the maps make of each flat listed: the flat the target finds by its
// name has the uses of the name, another of the same name none.
void add_flat_uses(const MapUses& maps, const FlatTable& flats, std::vector<ListedFlat>& listed) {
  if (maps.maps().empty()) return;
  for (ListedFlat& flat : listed) {
    flat.uses = flats.number_of(flat.name) == flat.number ? listed_flat_uses(maps, flat.name)
                                                          : R"({"status":"unused","why":null,"maps":{}})";
  }
}

// The page, the PNG files and the listing, after the game's checks: of the
// index's textures, or with --no-index of the game's (game_list).
void write_outputs(Runtime& runtime, RunState& state, LoadedSet& set, HeldFolder* png_folder,
                   const GameTextureList* game_list) {
  const OutputPaths& paths = state.paths;
  const Arguments& asked = state.arguments;
  const GalleryFiles gallery{state.wad_path,
                             paths.wall_list,
                             paths.patch_index,
                             state.arguments.gallery,
                             &set,
                             state.game ? &*state.game : nullptr,
                             game_list,
                             state.provenance ? &*state.provenance : nullptr,
                             state.replaced_words,
                             state.start_up ? &*state.start_up : nullptr,
                             state.maps ? &*state.maps : nullptr,
                             asked.compare,
                             state.old_set ? &*state.old_set : nullptr,
                             state.old_version ? &*state.old_version : nullptr,
                             state.comparison ? &*state.comparison : nullptr,
                             state.drawn ? &*state.drawn : nullptr};
  if (png_folder != nullptr) {
    PngExport png{state.arguments.png_folder,
                  [&](const std::vector<TextureFile>& files) {
                    for (const TextureFile& file : files) png_folder->place(file.path, file.name);
                    refuse_png_files(runtime, png_refused_place(),
                                     run_files(state.wad_path, paths, state.arguments), files);
                    state.png_begun = true;
                  },
                  state.png,
                  [&](const std::vector<TextureFile>& files, bool up_front) {
                    refuse_flats_folder(runtime, png_refused_place(), join(asked.png_folder, "flats"));
                    if (!up_front) {
                      HeldFolder& flats = hold_flats_folder(runtime, state);
                      for (const TextureFile& file : files) flats.place(file.path, file.name);
                    }
                    refuse_png_files(runtime, png_refused_place(),
                                     run_files(state.wad_path, paths, state.arguments), files, "a flat");
                  }};
    state.page = write_textures(runtime, gallery, &png);
    state.png_done = true;
  } else if (!state.arguments.gallery.empty()) {
    state.page = write_gallery(runtime, gallery);
  }
  if (!state.arguments.listing.empty()) {
    ListedStartUp start_up_listed = listed_start_up(*state.start_up, set);
    add_flat_uses(*state.maps, state.start_up->flats, start_up_listed.flats);
    const std::optional<std::string> iwad =
        state.arguments.iwad.empty() ? std::nullopt : std::optional(state.arguments.iwad);
    // The IWAD's bytes count as the WAD's: the checks listed read both.
    const int64_t game_bytes = set.bytes();
    std::vector<std::string> set_paths;
    std::vector<ReadOnlyPath> read_only;
    for (size_t file = 0; file < set.size(); ++file) {
      set_paths.push_back(set.path(file));
      if (file != set.wad()) read_only.push_back({set.path(file), set.what(file)});
    }
    if (!asked.compare.empty()) read_only.push_back({asked.compare, "the old version of --compare"});
    if (!asked.compare_iwad.empty()) read_only.push_back({asked.compare_iwad, "the IWAD of --compare-iwad"});
    const ListedComparison compare{asked.compare, state.old_version ? &*state.old_version : nullptr,
                                   state.comparison ? &*state.comparison : nullptr};
    state.listing_cut = write_listing(
        runtime,
        {state.wad_path, iwad, paths.wall_list, paths.patch_index, asked.listing, read_only, game_list, &set,
         state.provenance ? &*state.provenance : nullptr, state.comparison ? &compare : nullptr},
        page_work(game_bytes + (state.old_set ? state.old_set->bytes() : 0)),
        with_drawn(
            with_map_uses(listed_checks(*state.game, set_paths, &*state.start_up), *state.game, *state.maps),
            *state.game, *state.maps, *state.drawn, asked.target),
        ChecksCount{state.game->textures.size(), state.game->texture_count}, &start_up_listed,
        listed_maps(*state.maps, set_paths),
        state.maps->maps().empty() ? std::nullopt
                                   : std::optional(listed_drawn_without_texture(*state.drawn, *state.maps)));
  }
}

// The WAD's own textures (own, by name) that the game no longer has, once a
// later file's TEXTURE1 replaces the WAD's, in one line for standard error
// and the page's head: how many, and the first of them by name.
std::string textures_replaced_words(RunState& state, LoadedSet& set, const GameTextureList& game,
                                    const std::vector<LumpName>& own) {
  std::unordered_set<uint64_t> has;
  for (const GameTexture& texture : game.textures) has.insert(texture_key(texture.name));
  const auto records = static_cast<int64_t>(own.size());
  std::vector<std::string> named;
  int64_t missing = 0;
  for (const LumpName& name : own) {
    if (has.count(texture_key(name)) != 0) continue;
    if (++missing <= 8) named.push_back(printable_name(name));
  }
  std::string line = "the TEXTURE1 of " + shown(set.path(set.game().texture1->file)) + " replaces that of " +
                     shown(state.wad_path) + ": the game has none of " + std::to_string(missing) +
                     " of its " + std::to_string(records) + " textures";
  for (size_t i = 0; i < named.size(); ++i) line += (i == 0 ? " (" : ", ") + named[i];
  if (!named.empty()) line += missing > 8 ? " and " + std::to_string(missing - 8) + " more)" : ")";
  return line + "; the outputs show the game's textures";
}

// The same, of the records of WALLLIST.DAT.
std::string textures_replaced(Runtime& runtime, RunState& state, LoadedSet& set,
                              const GameTextureList& game) {
  RecordFile walls(runtime, state.paths.wall_list);
  runtime.check(kOpenOwnTextures, walls.open(Access::read_only));
  const int64_t records = walls.size() / int64_t{WallRecord::kBytes};
  std::vector<LumpName> own;
  for (int64_t i = 0; i < records; ++i) {
    runtime.poll_interrupt();
    own.push_back(read_wall_record(walls).name);
    runtime.check(kReadOwnTextures);
  }
  return textures_replaced_words(state, set, game, own);
}

// With --no-index, the same of the WAD's own TEXTURE1 and TEXTURE2, read as
// the index would read them; none when the WAD has no TEXTURE1 of its own,
// or one that cannot be read.
std::string own_textures_replaced(Runtime& runtime, RunState& state, LoadedSet& set, InputFile& wad_file,
                                  const GameTextureList& game) {
  WadReader wad(runtime, wad_file);
  const std::optional<WadReader::Found> texture1 = wad.find_lump(kTexture1);
  if (!texture1) return {};
  std::vector<LumpName> own;
  try {
    read_texture_lump(runtime, wad, TextureLump::texture1, texture1->entry.offset, &own);
    if (const std::optional<WadReader::Found> texture2 = wad.find_lump(kTexture2))
      read_texture_lump(runtime, wad, TextureLump::texture2, texture2->entry.offset, &own);
  } catch (const Unreadable&) {
    return {};
  }
  return textures_replaced_words(state, set, game, own);
}

// With --no-index: no index, the page, the PNG files and the listing of the
// game's textures over the set, the WAD one more file of it, which need
// hold no TEXTURE1 or PNAMES of its own. Gives the status.
int show_set(Runtime& runtime, RunState& state, InputFile& wad_file) {
  const FileSystem& fs = runtime.file_system();
  Failure failed;
  const SetFileHeader header = read_set_file_header(wad_file, failed);
  if (std::vector<std::string> words = iwad_unreadable_words(state.wad_path, header, failed, fs, kTheWad);
      !words.empty()) {
    for (const std::string& line : words) runtime.warn(line);
    return kUsageStatus;
  }
  LoadedSet& set = *state.set;
  state.indexing = true;
  refuse_up_front(runtime, kLockPage, kIwadTarget, kRefusePngFolder,
                  run_files(state.wad_path, state.paths, state.arguments));
  state.indexing = false;
  HeldFolder* png_folder = state.arguments.png_folder.empty() ? nullptr : &hold_png_folder(runtime, state);
  state.indexing = true;
  hold_folder_of(runtime, state, state.arguments.gallery, state.page_folder);
  hold_folder_of(runtime, state, state.arguments.listing, state.listing_folder);
  TargetLocks page_lock(runtime);
  refuse_targets(runtime, kLockPage, kIwadTarget, run_files(state.wad_path, state.paths, state.arguments),
                 page_lock);
  if (set.has_others()) {
    std::vector<std::string> order;
    for (size_t file = 0; file < set.size(); ++file) order.push_back(set.path(file));
    runtime.warn(load_order_words(order, set.wad()));
  }
  if (int status = read_game_lumps(runtime, set, true, true); status != 0) return status;
  if (state.old_set) {
    if (int status = read_game_lumps(runtime, *state.old_set, true, true); status != 0) return status;
  }
  std::vector<WadReader*> game;
  for (size_t file = 0; file < set.size(); ++file) game.push_back(&set.reader(file));
  state.game = check_game(game, set.wad(), check_work(set.bytes()), [&] { runtime.poll_interrupt(); });
  if (!state.arguments.files.empty()) state.provenance = find_provenance(set, state.game->patch_names());
  if (!state.game->has_texture1 || !state.game->has_pnames) {
    const std::string lump = !state.game->has_texture1 ? "TEXTURE1" : "PNAMES";
    runtime.warn(std::string(kPrefix) +
                 (set.size() == 1 ? shown(state.wad_path) + " has no " : "no file of the set has a ") + lump +
                 (!state.game->has_texture1 ? " lump: the game has no wall textures to show"
                                            : " lump: the game cannot draw its wall textures"));
    return kUsageStatus;
  }
  leave_out_mended(state.arguments.target, *state.game);
  state.start_up = check_set_start_up(set, *state.game, state.arguments.target);
  read_maps(runtime, state, set);
  const GameTextureList game_list = game_textures(*state.game);
  if (set.game().texture1 && set.game().texture1->file > set.wad())
    state.replaced_words = own_textures_replaced(runtime, state, set, wad_file, game_list);
  compare_with_old(runtime, state);
  write_outputs(runtime, state, set, png_folder, &game_list);
  return 0;
}

// The four phases, one after the other; each leaves only files behind.
// indexing is set once the WAD is open and the files are about to be made.
int index_wad(Runtime& runtime, RunState& state) {
  const OutputPaths& paths = state.paths;
  InputFile wad_file(runtime, state.wad_path);
  // The set reads the WAD through this file: it goes before the file does,
  // however the run ends.
  struct SetGoes {
    std::optional<LoadedSet>& set;
    explicit SetGoes(std::optional<LoadedSet>& held) : set(held) {}
    SetGoes(const SetGoes&) = delete;
    SetGoes& operator=(const SetGoes&) = delete;
    ~SetGoes() { set.reset(); }
  } set_goes{state.set};
  wad_file.open().left_pending();  // taken here: the usage text answers it
  if (int code = runtime.take_failure().code; code != 0) {
    FileSystem& fs = runtime.file_system();
    std::vector<std::string> words = open_failure_words(state.wad_path, state.arguments.wad_given, code, fs);
    // The WAD taken as the page's name: the slip, in place of the hints.
    if (const std::optional<std::string> slip =
            wad_taken_as_target(fs, run_files(state.wad_path, state.paths, state.arguments)))
      words = {words.front(), *slip};
    for (const std::string& line : words) runtime.warn(line);
    usage(runtime);
    return kUsageStatus;
  }
  if (int status = open_set(runtime, state, wad_file); status != 0) return status;
  if (int status = open_old_set(runtime, state); status != 0) return status;
  if (state.arguments.no_index) return show_set(runtime, state, wad_file);
  LoadedSet& set = *state.set;
  // No folder is made, and no file, before what can be refused without
  // them is: their words then say that the files are untouched, as those
  // of the refusals after the lock do.
  state.indexing = true;
  refuse_up_front(runtime, kLockPage, kIwadTarget, kRefusePngFolder,
                  run_files(state.wad_path, paths, state.arguments));
  state.indexing = false;
  const std::string& output = state.arguments.output_folder;
  HeldFolder& folder = state.folder.emplace(runtime, output.empty() ? "." : output);
  if (folder.hold(!output.empty()) == HeldFolder::Held::made) runtime.warn(made_folder_words(output));
  runtime.check(kLockFolder, folder.lock());
  if (const std::optional<int>& why = folder.why_unlocked()) {
    runtime.warn(unlocked_folder_words(folder.path(), *why, runtime.file_system()));
  }
  HeldFolder* png_folder = state.arguments.png_folder.empty() ? nullptr : &hold_png_folder(runtime, state);
  paths.place_in(folder);
  state.indexing = true;
  hold_folder_of(runtime, state, state.arguments.gallery, state.page_folder);
  hold_folder_of(runtime, state, state.arguments.listing, state.listing_folder);
  TargetLocks page_lock(runtime);
  refuse_targets(runtime, kLockPage, kIwadTarget, run_files(state.wad_path, paths, state.arguments),
                 page_lock);
  // Nothing refused: the set is read, and said in its order.
  if (set.has_others()) {
    std::vector<std::string> order;
    for (size_t file = 0; file < set.size(); ++file) order.push_back(set.path(file));
    runtime.warn(load_order_words(order, set.wad()));
  }
  const Arguments& asked = state.arguments;
  const bool game_read = !asked.gallery.empty() || !asked.listing.empty() || !asked.png_folder.empty();
  if (game_read && set.has_others()) read_game_lumps(runtime, set, false, false);
  if (state.old_set) read_game_lumps(runtime, *state.old_set, true, false);
  WadReader wad(runtime, wad_file);
  write_texture_list(runtime, wad, TextureLump::texture1, paths.list1);
  write_texture_list(runtime, wad, TextureLump::texture2, paths.list2);
  write_wall_list(runtime, {paths.list1, paths.list2, paths.wall_list});
  RecordFile index(runtime, paths.patch_index);
  write_patch_index(runtime, wad, index, state.patches, &set);
  state.not_a_wad = !wad.not_a_wad().empty();

  if (game_read) {
    // The game's directory: the entries of each file of the set in turn,
    // the WAD's read as the index reads them.
    if (set.has_others()) set.find_game_lumps();
    std::vector<WadReader*> game;
    for (size_t file = 0; file < set.size(); ++file)
      game.push_back(file == set.wad() ? &wad : &set.reader(file));
    state.game = check_game(game, set.wad(), check_work(set.bytes()), [&] { runtime.poll_interrupt(); });
    if (!state.arguments.files.empty()) state.provenance = find_provenance(set, state.game->patch_names());
    leave_out_mended(asked.target, *state.game);
    state.start_up = check_set_start_up(set, *state.game, asked.target);
    read_maps(runtime, state, set);
    compare_with_old(runtime, state);
  }

  runtime.check(kCloseWad, wad_file.close());
  runtime.check(kCloseIndex, index.close());
  // A later file's TEXTURE1 replaces the WAD's: the outputs show the game's
  // textures, and say which of the WAD's own the game no longer has.
  std::optional<GameTextureList> replaced;
  if (state.game && set.has_others() && set.game().texture1 && set.game().texture1->file > set.wad()) {
    replaced = game_textures(*state.game);
    state.replaced_words = textures_replaced(runtime, state, set, *replaced);
  }
  write_outputs(runtime, state, set, png_folder, replaced ? &*replaced : nullptr);
  return 0;
}

// What the page found, for the terminal: where it was cut, and how many of
// its textures are marked.
std::vector<std::string> page_words(const std::optional<PageSummary>& page, const std::string& name) {
  std::vector<std::string> lines;
  if (!page) return lines;
  const std::string total = std::to_string(page->listed + page->left_out);
  if (page->left_out != 0 || page->not_drawn != 0) {
    lines.push_back(std::string(kPrefix) + "warning: " + shown(name) + " shows " +
                    std::to_string(page->listed - page->not_drawn) + " of " + total +
                    " textures: the rest would take more work than this WAD's size allows");
  }
  if (page->damaged != 0) {
    lines.push_back(std::string(kPrefix) + shown(name) + ": " + std::to_string(page->damaged) + " of " +
                    std::to_string(page->listed) +
                    " textures marked (missing or damaged patches); see the page");
  }
  return lines;
}

// The folder of the PNG files as the lines on standard error show it.
std::string png_folder_shown(const std::string& folder) { return shown(join(folder, "")); }

// What the PNG files came to, after the page's lines: where the limit of
// work cut them, and how many there are.
std::vector<std::string> png_words(const RunState& state) {
  std::vector<std::string> lines;
  if (!state.png_done) return lines;
  const PngSummary& png = state.png;
  if (png.cut) {
    lines.push_back(std::string(kPrefix) + "warning: the PNG files end after " +
                    std::to_string(png.written + png.no_image) + " of " + std::to_string(png.textures) +
                    " textures" + (png.last.empty() ? "" : ", with " + shown(png.last)) +
                    ": the rest would take more work than this WAD's size allows");
  }
  std::vector<std::string> notes;
  if (png.rgba != 0) notes.push_back(std::to_string(png.rgba) + " as RGBA");
  if (png.no_image != 0) {
    notes.push_back(std::to_string(png.no_image) + (png.no_image == 1 ? " texture" : " textures") +
                    " without an image");
  }
  std::string line = std::string(kPrefix) + std::to_string(png.written) + " PNG " +
                     (png.written == 1 ? "file" : "files") + " in " +
                     png_folder_shown(state.arguments.png_folder);
  for (size_t i = 0; i < notes.size(); ++i) line += (i == 0 ? " (" : "; ") + notes[i];
  lines.push_back(notes.empty() ? line : line + ")");
  if (png.flats != 0) {
    lines.push_back(std::string(kPrefix) + std::to_string(png.flats) + (png.flats == 1 ? " flat" : " flats") +
                    " as PNG files in " + png_folder_shown(join(state.arguments.png_folder, "flats")));
  }
  return lines;
}

// What the new version changed, for the terminal, after the page's lines:
// the palette once, when it changed, and the counts of the textures, then
// of the flats where any of them changed.
std::vector<std::string> compare_words(const RunState& state) {
  if (!state.comparison) return {};
  const Comparison& comparison = *state.comparison;
  const ChangeCounts& counts = comparison.counts;
  const std::string against = std::string(kPrefix) + "against " + shown(state.arguments.compare) + ": ";
  std::vector<std::string> lines;
  if (comparison.out_of_work)
    lines.push_back(std::string(kPrefix) + "warning: against " + shown(state.arguments.compare) +
                    ": not every texture is compared: the rest would take more work than the two versions' "
                    "size allows");
  if (comparison.palette_changed)
    lines.push_back(against + "the palette (PLAYPAL) changed; the textures are compared by palette index");
  auto counted = [](const ChangeCounts& of) {
    return std::to_string(of.changed) + " changed, " + std::to_string(of.added) + " added, " +
           std::to_string(of.removed) + " removed, " + std::to_string(of.renamed) + " renamed, " +
           std::to_string(of.unchanged) + " unchanged; " + std::to_string(of.regressed) + " regressed";
  };
  // The flats' counts follow the textures' where any flat is not
  // unchanged: the line stays the textures' own otherwise.
  const ChangeCounts* flats = comparison.flats ? &comparison.flats->counts : nullptr;
  const bool flats_differ =
      flats != nullptr && (flats->changed != 0 || flats->added != 0 || flats->removed != 0 ||
                           flats->renamed != 0 || flats->regressed != 0);
  lines.push_back(against + counted(counts) + (flats_differ ? "; flats: " + counted(*flats) : "") +
                  (state.page ? ", see the page" : ""));
  return lines;
}

// Where the listing was cut, for the terminal.
std::vector<std::string> listing_words(const std::optional<ListingCut>& cut, const std::string& name) {
  if (!cut) return {};
  return {std::string(kPrefix) + "warning: " + shown(name) + " lists " + std::to_string(cut->listed) +
          " of " + std::to_string(cut->of) +
          " textures: the rest would take more work than this WAD's size allows"};
}

int run_command(Runtime& runtime, RunState& state) {
  // Before anything is written, standard error included, whatever the run
  // does: a misuse, the help and the version too.
  state.wad_path = wad_to_read(state.arguments, runtime.file_system());
  refuse_shared_streams(runtime, kSharedStreams, run_files(state.wad_path, state.paths, state.arguments));
  name_ignored(runtime, state.arguments);
  switch (state.arguments.action) {
    case Arguments::Action::help:
      help(runtime);
      return 0;
    case Arguments::Action::version:
      runtime.check(kVersion, runtime.writeln("keldrave " KELDRAVE_VERSION));
      return 0;
    case Arguments::Action::misused:
      runtime.warn(misuse_words(state.arguments));
      usage(runtime);
      return kUsageStatus;
    case Arguments::Action::index:
      break;
  }
  return index_wad(runtime, state);
}

}  // namespace

void read_error_stop(Runtime& runtime) {
  runtime.writeln_regardless("Error reading DOOM.WAD");
  runtime.stop(kReadErrorStatus);
}

int run(const std::vector<std::string>& args, FileSystem& fs, Console& console) {
  Runtime runtime(fs, console);
  return run(args, runtime);
}

RunEnd run_to_end(Runtime& runtime, const std::function<int()>& part, const std::string& wad,
                  bool text_only) {
  RunEnd end;
  std::vector<std::string>& words = end.words;
  try {
    try {
      try {
        end.status = part();
      } catch (const Unreadable& unreadable) {
        add_unreadable_words(unreadable, wad, runtime.file_system(), words);
        read_error_stop(runtime);
      }
    } catch (const std::bad_alloc&) {
      // Whatever a WAD claims, the run needs little memory; should an
      // allocation fail all the same, it ends as a runtime error.
      runtime.record_failure({code_from_errno(ENOMEM), Operation::allocate, {}});
      runtime.check(kOutOfMemory);
    }
  } catch (const Stop& stop) {
    end.status = stop.status;
    if (stop.failure && !cut_off_on_purpose(text_only, stop.failure->code)) {
      words.push_back(failure_words(*stop.failure, runtime.file_system()));
    }
    if (end.status == kInterruptStatus) words.push_back(std::string(kPrefix) + "interrupted");
  }
  // A run that went well but whose last text cannot go out has failed, with
  // nowhere left to say so but the status and standard error.
  try {
    if (Failure last = runtime.write_out_at_end(); end.status == 0 && last.code != 0) {
      end.status = last.code;
      if (!cut_off_on_purpose(text_only, last.code))
        words.push_back(failure_words(last, runtime.file_system()));
    }
  } catch (const Stop& stop) {  // Ctrl-C while the last text waited
    end.status = stop.status;
    words.push_back(std::string(kPrefix) + "interrupted");
  }
  return end;
}

int run(const std::vector<std::string>& args, Runtime& runtime) {
  RunState state(parse_arguments(args));
  const Arguments::Action action = state.arguments.action;
  const bool text_only = action == Arguments::Action::help || action == Arguments::Action::version;
  RunEnd end = run_to_end(
      runtime, [&] { return run_command(runtime, state); }, state.wad_path, text_only);
  // After the transcript's last line: the warnings of the WAD and its
  // patches, the textures on which the game would stop, the page's lines,
  // then the stop.
  std::vector<std::string> lines;
  if (state.not_a_wad) lines.push_back(not_a_wad_warning(state.wad_path));
  std::vector<std::string> patch_lines = patch_warning_words(state.patches, state.wad_path);
  lines.insert(lines.end(), patch_lines.begin(), patch_lines.end());
  if (!state.replaced_words.empty())
    lines.push_back(std::string(kPrefix) + "warning: " + state.replaced_words);
  if (state.game) {
    const std::vector<std::string> game_lines = game_stop_words(*state.game);
    lines.insert(lines.end(), game_lines.begin(), game_lines.end());
    const std::vector<std::string> cut_lines = checks_cut_words(*state.game);
    lines.insert(lines.end(), cut_lines.begin(), cut_lines.end());
  }
  if (state.start_up) {
    const std::vector<std::string> start_lines = start_up_stop_words(state.start_up->checks);
    lines.insert(lines.end(), start_lines.begin(), start_lines.end());
  }
  if (state.maps) {
    const std::vector<std::string> map_lines = map_words(*state.maps);
    lines.insert(lines.end(), map_lines.begin(), map_lines.end());
  }
  const std::vector<std::string> page = page_words(state.page, state.arguments.gallery);
  lines.insert(lines.end(), page.begin(), page.end());
  if (state.drawn && state.maps && !state.maps->maps().empty())
    lines.push_back(drawn_words(*state.drawn, drawn_kinds(state.arguments.target)));
  const std::vector<std::string> compared = compare_words(state);
  lines.insert(lines.end(), compared.begin(), compared.end());
  const std::vector<std::string> png = png_words(state);
  lines.insert(lines.end(), png.begin(), png.end());
  const std::vector<std::string> listing = listing_words(state.listing_cut, state.arguments.listing);
  lines.insert(lines.end(), listing.begin(), listing.end());
  lines.insert(lines.end(), end.words.begin(), end.words.end());
  if (end.status != 0 && state.png_begun && !state.png_done) {
    lines.push_back(std::string(kPrefix) + std::to_string(state.png.written) + " PNG " +
                    (state.png.written == 1 ? "file was" : "files were") + " written in " +
                    png_folder_shown(state.arguments.png_folder) + " before the stop");
  }
  if (end.status != 0 && state.indexing) {
    OutputFiles outputs = state.arguments.no_index ? OutputFiles{} : state.paths.files();
    if (runtime.file_outcomes().count(state.arguments.gallery) != 0)
      outputs.results.push_back(state.arguments.gallery);
    if (runtime.file_outcomes().count(state.png.writing) != 0) outputs.results.push_back(state.png.writing);
    if (runtime.file_outcomes().count(state.arguments.listing) != 0)
      outputs.results.push_back(state.arguments.listing);
    if (!outputs.results.empty()) lines.push_back(files_left_words(outputs, runtime.file_outcomes()));
  }
  try {
    // The progress line of the PNG files that a stop left open ends first.
    if (state.png.line_open && !lines.empty()) runtime.warn_text("\n");
    for (const std::string& line : lines) runtime.warn(line);
  } catch (const Stop& stop) {  // Ctrl-C while standard error waited
    end.status = stop.status;
    runtime.warn_at_end(std::string(kPrefix) + "interrupted");
  }
  return end.status;
}

std::vector<NamedPlace> all_places() {
  std::vector<NamedPlace> places(kNamedPlaces.begin(), kNamedPlaces.end());
  for (auto part : {texture_list_places(), wall_list_places(), patch_index_places(), gallery_places(),
                    listing_places()}) {
    places.insert(places.end(), part.begin(), part.end());
  }
  return places;
}

}  // namespace keldrave
