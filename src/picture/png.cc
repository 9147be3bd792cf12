#include "picture/png.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#ifdef KELDRAVE_WITH_ZLIB
#include <zlib.h>
#else
// stb's deflate is compiled here, once, and stays private to this file;
// it writes to memory only. clang-tidy's analyzer sees its declarations
// only: it checks keldrave's code, not stb's.
#ifndef __clang_analyzer__
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#endif
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#ifdef __clang_analyzer__
// Declared by the implementation alone.
unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);
#endif
#endif

namespace keldrave {
namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// IHDR's length (13) and type: the same in every PNG.
constexpr std::array<uint8_t, 8> kHeaderStart = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
constexpr size_t kTextAt = kSignature.size() + 12 + 13;  // after IHDR's length, type, data and CRC
// The keyword, its NUL, and the start of the text that names keldrave.
constexpr std::string_view kTextMark{"Software\0keldrave ", 18};
constexpr std::string_view kVersion = KELDRAVE_VERSION;
static_assert(kKeldravePngMarkBytes == kTextAt + 8 + kTextMark.size());
// What follows the version in the text: a file is a part until its last
// write puts the whole file's end of the text, and the chunk's CRC, over it
// in place, with blanks for the word.
constexpr std::string_view kPartialEnd = " partial";
constexpr std::string_view kWholeEnd = "        ";
static_assert(kPartialEnd.size() == kWholeEnd.size());
// The end of the tEXt chunk of the mark: its text, then its CRC.
constexpr size_t kMarkEnd = kPngWholeMarkAt + kWholeEnd.size() + 4;

constexpr uint8_t kColourTypePalette = 3;
constexpr uint8_t kColourTypeRgba = 6;

#ifndef KELDRAVE_WITH_ZLIB
constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();
#endif

// The CRC-32 of PNG's chunks (and zlib's): zlib's own where the build has
// it, several bytes a step; a byte a step here where it does not.
uint32_t crc32_of(std::span<const uint8_t> bytes) {
#ifdef KELDRAVE_WITH_ZLIB
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
#else
  uint32_t c = 0xFFFFFFFFU;
  for (uint8_t byte : bytes) c = kCrcTable[(c ^ byte) & 0xFFU] ^ (c >> 8);
  return c ^ 0xFFFFFFFFU;
#endif
}

uint32_t big_endian(std::span<const uint8_t> bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// A PNG file, written chunk by chunk.
class PngWriter {
 public:
  PngWriter() { bytes_.assign(kSignature.begin(), kSignature.end()); }

  void begin(std::string_view type) {
    chunk_at_ = bytes_.size();
    put32(0);  // the length, known at end()
    bytes_.insert(bytes_.end(), type.begin(), type.end());
  }
  void put(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  void put(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void put8(uint8_t value) { bytes_.push_back(value); }
  void put32(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
  }
  // Appends the zlib stream of the data; false when memory ran short.
  bool put_deflated(std::vector<uint8_t>& data);
  void end() {
    const size_t length = bytes_.size() - chunk_at_ - 8;
    for (int i = 0; i < 4; ++i) bytes_[chunk_at_ + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    put32(crc32_of(std::span(bytes_).subspan(chunk_at_ + 4)));
  }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  size_t chunk_at_ = 0;
};

#ifdef KELDRAVE_WITH_ZLIB
// One deflate stream per thread, reset for each image: a stream of its own
// for each would allocate and free zlib's quarter of a megabyte of tables
// every time.
class Deflater {
 public:
  Deflater() : ready_(deflateInit2(&stream_, kLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK) {}
  ~Deflater() {
    if (ready_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Deflates the data into `out`, which has room for deflateBound() bytes;
  // the count written, or nothing when memory ran short.
  std::optional<size_t> deflate_into(std::span<uint8_t> data, std::span<uint8_t> out) {
    if (!ready_ || deflateReset(&stream_) != Z_OK) return std::nullopt;
    stream_.next_in = data.data();
    stream_.avail_in = static_cast<uInt>(data.size());
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return std::nullopt;
    return out.size() - stream_.avail_out;
  }
  uLong bound(size_t size) { return deflateBound(&stream_, static_cast<uLong>(size)); }

 private:
  // Level 2 of 9: on the wall textures of the Freedoom WADs, twice as fast
  // as the default level for a page 5 % larger.
  static constexpr int kLevel = 2;
  z_stream stream_{};
  bool ready_ = false;
};

bool PngWriter::put_deflated(std::vector<uint8_t>& data) {
  thread_local Deflater deflater;
  const size_t at = bytes_.size();
  bytes_.resize(at + deflater.bound(data.size()));
  const std::optional<size_t> size = deflater.deflate_into(data, std::span(bytes_).subspan(at));
  if (!size) return false;
  bytes_.resize(at + *size);
  return true;
}
#else
bool PngWriter::put_deflated(std::vector<uint8_t>& data) {
  int size = 0;
  // stb's own default level for PNG files.
  unsigned char* deflated = stbi_zlib_compress(data.data(), static_cast<int>(data.size()), &size, 8);
  if (deflated == nullptr) return false;
  bytes_.insert(bytes_.end(), deflated, deflated + size);
  std::free(deflated);  // NOLINT(cppcoreguidelines-no-malloc): stb allocates it with malloc()
  return true;
}
#endif

// Which of the 256 indices the image's opaque pixels use.
std::array<bool, Palette::kColours> used_indices(const IndexedImage& image, bool& transparent) {
  std::array<bool, Palette::kColours> used{};
  transparent = false;
  for (size_t i = 0; i < image.indices.size(); ++i) {
    if (image.opaque[i] != 0) {
      used[image.indices[i]] = true;
    } else {
      transparent = true;
    }
  }
  return used;
}

// The rows of the image, each after its filter byte: 0, none. Palette art
// gains nothing from PNG's filters, which predict smooth changes.
std::vector<uint8_t> rows_of(const IndexedImage& image, uint8_t transparent_index) {
  const auto width = static_cast<size_t>(image.width);
  std::vector<uint8_t> rows(static_cast<size_t>(image.height) * (width + 1));
  uint8_t* out = rows.data();
  for (size_t at = 0; at < image.indices.size(); at += width) {
    *out++ = 0;
    for (size_t x = 0; x < width; ++x) {
      *out++ = image.opaque[at + x] != 0 ? image.indices[at + x] : transparent_index;
    }
  }
  return rows;
}

std::vector<uint8_t> rgba_rows_of(const IndexedImage& indexed, const Palette& palette) {
  const Image image = coloured(indexed, palette);
  const size_t row_bytes = 4 * static_cast<size_t>(image.width);
  std::vector<uint8_t> rows(static_cast<size_t>(image.height) * (row_bytes + 1));
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    rows[y * (row_bytes + 1)] = 0;
    std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row_bytes), row_bytes,
                rows.begin() + static_cast<std::ptrdiff_t>(y * (row_bytes + 1) + 1));
  }
  return rows;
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

bool needs_rgba(const IndexedImage& image) {
  bool transparent = false;
  const auto used = used_indices(image, transparent);
  return transparent && std::all_of(used.begin(), used.end(), [](bool u) { return u; });
}

std::vector<uint8_t> png_of(const IndexedImage& image, const Palette& palette) {
  bool transparent = false;
  const auto used = used_indices(image, transparent);
  // The last index that no opaque pixel uses, for the transparent ones: 255
  // in nearly every file.
  const auto unused = std::find(used.rbegin(), used.rend(), false);
  const bool rgba = transparent && unused == used.rend();
  const auto transparent_index = static_cast<uint8_t>(unused == used.rend() ? 0 : used.rend() - unused - 1);

  PngWriter png;
  png.begin("IHDR");
  png.put32(static_cast<uint32_t>(image.width));
  png.put32(static_cast<uint32_t>(image.height));
  png.put8(8);  // bits per sample
  png.put8(rgba ? kColourTypeRgba : kColourTypePalette);
  png.put8(0);  // deflate
  png.put8(0);  // adaptive filters, one per row
  png.put8(0);  // not interlaced
  png.end();
  png.begin("tEXt");
  png.put(kTextMark);
  png.put(kVersion);
  png.put(kWholeEnd);
  png.end();
  std::vector<uint8_t> rows;
  if (rgba) {
    rows = rgba_rows_of(image, palette);
  } else {
    png.begin("PLTE");
    png.put(palette.rgb);
    png.end();
    if (transparent) {
      // Alpha of the indices up to the transparent one; those after it are
      // opaque.
      png.begin("tRNS");
      for (int i = 0; i < transparent_index; ++i) png.put8(255);
      png.put8(0);
      png.end();
    }
    rows = rows_of(image, transparent_index);
  }
  png.begin("IDAT");
  if (!png.put_deflated(rows)) return {};
  png.end();
  png.begin("IEND");
  png.end();
  return png.take();
}

std::vector<uint8_t> png_file_of(std::span<const uint8_t> png) {
  std::vector<uint8_t> file(png.begin(), png.end());
  // The chunks of png_of(): PLTE, then tRNS with the alpha of the indices
  // up to the transparent one, the last.
  size_t palette_at = 0;
  for (size_t at = kSignature.size(); at + 12 <= file.size();) {
    const size_t length = big_endian(std::span(file).subspan(at));
    const std::string_view type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
    if (type == "PLTE") palette_at = at;
    if (type == "tRNS" && palette_at != 0 && length >= 1 && length <= Palette::kColours) {
      const size_t colour = palette_at + 8 + 3 * (length - 1);
      std::copy(kTransparentColour.begin(), kTransparentColour.end(),
                file.begin() + static_cast<std::ptrdiff_t>(colour));
      const size_t palette_length = big_endian(std::span(file).subspan(palette_at));
      const uint32_t crc = crc32_of(std::span(file).subspan(palette_at + 4, 4 + palette_length));
      for (int i = 0; i < 4; ++i)
        file[palette_at + 8 + palette_length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
      break;
    }
    at += 12 + length;
  }
  return file;
}

bool is_keldrave_png(std::span<const uint8_t> first_bytes) {
  if (first_bytes.size() < kKeldravePngMarkBytes) return false;
  const auto equal = [&](size_t at, std::span<const uint8_t> expected) {
    const std::span<const uint8_t> bytes = first_bytes.subspan(at, expected.size());
    return std::equal(bytes.begin(), bytes.end(), expected.begin(), expected.end());
  };
  const auto text = first_bytes.subspan(kTextAt);
  const uint32_t text_length = big_endian(text);
  return equal(0, kSignature) && equal(kSignature.size(), kHeaderStart) && text_length >= kTextMark.size() &&
         text_length < 0x80000000U && std::memcmp(text.data() + 4, "tEXt", 4) == 0 &&
         std::memcmp(text.data() + 8, kTextMark.data(), kTextMark.size()) == 0;
}

Mark png_mark(std::span<const uint8_t> first_bytes) {
  if (!is_keldrave_png(first_bytes)) return Mark::none;
  const uint32_t text_length = big_endian(first_bytes.subspan(kTextAt));
  const size_t text_end = kTextAt + 8 + text_length;
  if (text_end > first_bytes.size()) return Mark::whole;
  const auto text = first_bytes.subspan(kTextAt + 8, text_length);
  const std::string_view words(reinterpret_cast<const char*>(text.data()), text.size());
  return words.ends_with(kPartialEnd) ? Mark::partial : Mark::whole;
}

std::vector<uint8_t> png_start_as_partial(std::span<const uint8_t> png) {
  std::vector<uint8_t> start(png.begin(),
                             png.begin() + static_cast<std::ptrdiff_t>(std::min(png.size(), kMarkEnd)));
  if (start.size() < kMarkEnd) return start;
  std::copy(kPartialEnd.begin(), kPartialEnd.end(),
            start.begin() + static_cast<std::ptrdiff_t>(kPngWholeMarkAt));
  const uint32_t crc = crc32_of(std::span(start).subspan(kTextAt + 4, kMarkEnd - 4 - (kTextAt + 4)));
  for (int i = 0; i < 4; ++i)
    start[kMarkEnd - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return start;
}

}  // namespace keldrave
