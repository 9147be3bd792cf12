// A patch's picture, the data of its lump: an 8-byte header, a table of one
// 32-bit offset per column (from the lump's start), and at each column's
// offset its posts, each the row it starts at, its length, a byte of
// padding, its pixels (palette indices) and another byte of padding; a row
// of 255 ends the column. Numbers are little-endian.
//
//   bytes 0..1   width (signed 16 bits): as many columns as the table has
//   bytes 2..3   height
//   bytes 4..5   left offset
//   bytes 6..7   top offset
//
// Decoding never reads outside the bytes it is given, and says what it
// found where the bytes end, so that a reader can draw a damaged picture as
// far as its data holds.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "io/little_endian.h"

namespace keldrave {

struct PictureHeader {
  static constexpr size_t kBytes = 8;
  static constexpr size_t kWidthAt = 0;
  static constexpr size_t kHeightAt = 2;
  static constexpr size_t kLeftAt = 4;
  static constexpr size_t kTopAt = 6;

  int16_t width = 0;
  int16_t height = 0;
  int16_t left = 0;
  int16_t top = 0;

  static PictureHeader decode(std::span<const uint8_t, kBytes> bytes);
  std::array<uint8_t, kBytes> encode() const;

  friend bool operator==(const PictureHeader&, const PictureHeader&) = default;
};

// Where column `column`'s offset lies in a picture's bytes.
constexpr size_t column_offset_at(size_t column) { return PictureHeader::kBytes + 4 * column; }

// The offset of a column's posts, or none when the lump ends before its
// entry of the table. Inline, as is the walk of the posts below: both run
// for every column of every patch that a texture uses.
inline std::optional<int64_t> column_offset(std::span<const uint8_t> lump, size_t column) {
  const size_t entry = column_offset_at(column);
  if (entry + 4 > lump.size()) return std::nullopt;
  return load_le32(lump.subspan(entry).first<4>());
}

// A post of a column: its first row, and its pixels, palette indices.
struct PicturePost {
  static constexpr uint8_t kEndOfColumn = 0xFF;
  // Before a post's pixels: its row, its length and a byte of padding; after
  // them, a byte of padding.
  static constexpr size_t kHeadBytes = 3;
  static constexpr size_t kOverheadBytes = 4;

  uint8_t top = 0;
  std::vector<uint8_t> pixels;

  friend bool operator==(const PicturePost&, const PicturePost&) = default;
};

// Walks the posts of one column of a picture's bytes.
class PostReader {
 public:
  enum class Step {
    post,      // a post: top, length and the pixels the lump holds of it
    end,       // the column's end (a row of 255)
    past_end,  // the lump ends where a post or the column's end should be
    cut_post,  // the lump ends inside a post's row and length
  };
  struct Post {
    uint8_t top = 0;
    int64_t length = 0;               // as stored
    std::span<const uint8_t> pixels;  // fewer than length when the lump ends inside them
  };

  PostReader(std::span<const uint8_t> lump, int64_t at) : lump_(lump), at_(at) {}
  // The next step of the column; after a post, the reader is past it.
  Step next(Post& post) {
    const auto size = static_cast<int64_t>(lump_.size());
    if (at_ < 0 || at_ >= size) return Step::past_end;
    const uint8_t top = lump_[static_cast<size_t>(at_)];
    if (top == PicturePost::kEndOfColumn) return Step::end;
    if (at_ + 1 >= size) return Step::cut_post;
    post.top = top;
    post.length = lump_[static_cast<size_t>(at_) + 1];
    const int64_t pixels_at = at_ + int64_t{PicturePost::kHeadBytes};
    const int64_t available = std::clamp<int64_t>(size - pixels_at, 0, post.length);
    post.pixels = available > 0
                      ? lump_.subspan(static_cast<size_t>(pixels_at), static_cast<size_t>(available))
                      : std::span<const uint8_t>();
    at_ += post.length + int64_t{PicturePost::kOverheadBytes};
    return Step::post;
  }

 private:
  std::span<const uint8_t> lump_;
  int64_t at_;
};

// A whole picture: its header and its columns' posts.
struct Picture {
  PictureHeader header;
  std::vector<std::vector<PicturePost>> columns;

  // The bytes of the picture: the columns in order after the table, as
  // many as there are (the header's width is written as it is).
  std::vector<uint8_t> encode() const;
  // Every column of the header's width, or none when the bytes do not hold
  // a picture whole (a header, the table, every post and column's end).
  static std::optional<Picture> decode(std::span<const uint8_t> lump);

  friend bool operator==(const Picture&, const Picture&) = default;
};

}  // namespace keldrave
