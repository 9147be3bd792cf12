#include "app/run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>

#include "app/explain.h"
#include "fs/error_code.h"
#include "gallery/gallery.h"
#include "io/file.h"
#include "io/record_file.h"
#include "io/runtime.h"
#include "patches/patch_index.h"
#include "textures/texture_list.h"
#include "textures/wall_list.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

constexpr uint16_t kRunPart = 1;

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
  X(kOutOfMemory, 0xA0)
KELDRAVE_DEFINE_PLACES(kRunPart, KELDRAVE_RUN_PLACES);

static_assert(all_differ(std::array{kRunPart, kTextureListPart, kWallListPart, kPatchIndexPart,
                                    kGalleryPart}),
              "two parts of the program share a number");

// The files a run writes, named here only.
const std::string kList1 = "TEXTURE1.DAT";
const std::string kList2 = "TEXTURE2.DAT";
const std::string kWallList = "WALLLIST.DAT";
const std::string kPatchIndex = "PATCINDX.DAT";
const OutputFiles kOutputs = {{kList1, kList2}, {kWallList, kPatchIndex}};

// --- The gallery option: "--gallery FILE", "-g FILE" or "--gallery=FILE",
// taken from the front of the arguments, before the WAD path.
struct GalleryOption {
  std::string file;                // empty: no gallery
  std::string named_without_file;  // the option, when no file follows it
};

GalleryOption take_gallery_option(std::vector<std::string>& args) {
  GalleryOption option;
  if (args.empty()) return option;
  const std::string first = args.front();
  size_t taken = 0;
  if (first.starts_with("--gallery=")) {
    option.file = first.substr(first.find('=') + 1);
    taken = 1;
  } else if (first == "--gallery" || first == "-g") {
    if (args.size() > 1) option.file = args[1];
    taken = std::min<size_t>(2, args.size());
  }
  if (taken != 0 && option.file.empty()) option.named_without_file = first;
  args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(taken));
  return option;
}
// --- end of the gallery option

bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The argument without the blanks and control characters at its ends.
std::string trimmed(const std::string& arg) {
  size_t first = 0;
  size_t end = arg.size();
  while (first < end && is_blank(arg[first])) ++first;
  while (end > first && is_blank(arg[end - 1])) --end;
  return arg.substr(first, end - first);
}

// Arguments after the WAD path are ignored, and named on standard error.
void name_ignored(Runtime& runtime, const std::vector<std::string>& args) {
  bool path_seen = false;
  for (const std::string& arg : args) {
    std::string word = trimmed(arg);
    if (word.empty()) continue;
    if (path_seen) runtime.warn(std::string(kPrefix) + "ignoring " + shown(word));
    path_seen = true;
  }
}

void usage(Runtime& runtime) {
  runtime.check(kUsageLine1, runtime.writeln("ERROR: Unable to open DOOM.WAD"));
  runtime.check(kUsageLine2, runtime.writeln());
  runtime.check(kUsageLine3, runtime.writeln("format:  KELDRAVE <filename>"));
  runtime.check(kUsageLine4, runtime.writeln("  where <filename> specifies DOOM.WAD"));
  runtime.check(kUsageLine5, runtime.writeln(R"(  ex: KELDRAVE C:\GAMES\DOOM\DOOM.WAD)"));
}

void help(Runtime& runtime) {
  constexpr const char* kHelpLines[] = {
      "keldrave builds index files for the wall textures and wall patches of a Doom WAD.",
      "",
      "format:  KELDRAVE <filename>",
      "  where <filename> is the WAD to read; without it, DOOM.WAD in the current directory",
      "",
      "Writes into the current directory:",
      "  WALLLIST.DAT  16 bytes per texture of TEXTURE1 and TEXTURE2, in name order:",
      "                name, definition offset, width, height, patch count, mark",
      "  PATCINDX.DAT  8 bytes per patch name of PNAMES, in its order: offset, size",
      "The WAD is only read.",
      "",
      "Exit status: 0 done; 1 the WAD could not be opened or read;",
      "255 interrupted; any other value the code of a runtime error.",
      "",
      "  -g FILE, --gallery FILE, --gallery=FILE",
      "               after the index, write FILE: an HTML page that shows every wall",
      "               texture of WALLLIST.DAT, drawn from the index and the WAD",
      "  -h, --help   this text",
      "  --version    the version of keldrave",
      "More in the manual page: man keldrave",
  };
  for (const char* line : kHelpLines) runtime.writeln(line).left_pending();
  runtime.check(kHelp);
}

