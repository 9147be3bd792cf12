#include "gallery/gallery.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <span>

#include "checks/set_drawn.h"
#include "fs/error_code.h"
#include "fs/path.h"
#include "gallery/iwad_patches.h"
#include "io/file.h"
#include "io/printable.h"
#include "io/record_file.h"
#include "io/text.h"
#include "output/game_textures.h"
#include "output/provenance.h"
#include "output/text_file.h"
#include "output/wad_lumps.h"
#include "page/page.h"
#include "patches/patch_record.h"
#include "picture/composition.h"
#include "picture/palette.h"
#include "picture/png.h"
#include "png_export/file_names.h"
#include "textures/wall_record.h"
#include "wad/texture_definition.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

#define KELDRAVE_GALLERY_PLACES(X) \
  X(kRefusePage, 0x10)             \
  X(kOpenWad, 0x20)                \
  X(kReadTexture, 0x30)            \
  X(kReadDirectory, 0x31)          \
  X(kReadPalette, 0x32)            \
  X(kReadPatchNames, 0x33)         \
  X(kOpenPatchIndex, 0x40)         \
  X(kReadPatchIndex, 0x50)         \
  X(kOpenWallList, 0x60)           \
  X(kRefusePageAgain, 0x70)        \
  X(kCreatePage, 0x80)             \
  X(kWriteHead, 0x90)              \
  X(kReadWallList, 0xA0)           \
  X(kWriteTexture, 0xB0)           \
  X(kWriteEnd, 0xC0)               \
  X(kClosePage, 0xD0)              \
  X(kRefusePngFile, 0xE0)          \
  X(kCreatePngFile, 0xF0)          \
  X(kWritePngFile, 0x100)          \
  X(kClosePngFile, 0x110)
KELDRAVE_DEFINE_PLACES(kGalleryPart, KELDRAVE_GALLERY_PLACES);

// PATCINDX.DAT has a record per PNAMES name, whose count is 16 bits.
constexpr size_t kMaxPatches = 65536;
// Of a patch's lump, at most this much is read: more than the largest
// picture the game can draw takes, 32,767 columns whose posts end by row 508
// (a post starts at row 254 at most and is 255 pixels long at most).
constexpr int64_t kMaxLumpBytes = int64_t{1} << 26;

void refuse(Runtime& runtime, Place place, const std::string& page, const std::string& wad,
            const std::vector<std::string>& outputs, LoadedSet* set, LoadedSet* old_set = nullptr) {
  const FileSystem& fs = runtime.file_system();
  std::string reason;
  if (fs.same_file(page, wad)) reason = "it is the WAD being read";
  for (size_t file = 0; old_set != nullptr && file < old_set->size(); ++file) {
    if (reason.empty() && fs.same_file(page, old_set->path(file)))
      reason = "it is " + old_set->path(file) + " of the old version, which keldrave only reads";
  }
  for (size_t file = 0; set != nullptr && file < set->size(); ++file) {
    if (reason.empty() && file != set->wad() && fs.same_file(page, set->path(file)))
      reason = "it is " + set->what(file) + ", which keldrave only reads";
  }
  for (const std::string& output : outputs) {
    if (reason.empty() && fs.same_file(page, output)) reason = "it is " + output + ", which this run writes";
  }
  if (reason.empty()) return;
  runtime.record_failure({kFileInUse, Operation::create, page, {}, reason});
  runtime.check(place);
}

// The WAD's first palette, and a sentence that says where the colours come
// from.
Palette palette_of(Runtime& runtime, WadReader& wad, const std::optional<DirectoryEntry>& lump,
                   IwadPatches* iwad, std::string& colours) {
  const std::string grey = ": the textures are drawn in a grey ramp (colour 0 black, 255 white).";
  if (!lump && iwad) {
    // Else the IWAD's, as the game loads it.
    std::optional<Palette> of_iwad = iwad->palette(colours, grey);
    runtime.check(kReadPalette);
    colours = iwad->head() + " " + colours;
    return of_iwad.value_or(Palette::grey_ramp());
  }
  if (!lump) {
    colours = "The WAD has no PLAYPAL lump" + grey;
    return Palette::grey_ramp();
  }
  std::array<uint8_t, Palette::kBytes> bytes{};
  size_t delivered = lump->size >= int32_t{Palette::kBytes} ? wad.read(lump->offset, bytes).count : 0;
  runtime.check(kReadPalette);
  if (delivered < bytes.size()) {
    colours = "The PLAYPAL lump of the WAD (offset " + number(lump->offset) + ", size " + number(lump->size) +
              ") does not hold a palette of 768 bytes in the file" + grey;
    return Palette::grey_ramp();
  }
  colours = (iwad ? iwad->head() + " " : "") + "Colours of the first palette of PLAYPAL.";
  return Palette::from(bytes);
}

// The offsets and sizes of PATCINDX.DAT, one per PNAMES name.
std::vector<PatchRecord> read_patch_index(Runtime& runtime, const std::string& name) {
  RecordFile index(runtime, name);
  runtime.check(kOpenPatchIndex, index.open(Access::read_only));
  auto count =
      static_cast<size_t>(std::min<int64_t>(index.size() / int64_t{PatchRecord::kBytes}, kMaxPatches));
  std::vector<PatchRecord> lumps(count);
  for (PatchRecord& lump : lumps) lump = read_patch_record(index);
  runtime.check(kReadPatchIndex);
  return lumps;
}

// The names of PNAMES, as the page shows them, and as they are (none past
// the file's end).
std::vector<std::string> patch_names(Runtime& runtime, WadReader& wad,
                                     const std::optional<DirectoryEntry>& lump, size_t count,
                                     std::vector<LumpName>& as_they_are) {
  std::vector<uint8_t> bytes;
  if (lump)
    wad.read_up_to(int64_t{lump->offset} + 4, int64_t{LumpName::kBytes} * static_cast<int64_t>(count), bytes);
  runtime.check(kReadPatchNames);
  std::vector<std::string> names(count);
  for (size_t i = 0; i < count; ++i) {
    size_t at = i * LumpName::kBytes;
    if (at + LumpName::kBytes <= bytes.size()) {
      as_they_are.push_back(LumpName::from(std::span(bytes).subspan(at).first<LumpName::kBytes>()));
      names[i] = printable_name(as_they_are.back());
    } else {
      names[i] = "number " + number(static_cast<int64_t>(i));
    }
  }
  return names;
}

