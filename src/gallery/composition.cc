#include "gallery/composition.h"

#include <algorithm>

#include "io/little_endian.h"

namespace keldrave {
namespace {

constexpr size_t kHeaderBytes = 8;
constexpr uint8_t kEndOfColumn = 0xFF;
// Before a post's pixels: its row, its length and a byte of padding.
constexpr int64_t kPostHead = 3;

// The marks of one texture: each once, and no more than kMaxMarks.
class Marks {
 public:
  void add(const std::string& mark) {
    if (std::find(lines_.begin(), lines_.end(), mark) != lines_.end()) return;
    if (lines_.size() < kMaxMarks) {
      lines_.push_back(mark);
    } else if (lines_.size() == kMaxMarks) {
      lines_.emplace_back("and more problems than these");
    }
  }
  std::vector<std::string> take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

struct Drawn {
  std::string damage;  // the first thing wrong in the picture's data; empty when nothing
  bool out_of_work = false;
};

// Draws the picture with its top left corner at (x0, y0) of the image.
Drawn draw_picture(std::span<const uint8_t> lump, int x0, int y0, const Palette& palette, Image& image,
                   WorkBudget& budget) {
  Drawn drawn;
  auto damaged = [&](const std::string& what) {
    if (drawn.damage.empty()) drawn.damage = what;
  };
  const auto size = static_cast<int64_t>(lump.size());
  const std::string its_lump = "its lump (" + std::to_string(size) + " bytes)";
  if (lump.size() < kHeaderBytes) {
    damaged("its lump has " + std::to_string(size) + " bytes, fewer than a picture's 8-byte header");
    return drawn;
  }
  const int width = load_le16s(lump.first<2>());
  if (width < 0) damaged("its width, " + std::to_string(width) + ", is negative");
  const int first = std::max(x0, 0);
  const int end = std::min(x0 + width, image.width);
  for (int x = first; x < end; ++x) {
    const auto column = static_cast<size_t>(x - x0);
    const size_t entry = kHeaderBytes + 4 * column;
    if (entry + 4 > lump.size()) {
      damaged("its width, " + std::to_string(width) + ", takes a column table past the end of " + its_lump);
      break;
    }
    int64_t pos = load_le32(lump.subspan(entry).first<4>());
    if (pos < 0 || pos >= size) {
      damaged("column " + std::to_string(column) + " starts at byte " + std::to_string(pos) + ", outside " +
              its_lump);
      continue;
    }
    while (true) {
      if (!budget.spend(1)) {
        drawn.out_of_work = true;
        return drawn;
      }
      if (pos >= size) {
        damaged("column " + std::to_string(column) + " runs past the end of " + its_lump);
        break;
      }
      const uint8_t top = lump[static_cast<size_t>(pos)];
      if (top == kEndOfColumn) break;
      if (pos + 1 >= size) {
        damaged("a post of column " + std::to_string(column) + " runs past the end of " + its_lump);
        break;
      }
      const int64_t length = lump[static_cast<size_t>(pos) + 1];
      const int64_t pixels_at = pos + kPostHead;
      const int64_t available = std::clamp<int64_t>(size - pixels_at, 0, length);
      const int64_t row = int64_t{y0} + top;
      const int64_t from = std::max<int64_t>(0, -row);
      const int64_t to = std::min<int64_t>(available, image.height - row);
      if (to > from) {
        if (!budget.spend(static_cast<uint64_t>(to - from))) {
          drawn.out_of_work = true;
          return drawn;
        }
        for (int64_t i = from; i < to; ++i) {
          const size_t colour = 3 * size_t{lump[static_cast<size_t>(pixels_at + i)]};
          uint8_t* pixel =
              image.rgba.data() +
              4 * (static_cast<size_t>(row + i) * static_cast<size_t>(image.width) + static_cast<size_t>(x));
          pixel[0] = palette.rgb[colour];
          pixel[1] = palette.rgb[colour + 1];
          pixel[2] = palette.rgb[colour + 2];
          pixel[3] = 255;
        }
      }
      if (available < length) {
        damaged("a post of column " + std::to_string(column) + " runs past the end of " + its_lump);
        break;
      }
      pos += length + kPostHead + 1;
    }
  }
  return drawn;
}

bool side_fits(int side) { return side >= 1 && side <= kMaxTextureSide; }

}  // namespace

Composed compose(const TextureLayout& layout, PatchSource& patches, const Palette& palette,
                 WorkBudget& budget) {
  Composed composed;
  Marks marks;
  const std::string range = ", is not between 1 and " + std::to_string(kMaxTextureSide) + ": no image";
  if (!side_fits(layout.width)) marks.add("its width, " + std::to_string(layout.width) + range);
  if (!side_fits(layout.height)) marks.add("its height, " + std::to_string(layout.height) + range);
  if (!side_fits(layout.width) || !side_fits(layout.height)) {
    composed.marks = marks.take();
    return composed;
  }
  const std::string out_of_work = "not drawn: the page has reached its limit of drawing work";
  const auto pixels = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height);
  if (!budget.spend(WorkBudget::kPixelUnits * pixels)) {
    marks.add(out_of_work);
    composed.marks = marks.take();
    return composed;
  }
  Image image{layout.width, layout.height, std::vector<uint8_t>(4 * pixels, 0)};
  for (const PatchPlacement& placement : layout.patches) {
    Drawn drawn;
    if (budget.spend(1)) {
      const PatchPicture& picture = patches.picture(placement.patch);
      if (!picture.problem.empty()) marks.add(picture.problem);
      if (!picture.lump.empty() || picture.problem.empty()) {
        drawn = draw_picture(picture.lump, placement.x, placement.y, palette, image, budget);
        if (!drawn.damage.empty())
          marks.add("the picture of patch " + picture.name + " is damaged: " + drawn.damage);
      }
    } else {
      drawn.out_of_work = true;
    }
    if (drawn.out_of_work) {
      marks.add(out_of_work);
      composed.marks = marks.take();
      return composed;
    }
  }
  composed.image = std::move(image);
  composed.marks = marks.take();
  return composed;
}

}  // namespace keldrave
