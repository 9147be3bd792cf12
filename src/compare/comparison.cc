/*
 * Pairs the textures of two versions by name, then pairs leftovers by picture, and sorts each new
 * texture into unchanged, changed, added or renamed. The passes of compare_textures() must keep
 * their order: names first, renames among what the names left over, and then the classification,
 * which reads the old index that the earlier passes stored. Rule kinds travel as bit masks and
 * composed images as digests, so the images themselves are needed only to make a digest or to
 * locate differing pixels.
 */
#include "compare/comparison.h"

#include <algorithm>
#include <unordered_map>

namespace keldrave {

KindSet kind_set(const TextureChecks& checks) {
  KindSet kinds = 0;
  // A kind found several times sets its bit once. The shift needs each kind's value to stay below
  // 32, the width of KindSet.
  for (const KindFound& found : checks.kinds) kinds |= KindSet{1} << static_cast<unsigned>(found.kind);
  return kinds;
}

KindSet stopping_kinds(KindSet kinds) {
  KindSet stopping = 0;
  for (CheckKind kind : kinds_of(kinds))
    if (stops_game(kind)) stopping |= KindSet{1} << static_cast<unsigned>(kind);
  return stopping;
}

std::vector<CheckKind> kinds_of(KindSet kinds) {
  std::vector<CheckKind> list;
  for (size_t k = 0; k < kCheckKinds; ++k) {
    // The shift binds tighter than the mask: for a set of binary 101, k = 0 and k = 2 pass, so the
    // list holds those two kinds, lowest first.
    if ((kinds >> k & 1U) != 0) list.push_back(static_cast<CheckKind>(k));
  }
  return list;
}

std::vector<StartUpKind> start_up_kinds_of(KindSet kinds) {
  std::vector<StartUpKind> list;
  for (size_t k = 0; k < kStartUpKinds; ++k) {
    if ((kinds >> k & 1U) != 0) list.push_back(static_cast<StartUpKind>(k));
  }
  return list;
}

LumpName matched_name(const LumpName& name) {
  LumpName matched;
  // Copying stops at the NUL, so bytes that follow it in a name do not reach the key and cannot
  // keep two names apart.
  for (size_t i = 0; i < LumpName::kBytes && name.bytes[i] != 0; ++i) {
    const uint8_t byte = name.bytes[i];
    matched.bytes[i] = byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 'a' + 'A') : byte;
  }
  return matched;
}

uint64_t pixel_digest(const IndexedImage& image) {
  // FNV-1a, 64 bits, over the size, then each pixel's index where a post
  // covers it and a mark where none does.
  uint64_t digest = 14695981039346656037ULL;
  auto add = [&](uint64_t byte) {
    digest ^= byte;
    digest *= 1099511628211ULL;
  };
  for (int side : {image.width, image.height}) {
    // Each side goes in as four bytes, lowest first. Without the size, a 2 by 3 and a 3 by 2 image
    // with the same run of pixels would share a digest.
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<uint32_t>(side) >> shift & 0xFFU);
  }
  // The mark 0x100 lies above the indices of a 256-colour palette, so an uncovered pixel and a
  // covered one of index 0 feed different values. opaque must be as long as indices.
  for (size_t i = 0; i < image.indices.size(); ++i) add(image.opaque[i] != 0 ? image.indices[i] : 0x100U);
  return digest;
}

std::string_view change_name(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::unchanged:
      return "unchanged";
    case ChangeKind::changed:
      return "changed";
    case ChangeKind::added:
      return "added";
    case ChangeKind::renamed:
      return "renamed";
    case ChangeKind::removed:
      return "removed";
  }
  return "unchanged";
}

namespace {

// A pixel as the comparison sees it: its index, or none where no post
// covers it (and outside the image).
int pixel_at(const IndexedImage& image, int x, int y) {
  // Only the upper bounds are tested: x and y must not be negative.
  if (x >= image.width || y >= image.height) return -1;
  const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
  return image.opaque[at] != 0 ? image.indices[at] : -1;
}

bool same_picture(const TextureVersion& a, const TextureVersion& b) {
  // A texture without a digest equals nothing here, so one that is not drawn is never taken for a
  // rename.
  return a.width == b.width && a.height == b.height && a.patches == b.patches && a.pixels && b.pixels &&
         *a.pixels == *b.pixels;
}

}  // namespace

bool pixel_differs(const IndexedImage& old_image, const IndexedImage& new_image, int x, int y) {
  return pixel_at(old_image, x, y) != pixel_at(new_image, x, y);
}

PixelDifference pixel_difference(const IndexedImage& old_image, const IndexedImage& new_image) {
  PixelDifference difference;
  const int width = std::max(old_image.width, new_image.width);
  const int height = std::max(old_image.height, new_image.height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!pixel_differs(old_image, new_image, x, y)) continue;
      if (difference.count == 0) {
        difference.x0 = difference.x1 = x;
        difference.y0 = difference.y1 = y;
      }
      ++difference.count;
      difference.x0 = std::min(difference.x0, x);
      difference.x1 = std::max(difference.x1, x);
      // Rows are visited downwards, so y0 stays at the first differing row and y1 is the latest
      // one; columns start over on each row and need min and max.
      difference.y1 = y;
    }
  }
  return difference;
}

