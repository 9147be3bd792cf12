#include "app/run.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <new>

#include "fs/error_code.h"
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

static_assert(all_differ(std::array{kRunPart, kTextureListPart, kWallListPart, kPatchIndexPart}),
              "two parts of the program share a number");

bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The argument without the blanks and control characters at its ends.
std::string trimmed(const std::string& arg) {
  size_t first = 0;
  size_t end = arg.size();
  while (first < end && is_blank(arg[first])) ++first;
  while (end > first && is_blank(arg[end - 1])) --end;
  return arg.substr(first, end - first);
}

// Arguments after the WAD path are ignored, and named on standard error,
// control characters escaped.
void name_ignored(Runtime& runtime, const std::vector<std::string>& args) {
  bool path_seen = false;
  for (const std::string& arg : args) {
    std::string word = trimmed(arg);
    if (word.empty()) continue;
    if (path_seen) {
      std::string shown;
      for (char c : word) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
          std::array<char, 8> escaped{};
          std::snprintf(escaped.data(), escaped.size(), "\\x%02X", byte);
          shown += escaped.data();
        } else {
          shown += c;
        }
      }
      runtime.warn("keldrave: ignoring " + shown);
    }
    path_seen = true;
  }
}

void usage(Runtime& runtime) {
  runtime.writeln("ERROR: Unable to open DOOM.WAD");
  runtime.check(kUsageLine1);
  runtime.writeln();
  runtime.check(kUsageLine2);
  runtime.writeln("format:  KELDRAVE <filename>");
  runtime.check(kUsageLine3);
  runtime.writeln("  where <filename> specifies DOOM.WAD");
  runtime.check(kUsageLine4);
  runtime.writeln(R"(  ex: KELDRAVE C:\GAMES\DOOM\DOOM.WAD)");
  runtime.check(kUsageLine5);
}

void help(Runtime& runtime) {
  runtime.writeln("keldrave builds index files for the wall textures and wall patches of a Doom WAD.");
  runtime.writeln();
  runtime.writeln("format:  KELDRAVE <filename>");
  runtime.writeln("  where <filename> is the WAD to read; without it, DOOM.WAD in the current directory");
  runtime.writeln();
  runtime.writeln("Writes into the current directory:");
  runtime.writeln("  WALLLIST.DAT  16 bytes per texture of TEXTURE1 and TEXTURE2, in name order:");
  runtime.writeln("                name, definition offset, width, height, patch count, mark");
  runtime.writeln("  PATCINDX.DAT  8 bytes per patch name of PNAMES, in its order: offset, size");
  runtime.writeln("The WAD is only read.");
  runtime.writeln();
  runtime.writeln("Exit status: 0 done; 1 the WAD could not be opened or read;");
  runtime.writeln("255 interrupted; any other value the code of a runtime error.");
  runtime.writeln();
  runtime.writeln("  -h, --help   this text");
  runtime.writeln("  --version    the version of keldrave");
  runtime.writeln("More in the manual page: man keldrave");
  runtime.check(kHelp);
}

// The four phases, one after the other; each leaves only files behind.
int index_wad(Runtime& runtime, const std::string& path) {
  WadFile wad_file(runtime, path);
  wad_file.open();
  if (runtime.take_status() != 0) {
    usage(runtime);
    return kUsageStatus;
  }
  WadReader wad(runtime, wad_file);
  write_texture_list(runtime, wad, TextureLump::texture1);
  write_texture_list(runtime, wad, TextureLump::texture2);
  write_wall_list(runtime);
  RecordFile index(runtime, "PATCINDX.DAT");
  write_patch_index(runtime, wad, index);

  wad_file.close();
  runtime.check(kCloseWad);
  index.close();
  runtime.check(kCloseIndex);
  return 0;
}

int run_command(Runtime& runtime, const std::vector<std::string>& args) {
  name_ignored(runtime, args);
  std::string path = wad_path(args);
  if (path == "-h" || path == "--help") {
    help(runtime);
    return 0;
  }
  if (path == "--version") {
    runtime.writeln("keldrave " KELDRAVE_VERSION);
    runtime.check(kVersion);
    return 0;
  }
  return index_wad(runtime, path);
}

}  // namespace

std::string wad_path(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (std::string word = trimmed(arg); !word.empty()) return word;
  }
  return "DOOM.WAD";
}

int run(const std::vector<std::string>& args, FileSystem& fs, Console& console, WriteMode write_mode) {
  Runtime runtime(fs, console, write_mode);
  int status = 0;
  try {
    try {
      status = run_command(runtime, args);
    } catch (const std::bad_alloc&) {
      // Whatever a WAD claims, the run needs little memory; should an
      // allocation fail all the same, it ends as a runtime error.
      runtime.record_failure(code_from_errno(ENOMEM));
      runtime.check(kOutOfMemory);
    }
  } catch (const Stop& stop) {
    status = stop.status;
  }
  // A run that went well but whose last text cannot go out has failed, with
  // nowhere left to say so but the status.
  int code = runtime.write_out_at_end();
  return status == 0 && code != 0 ? code : status;
}

}  // namespace keldrave
