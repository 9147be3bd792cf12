/*
 * Picks the WAD path or an option from the arguments and runs the matching action. A full run
 * opens the WAD twice, makes the texture lists, merges them and then indexes the patches, passing
 * the same file variables from phase to phase. Every ending, success included, throws Stop, so the
 * buffered console text goes out in one place and the status comes from there.
 */
#include "driver/run.h"

#include "driver/io.h"
#include "patches/patch_index.h"
#include "textures/merge.h"
#include "textures/texture_lists.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

// The cast matters where char is signed: bytes from 128 up would otherwise be negative and count
// as blank.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

void usage(Io& io) {
  io.writeln("ERROR: Unable to open DOOM.WAD");
  // Checking after each line ends the run at the first one that standard output cannot take.
  io.check(Site::kUsageLine1);
  io.writeln();
  io.check(Site::kUsageLine2);
  io.writeln("format:  KELDRAVE <filename>");
  io.check(Site::kUsageLine3);
  io.writeln("  where <filename> specifies DOOM.WAD");
  io.check(Site::kUsageLine4);
  io.writeln("  ex: KELDRAVE C:\\GAMES\\DOOM\\DOOM.WAD");
  io.check(Site::kUsageLine5);
}

void help(Io& io) {
  io.writeln("keldrave builds index files for the wall textures and wall patches of a Doom WAD.");
  io.writeln();
  io.writeln("format:  KELDRAVE <filename>");
  io.writeln("  where <filename> is the WAD to read; without it, DOOM.WAD in the current directory");
  io.writeln();
  io.writeln("Writes into the current directory:");
  io.writeln("  WALLLIST.DAT  16 bytes per texture of TEXTURE1 and TEXTURE2, in name order:");
  io.writeln("                name, definition offset, width, height, patch count, mark");
  io.writeln("  PATCINDX.DAT  8 bytes per patch name of PNAMES, in its order: offset, size");
  io.writeln("The WAD is only read.");
  io.writeln();
  io.writeln("Exit status: 0 done; 1 the WAD could not be opened or read;");
  io.writeln("255 interrupted; any other value the code of a runtime error.");
  io.check(Site::kHelp);
}

void whole_run(Io& io, const std::string& path) {
  Wad wad;
  FileVar OUTF, TX1, TX2;
  Io::bind(wad.IWAD, path);
  Io::bind(wad.TIWAD, path);
  // Read only, so the WAD needs no write access and the file system refuses to create an output
  // file over it.
  io.FILEMODE = 0;
  io.open_for_reading(wad.IWAD, 1);
  io.open_for_reading(wad.TIWAD, 1);
  // One test covers both opens, as a success does not clear the other's code. Taking the code also
  // lets the usage lines print, which INOUTRES would otherwise silence.
  if (io.take_status() != 0) {
    usage(io);
    Io::stop(kUsageStatus);
  }
  io.FILEMODE = 2;

  texture_phase_1(io, wad, OUTF);
  texture_phase_2(io, wad, OUTF);
  MERGELISTS(io, wad.buffer, TX1, TX2, OUTF);
  READPATCHES(io, wad, OUTF);

  io.close(wad.IWAD);
  io.check(Site::kCloseWad);
  io.close(OUTF);
  io.check(Site::kClosePatchIndex);
}

}  // namespace

std::string wad_path(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    size_t first = 0;
    size_t end = arg.size();
    while (first < end && is_blank(arg[first])) ++first;
    while (end > first && is_blank(arg[end - 1])) --end;
    // The first argument that is not all blanks wins, trimmed; later ones are ignored, so --help
    // counts only in that place.
    if (first < end) return arg.substr(first, end - first);
  }
  return "DOOM.WAD";
}

int run(const std::vector<std::string>& args, FileSystem& fs, Console& console) {
  // Declared outside the try block so that the handler can still write out its buffer.
  Io io(fs, console);
  try {
    std::string path = wad_path(args);
    if (path == "-h" || path == "--help") {
      help(io);
    } else if (path == "--version") {
      io.writeln("keldrave " KELDRAVE_VERSION);
      io.check(Site::kVersion);
    } else {
      whole_run(io, path);
    }
    Io::stop(0);
  } catch (const Stop& stop) {
    io.write_out_at_stop();
    return stop.status;
  }
}

}  // namespace keldrave
