#include "testing/png_file.h"

#include <algorithm>
#include <cstddef>

// stb_image's functions, private to this file. clang-tidy's analyzer sees
// their declarations only: it checks keldrave's code, not stb's.
#ifndef __clang_analyzer__
#define STB_IMAGE_IMPLEMENTATION
#endif
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace keldrave {

std::optional<Image> decoded_png_as_stored(std::span<const uint8_t> png) {
  int width = 0;
  int height = 0;
  int channels = 0;
  uint8_t* pixels =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  Image image{width, height, std::vector<uint8_t>(pixels, pixels + size_t{4} * width * height)};
  stbi_image_free(pixels);
  return image;
}

std::optional<Image> decoded_png(std::span<const uint8_t> png) {
  std::optional<Image> image = decoded_png_as_stored(png);
  if (!image) return image;
  for (size_t at = 0; at < image->rgba.size(); at += 4) {
    if (image->rgba[at + 3] == 0) std::fill_n(image->rgba.begin() + static_cast<std::ptrdiff_t>(at), 3, 0);
  }
  return image;
}

std::string keldrave_png_start() {
  const std::string text = std::string("tEXtSoftware") + '\0' + "keldrave " KELDRAVE_VERSION;
  const auto length = static_cast<char>(text.size() - 4);
  return std::string("\x89PNG\r\n\x1A\n", 8) + std::string("\0\0\0\x0DIHDR", 8) +
         std::string("\0\0\0\x01\0\0\0\x01\x08\x03\0\0\0", 13) + std::string("CRC!") +
         std::string("\0\0\0", 3) + length + text;
}

}  // namespace keldrave
