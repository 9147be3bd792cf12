/*
 * Builds a comparable summary of each texture and flat that a set of files gives the game, then
 * compares two such summaries. The constructor runs the game checks, lists the textures, composes
 * each to a digest through a patch source that reads lumps on demand, and then does the same for
 * flats without patches. All these reads and compositions draw on one work budget, textures first,
 * and what the budget does not reach is marked as such. Comparing starts from the digests and
 * makes images again only for the entries that changed.
 */
#include "compare/version.h"

#include <algorithm>
#include <unordered_set>

#include "checks/set_start_up.h"
#include "io/printable.h"
#include "io/text.h"

namespace keldrave {

// Of a patch's lump, at most this much is read, as the page reads it.
constexpr int64_t kMaxPatchBytes = int64_t{1} << 26;

// The patches' pictures from the lumps the game draws, each from its file
// of the set; the last one read is kept, since textures use a patch many
// times.
class VersionPatches final : public PatchSource {
 public:
  // Keeps references only, so the set, the list and the budget must outlive this object.
  VersionPatches(LoadedSet& set, const GameTextureList& list, WorkBudget& budget)
      : set_(set), list_(list), budget_(budget) {}

  // The result refers to the one kept picture, so a call for another patch overwrites it. Problems
  // are kept like pictures: asking again for a missing patch gives the same text without a new
  // lookup.
  const PatchPicture& picture(uint16_t patch) override {
    if (read_ == patch) return picture_;
    read_ = patch;
    picture_ = {patch < list_.names.size() ? printable_name(list_.names[patch]) : "number " + number(patch),
                {},
                {},
                false};
    if (patch >= list_.files.size() || list_.files[patch] == GameTextureList::kNoFile) {
      picture_.problem = "patch " + picture_.name + " has no lump in any file of the set";
      return picture_;
    }
    const PatchRecord lump = list_.lumps[patch];
    WadReader& file = set_.reader(list_.files[patch]);
    // Past this test at least one byte lies between the offset and the end of the file, so the
    // subtraction below stays positive.
    if (lump.offset < 0 || lump.size < 0 || lump.offset >= file.file_size()) {
      picture_.problem = "the lump of patch " + picture_.name + " lies outside its file";
      return picture_;
    }
    // The smallest of three limits: a lump of 5,000 bytes at offset 8,000 of a 10,000-byte file
    // gives 2,000.
    const auto wanted = std::min<int64_t>({lump.size, kMaxPatchBytes, file.file_size() - lump.offset});
    if (!budget_.spend(WorkBudget::kReadByteUnits * static_cast<uint64_t>(wanted))) {
      // Forgets the number, so that a refused read is not later handed out as this patch's kept
      // picture.
      read_.reset();
      picture_.out_of_work = true;
      return picture_;
    }
    file.read_up_to(lump.offset, wanted, bytes_);
    picture_.lump = bytes_;
    return picture_;
  }