// The four phases, one after the other; each leaves only files behind.
// indexing is set once the WAD is open and the files are about to be made.
int index_wad(Runtime& runtime, const std::vector<std::string>& args, const std::string& gallery,
              bool& indexing) {
  const std::string path = wad_path(args);
  const bool path_given =
      std::any_of(args.begin(), args.end(), [](const std::string& arg) { return !trimmed(arg).empty(); });
  InputFile wad_file(runtime, path);
  wad_file.open().left_pending();  // taken here: the usage text answers it
  if (Failure failure = runtime.take_failure(); failure.code != 0) {
    for (const std::string& line :
         open_failure_words(path, path_given, failure.code, runtime.file_system())) {
      runtime.warn(line);
    }
    usage(runtime);
    return kUsageStatus;
  }
  indexing = true;
  if (!gallery.empty()) refuse_page_over(runtime, gallery, path, {kList1, kList2, kWallList, kPatchIndex});
  WadReader wad(runtime, wad_file);
  write_texture_list(runtime, wad, TextureLump::texture1, kList1);
  write_texture_list(runtime, wad, TextureLump::texture2, kList2);
  write_wall_list(runtime, {kList1, kList2, kWallList});
  RecordFile index(runtime, kPatchIndex);
  write_patch_index(runtime, wad, index);

  runtime.check(kCloseWad, wad_file.close());
  runtime.check(kCloseIndex, index.close());
  if (!gallery.empty()) write_gallery(runtime, {path, kWallList, kPatchIndex, gallery});
  return 0;
}

int run_command(Runtime& runtime, const std::vector<std::string>& args, const GalleryOption& gallery,
                bool& indexing) {
  if (!gallery.named_without_file.empty()) {
    runtime.warn(std::string(kPrefix) + shown(gallery.named_without_file) +
                 " needs the name of the page's file after it");
    usage(runtime);
    return kUsageStatus;
  }
  name_ignored(runtime, args);
  std::string path = wad_path(args);
  if (path == "-h" || path == "--help") {
    help(runtime);
    return 0;
  }
  if (path == "--version") {
    runtime.check(kVersion, runtime.writeln("keldrave " KELDRAVE_VERSION));
    return 0;
  }
  return index_wad(runtime, args, gallery.file, indexing);
}

}  // namespace

std::string wad_path(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (std::string word = trimmed(arg); !word.empty()) return word;
  }
  return "DOOM.WAD";
}

void read_error_stop(Runtime& runtime) {
  runtime.writeln_regardless("Error reading DOOM.WAD");
  runtime.stop(kReadErrorStatus);
}

int run(const std::vector<std::string>& args, FileSystem& fs, Console& console) {
  Runtime runtime(fs, console);
  return run(args, runtime);
}

int run(const std::vector<std::string>& all_args, Runtime& runtime) {
  FileSystem& fs = runtime.file_system();
  std::vector<std::string> args = all_args;
  const GalleryOption gallery = take_gallery_option(args);
  int status = 0;
  bool indexing = false;
  std::vector<std::string> words;  // for standard error, once the run has ended
  try {
    try {
      try {
        status = run_command(runtime, args, gallery, indexing);
      } catch (const Unreadable& unreadable) {
        words.push_back(std::string(kPrefix) + shown(wad_path(args)) + unreadable.what);
        if (const Failure& failure = runtime.pending_failure(); failure.code != 0) {
          words.push_back(failure_words(failure, fs));
        }
        if (!unreadable.hint.empty()) words.push_back(std::string(kPrefix) + unreadable.hint);
        read_error_stop(runtime);
      }
    } catch (const std::bad_alloc&) {
      // Whatever a WAD claims, the run needs little memory; should an
      // allocation fail all the same, it ends as a runtime error.
      runtime.record_failure({code_from_errno(ENOMEM), Operation::allocate, {}});
      runtime.check(kOutOfMemory);
    }
  } catch (const Stop& stop) {
    status = stop.status;
    if (stop.failure) words.push_back(failure_words(*stop.failure, fs));
  }
  // A run that went well but whose last text cannot go out has failed, with
  // nowhere left to say so but the status and standard error.
  if (Failure last = runtime.write_out_at_end(); status == 0 && last.code != 0) {
    status = last.code;
    words.push_back(failure_words(last, fs));
  }
  if (status != 0 && indexing) {
    OutputFiles outputs = kOutputs;
    if (runtime.made().count(gallery.file) != 0) outputs.results.push_back(gallery.file);
    words.push_back(files_left_words(outputs, runtime.made()));
  }
  for (const std::string& line : words) runtime.warn(line);
  return status;
}

}  // namespace keldrave
