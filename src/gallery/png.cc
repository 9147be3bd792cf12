#include "gallery/png.h"

#include <algorithm>
#include <cstdlib>

#ifdef KELDRAVE_WITH_ZLIB
#include <zlib.h>

namespace {

// zlib's deflate at its fastest level in place of stb's own, where the
// build has zlib: on the wall textures of a Freedoom WAD it takes a third of
// the time for pages a sixth smaller. stb hands it the image's filtered rows
// and frees what it gives with free().
[[maybe_unused]] unsigned char* zlib_deflate(unsigned char* data, int size, int* deflated_size,
                                             int /*quality*/) {
  uLongf bound = compressBound(static_cast<uLong>(size));
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): stb releases it with free()
  auto* deflated = static_cast<unsigned char*>(std::malloc(bound));
  if (deflated == nullptr ||
      compress2(deflated, &bound, data, static_cast<uLong>(size), Z_BEST_SPEED) != Z_OK) {
    std::free(deflated);  // NOLINT(cppcoreguidelines-no-malloc): allocated above
    return nullptr;
  }
  *deflated_size = static_cast<int>(bound);
  return deflated;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS zlib_deflate
#endif

// The encoder's functions are compiled here, once, and stay private to this
// file; it writes to memory only. clang-tidy's analyzer sees their
// declarations only: it checks keldrave's code, not stb's.
#ifndef __clang_analyzer__
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#endif
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace keldrave {
namespace {

void append(void* context, void* data, int size) {
  auto* png = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  png->insert(png->end(), bytes, bytes + std::max(size, 0));
}

}  // namespace

Image coloured(const IndexedImage& image, const Palette& palette) {
  Image out{image.width, image.height, std::vector<uint8_t>(4 * image.indices.size(), 0)};
  for (size_t i = 0; i < image.indices.size(); ++i) {
    if (image.opaque[i] == 0) continue;
    const size_t colour = 3 * size_t{image.indices[i]};
    uint8_t* pixel = out.rgba.data() + 4 * i;
    pixel[0] = palette.rgb[colour];
    pixel[1] = palette.rgb[colour + 1];
    pixel[2] = palette.rgb[colour + 2];
    pixel[3] = 255;
  }
  return out;
}

std::vector<uint8_t> png_of(const IndexedImage& indexed, const Palette& palette) {
  const Image image = coloured(indexed, palette);
  // Rows of palette colours gain nothing from PNG's filters, which predict
  // smooth changes: unfiltered, the pages of the Freedoom WADs are the
  // smallest, and made the fastest.
  stbi_write_force_png_filter = 0;
  std::vector<uint8_t> png;
  stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), 4 * image.width);
  return png;
}

}  // namespace keldrave