// The patches' pictures as the game draws them: from the WAD where
// PATCINDX.DAT says they are, from another file of the set where it records
// none, and from the lump the game takes where the index records another
// (patch-differs); or, for the index's own picture of such a texture, as
// the index records them (index_view()). The last one read is kept, since
// textures use a patch many times; a lump read before costs less read
// again, as the system has it at hand.
class IndexedPatches final : public PatchSource {
 public:
  IndexedPatches(WadReader& wad, WorkBudget& budget, std::vector<PatchRecord> lumps,
                 std::vector<std::string> names, IwadPatches* iwad, const GameChecks* game, LoadedSet* set)
      : wad_(wad),
        budget_(budget),
        lumps_(std::move(lumps)),
        names_(std::move(names)),
        iwad_(iwad),
        game_(game),
        set_(set),
        read_before_(lumps_.size(), false),
        game_read_before_(lumps_.size(), false) {}

  // With --no-index, the file of the set that holds each patch's lump (by
  // number; GameTextureList::kNoFile for none), which it is read from.
  void from_files(std::vector<size_t> files) { files_ = std::move(files); }

  // Whether the pictures are the index's (true) or the game's.
  void index_view(bool on) {
    if (on != index_view_) read_.reset();
    index_view_ = on;
  }

  std::string name(uint16_t patch) const {
    if (patch < files_.size() && files_[patch] != GameTextureList::kNoFile && set_ != nullptr &&
        files_[patch] != set_->wad())
      return own_name(patch) + " (" + printable(split(set_->path(files_[patch])).name, kBackslashInPaths) +
             ")";
    if (const std::optional<GamePatchLump> lump = game_lump(patch);
        lump && set_ != nullptr && lump->file != set_->wad())
      return own_name(patch) + " (" + printable(split(set_->path(lump->file)).name, kBackslashInPaths) + ")";
    return in_iwad(patch) ? iwad_->named(patch, own_name(patch)) : own_name(patch);
  }
  // The file of the set whose lump it is drawn from; npos for none.
  size_t file_of(uint16_t patch) const {
    if (set_ == nullptr || patch >= lumps_.size()) return LoadedSet::npos;
    if (patch < files_.size())
      return files_[patch] == GameTextureList::kNoFile ? LoadedSet::npos : files_[patch];
    if (const std::optional<GamePatchLump> lump = game_lump(patch)) return lump->file;
    if (in_iwad(patch)) return set_->patches.at(patch)->file;
    return lumps_[patch].offset == 0 && lumps_[patch].size == 0 ? LoadedSet::npos : set_->wad();
  }
  // What PATCINDX.DAT records for it.
  PatchRecord recorded(uint16_t patch) const { return patch < lumps_.size() ? lumps_[patch] : PatchRecord{}; }
  // Its name alone, whichever file it is drawn from: what the filter finds.
  std::string own_name(uint16_t patch) const {
    return patch < names_.size() ? names_[patch] : "number " + number(patch);
  }

  const PatchPicture& picture(uint16_t patch) override {
    if (read_ == patch) return picture_;
    read_ = patch;
    picture_ = {name(patch), {}, {}};
    if (patch >= lumps_.size()) {
      picture_.problem = "patch number " + number(patch) + " is not in PNAMES, which has " +
                         number(static_cast<int64_t>(lumps_.size())) + " names";
      return picture_;
    }
    // Recorded as 0, 0: the last lump of its name in the IWAD, where the
    // game finds it. Recorded as another lump than the game takes: the
    // game's.
    const std::optional<GamePatchLump> game = game_lump(patch);
    const bool iwad = !game && in_iwad(patch);
    const PatchRecord lump = game   ? PatchRecord{game->offset, game->size}
                             : iwad ? *iwad_->lump(patch)
                                    : lumps_[patch];
    const bool from_files = !files_.empty();  // --no-index: the game's lumps, file by file
    const size_t holder = from_files && patch < files_.size() ? files_[patch] : GameTextureList::kNoFile;
    WadReader& wad = holder != GameTextureList::kNoFile && set_ != nullptr  ? set_->reader(holder)
                     : game && set_ != nullptr && game->file != set_->wad() ? set_->reader(game->file)
                     : iwad                                                 ? iwad_->reader(patch)
                                                                            : wad_;
    const int64_t file = wad.file_size();
    const std::string which = "the lump of patch " + picture_.name + " (offset " + number(lump.offset) +
                              ", size " + number(lump.size) + ")";
    const std::string of_file = " the file (" + number(file) + " bytes)";
    if (from_files && holder == GameTextureList::kNoFile) {
      picture_.problem = "patch " + picture_.name + " has no lump in any file of the set";
    } else if (!from_files && !iwad && !game && lump.offset == 0 && lump.size == 0) {
      picture_.problem =
          "patch " + picture_.name + " has no lump in the WAD (offset 0 and size 0 in PATCINDX.DAT)";
    } else if (lump.offset < 0 || lump.size < 0 || lump.offset >= file) {
      picture_.problem = which + " lies outside" + of_file;
    } else {
      if (int64_t{lump.offset} + lump.size > file) {
        picture_.problem = which + " runs past the end of" + of_file;
      } else if (lump.size > kMaxLumpBytes) {
        picture_.problem = which + " is larger than any picture; only its first " + number(kMaxLumpBytes) +
                           " bytes are read";
      }
      // What the read costs is taken before it: the bytes the file holds.
      const auto wanted = std::min<int64_t>({lump.size, kMaxLumpBytes, file - lump.offset});
      std::vector<bool>& read_before = game ? game_read_before_ : read_before_;
      const uint64_t units = read_before[patch] ? kReadAgainByteUnits : kReadByteUnits;
      read_before[patch] = true;
      if (!budget_.spend(units * static_cast<uint64_t>(wanted))) {
        read_.reset();
        picture_.out_of_work = true;
        return picture_;
      }
      wad.read_up_to(lump.offset, wanted, bytes_);
      picture_.lump = bytes_;
    }
    return picture_;
  }

 private:
  // The lump the game draws the patch from where the index records another,
  // in the game's view; none otherwise.
  std::optional<GamePatchLump> game_lump(uint16_t patch) const {
    if (index_view_ || game_ == nullptr) return std::nullopt;
    std::optional<GamePatchLump> lump = game_->differing_lump(patch);
    if (lump && set_ == nullptr && lump->file != game_->wad_file()) return std::nullopt;
    return lump;
  }

  bool in_iwad(uint16_t patch) const {
    return iwad_ && patch < lumps_.size() && lumps_[patch].offset == 0 && lumps_[patch].size == 0 &&
           iwad_->lump(patch);
  }

