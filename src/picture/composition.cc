#include "picture/composition.h"

#include <algorithm>

#include "wad/patch_picture.h"

namespace keldrave {
namespace {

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

// The texture as it is drawn: column by column from the left, each column
// from the top, so that a post writes bytes side by side. Turned into an
// image row by row once every patch is drawn.
struct ColumnImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // 0 where transparent
  std::vector<uint8_t> opaque;   // 1 where a post covers the pixel, else 0

  ColumnImage(int w, int h)
      : width(w),
        height(h),
        indices(static_cast<size_t>(w) * static_cast<size_t>(h), 0),
        opaque(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}

  // Walked in tiles of kTile by kTile pixels, so that the bytes read and
  // those written of a tile stay in the cache. Its pixels are paid for when
  // the image is made; Ctrl-C is looked for at each band of rows.
  IndexedImage by_rows(WorkBudget& budget) const {
    constexpr int kTile = 16;
    IndexedImage image(width, height);
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    const uint8_t* from_indices = indices.data();
    const uint8_t* from_opaque = opaque.data();
    uint8_t* to_indices = image.indices.data();
    uint8_t* to_opaque = image.opaque.data();
    for (int y0 = 0; y0 < height; y0 += kTile) {
      budget.look();
      const int y1 = std::min(y0 + kTile, height);
      for (int x0 = 0; x0 < width; x0 += kTile) {
        const int x1 = std::min(x0 + kTile, width);
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) {
            const size_t from = static_cast<size_t>(x) * h + static_cast<size_t>(y);
            const size_t to = static_cast<size_t>(y) * w + static_cast<size_t>(x);
            to_indices[to] = from_indices[from];
            to_opaque[to] = from_opaque[from];
          }
        }
      }
    }
    return image;
  }
};

struct Drawn {
  std::string damage;  // the first thing wrong in the picture's data; empty when nothing
  bool out_of_work = false;
};

// Draws the picture with its top left corner at (x0, y0) of the image.
Drawn draw_picture(std::span<const uint8_t> lump, int x0, int y0, ColumnImage& image, WorkBudget& budget) {
  Drawn drawn;
  // Only the first thing wrong is told: the words of the others, which may
  // be every column's, are never made.
  auto damaged = [&](const auto& words) {
    if (drawn.damage.empty()) drawn.damage = words();
  };
  const auto size = static_cast<int64_t>(lump.size());
  auto its_lump = [&] { return "its lump (" + std::to_string(size) + " bytes)"; };
  if (lump.size() < PictureHeader::kBytes) {
    damaged([&] {
      return "its lump has " + std::to_string(size) + " bytes, fewer than a picture's 8-byte header";
    });
    return drawn;
  }
  const int width = PictureHeader::decode(lump.first<PictureHeader::kBytes>()).width;
  if (width < 0) damaged([&] { return "its width, " + std::to_string(width) + ", is negative"; });
  const int first = std::max(x0, 0);
  const int end = std::min(x0 + width, image.width);
  for (int x = first; x < end; ++x) {
    const auto column = static_cast<size_t>(x - x0);
    const std::optional<int64_t> pos = column_offset(lump, column);
    if (!pos) {
      damaged([&] {
        return "its width, " + std::to_string(width) + ", takes a column table past the end of " + its_lump();
      });
      break;
    }
    if (*pos < 0 || *pos >= size) {
      // A column that starts outside the lump is walked too: a unit.
      if (!budget.spend(1)) {
        drawn.out_of_work = true;
        return drawn;
      }
      damaged([&] {
        return "column " + std::to_string(column) + " starts at byte " + std::to_string(*pos) + ", outside " +
               its_lump();
      });
      continue;
    }
    PostReader posts(lump, *pos);
    PostReader::Post post;
    while (true) {
      if (!budget.spend(1)) {
        drawn.out_of_work = true;
        return drawn;
      }
      const PostReader::Step step = posts.next(post);
      if (step == PostReader::Step::end) break;
      if (step == PostReader::Step::past_end) {
        damaged([&] { return "column " + std::to_string(column) + " runs past the end of " + its_lump(); });
        break;
      }
      if (step == PostReader::Step::cut_post) {
        damaged([&] {
          return "a post of column " + std::to_string(column) + " runs past the end of " + its_lump();
        });
        break;
      }
      const auto available = static_cast<int64_t>(post.pixels.size());
      const int64_t row = int64_t{y0} + post.top;
      const int64_t from = std::max<int64_t>(0, -row);
      const int64_t to = std::min<int64_t>(available, image.height - row);
      if (to > from) {
        if (!budget.spend(static_cast<uint64_t>(to - from))) {
          drawn.out_of_work = true;
          return drawn;
        }
        const size_t top =
            static_cast<size_t>(x) * static_cast<size_t>(image.height) + static_cast<size_t>(row + from);
        const auto count = static_cast<size_t>(to - from);
        std::copy_n(post.pixels.begin() + from, count, image.indices.begin() + static_cast<ptrdiff_t>(top));
        std::fill_n(image.opaque.begin() + static_cast<ptrdiff_t>(top), count, uint8_t{1});
      }
      if (available < post.length) {
        damaged([&] {
          return "a post of column " + std::to_string(column) + " runs past the end of " + its_lump();
        });
        break;
      }
    }
  }
  return drawn;
}

bool side_fits(int side) { return side >= 1 && side <= kMaxTextureSide; }

}  // namespace

Composed compose(const TextureDefinition& layout, PatchSource& patches, WorkBudget& budget) {
  Composed composed;
  Marks marks;
  const std::string range = ", is not between 1 and " + std::to_string(kMaxTextureSide) + ": no image";
  if (!side_fits(layout.width)) marks.add("its width, " + std::to_string(layout.width) + range);
  if (!side_fits(layout.height)) marks.add("its height, " + std::to_string(layout.height) + range);
  if (!side_fits(layout.width) || !side_fits(layout.height)) {
    composed.marks = marks.take();
    return composed;
  }
  const std::string out_of_work = kOutOfWorkMark;
  const auto pixels = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height);
  if (!budget.spend(WorkBudget::kPixelUnits * pixels)) {
    marks.add(out_of_work);
    composed.marks = marks.take();
    return composed;
  }
  ColumnImage image(layout.width, layout.height);
  for (const TexturePatch& placement : layout.patches) {
    Drawn drawn;
    if (budget.spend(kPatchEntryUnits)) {
      const PatchPicture& picture = patches.picture(placement.patch);
      if (picture.out_of_work) {
        drawn.out_of_work = true;
      } else {
        if (!picture.problem.empty()) marks.add(picture.problem);
        if (!picture.lump.empty() || picture.problem.empty()) {
          drawn = draw_picture(picture.lump, placement.x, placement.y, image, budget);
          if (!drawn.damage.empty())
            marks.add("the picture of patch " + picture.name + " is damaged: " + drawn.damage);
        }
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
  composed.image = image.by_rows(budget);
  composed.marks = marks.take();
  return composed;
}

}  // namespace keldrave
