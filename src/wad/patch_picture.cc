/*
 * Turns a picture into the bytes of its lump and back. Encoding puts the columns' posts one after
 * another behind the table and notes in the table where each column starts. Decoding goes the
 * other way through column_offset and a PostReader per column, and gives no picture at all as soon
 * as one part is not held whole.
 */
#include "wad/patch_picture.h"

#include <algorithm>

#include "io/little_endian.h"

namespace keldrave {

PictureHeader PictureHeader::decode(std::span<const uint8_t, kBytes> bytes) {
  return {load_le16s(bytes.subspan<kWidthAt, 2>()), load_le16s(bytes.subspan<kHeightAt, 2>()),
          load_le16s(bytes.subspan<kLeftAt, 2>()), load_le16s(bytes.subspan<kTopAt, 2>())};
}

std::array<uint8_t, PictureHeader::kBytes> PictureHeader::encode() const {
  std::array<uint8_t, kBytes> bytes{};
  std::span<uint8_t, kBytes> out(bytes);
  store_le16(out.subspan<kWidthAt, 2>(), static_cast<uint16_t>(width));
  store_le16(out.subspan<kHeightAt, 2>(), static_cast<uint16_t>(height));
  store_le16(out.subspan<kLeftAt, 2>(), static_cast<uint16_t>(left));
  store_le16(out.subspan<kTopAt, 2>(), static_cast<uint16_t>(top));
  return bytes;
}

std::vector<uint8_t> Picture::encode() const {
  const std::array<uint8_t, PictureHeader::kBytes> head = header.encode();
  std::vector<uint8_t> lump(head.begin(), head.end());
  // Makes room for the table before its entries are stored: with two columns the posts start at
  // byte 8 + 4 * 2 = 16.
  lump.resize(column_offset_at(columns.size()));
  std::vector<uint8_t> data;
  for (size_t x = 0; x < columns.size(); ++x) {
    // Data holds the earlier columns at this point, so its size is the distance from the table's
    // end: after a first column of 12 bytes, the second starts at 16 + 12 = 28.
    store_le32(std::span(lump).subspan(column_offset_at(x)).first<4>(),
               static_cast<int32_t>(column_offset_at(columns.size()) + data.size()));
    for (const PicturePost& post : columns[x]) {
      data.push_back(post.top);
      data.push_back(static_cast<uint8_t>(post.pixels.size()));
      data.push_back(0);
      data.insert(data.end(), post.pixels.begin(), post.pixels.end());
      data.push_back(0);
    }
    data.push_back(PicturePost::kEndOfColumn);
  }
  lump.insert(lump.end(), data.begin(), data.end());
  return lump;
}

std::optional<Picture> Picture::decode(std::span<const uint8_t> lump) {
  if (lump.size() < PictureHeader::kBytes) return std::nullopt;
  Picture picture;
  picture.header = PictureHeader::decode(lump.first<PictureHeader::kBytes>());
  // A negative width would turn into a huge size_t in the resize below.
  if (picture.header.width < 0) return std::nullopt;
  picture.columns.resize(static_cast<size_t>(picture.header.width));
  for (size_t x = 0; x < picture.columns.size(); ++x) {
    const std::optional<int64_t> at = column_offset(lump, x);
    if (!at) return std::nullopt;
    PostReader reader(lump, *at);
    PostReader::Post post;
    // The reader moves past each post by itself. Leaving the loop takes a row of 255; running out
    // of bytes before it rejects the picture.
    for (PostReader::Step step = reader.next(post); step != PostReader::Step::end; step = reader.next(post)) {
      if (step != PostReader::Step::post || post.pixels.size() < static_cast<size_t>(post.length)) {
        return std::nullopt;
      }
      // The pixels are copied, since the post's span merely points into the lump.
      picture.columns[x].push_back({post.top, {post.pixels.begin(), post.pixels.end()}});
    }
  }
  return picture;
}

}  // namespace keldrave