  WadReader& wad_;
  WorkBudget& budget_;
  std::vector<PatchRecord> lumps_;
  std::vector<std::string> names_;
  IwadPatches* iwad_;
  const GameChecks* game_;
  LoadedSet* set_;
  std::vector<size_t> files_;
  bool index_view_ = false;
  std::optional<uint16_t> read_;
  std::vector<uint8_t> bytes_;
  PatchPicture picture_;
  std::vector<bool> read_before_;       // by patch number: its lump was read once
  std::vector<bool> game_read_before_;  // and the game's, where it is another
};

// Where the page goes when there is none.
class NullSink final : public TextOut {
 public:
  NullSink() = default;
  NullSink(const NullSink&) = delete;
  NullSink& operator=(const NullSink&) = delete;
  virtual ~NullSink() = default;
  void append(std::string_view text) override { appended_ += text.size(); }
  void overwrite(uint64_t /*at*/, std::string_view /*text*/) override {}
  uint64_t appended() const override { return appended_; }

 private:
  uint64_t appended_ = 0;
};

// One texture of the list: its definition read, composed and encoded; the
// numbers of its patches, each once, go into patch_numbers.
// With index_picture, the texture as the index's lumps draw it too, for the
// small picture beside the game's.
TextureEntry texture_entry(WadReader& wad, const std::string& lump, IndexedPatches& patches,
                           const Palette& palette, WorkBudget& budget, const WallRecord& record,
                           std::vector<uint8_t>& png, bool& rgba, std::vector<uint16_t>& patch_numbers,
                           bool index_picture, std::vector<uint8_t>& index_png,
                           std::optional<IndexedImage>* kept = nullptr) {
  rgba = false;
  patch_numbers.clear();
  TextureEntry entry;
  entry.name = printable_name(record.name);
  entry.lump = lump;
  constexpr size_t kFixed = TextureDefinition::kFixedBytes;
  auto out_of_work = [&] {
    entry.marks.emplace_back(kOutOfWorkMark);
    return entry;
  };
  std::vector<uint8_t> bytes;
  if (!budget.spend(WorkBudget::kReadByteUnits * kFixed)) return out_of_work();
  if (wad.read_up_to(record.definition_offset, kFixed, bytes).count < kFixed) {
    entry.marks.push_back("its definition at offset " + number(record.definition_offset) +
                          " is not whole in the file");
    return entry;
  }
  const size_t count = TextureDefinition::decode_fixed(std::span(bytes).first<kFixed>()).patches_wanted();
  // The whole definition, as far as the file holds its patches.
  if (!budget.spend(WorkBudget::kReadByteUnits * TextureDefinition::patch_at(count))) return out_of_work();
  wad.read_up_to(record.definition_offset, static_cast<int64_t>(TextureDefinition::patch_at(count)), bytes);
  const TextureDefinition definition = TextureDefinition::decode(bytes);
  const size_t delivered = definition.patches.size();
  // Each patch is looked up for its name, found or not.
  if (!budget.spend(kPatchEntryUnits * delivered)) return out_of_work();
  entry.width = definition.width;
  entry.height = definition.height;
  entry.patch_count = delivered;
  for (size_t i = 0; i < delivered; ++i) {
    const TexturePatch& placement = definition.patches[i];
    if (i < kListedPatches)
      entry.patches.push_back({patches.name(placement.patch), placement.x, placement.y});
    entry.patch_names.push_back(patches.own_name(placement.patch));
    patch_numbers.push_back(placement.patch);
  }
  std::sort(patch_numbers.begin(), patch_numbers.end());
  patch_numbers.erase(std::unique(patch_numbers.begin(), patch_numbers.end()), patch_numbers.end());
  std::sort(entry.patch_names.begin(), entry.patch_names.end());
  entry.patch_names.erase(std::unique(entry.patch_names.begin(), entry.patch_names.end()),
                          entry.patch_names.end());
  Composed composed = compose(definition, patches, budget);
  if (index_picture && composed.image) {
    patches.index_view(true);
    const Composed of_index = compose(definition, patches, budget);
    patches.index_view(false);
    if (of_index.image) {
      index_png = png_of(*of_index.image, palette);
      if (index_png.empty()) throw std::bad_alloc();
      entry.index_png = index_png;
    }
  }
  if (delivered < count) {
    composed.marks.insert(composed.marks.begin(), "its definition ends with the file after " +
                                                      number(static_cast<int64_t>(delivered)) + " of its " +
                                                      number(static_cast<int64_t>(count)) + " patches");
  }
  entry.marks = std::move(composed.marks);
  if (composed.image) {
    png = png_of(*composed.image, palette);
    rgba = needs_rgba(*composed.image);
    // The encoder could not allocate its memory.
    if (png.empty()) throw std::bad_alloc();
    entry.png = png;
    if (kept != nullptr) *kept = std::move(composed.image);
  }
  return entry;
}

// The colours of the changed pixels over the new image.
Palette changed_pixels_palette() {
  std::array<uint8_t, Palette::kBytes> rgb{};
  rgb[3] = 255;
  rgb[4] = 64;
  rgb[5] = 255;
  return Palette::from(rgb);
}

// The changed pixels over the new picture, for the page's outline of a
// texture or a flat: into png an image of them in the outline's colour,
// transparent elsewhere, and gives their box (x0, y0, x1, y1). Those of
// rows or columns the new picture no longer has are outside it: none when
// no changed pixel lies over it.
std::optional<std::array<int, 4>> outline_changed_pixels(const IndexedImage& old_image,
                                                         const IndexedImage& image,
                                                         std::vector<uint8_t>& png) {
  IndexedImage changed(image.width, image.height);
  std::array<int, 4> box = {image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!pixel_differs(old_image, image, x, y)) continue;
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
      changed.indices[at] = 1;
      changed.opaque[at] = 1;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  if (box[2] < 0) return std::nullopt;
  png = png_of(changed, changed_pixels_palette());
  if (png.empty()) throw std::bad_alloc();
  return box;
}

