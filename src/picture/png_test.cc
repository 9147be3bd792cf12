#include "picture/png.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "testing/gallery_page.h"
#include "testing/png_file.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

Palette test_palette() {
  Bytes playpal = playpal_lump();
  return Palette::from(std::span(playpal).first<Palette::kBytes>());
}

// An image of rows of characters: '.' transparent, any other character the
// index of its code.
IndexedImage indexed_of(const std::vector<std::string>& rows) {
  IndexedImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  size_t at = 0;
  for (const std::string& row : rows) {
    for (char c : row) {
      if (c != '.') {
        image.indices[at] = static_cast<uint8_t>(c);
        image.opaque[at] = 1;
      }
      ++at;
    }
  }
  return image;
}

// Every index once, in rows of 16, with `transparent` pixels after them.
IndexedImage every_index(int transparent) {
  IndexedImage image(16, 17);
  for (size_t i = 0; i < 256; ++i) {
    image.indices[i] = static_cast<uint8_t>(i);
    image.opaque[i] = 1;
  }
  for (size_t i = 256; i < image.opaque.size(); ++i)
    image.opaque[i] = i - 256 < static_cast<size_t>(transparent) ? 0 : 1;
  return image;
}

// A larger image of many colours in runs, a few of its pixels transparent.
IndexedImage large_image() {
  IndexedImage image(1000, 300);
  uint32_t state = 12345;
  for (size_t i = 0; i < image.indices.size(); ++i) {
    state = state * 1103515245U + 12345U;
    image.indices[i] = static_cast<uint8_t>((i / 7 + (state >> 28)) % 200);
    image.opaque[i] = (state >> 16) % 50 != 0 ? 1 : 0;
    if (image.opaque[i] == 0) image.indices[i] = 0;
  }
  return image;
}

uint32_t bitwise_crc(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFU;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1U) != 0 ? 0xEDB88320U : 0U);
  }
  return ~crc;
}

