// The gallery page as another tool reads it, for the tests: the top line,
// and per texture its name, its image decoded (stb_image, from the same
// libstb-dev as the encoder) and its marks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/png.h"
#include "testing/png_file.h"

namespace keldrave {

struct PageFigure {
  std::string name;  // data-texture, as written
  int width = 0;     // the <img>'s attributes; 0 without an image
  int height = 0;
  std::optional<Image> image;      // the PNG of its src, decoded to 8-bit RGBA
  // The small picture in its caption where the index records another lump
  // than the game draws (img class "index"), decoded; none without one.
  std::optional<Image> index_image;
  std::vector<std::string> marks;  // the text of each mark
  std::string caption;             // the <figcaption>, as written
  // What the game's rules find, as its labels give it: "medusa 31;
  // see-through 0-63,70" ("clean" for none; empty when not checked).
  std::string checks;
  // The columns over its image, the same way: "medusa 31; see-through 0-63,70".
  std::string overlay;
};

struct GalleryPage {
  std::string summary;  // the top line's text, tags left out
  int64_t marked = -1;
  std::string kinds;  // the line of the kinds' counts, tags left out
  std::vector<PageFigure> figures;
  // The line of the target and the start-up, tags left out, and the
  // figures of the flats (name: data-flat).
  std::string target;
  std::vector<PageFigure> flats;
};

GalleryPage read_gallery_page(const std::string& html);

// The image that rows of characters stand for in the colours of
// playpal_lump() (testing/wad_builder.h): '.' transparent, any other
// character the colour of its code.
Image image_of(const std::vector<std::string>& rows);
// The rows of characters of an image in those colours; '?' for a pixel of
// another colour.
std::vector<std::string> rows_of(const Image& image);

}  // namespace keldrave