// What changed in a texture, in a sentence: "size 64x128 was 64x64;
// patches; 120 pixels in (0, 0)-(63, 10); gained hole; lost medusa". Of a
// flat, the kinds gained and lost are those of start-up.
std::string change_words(const TextureChange& change, const TextureVersion* was, const std::string& old_name,
                         bool flat = false) {
  std::vector<std::string> parts;
  if (change.kind == ChangeKind::renamed) parts.push_back("was " + old_name);
  if (change.size && was != nullptr)
    parts.push_back("size was " + number(was->width) + "x" + number(was->height));
  if (change.patches) parts.emplace_back("patches changed");
  if (change.difference && change.difference->count != 0) {
    const PixelDifference& box = *change.difference;
    parts.push_back(number(static_cast<int64_t>(box.count)) + " pixels changed in (" + number(box.x0) + ", " +
                    number(box.y0) + ")-(" + number(box.x1) + ", " + number(box.y1) + ")");
  } else if (change.pixels && !change.difference) {
    parts.emplace_back("drawn in one version only");
  }
  for (auto [kinds, word] : {std::pair{change.gained, "gained "}, std::pair{change.lost, "lost "}}) {
    std::string names;
    if (flat) {
      for (StartUpKind kind : start_up_kinds_of(kinds))
        names += (names.empty() ? "" : ", ") + std::string(start_up_kind_name(kind));
    } else {
      for (CheckKind kind : kinds_of(kinds))
        names += (names.empty() ? "" : ", ") + std::string(kind_name(kind));
    }
    if (!names.empty()) parts.push_back(word + names);
  }
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

// With --compare, a texture's change on the page: its kind and words, and
// for one that changed the old version's image beside and the changed
// pixels over the new. Gives whether the work ran out.
bool show_change(const GalleryFiles& files, const Palette& old_palette, WorkBudget& budget,
                 const std::optional<IndexedImage>& image, TextureEntry& entry, std::vector<uint8_t>& old_png,
                 std::vector<uint8_t>& changed_png, const LumpName& name) {
  const TextureChange* change = files.comparison->of(name);
  if (change == nullptr) return false;
  entry.change = std::string(change_name(change->kind));
  entry.regressed = change->regressed;
  const TextureVersion* was = change->old ? &files.old_version->textures()[*change->old] : nullptr;
  entry.change_words = change_words(*change, was, was != nullptr ? printable_name(was->name) : "");
  if (change->kind != ChangeKind::changed || was == nullptr) return false;
  const std::optional<IndexedImage> old_image = files.old_version->image(*change->old);
  if (!old_image) return false;
  if (!budget.spend(WorkBudget::kPixelUnits * old_image->indices.size())) return true;
  old_png = png_of(*old_image, old_palette);
  if (old_png.empty()) throw std::bad_alloc();
  entry.old_png = old_png;
  entry.old_width = old_image->width;
  entry.old_height = old_image->height;
  if (!image || !change->difference || change->difference->count == 0) return false;
  if (const std::optional<std::array<int, 4>> box = outline_changed_pixels(*old_image, *image, changed_png)) {
    entry.changed_png = changed_png;
    entry.changed_box = *box;
  }
  return false;
}

// A file of the set by its name, as the page names it.
std::string file_named(const LoadedSet& set, size_t file) {
  return printable(split(set.path(file)).name, kBackslashInPaths);
}

std::string files_named(const LoadedSet& set, const std::vector<size_t>& files) {
  std::string named;
  for (size_t i = 0; i < files.size(); ++i)
    named += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + file_named(set, files[i]);
  return named;
}

// Where a texture comes from, for its caption: its file, and the files whose
// definition of its name, or lump of one of its patches' names (their
// numbers, each once), it replaces or that replace it.
void provenance_of(TextureEntry& entry, const Provenance& provenance, const LoadedSet& set, size_t file,
                   const LumpName& name, std::span<const uint16_t> numbers,
                   const std::vector<LumpName>& names, const IndexedPatches& patches) {
  entry.file = file_named(set, file);
  std::string words = "from " + entry.file;
  const Provenance::Related texture = provenance.of_texture(name, file);
  if (!texture.replaces.empty())
    words += "; its definition replaces that of " + files_named(set, texture.replaces);
  if (!texture.replaced_by.empty())
    words += "; that of " + files_named(set, texture.replaced_by) + " replaces its definition";
  bool replaced = !texture.empty();
  for (uint16_t number_of_patch : numbers) {
    const size_t holder = patches.file_of(number_of_patch);
    if (number_of_patch >= names.size() || holder == LoadedSet::npos) continue;
    const Provenance::Related patch = provenance.of_patch(names[number_of_patch], holder);
    const std::string patch_name = printable_name(names[number_of_patch]);
    if (!patch.replaces.empty())
      words += "; its patch " + patch_name + " of " + file_named(set, holder) + " replaces that of " +
               files_named(set, patch.replaces);
    if (!patch.replaced_by.empty())
      words += "; the lump of its patch " + patch_name + " in " + files_named(set, patch.replaced_by) +
               " replaces that of " + file_named(set, holder);
    replaced = replaced || !patch.empty();
  }
  entry.provenance = words;
  entry.replaced = replaced;
}

// Where the game draws a texture's patches (their numbers, each once) from
// other lumps than the index records, a sentence each, for a person: "the
// game draws P1 from the lump at offset 97, 4 bytes, of mytex.wad".
std::vector<std::string> game_lumps(const GameChecks& game, const std::vector<std::string>& files,
                                    std::span<const uint16_t> numbers, IndexedPatches& patches) {
  std::vector<std::string> sentences;
  for (uint16_t number_of_patch : numbers) {
    const std::optional<GamePatchLump> lump = game.differing_lump(number_of_patch);
    if (!lump || lump->file >= files.size()) continue;
    const PatchRecord recorded = patches.recorded(number_of_patch);
    sentences.push_back("the game draws " + patches.name(number_of_patch) + " from the lump at offset " +
                        number(lump->offset) + ", " + number(lump->size) + " bytes, of " +
                        printable(files[lump->file], kBackslashInPaths) +
                        "; the index records the lump at offset " + number(recorded.offset) + ", " +
                        number(recorded.size) + " bytes, which the small picture draws");
  }
  return sentences;
}

// What a page may be written over: nothing, or a page of keldrave.
const OwnFileKind kPageKind{
    kPageStartBytes,
    [](std::span<const uint8_t> start) {
      return is_keldrave_page(std::string_view(reinterpret_cast<const char*>(start.data()), start.size()));
    },
    "exists and is not a keldrave page; the gallery is written only to a new file or "
    "over an earlier page"};

// The files of the records that the pass may reach, in their order; the
// records are read again from the start after.
std::vector<TextureFile> texture_files(Runtime& runtime, RecordFile& walls, uint64_t records,
                                       const std::string& folder) {
  std::vector<TextureFile> files;
  TextureFileNames names;
  for (uint64_t i = 0; i < records; ++i) {
    runtime.poll_interrupt();
    const WallRecord record = read_wall_record(walls);
    runtime.check(kReadWallList);
    std::string name = names.next(record.name);
    files.push_back({join(folder, name), std::move(name)});
  }
  runtime.check(kReadWallList, walls.seek(0));
  return files;
}

// The count on standard error's last line, rewritten in place.
void show_progress(Runtime& runtime, PngSummary& summary) {
  runtime.warn_text("\r" + std::string("keldrave: writing PNG files: ") +
                    number(static_cast<int64_t>(summary.written)) + " of " +
                    number(static_cast<int64_t>(summary.textures)));
  summary.line_open = true;
}

void write_png_file(Runtime& runtime, const TextureFile& file, std::span<const uint8_t> png, bool rgba,
                    PngSummary& summary) {
  summary.writing = file.path;
  ImageFile image(runtime, file.path);
  runtime.check(kCreatePngFile, image.create());
  runtime.check(kWritePngFile, image.write(png));
  // Its mark is written: the file is whole and counted, whatever stop
  // comes after, but a close that fails.
  summary.writing.clear();
  summary.last = file.path;
  ++summary.written;
  if (rgba) ++summary.rgba;
  const MayFail closed = image.close();
  if (runtime.pending_code() != 0) {
    summary.writing = file.path;
    --summary.written;
    if (rgba) --summary.rgba;
  }
  runtime.check(kClosePngFile, closed);
}

// "1 side", "4 sides".
std::string number_words(size_t count, const std::string& what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// What the maps make of the game's texture of this number, for its entry.
void add_map_uses(const MapUses& maps, size_t number, TextureEntry& entry) {
  constexpr size_t kNamedMaps = 8;
  const UseStatus status = maps.texture_status(number);
  entry.status = status_name(status);
  const auto& uses = maps.texture_uses(number);
  for (const auto& [map, use] : uses) entry.maps.push_back(printable_name(maps.maps()[map].found.name));
  if (status == UseStatus::needed) {
    entry.uses = "needed by the game whatever the maps (" + maps.texture_need(number) + ")";
  } else if (status == UseStatus::unused) {
    entry.uses = "used by no map, needed by nothing";
  } else if (status == UseStatus::unknown) {
    entry.uses = "used by no map read, needed by nothing; not every map was read, so it may be used";
  } else {
    entry.uses = "used by";
    for (size_t i = 0; i < uses.size() && i < kNamedMaps; ++i) {
      const SideUses& use = uses[i].second;
      entry.uses += std::string(i == 0 ? " " : ", ") + entry.maps[i] + " (" + number_words(use.sides, "side");
      if (use.two_sided != 0) entry.uses += ", " + std::to_string(use.two_sided) + " two-sided";
      entry.uses += ")";
    }
    if (uses.size() > kNamedMaps)
      entry.uses += " and " + number_words(uses.size() - kNamedMaps, "map") + " more";
  }
}

// Where the maps draw the game's texture of this number so that its kinds
// show, beside each kind's label.
void add_drawn(const DrawnSo& drawn, size_t number, TextureEntry& entry) {
  constexpr std::array<std::pair<DrawnKind, CheckKind>, kDrawnKinds> kLabelled = {{
      {DrawnKind::medusa, CheckKind::medusa},
      {DrawnKind::tutti_frutti, CheckKind::under_128},
      {DrawnKind::see_through, CheckKind::see_through},
      {DrawnKind::hall_of_mirrors, CheckKind::never_drawn},
  }};
  for (const auto& [kind, labelled] : kLabelled) {
    const DrawnCount count = drawn.count(number, kind);
    if (count.sides != 0 || count.skies != 0) entry.drawn.push_back({labelled, kind, where_drawn(count)});
  }
}

}  // namespace

Place page_refused_place() { return kRefusePage; }

Place png_refused_place() { return kRefusePngFile; }

PageSummary write_gallery(Runtime& runtime, const GalleryFiles& files, std::optional<uint64_t> work) {
  return write_textures(runtime, files, nullptr, work).value_or(PageSummary{});
}

// The head's lines of the start-up: the target and the mode, and what it
// finds.
void start_up_head(const StartUp& start, PageHead& head) {
  const std::string target = start.target == GameTarget::boom
                                 ? "Checked for Boom (PrBoom+ and dsda-doom at complevel 9)"
                                 : "Checked for the game of 1994";
  if (!start.applies) {
    head.target = target + "; the set has no flats, so its start-up is not checked.";
    return;
  }
  const auto counted = [](size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
  };
  head.target = target + ", game mode " + std::string(game_mode_name(start.mode)) + ": " +
                counted(start.flats.range().size(), "entry", "entries") + " in the range of flats, " +
                counted(start.checks.animations.size(), "animation", "animations") + " and " +
                counted(start.checks.switches.size(), "switch", "switches") + " set up.";
  if (!start.textures_checked)
    head.start_up.emplace_back(
        "Its animations and switches are not checked: the checks did not reach every texture.");
  // One line per kind: how many, whether the game stops, the first names,
  // and what the game does with the first.
  constexpr size_t kNamed = 8;
  for (size_t k = 0; k < kStartUpKinds; ++k) {
    std::vector<const StartUpFinding*> of_kind;
    for (const StartUpFinding& found : start.checks.findings)
      if (static_cast<size_t>(found.kind) == k) of_kind.push_back(&found);
    if (of_kind.empty()) continue;
    const bool stops =
        std::any_of(of_kind.begin(), of_kind.end(), [](const auto* found) { return found->stops; });
    std::string line = std::string(start_up_kind_name(static_cast<StartUpKind>(k))) + " " +
                       std::to_string(of_kind.size()) +
                       (stops ? ", on which the game stops or misbehaves" : "") + ": ";
    for (size_t i = 0; i < of_kind.size() && i < kNamed; ++i)
      line += (i == 0 ? "" : ", ") + printable_name(of_kind[i]->subject);
    if (of_kind.size() > kNamed) line += " and " + std::to_string(of_kind.size() - kNamed) + " more";
    head.start_up.push_back(line + " (" + printable_name(of_kind[0]->subject) + " " + of_kind[0]->words +
                            ").");
  }
}

// With --compare, a flat's change on the page: its kind and words, and for
// one that changed the old version's flat beside, drawn in its palette, and
// its changed pixels over the new (image).
void show_flat_change(const GalleryFiles& files, const Palette& old_palette, WorkBudget& budget,
                      const LumpName& name, const IndexedImage& image, FlatEntry& entry,
                      std::vector<uint8_t>& old_png, std::vector<uint8_t>& changed_png) {
  const Comparison* flats = files.comparison->flats.get();
  const TextureChange* change = flats != nullptr ? flats->of(name) : nullptr;
  if (change == nullptr) return;
  entry.change = std::string(change_name(change->kind));
  entry.regressed = change->regressed;
  const TextureVersion* was = change->old ? &files.old_version->flats()[*change->old] : nullptr;
  entry.change_words = change_words(*change, was, was != nullptr ? printable_name(was->name) : "", true);
  if (change->kind != ChangeKind::changed || was == nullptr) return;
  const std::optional<IndexedImage> old_image = files.old_version->flat_image(*change->old);
  if (!old_image || !budget.spend(WorkBudget::kPixelUnits * old_image->indices.size())) return;
  old_png = png_of(*old_image, old_palette);
  if (old_png.empty()) throw std::bad_alloc();
  entry.old_png = old_png;
  if (!change->difference || change->difference->count == 0) return;
  if (const std::optional<std::array<int, 4>> box = outline_changed_pixels(*old_image, image, changed_png)) {
    entry.changed_png = changed_png;
    entry.changed_box = *box;
  }
}

// The flats the page shows and --png writes: those of the range, then
// those outside it.
std::vector<const Flat*> flats_shown(const StartUp& start) {
  std::vector<const Flat*> flats;
  for (const Flat& flat : start.flats.range())
    if (is_flat(flat)) flats.push_back(&flat);
  for (const Flat& flat : start.flats.outside()) flats.push_back(&flat);
  return flats;
}

// The flats' files in the folder's flats/, named as the textures' are.
std::vector<TextureFile> flat_files(const std::vector<const Flat*>& flats, const std::string& png_folder) {
  std::vector<TextureFile> files;
  TextureFileNames names;
  const std::string folder = join(png_folder, "flats");
  for (const Flat* flat : flats) {
    std::string name = names.next(flat->name);
    files.push_back({join(folder, name), std::move(name)});
  }
  return files;
}

// The flats, after the textures, each read from its file and drawn in the
// page's palette, within the page's work; with --compare, each with its
// change, and then the old version's flats that the new one has not.
void write_flats(Runtime& runtime, const GalleryFiles& gallery, const StartUp& start, LoadedSet& set,
                 WadReader& wad, const Palette& palette, const Palette& old_palette, WorkBudget& budget,
                 PageWriter& page, TextOut& sink, PngExport* png_export) {
  const bool compared = gallery.comparison != nullptr && gallery.old_version != nullptr;
  std::vector<uint8_t> old_png;
  std::vector<uint8_t> changed_png;
  const std::vector<const Flat*> flats = flats_shown(start);
  // Their files, checked once more before the first is written.
  std::vector<TextureFile> files;
  if (png_export != nullptr && png_export->before_flats && !flats.empty()) {
    files = flat_files(flats, png_export->folder);
    png_export->before_flats(files, false);
  }
  std::vector<uint8_t> bytes;
  for (size_t f = 0; f < flats.size(); ++f) {
    const Flat* flat = flats[f];
    if (!budget.spend(WorkBudget::kReadByteUnits * kFlatBytes + kListingUnits)) break;
    // The WAD's own file is the page's reader's: the run's is closed by now.
    WadReader& reader = flat->file == set.wad() ? wad : set.reader(flat->file);
    // A flat of fewer bytes than 4,096 shows what it has; the rest is
    // transparent, where the game reads past the lump. The bytes after it in
    // the file are another lump's, not the flat's.
    reader.read_up_to(flat->offset, std::clamp(flat->size, int32_t{0}, kFlatBytes), bytes);
    runtime.check(kReadTexture);
    IndexedImage image(64, 64);
    for (size_t i = 0; i < bytes.size() && i < static_cast<size_t>(kFlatBytes); ++i) {
      // A flat's bytes are its rows from the top, as the image's are.
      image.indices[i] = bytes[i];
      image.opaque[i] = 1;
    }
    const std::vector<uint8_t> png = png_of(image, palette);
    FlatEntry entry{printable_name(flat->name),
                    printable(set.path(flat->file), kBackslashInPaths),
                    flat->number,
                    flat->size,
                    png,
                    flat_animation(start, flat->number).value_or(""),
                    {}};
    for (const StartUpFinding& found : start.checks.findings)
      if (found.flat_lump == flat->lump)
        entry.kinds.push_back({std::string(start_up_kind_name(found.kind)), found.stops, found.words});
    if (compared)
      show_flat_change(gallery, old_palette, budget, flat->name, image, entry, old_png, changed_png);
    const uint64_t before = sink.appended();
    page.flat(entry);
    runtime.check(kWriteTexture);
    budget.spend(kWrittenByteUnits * (sink.appended() - before));
    if (!files.empty()) {
      const std::vector<uint8_t> file = png_file_of(png);
      PngSummary written;
      write_png_file(runtime, files[f], file, false, written);
      png_export->summary.flats += written.written;
      budget.spend(kFileUnits + kWrittenByteUnits * file.size());
    }
  }
  const Comparison* old_flats = compared ? gallery.comparison->flats.get() : nullptr;
  if (old_flats == nullptr || budget.exhausted()) return;
  // The old version's flats that are gone, each drawn from the old set.
  for (size_t k : old_flats->removed) {
    const std::optional<IndexedImage> image = gallery.old_version->flat_image(k);
    if (!image || !budget.spend(WorkBudget::kPixelUnits * image->indices.size() + kListingUnits)) break;
    old_png = png_of(*image, old_palette);
    if (old_png.empty()) throw std::bad_alloc();
    const Flat& was = gallery.old_version->flat(k);
    FlatEntry entry{printable_name(was.name),
                    printable(gallery.old_set->path(was.file), kBackslashInPaths),
                    was.number,
                    was.size,
                    old_png,
                    "",
                    {},
                    "removed",
                    "",
                    {}};
    // What the start-up found in it, in the old version.
    for (const StartUpFinding& found : gallery.old_version->flat_findings(k))
      entry.kinds.push_back({std::string(start_up_kind_name(found.kind)), found.stops, found.words});
    const uint64_t before = sink.appended();
    page.flat(entry);
    runtime.check(kWriteTexture);
    budget.spend(kWrittenByteUnits * (sink.appended() - before));
  }
}

std::optional<PageSummary> write_textures(Runtime& runtime, const GalleryFiles& files, PngExport* png,
                                          std::optional<uint64_t> work) {
  InputFile wad_file(runtime, files.wad);
  runtime.check(kOpenWad, wad_file.open());
  // Every failed read of the WAD is a runtime error at the next check.
  WadReader wad(runtime, wad_file, WadReader::ReadFailures::left_pending);
  const WadLumps lumps = find_lumps(wad);
  runtime.check(kReadDirectory);
  std::optional<IwadPatches> iwad;
  if (files.set != nullptr && files.set->has_others()) iwad.emplace(*files.set);
  IwadPatches* from_iwad = iwad ? &*iwad : nullptr;
  // With --no-index, the game's textures and patches over the set.
  const GameTextureList* game_list = files.set != nullptr ? files.game_list : nullptr;
  std::string colours;
  std::vector<PatchRecord> patch_lumps;
  std::vector<std::string> names;
  std::vector<LumpName> lump_names;
  Palette palette;
  if (game_list != nullptr) {
    const std::optional<SetLump>& lump = files.set->game().palette;
    palette = palette_of(runtime, lump ? files.set->reader(lump->file) : wad,
                         lump ? std::optional(lump->entry) : std::nullopt, nullptr, colours);
    patch_lumps = game_list->lumps;
    for (const LumpName& name : game_list->names) names.push_back(printable_name(name));
    lump_names = game_list->names;
  } else {
    palette = palette_of(runtime, wad, lumps.palette, from_iwad, colours);
    patch_lumps = read_patch_index(runtime, files.patch_index);
    names = patch_names(runtime, wad, lumps.pnames, patch_lumps.size(), lump_names);
  }
  // The IWAD's bytes count as the WAD's: the page draws from both.
  const uint64_t units =
      work.value_or(page_work((files.set != nullptr ? files.set->bytes() : wad.file_size()) +
                              (files.old_set != nullptr ? files.old_set->bytes() : 0)));
  // Ctrl-C is looked for inside the drawing of a texture too.
  WorkBudget budget(units, [&] { runtime.poll_interrupt(); });
  IndexedPatches patches(wad, budget, std::move(patch_lumps), std::move(names),
                         game_list != nullptr ? nullptr : from_iwad,
                         game_list != nullptr ? nullptr : files.game, files.set);
  if (game_list != nullptr) patches.from_files(game_list->files);

  RecordFile walls(runtime, files.wall_list);
  int64_t textures = 0;
  if (game_list != nullptr) {
    textures = static_cast<int64_t>(game_list->textures.size());
  } else {
    runtime.check(kOpenWallList, walls.open(Access::read_only));
    textures = walls.size() / int64_t{WallRecord::kBytes};
  }
  // The files of the textures, each checked before the first is written.
  std::vector<TextureFile> png_files;
  if (png != nullptr) {
    png->summary.textures = static_cast<uint64_t>(textures);
    const uint64_t reached = std::min(static_cast<uint64_t>(textures), units / kListingUnits);
    if (game_list != nullptr) {
      TextureFileNames file_names;
      for (uint64_t i = 0; i < reached; ++i) {
        std::string name = file_names.next(game_list->textures[i].name);
        png_files.push_back({join(png->folder, name), std::move(name)});
      }
    } else {
      png_files = texture_files(runtime, walls, reached, png->folder);
    }
    png->before_writing(png_files);
    // The flats' files too, before any file is written.
    if (png->before_flats && files.start_up != nullptr && files.set != nullptr) {
      if (const std::vector<const Flat*> flats = flats_shown(*files.start_up); !flats.empty())
        png->before_flats(flat_files(flats, png->folder), true);
    }
  }
  const bool with_page = !files.page.empty();
  // The page is made only now: a name that has become one of these files
  // since the run began (a link, say) is refused all the same.
  if (with_page)
    refuse(runtime, kRefusePageAgain, files.page, files.wad, {files.wall_list, files.patch_index}, files.set,
           files.old_set);
  TextFile page_file(runtime, files.page);
  if (with_page) runtime.check(kCreatePage, page_file.create(kPageKind));
  NullSink no_page;
  TextOut& page_sink = with_page ? static_cast<TextOut&>(page_file) : static_cast<TextOut&>(no_page);
  if (!files.replaced.empty()) colours += " Of the WAD's own textures, " + files.replaced + ".";
  PageHead head{files.wad,
                colours,
                files.game != nullptr,
                files.game == nullptr || !files.game->out_of_work,
                files.provenance != nullptr && files.set != nullptr && files.set->size() > 1,
                {},
                {}};
  if (game_list != nullptr) {
    head.game_order = true;
    if (files.set != nullptr && files.set->size() > 1) {
      head.from = "the set of ";
      for (size_t file = 0; file < files.set->size(); ++file) {
        head.from += (file == 0                       ? ""
                      : file + 1 == files.set->size() ? " and "
                                                      : ", ") +
                     printable(files.set->path(file), kBackslashInPaths);
      }
    }
  }
  if (files.start_up != nullptr) start_up_head(*files.start_up, head);
  if (files.maps != nullptr) {
    head.maps_read = true;
    head.maps = files.maps->maps().size();
    head.maps_stopping = files.maps->stopping();
  }
  if (files.drawn != nullptr) {
    head.mirrors_without_texture = count_of(files.drawn->without_texture(), DrawnKind::hall_of_mirrors).sides;
    if (files.start_up != nullptr) head.drawn_kinds = drawn_kinds(files.start_up->target);
  }
  const bool compared = files.comparison != nullptr && files.old_version != nullptr;
  PageComparison page_comparison;
  if (compared) {
    const ChangeCounts& counts = files.comparison->counts;
    page_comparison = {
        files.compare,
        {counts.changed, counts.added, counts.removed, counts.renamed, counts.unchanged, counts.regressed},
        files.comparison->palette_changed};
    if (const Comparison* flats = files.comparison->flats.get())
      page_comparison.flat_counts = {flats->counts.changed, flats->counts.added,     flats->counts.removed,
                                     flats->counts.renamed, flats->counts.unchanged, flats->counts.regressed};
    // The old version's textures, counted as the top line counts the new
    // one's.
    page_comparison.old_textures =
        head.game_order ? files.old_version->game_texture_count() : files.old_version->textures().size();
  }
  const Palette old_palette =
      compared && files.old_version->palette() ? Palette::from(*files.old_version->palette()) : palette;
  std::vector<uint8_t> old_png;
  std::vector<uint8_t> changed_png;
  std::optional<IndexedImage> kept;
  PageWriter page(page_sink, head, compared ? &page_comparison : nullptr);
  std::optional<ChecksByRecord> checks;
  if (files.game != nullptr) checks.emplace(*files.game);
  // The files of the game's directory, as the checks number them.
  std::vector<std::string> game_files;
  if (files.set != nullptr) {
    for (size_t file = 0; file < files.set->size(); ++file) game_files.push_back(files.set->path(file));
  } else {
    game_files.push_back(files.wad);
  }
  runtime.check(kWriteHead);

  PageSummary summary;
  std::vector<uint8_t> image;
  TextureFileNames file_names;
  bool rgba = false;
  std::vector<uint16_t> patch_numbers;
  std::vector<uint8_t> index_image;
  for (int64_t i = 0; i < textures && budget.spend(kListingUnits); ++i) {
    WallRecord record;
    const CheckedTexture* checked = nullptr;
    WadReader* reader = &wad;
    std::string lump;
    if (game_list != nullptr) {
      const GameTexture& texture = game_list->textures[static_cast<size_t>(i)];
      record.name = texture.name;
      record.definition_offset = texture.definition_at;
      checked = texture.checked;
      reader = &files.set->reader(texture.file);
      lump = std::string(texture.lump);
    } else {
      record = read_wall_record(walls);
      runtime.check(kReadWallList);
      checked = checks ? checks->next(record.definition_offset) : nullptr;
      lump = std::string(texture_lump_of(lumps, record.definition_offset)
                             .value_or("TEXTURE1 or TEXTURE2 (its definition lies in neither alone)"));
    }
    const bool differs =
        game_list == nullptr && checked != nullptr && checked->checks.has(CheckKind::patch_differs);
    kept.reset();
    TextureEntry entry = texture_entry(*reader, lump, patches, palette, budget, record, image, rgba,
                                       patch_numbers, differs, index_image, compared ? &kept : nullptr);
    if (compared && show_change(files, old_palette, budget, kept, entry, old_png, changed_png, record.name))
      entry.marks.emplace_back(kOutOfWorkMark);
    runtime.check(kReadTexture);
    if (checks) {
      entry.checks = checked != nullptr ? &checked->checks : nullptr;
      if (differs) entry.game_lumps = game_lumps(*files.game, game_files, patch_numbers, patches);
      if (checked != nullptr && files.start_up != nullptr) {
        entry.animation = texture_animation(*files.start_up, checked->number).value_or("");
        entry.switch_pair = texture_switch(*files.start_up, checked->number).value_or("");
      }
      if (checked != nullptr && files.maps != nullptr && !files.maps->maps().empty())
        add_map_uses(*files.maps, checked->number, entry);
      if (checked != nullptr && files.drawn != nullptr) add_drawn(*files.drawn, checked->number, entry);
    }
    if (files.provenance != nullptr && files.set != nullptr) {
      const size_t from =
          game_list != nullptr ? game_list->textures[static_cast<size_t>(i)].file : files.set->wad();
      provenance_of(entry, *files.provenance, *files.set, from, record.name, patch_numbers, lump_names,
                    patches);
    }
    const auto at = static_cast<size_t>(i);
    entry.file_name = at < png_files.size() ? png_files[at].name : file_names.next(record.name);
    const uint64_t page_before = page_sink.appended();
    page.texture(entry);
    runtime.check(kWriteTexture);
    // Each byte written costs its work, once it is written: the texture
    // entry is whole, and the next one is not begun.
    if (with_page) budget.spend(kWrittenByteUnits * (page_sink.appended() - page_before));
    if (png != nullptr && at < png_files.size()) {
      if (!entry.png.empty()) {
        const std::vector<uint8_t> file = png_file_of(entry.png);
        write_png_file(runtime, png_files[at], file, rgba, png->summary);
        budget.spend(kFileUnits + kWrittenByteUnits * file.size());
      } else if (std::find(entry.marks.begin(), entry.marks.end(), kOutOfWorkMark) == entry.marks.end()) {
        ++png->summary.no_image;
      }
      if (runtime.console().error_is_terminal()) show_progress(runtime, png->summary);
    }
    ++summary.listed;
    if (!entry.marks.empty()) ++summary.marked;
    if (std::find(entry.marks.begin(), entry.marks.end(), kOutOfWorkMark) != entry.marks.end())
      ++summary.not_drawn;
    if (std::any_of(entry.marks.begin(), entry.marks.end(),
                    [](const std::string& mark) { return mark != kOutOfWorkMark; }))
      ++summary.damaged;
    if (budget.exhausted()) break;
  }
  summary.left_out = static_cast<uint64_t>(textures) - summary.listed;
  // The old version's textures that the new one has not, drawn in its
  // colours, in a group of their own.
  for (size_t i = 0; compared && i < files.comparison->removed.size() && !budget.exhausted(); ++i) {
    if (!budget.spend(kListingUnits)) break;
    const size_t number_in_old = files.comparison->removed[i];
    const TextureVersion& was = files.old_version->textures()[number_in_old];
    TextureEntry entry;
    entry.name = printable_name(was.name);
    entry.width = was.width;
    entry.height = was.height;
    const GameTexture& game_texture = files.old_version->game_texture(number_in_old);
    entry.lump = std::string(game_texture.lump) + " of the old version";
    // What the game's rules found in it, in the old version.
    if (game_texture.checked != nullptr) entry.checks = &game_texture.checked->checks;
    entry.patch_count = was.patches.size();
    for (const PlacedPatch& patch : was.patches) {
      if (entry.patches.size() < kListedPatches)
        entry.patches.push_back({printable_name(patch.name), patch.x, patch.y});
      entry.patch_names.push_back(printable_name(patch.name));
    }
    entry.change = "removed";
    entry.file_name = file_names.next(was.name);
    const std::optional<IndexedImage> old_image = files.old_version->image(number_in_old);
    if (old_image && budget.spend(WorkBudget::kPixelUnits * old_image->indices.size())) {
      old_png = png_of(*old_image, old_palette);
      if (old_png.empty()) throw std::bad_alloc();
      entry.png = old_png;
    }
    runtime.check(kReadTexture);
    const uint64_t page_before = page_sink.appended();
    page.texture(entry);
    runtime.check(kWriteTexture);
    if (with_page) budget.spend(kWrittenByteUnits * (page_sink.appended() - page_before));
  }
  if (png != nullptr) {
    png->summary.cut = summary.left_out != 0 || summary.not_drawn != 0;
    if (png->summary.line_open) runtime.warn_text("\n");
    png->summary.line_open = false;
  }
  if ((with_page || png != nullptr) && files.start_up != nullptr && files.set != nullptr &&
      !budget.exhausted())
    write_flats(runtime, files, *files.start_up, *files.set, wad, palette, old_palette, budget, page,
                page_sink, png);
  page.finish(summary);
  runtime.check(kWriteEnd);
  if (!with_page) return std::nullopt;
  runtime.check(kClosePage, page_file.close());
  return summary;
}

std::span<const NamedPlace> gallery_places() { return kNamedPlaces; }

}  // namespace keldrave
