// The PNG files of --png: every wall texture of WALLLIST.DAT as a file of
// its name (png_export/file_names.h) in a folder, the picture of the page,
// each composed once for both by the pass of gallery/gallery.h.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "io/file.h"

namespace keldrave {

// A texture's PNG file: its path, and its name in the folder.
struct TextureFile {
  std::string path;
  std::string name;
};

// What the PNG files of the textures came to, kept up to date as they are
// written, so that a stop can say how far they went.
struct PngSummary {
  uint64_t textures = 0;   // the records of WALLLIST.DAT
  uint64_t written = 0;    // files written and closed
  uint64_t rgba = 0;       // of those, the ones in red, green, blue and alpha
  uint64_t no_image = 0;   // textures with nothing to draw: no file
  bool cut = false;        // ended by the limit of work, before the last texture
  std::string last;        // the last file written
  std::string writing;     // the file being written; empty between files
  bool line_open = false;  // the progress line waits for its end
  uint64_t flats = 0;      // flats written as files into the folder's flats/
};

// Every texture of WALLLIST.DAT as a PNG file in a folder, the picture of
// the page, each composed once for both.
struct PngExport {
  std::string folder;  // as the user gave it
  // Called with every file before the first is made: the run's checks, and
  // where each is looked up.
  std::function<void(const std::vector<TextureFile>&)> before_writing;
  PngSummary& summary;
  // Called with every flat's file (in the folder's flats/, named as the
  // textures are) before the first texture's file is made (up_front), and
  // again before the first flat's; without it, no flat is written.
  std::function<void(const std::vector<TextureFile>&, bool up_front)> before_flats = {};
};

// A texture's PNG file, written whole in one call.
class ImageFile : public File {
 public:
  using File::File;

  // Makes the file, or cuts an existing PNG file of keldrave, or an empty
  // file, to length 0; any other is refused.
  MayFail create();
  // The file as a part first, its mark last. Once the mark is written the
  // file is whole (FileOutcome::whole), until a close that fails.
  MayFail write(std::span<const uint8_t> png);

 private:
  // Gives whether the bytes went out whole; records the failure otherwise,
  // with how many bytes of the file's size went out.
  bool put(size_t at, std::span<const uint8_t> bytes, size_t file_size);
};

}  // namespace keldrave