uint32_t big_endian_at(const Bytes& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

void put32_big_endian(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

struct Chunk {
  std::string type;
  Bytes data;
};

const Bytes kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The chunks of a PNG file, each CRC checked; empty when the file is not
// whole.
std::vector<Chunk> chunks_of(const Bytes& png) {
  if (!std::equal(kSignature.begin(), kSignature.end(), png.begin())) return {};
  std::vector<Chunk> chunks;
  for (size_t at = kSignature.size(); at + 12 <= png.size();) {
    const size_t length = big_endian_at(png, at);
    if (at + 12 + length > png.size()) return {};
    const std::span<const uint8_t> typed = std::span(png).subspan(at + 4, length + 4);  // type and data
    EXPECT_EQ(big_endian_at(png, at + 8 + length), bitwise_crc(typed));
    chunks.push_back({std::string(typed.begin(), typed.begin() + 4), Bytes(typed.begin() + 4, typed.end())});
    at += 12 + length;
  }
  return chunks;
}

// A PNG file of these chunks.
Bytes png_from(const std::vector<Chunk>& chunks) {
  Bytes png = kSignature;
  for (const Chunk& chunk : chunks) {
    put32_big_endian(png, static_cast<uint32_t>(chunk.data.size()));
    const size_t at = png.size();
    png.insert(png.end(), chunk.type.begin(), chunk.type.end());
    png.insert(png.end(), chunk.data.begin(), chunk.data.end());
    put32_big_endian(png, bitwise_crc(std::span(png).subspan(at)));
  }
  return png;
}

std::string types_of(const std::vector<Chunk>& chunks) {
  std::string types;
  for (const Chunk& chunk : chunks) types += (types.empty() ? "" : " ") + chunk.type;
  return types;
}

// The version, then blanks where a part of a file says "partial".
const std::string kSoftwareText = std::string("Software\0keldrave ", 18) + KELDRAVE_VERSION + "        ";

struct PngCase {
  std::string name;
  IndexedImage image;
  std::string chunks;                    // the chunk types in order
  std::optional<int> transparent_index;  // the one index tRNS makes transparent
};

TEST(Png, EachPixelKeepsItsIndexAndTheTransparentOneIsUnused) {
  const Palette palette = test_palette();
  std::vector<uint8_t> all_but_255(255);
  for (size_t i = 0; i < all_but_255.size(); ++i) all_but_255[i] = static_cast<uint8_t>(i);
  IndexedImage wide(255, 2);
  std::copy(all_but_255.begin(), all_but_255.end(), wide.indices.begin());
  std::fill_n(wide.opaque.begin(), 255, 1);
  IndexedImage all_but_0 = wide;
  for (size_t i = 0; i < 255; ++i) all_but_0.indices[i] = static_cast<uint8_t>(i + 1);
  const std::vector<PngCase> cases = {
      // Index 0 is opaque where a post covers the pixel.
      {"opaque", indexed_of({std::string("a\0b", 3), "cde"}), "IHDR tEXt PLTE IDAT IEND", std::nullopt},
      {"transparent", indexed_of({std::string("\0\1.", 3), std::string("\2\4.", 3)}),
       "IHDR tEXt PLTE tRNS IDAT IEND", 255},
      {"transparent, index 0 unused", indexed_of({".a", "b."}), "IHDR tEXt PLTE tRNS IDAT IEND", 255},
      {"transparent, only index 255 unused", wide, "IHDR tEXt PLTE tRNS IDAT IEND", 255},
      {"transparent, index 255 opaque", indexed_of({"\xFF.", std::string("\xFD\0", 2)}),
       "IHDR tEXt PLTE tRNS IDAT IEND", 254},
      {"transparent, indices 254 and 255 opaque", indexed_of({"\xFF.", std::string("\xFE\0", 2)}),
       "IHDR tEXt PLTE tRNS IDAT IEND", 253},
      {"transparent, only index 0 unused", all_but_0, "IHDR tEXt PLTE tRNS IDAT IEND", 0},
      {"all 256 indices, opaque", every_index(0), "IHDR tEXt PLTE IDAT IEND", std::nullopt},
      {"all 256 indices and transparent", every_index(3), "IHDR tEXt IDAT IEND", std::nullopt},
      {"large", large_image(), "IHDR tEXt PLTE tRNS IDAT IEND", 255},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes png = png_of(c.image, palette);
    const std::vector<Chunk> chunks = chunks_of(png);
    ASSERT_EQ(types_of(chunks), c.chunks);
    const bool rgba = c.chunks.find("PLTE") == std::string::npos;
    EXPECT_EQ(needs_rgba(c.image), rgba);
    Bytes header;
    put32_big_endian(header, static_cast<uint32_t>(c.image.width));
    put32_big_endian(header, static_cast<uint32_t>(c.image.height));
    header.insert(header.end(), {8, static_cast<uint8_t>(rgba ? 6 : 3), 0, 0, 0});
    EXPECT_EQ(chunks[0].data, header);
    EXPECT_EQ(std::string(chunks[1].data.begin(), chunks[1].data.end()), kSoftwareText);
    EXPECT_TRUE(is_keldrave_png(png));
    if (!rgba) {
      EXPECT_EQ(chunks[2].data, Bytes(palette.rgb.begin(), palette.rgb.end()));
    }
    if (c.transparent_index) {
      Bytes alpha(static_cast<size_t>(*c.transparent_index) + 1, 255);
      alpha.back() = 0;
      EXPECT_EQ(chunks[3].data, alpha);
    }

    // A texture's file: the page's bytes, but for the transparent index's
    // colour, (0, 255, 255), and PLTE's CRC.
    const Bytes file = png_file_of(png);
    const std::vector<Chunk> file_chunks = chunks_of(file);
    ASSERT_EQ(types_of(file_chunks), c.chunks);
    for (size_t i = 0; i < chunks.size(); ++i) {
      Bytes expected = chunks[i].data;
      if (chunks[i].type == "PLTE" && c.transparent_index) {
        const size_t at = 3 * static_cast<size_t>(*c.transparent_index);
        expected[at] = 0;
        expected[at + 1] = 255;
        expected[at + 2] = 255;
      }
      EXPECT_EQ(file_chunks[i].data, expected) << chunks[i].type;
    }

    const std::optional<Image> decoded = decoded_png_as_stored(png);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, c.image.width);
    ASSERT_EQ(decoded->height, c.image.height);
    if (rgba) {
      EXPECT_EQ(*decoded, coloured(c.image, palette));
      continue;
    }
    // The index of each pixel, found by its colour in the palette (whose
    // colours differ): its own where opaque, the transparent one elsewhere.
    size_t wrong = 0;
    for (size_t i = 0; i < c.image.indices.size(); ++i) {
      const uint8_t* pixel = decoded->rgba.data() + 4 * i;
      const int expected = c.image.opaque[i] != 0 ? c.image.indices[i] : *c.transparent_index;
      const uint8_t* colour = palette.rgb.data() + 3 * static_cast<size_t>(expected);
      if (!std::equal(colour, colour + 3, pixel) || pixel[3] != (c.image.opaque[i] != 0 ? 255 : 0)) ++wrong;
    }
    EXPECT_EQ(wrong, 0U);
  }
}

// The PNG with its text chunk's length field set to this.
constexpr size_t kTextAt = 33;  // after the signature and IHDR
Bytes with_text_length(Bytes png, uint32_t length) {
  for (size_t i = 0; i < 4; ++i) png[kTextAt + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  return png;
}

TEST(Png, KeldravesOwnFilesAreTold) {
  const Bytes png = png_of(indexed_of({"ab", "c."}), test_palette());
  ASSERT_TRUE(is_keldrave_png(png));
  for (size_t length = 0; length < kKeldravePngMarkBytes + 3; ++length) {
    EXPECT_EQ(is_keldrave_png(std::span(png).first(length)), length >= kKeldravePngMarkBytes) << length;
  }

  // Files that other programs write, or not PNG at all.
  const std::vector<Chunk> chunks = chunks_of(png);
  const Chunk& header = chunks[0];
  const Chunk& palette = chunks[2];
  const Chunk& rest = chunks[4];
  auto text = [](std::string_view keyword_and_text) {
    return Chunk{"tEXt", Bytes(keyword_and_text.begin(), keyword_and_text.end())};
  };
  const std::vector<std::pair<std::string, Bytes>> foreign = {
      {"no text", png_from({header, palette, rest, chunks[5]})},
      {"another program", png_from({header, text({"Software\0GIMP 2.10", 18}), palette, rest})},
      {"another keyword", png_from({header, text({"Comment\0keldrave 1.2.0", 22}), palette, rest})},
      {"a longer name", png_from({header, text({"Software\0keldraver 1", 20}), palette, rest})},
      {"the text after PLTE", png_from({header, palette, chunks[1], rest})},
      {"compressed text", png_from({header, {"zTXt", chunks[1].data}, palette, rest})},
      {"another signature",
       [&] {
         Bytes other = png;
         other[1] = 'M';
         return other;
       }()},
      {"a page", Bytes(100, '<')},
      // keldrave's bytes where the chunk's length says they are not its text.
      {"a text chunk shorter than the mark", with_text_length(png, 17)},
      {"a text chunk of 2^31 bytes", with_text_length(png, 0x80000000U)},
      {"a text chunk of 2^32 - 1 bytes", with_text_length(png, 0xFFFFFFFFU)},
  };
  for (const auto& [name, bytes] : foreign) {
    EXPECT_FALSE(is_keldrave_png(bytes)) << name;
    EXPECT_EQ(png_mark(bytes), Mark::none) << name;
  }
}

// A file is written with the mark of a part first, and the whole file's
// over it last, in place: the same length, a CRC of its own.
TEST(Png, APngFileIsAPartUntilItsMarkIsWhole) {
  const Bytes png = png_of(indexed_of({"ab", "c."}), test_palette());
  const Bytes start = png_start_as_partial(png);
  Bytes part = start;
  part.insert(part.end(), png.begin() + static_cast<std::ptrdiff_t>(start.size()), png.end());
  ASSERT_EQ(part.size(), png.size());
  const std::vector<Chunk> chunks = chunks_of(part);  // each CRC checked
  ASSERT_EQ(chunks[1].type, "tEXt");
  EXPECT_EQ(std::string(chunks[1].data.begin(), chunks[1].data.end()),
            std::string("Software\0keldrave ", 18) + KELDRAVE_VERSION " partial");
  EXPECT_EQ(start.size(), kTextAt + 12 + chunks[1].data.size());
  // The whole file's mark covers the part's, to the end of the chunk.
  EXPECT_TRUE(
      std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(kPngWholeMarkAt), png.begin()));
  EXPECT_EQ(png_mark(part), Mark::partial);
  EXPECT_EQ(png_mark(png), Mark::whole);
  EXPECT_EQ(png_mark(std::span(part).first(kPngMarkBytes)), Mark::partial);
  EXPECT_TRUE(is_keldrave_png(part));
}

}  // namespace
}  // namespace keldrave