 private:
  LoadedSet& set_;
  const GameTextureList& list_;
  WorkBudget& budget_;
  // Empty before the first call and after a read the budget refused.
  std::optional<uint16_t> read_;
  std::vector<uint8_t> bytes_;
  PatchPicture picture_;
};

namespace {

// The definition of a texture of the list, as far as its file holds it;
// none when its fixed part is not whole.
std::optional<TextureDefinition> definition_of(LoadedSet& set, const GameTexture& texture,
                                               WorkBudget& budget) {
  constexpr size_t kFixed = TextureDefinition::kFixedBytes;
  WadReader& file = set.reader(texture.file);
  std::vector<uint8_t> bytes;
  if (!budget.spend(WorkBudget::kReadByteUnits * kFixed)) return std::nullopt;
  if (file.read_up_to(texture.definition_at, kFixed, bytes).count < kFixed) return std::nullopt;
  // The fixed part tells how many patch entries follow, and so how many bytes the second read
  // needs. That read starts again at the beginning, since decode takes the whole definition.
  const size_t count = TextureDefinition::decode_fixed(std::span(bytes).first<kFixed>()).patches_wanted();
  const size_t size = TextureDefinition::patch_at(count);
  if (!budget.spend(WorkBudget::kReadByteUnits * size + kPatchEntryUnits * count)) return std::nullopt;
  file.read_up_to(texture.definition_at, static_cast<int64_t>(size), bytes);
  return TextureDefinition::decode(bytes);
}

}  // namespace

Version::Version(LoadedSet& set, uint64_t work, GameTarget target, const std::function<void()>& poll)
    : set_(set) {
  set.find_game_lumps();
  std::vector<WadReader*> readers;
  for (size_t file = 0; file < set.size(); ++file) readers.push_back(&set.reader(file));
  game_ = check_game(readers, set.wad(), check_work(set.bytes()), poll);
  // Comes before game_textures, so that the list is built from the checks as this call leaves
  // them.
  leave_out_mended(target, game_);
  list_ = game_textures(game_);
  complete_ = game_.complete;
  // A longer lump is accepted, but only its first palette is read, and it is kept only when every
  // byte arrived.
  if (const std::optional<SetLump>& lump = set.game().palette;
      lump && lump->entry.size >= int32_t{Palette::kBytes}) {
    std::array<uint8_t, Palette::kBytes> bytes{};
    if (set.reader(lump->file).read(lump->entry.offset, bytes).count == bytes.size()) palette_ = bytes;
  }
  // The budget must exist before the patch source, which holds a reference to it.
  budget_ = std::make_unique<WorkBudget>(work, poll);
  patches_ = std::make_unique<VersionPatches>(set, list_, *budget_);
  std::unordered_set<uint64_t> seen;
  for (size_t i = 0; i < list_.textures.size(); ++i) {
    const GameTexture& texture = list_.textures[i];
    // Skipped textures get no entry in numbers_ or textures_, which keeps the two in step. With
    // names A, B, A, C, numbers_ holds 0, 1, 3, so game_texture(2) is the list's entry 3.
    if (!seen.insert(matched_name(texture.name).key()).second) continue;  // the game takes the first
    TextureVersion version;
    version.name = texture.name;
    if (texture.checked != nullptr) version.kinds = kind_set(texture.checked->checks);
    version.stopping = stopping_kinds(version.kinds);
    numbers_.push_back(i);
    const std::optional<TextureDefinition> definition = definition_of(set, texture, *budget_);
    if (definition) {
      version.width = definition->width;
      version.height = definition->height;
      for (const TexturePatch& patch : definition->patches) {
        // A patch number beyond the names still needs something to compare by: with 10 names,
        // patch 12 becomes "#12".
        version.patches.push_back({patch.patch < list_.names.size() ? matched_name(list_.names[patch.patch])
                                                                    : LumpName::of("#" + number(patch.patch)),
                                   patch.x, patch.y});
      }
      const Composed composed = compose(*definition, *patches_, *budget_);
      if (composed.image) version.pixels = pixel_digest(*composed.image);
    }
    // The loop goes on after this, so later textures still get their names and kinds.
    if (budget_->exhausted()) {
      // What this texture and those after would have cost is not known.
      complete_ = false;
      version.reached = false;
      version.pixels.reset();
    }
    textures_.push_back(std::move(version));
  }
  // The flats the game finds by name; of a name found twice, the lump the
  // game takes.
  const StartUp start = check_set_start_up(set, game_, target);
  std::vector<const Flat*> found;
  for (const Flat& flat : start.flats.range())
    if (is_flat(flat)) found.push_back(&flat);
  for (const Flat& flat : start.flats.outside()) found.push_back(&flat);
  std::unordered_map<uint64_t, size_t> flat_at;
  for (const Flat* flat : found) {
    // The first flat of a name fixes its place; a later one can only replace the lump there. If
    // flats 3 and 7 share a name and number_of gives 7, flat 7 takes over the place flat 3 opened.
    const auto [at, fresh] = flat_at.try_emplace(matched_name(flat->name).key(), flat_lumps_.size());
    if (fresh) {
      flat_lumps_.push_back(*flat);
    } else if (start.flats.number_of(flat->name) == flat->number) {
      flat_lumps_[at->second] = *flat;
    }
  }
  // Sized up front so that a flat without findings still has an empty list at its index.
  flat_findings_.resize(flat_lumps_.size());
  for (size_t i = 0; i < flat_lumps_.size(); ++i) {
    TextureVersion version;
    version.name = flat_lumps_[i].name;
    version.width = 64;
    version.height = 64;
    // The kinds of start-up found in it, as the target finds them.
    for (const StartUpFinding& found : start.checks.findings) {
      // Matched by lump, not by name, so findings about another lump of the same name stay out.
      if (found.flat_lump != flat_lumps_[i].lump) continue;
      // One bit for each kind: a kind of value 3 sets 8.
      const KindSet kind = KindSet{1} << static_cast<unsigned>(found.kind);
      version.kinds |= kind;
      if (found.stops) version.stopping |= kind;
      flat_findings_[i].push_back(found);
    }
    // Needs flat_lumps_ and budget_ filled in already. It gives none only when the budget refuses
    // the read.
    if (const std::optional<IndexedImage> image = flat_image(i)) {
      version.pixels = pixel_digest(*image);
    } else {
      complete_ = false;
      version.reached = false;
    }
    flats_.push_back(std::move(version));
  }
}

// Defined here because the header only declares VersionPatches, and unique_ptr needs the whole
// type to delete it.
Version::~Version() = default;

// Spends from the same budget as the constructor, so it can also give none once the work has run
// out.
std::optional<IndexedImage> Version::image(size_t texture) {
  const std::optional<TextureDefinition> definition = definition_of(set_, game_texture(texture), *budget_);
  if (!definition) return std::nullopt;
  return compose(*definition, *patches_, *budget_).image;
}

std::optional<IndexedImage> Version::flat_image(size_t flat) {
  const Flat& lump = flat_lumps_.at(flat);
  // Charges a full flat even when the lump is shorter.
  if (!budget_->spend(WorkBudget::kReadByteUnits * kFlatBytes)) return std::nullopt;
  // The bytes of its lump, at most the 4,096 the game reads; where the lump
  // is shorter, the rest is no pixel.
  std::vector<uint8_t> bytes;
  // A negative size counts as 0. A lump of 3,000 bytes sets 3,000 pixels opaque and leaves the
  // other 1,096 untouched.
  set_.reader(lump.file).read_up_to(lump.offset, std::clamp(lump.size, int32_t{0}, kFlatBytes), bytes);
  IndexedImage image(64, 64);
  for (size_t i = 0; i < bytes.size() && i < image.indices.size(); ++i) {
    image.indices[i] = bytes[i];
    image.opaque[i] = 1;
  }
  return image;
}

Comparison compare_versions(Version& old_version, Version& new_version) {
  Comparison comparison = compare_textures(old_version.textures(), new_version.textures());
  comparison.palette_changed = old_version.palette() != new_version.palette();
  if (!old_version.complete() || !new_version.complete()) comparison.out_of_work = true;
  for (size_t i = 0; i < comparison.textures.size(); ++i) {
    TextureChange& change = comparison.textures[i];
    // Entry i is taken as texture i of the new version, while change.old gives the place in the
    // old one. Changes that leave the pixels alone are not composed again.
    if (change.kind != ChangeKind::changed || !change.pixels || !change.old) continue;
    const std::optional<IndexedImage> was = old_version.image(*change.old);
    const std::optional<IndexedImage> now = new_version.image(i);
    // The difference stays unset when either image could not be made.
    if (was && now) change.difference = pixel_difference(*was, *now);
  }
  if (old_version.flats().empty() && new_version.flats().empty()) return comparison;
  Comparison flats = compare_textures(old_version.flats(), new_version.flats());
  for (size_t i = 0; i < flats.textures.size(); ++i) {
    TextureChange& change = flats.textures[i];
    if (change.kind != ChangeKind::changed || !change.old) continue;
    const std::optional<IndexedImage> was = old_version.flat_image(*change.old);
    const std::optional<IndexedImage> now = new_version.flat_image(i);
    if (was && now) change.difference = pixel_difference(*was, *now);
  }
  // Carried over because callers see one result for textures and flats together.
  if (flats.out_of_work) comparison.out_of_work = true;
  comparison.flats = std::make_shared<const Comparison>(std::move(flats));
  return comparison;
}

}  // namespace keldrave