const TextureChange* Comparison::of(const LumpName& name) const {
  const uint64_t key = matched_name(name).key();
  // Index 0 makes the smallest pair of this key, so the search lands on the key's first entry.
  // This relies on by_name being sorted. The result points into textures and lasts only as long as
  // that vector's elements.
  const auto found = std::lower_bound(by_name.begin(), by_name.end(), std::pair<uint64_t, size_t>{key, 0});
  return found != by_name.end() && found->first == key ? &textures[found->second] : nullptr;
}

Comparison compare_textures(std::span<const TextureVersion> old_version,
                            std::span<const TextureVersion> new_version) {
  Comparison result;
  result.textures.resize(new_version.size());
  std::unordered_map<uint64_t, size_t> old_by_name;
  for (size_t i = 0; i < old_version.size(); ++i)
    old_by_name.emplace(matched_name(old_version[i].name).key(), i);
  std::vector<bool> old_matched(old_version.size(), false);
  std::vector<size_t> new_only;
  for (size_t i = 0; i < new_version.size(); ++i) {
    const TextureVersion& now = new_version[i];
    result.by_name.emplace_back(matched_name(now.name).key(), i);
    const auto found = old_by_name.find(matched_name(now.name).key());
    if (found == old_by_name.end()) {
      new_only.push_back(i);
      continue;
    }
    old_matched[found->second] = true;
    result.textures[i].old = found->second;
  }
  std::sort(result.by_name.begin(), result.by_name.end());
  std::vector<size_t> old_only;
  for (size_t i = 0; i < old_version.size(); ++i) {
    if (!old_matched[i]) old_only.push_back(i);
  }
  // A rename: the one old name only of the same picture, whose picture no
  // other new name only has.
  auto matches_of = [](const TextureVersion& texture, std::span<const TextureVersion> versions,
                       const std::vector<size_t>& among) {
    std::vector<size_t> found;
    for (size_t i : among) {
      if (same_picture(texture, versions[i])) found.push_back(i);
    }
    return found;
  };
  std::vector<bool> renamed_from(old_version.size(), false);
  for (size_t i : new_only) {
    const std::vector<size_t> old_matches = matches_of(new_version[i], old_version, old_only);
    if (old_matches.size() != 1) continue;
    // The match must be unique from the old side too. With one old and two new textures of one
    // picture, each new one finds a single old match, but the old one finds two, so both stay
    // added and the old one is removed.
    if (matches_of(old_version[old_matches.front()], new_version, new_only).size() != 1) continue;
    result.textures[i].kind = ChangeKind::renamed;
    result.textures[i].old = old_matches.front();
    renamed_from[old_matches.front()] = true;
  }
  for (size_t i = 0; i < new_version.size(); ++i) {
    TextureChange& change = result.textures[i];
    const TextureVersion& now = new_version[i];
    // Renames have their old index by now, so an empty one means added. With no earlier kinds to
    // compare, only those on which the game stops make it regressed.
    if (!change.old) {
      change.kind = ChangeKind::added;
      change.regressed = (now.kinds & now.stopping) != 0;
    } else {
      const TextureVersion& was = old_version[*change.old];
      if (!was.reached || !now.reached) {
        result.out_of_work = true;  // neither its definition nor its pixels are known
      } else {
        change.size = was.width != now.width || was.height != now.height;
        change.patches = was.patches != now.patches;
        change.pixels = !was.pixels || !now.pixels || *was.pixels != *now.pixels;
      }
      // With kinds 0011 before and 0110 now, gained is 0100 and lost is 0001. This also runs for
      // textures whose pixels were not reached.
      change.gained = now.kinds & ~was.kinds;
      change.lost = was.kinds & ~now.kinds;
      change.regressed = change.gained != 0;
      if (change.kind != ChangeKind::renamed) {
        const bool differs = change.size || change.patches || change.pixels;
        change.kind = differs ? ChangeKind::changed : ChangeKind::unchanged;
      }
    }
    ChangeCounts& counts = result.counts;
    switch (change.kind) {
      case ChangeKind::unchanged:
        ++counts.unchanged;
        break;
      case ChangeKind::changed:
        ++counts.changed;
        break;
      case ChangeKind::added:
        ++counts.added;
        break;
      case ChangeKind::renamed:
        ++counts.renamed;
        break;
      case ChangeKind::removed:
        break;
    }
    // Counted on top of the texture's own kind, so regressed overlaps the other counts.
    if (change.regressed) ++result.counts.regressed;
  }
  for (size_t i : old_only) {
    if (!renamed_from[i]) result.removed.push_back(i);
  }
  result.counts.removed = result.removed.size();
  return result;
}

}  // namespace keldrave
