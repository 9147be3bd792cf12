/*
 * Builds the JSON listing of a WAD's textures and patches and writes it piece by piece.
 * write_listing gathers the input, either from the wall list and patch index files or from the
 * game's own lists over a set, and hands each texture and patch to a ListingWriter. The writer
 * appends text straight to its sink and keeps no tree, so its calls must come in the order of the
 * JSON: constructor, texture, end_textures, patch, finish. The head marks the listing as partial
 * and finish overwrites that mark, so a run that stops in between leaves a file known to be a
 * part. A work budget may end the textures early; the listing is then still closed properly and
 * says where it was cut.
 */
#include "listing/listing.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "fs/error_code.h"
#include "io/file.h"
#include "io/record_file.h"
#include "listing/code_points.h"
#include "output/text_file.h"
#include "output/wad_lumps.h"
#include "output/work.h"
#include "picture/composition.h"
#include "textures/wall_record.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

// Each name is a step at which runtime.check can report a failure. The values do not follow the
// order of execution: kReadTextureLumps has the highest one but is checked before the patch index
// is opened. kRefuseListing is checked nowhere here and is handed out by listing_refused_place.
#define KELDRAVE_LISTING_PLACES(X) \
  X(kRefuseListing, 0x10)          \
  X(kOpenWad, 0x20)                \
  X(kReadDirectory, 0x30)          \
  X(kReadPatchNames, 0x40)         \
  X(kOpenPatchIndex, 0x50)         \
  X(kReadPatchIndex, 0x60)         \
  X(kOpenWallList, 0x70)           \
  X(kRefuseListingAgain, 0x80)     \
  X(kCreateListing, 0x90)          \
  X(kWriteHead, 0xA0)              \
  X(kReadWallList, 0xB0)           \
  X(kReadTexture, 0xC0)            \
  X(kWriteTexture, 0xD0)           \
  X(kWritePatch, 0xE0)             \
  X(kWriteEnd, 0xF0)               \
  X(kCloseListing, 0x100)          \
  X(kReadTextureLumps, 0x110)
KELDRAVE_DEFINE_PLACES(kListingPart, KELDRAVE_LISTING_PLACES);

using Json = nlohmann::ordered_json;

// These must be the very first bytes of the file: is_keldrave_listing and listing_mark match them
// as a prefix, and finish counts their length to find the place it overwrites. A change here makes
// earlier listings unrecognised, and so refused as files to write over.
constexpr std::string_view kGenerator = R"({"generator":"keldrave )";
// What follows the version: the listing is a part until its last write puts
// the whole listing's end of the generator over it, in place, with blanks
// (which JSON allows between a value and its comma) for the word.
constexpr std::string_view kPartialEnd = R"( partial")";
// The closing quote moves forward over the word and eight blanks fill the rest. With a version V,
// the text 'keldrave V partial",' becomes 'keldrave V"        ,', so the comma after it stays
// where it was.
constexpr std::string_view kWholeEnd = R"("        )";
// finish overwrites one with the other in place: a shorter whole end would leave the tail of the
// partial one behind, and a longer one would run over the comma and the key that follow.
static_assert(kPartialEnd.size() == kWholeEnd.size());
// PATCINDX.DAT has a record per PNAMES name, whose count is 16 bits.
constexpr size_t kMaxPatches = 65536;

// Names are written with every character beyond ASCII escaped.
std::string dumped(const Json& value) { return value.dump(-1, ' ', true); }

// The name goes through code points first because a lump name is raw bytes, and the JSON library's
// dump throws on a string that is not UTF-8.
std::string name_text(const LumpName& name) { return dumped(Json(name_as_code_points(name))); }

// An absent number becomes JSON null, so that the key stays in the object and a reader can tell
// unknown from 0.
template <typename Number>
std::string number_text(const std::optional<Number>& value) {
  return value ? std::to_string(*value) : "null";
}

std::string dumped_path(const std::string& path) {
  try {
    // Unlike a lump name, a path in UTF-8 keeps its characters unescaped. The library looks at the
    // encoding only when it dumps, so the dump has to be inside the try block.
    return Json(path).dump(-1, ' ', false);
  } catch (const Json::type_error&) {  // not UTF-8
    return Json(bytes_as_code_points(path)).dump(-1, ' ', true);
  }
}

// The keys of where a texture or patch comes from, each after a comma; none
// without.
std::string origin_text(const std::optional<ListedOrigin>& origin) {
  // An empty string rather than nulls lets callers append the result without a test: with no
  // origin the three keys are simply not there.
  if (!origin) return {};
  auto paths = [](const std::vector<std::string>& files) {
    std::string text = "[";
    for (size_t i = 0; i < files.size(); ++i) text += (i == 0 ? "" : ",") + dumped_path(files[i]);
    return text + "]";
  };
  return R"(,"file":)" + dumped_path(origin->file) + R"(,"replaces":)" + paths(origin->replaces) +
         R"(,"replaced_by":)" + paths(origin->replaced_by);
}

// The definitions of the textures, read from copies of the texture lumps
// where these hold them whole, so that a listing of a WAD's textures in name
// order takes a read per lump rather than two per texture; from the file
// otherwise. A lump larger than kCopiedBytes is not copied.
class Definitions {
 public:
  // 1,048,576 bytes, which bounds the two copies together at 2 MiB. A lump of exactly this size is
  // still copied.
  static constexpr int64_t kCopiedBytes = int64_t{1} << 20;

  // The reading is done here, at construction, so a failure is pending as soon as the object
  // exists; write_listing checks for it right after building the one for the plain WAD. The reader
  // is kept by reference and must outlive this object.
  Definitions(WadReader& wad, const WadLumps& lumps) : wad_(wad) {
    copy(lumps.texture1, copies_[0]);
    copy(lumps.texture2, copies_[1]);
  }

  // Up to `count` bytes from `pos`, as far as the file holds them.
  void read(int64_t pos, size_t count, std::vector<uint8_t>& bytes) {
    for (const Copy& copied : copies_) {
      // A copy serves only a range that lies wholly inside it. With a copy of 500 bytes from
      // offset 1000, a read of 22 bytes at 1480 needs 480 + 22 = 502 and goes to the file, which
      // may hold more past the lump's end. The first test also keeps the iterator below from being
      // moved before the beginning.
      if (pos >= copied.offset &&
          pos - copied.offset + static_cast<int64_t>(count) <= static_cast<int64_t>(copied.bytes.size())) {
        const auto from = copied.bytes.begin() + (pos - copied.offset);
        bytes.assign(from, from + static_cast<std::ptrdiff_t>(count));
        return;
      }
    }
    // May give fewer bytes than asked for near the end of the file, so the caller compares the
    // size before it decodes.
    wad_.read_up_to(pos, static_cast<int64_t>(count), bytes);
  }

 private:
  struct Copy {
    int64_t offset = 0;
    std::vector<uint8_t> bytes;  // what the file holds of the lump
  };
  void copy(const std::optional<DirectoryEntry>& lump, Copy& copied) {
    // A lump that is absent, empty or too large leaves the copy without bytes, so that reads of
    // its definitions fall through to the file.
    if (!lump || lump->size <= 0 || lump->size > kCopiedBytes) return;
    copied.offset = lump->offset;
    wad_.read_up_to(lump->offset, lump->size, copied.bytes);
  }

  WadReader& wad_;
  std::array<Copy, 2> copies_;
};

void refuse_again(Runtime& runtime, const ListingFiles& files) {
  const FileSystem& fs = runtime.file_system();
  std::string reason;
  // Files are compared by identity, not by name, so that another path to the same file is caught
  // too. The tests below run only while reason is empty, so the first match is the one reported:
  // the WAD, then the read-only files, then this run's own output.
  if (fs.same_file(files.listing, files.wad)) reason = "it is the WAD being read";
  for (const ReadOnlyPath& read : files.read_only) {
    if (reason.empty() && fs.same_file(files.listing, read.path))
      reason = "it is " + read.what + " being read";
  }
  for (const std::string& output : {files.wall_list, files.patch_index}) {
    if (reason.empty() && fs.same_file(files.listing, output))
      reason = "it is " + output + ", which this run writes";
  }
  if (reason.empty()) return;
  // The failure is recorded first and the check then raises it at its place; the check alone would
  // have nothing to report.
  runtime.record_failure({kFileInUse, Operation::create, files.listing, {}, reason});
  runtime.check(kRefuseListingAgain);
}

std::vector<PatchRecord> read_patch_index(Runtime& runtime, const std::string& name) {
  RecordFile index(runtime, name);
  runtime.check(kOpenPatchIndex, index.open(Access::read_only));
  // The count comes from the file's size. The division drops an incomplete record at the end, and
  // the cap bounds the memory taken for a file that is larger than it can rightly be.
  auto count =
      static_cast<size_t>(std::min<int64_t>(index.size() / int64_t{PatchRecord::kBytes}, kMaxPatches));
  std::vector<PatchRecord> lumps(count);
  // Records are read in sequence and a failure stays pending until the one check after the loop,
  // so nothing may use the records before that check.
  for (PatchRecord& lump : lumps) lump = read_patch_record(index);
  runtime.check(kReadPatchIndex);
  return lumps;
}

// The names of PNAMES, as far as the file holds them.
std::vector<LumpName> patch_names(Runtime& runtime, WadReader& wad, const std::optional<DirectoryEntry>& lump,
                                  size_t count) {
  std::vector<uint8_t> bytes;
  // The names follow the 4-byte count at the head of PNAMES. That count is not used: the number of
  // names wanted is that of the patch index. For a lump at offset 100 and 3 patches of 8-byte
  // names, 24 bytes are read from 104.
  if (lump)
    wad.read_up_to(int64_t{lump->offset} + 4, int64_t{LumpName::kBytes} * static_cast<int64_t>(count), bytes);
  runtime.check(kReadPatchNames);
  // Only whole names count, so the result can be shorter than the patch index, and empty without a
  // PNAMES lump. Code that indexes both by patch number has to test each size by itself.
  std::vector<LumpName> names(bytes.size() / LumpName::kBytes);
  for (size_t i = 0; i < names.size(); ++i)
    names[i] = LumpName::from(std::span(bytes).subspan(i * LumpName::kBytes).first<LumpName::kBytes>());
  return names;
}

// The kinds of a set as a JSON array of their names.
std::string kinds_text(KindSet kinds) {
  Json names = Json::array();
  for (CheckKind kind : kinds_of(kinds)) names.push_back(std::string(kind_name(kind)));
  return dumped(names);
}

// The kinds of start-up of a flat's set, the same way.
std::string flat_kinds_text(KindSet kinds) {
  Json names = Json::array();
  for (StartUpKind kind : start_up_kinds_of(kinds)) names.push_back(std::string(start_up_kind_name(kind)));
  return dumped(names);
}

// A texture's "change" with --compare.
std::string change_text(const ListedComparison& compare, const TextureChange& change) {
  std::string text = R"({"kind":)" + dumped(Json(std::string(change_name(change.kind))));
  if (change.kind == ChangeKind::renamed && change.old)
    text += R"(,"was":)" + name_text(compare.old_version->textures()[*change.old].name);
  // An added texture has no old version to be compared with, so the keys from "size" to "lost" are
  // left out for it rather than written as null.
  if (change.kind != ChangeKind::added) {
    // "pixels" has three outcomes: the count where a difference was worked out, null where the
    // pixels are known to have changed but no count is at hand, and 0 where they did not change.
    text += std::string(R"(,"size":)") + (change.size ? "true" : "false") + R"(,"patches":)" +
            (change.patches ? "true" : "false") + R"(,"pixels":)" +
            (change.difference ? std::to_string(change.difference->count)
             : change.pixels   ? "null"
                               : "0");
    // A difference with a count of 0 has no box, so its corners are not written; "box" is null
    // then, as it is where no count exists.
    const PixelDifference* box =
        change.difference && change.difference->count != 0 ? &*change.difference : nullptr;
    text +=
        R"(,"box":)" + (box != nullptr ? "[" + std::to_string(box->x0) + "," + std::to_string(box->y0) + "," +
                                             std::to_string(box->x1) + "," + std::to_string(box->y1) + "]"
                                       : std::string("null"));
    text += R"(,"gained":)" + kinds_text(change.gained) + R"(,"lost":)" + kinds_text(change.lost);
  }
  return text + R"(,"regressed":)" + (change.regressed ? "true" : "false") + "}";
}

// A flat's "change" with --compare: of its 4,096 bytes, how many differ
// and their box on its 64 by 64 picture, and the kinds of start-up it
// gained and lost.
std::string flat_change_text(const ListedComparison& compare, const TextureChange* change) {
  // The caller passes null both when flats were not compared and when the comparison has nothing
  // for this flat; the listing does not tell the two apart.
  if (change == nullptr) return "null";
  std::string text = R"({"kind":)" + dumped(Json(std::string(change_name(change->kind))));
  if (change->kind == ChangeKind::renamed && change->old)
    text += R"(,"was":)" + name_text(compare.old_version->flats()[*change->old].name);
  if (change->kind != ChangeKind::added) {
    text += R"(,"pixels":)" + (change->difference ? std::to_string(change->difference->count)
                               : change->pixels   ? std::string("null")
                                                  : std::string("0"));
    const PixelDifference* box =
        change->difference && change->difference->count != 0 ? &*change->difference : nullptr;
    text +=
        R"(,"box":)" + (box != nullptr ? "[" + std::to_string(box->x0) + "," + std::to_string(box->y0) + "," +
                                             std::to_string(box->x1) + "," + std::to_string(box->y1) + "]"
                                       : std::string("null"));
    // The set has the same type as a texture's but holds start-up kinds, so it must go through
    // flat_kinds_text; kinds_text would read the same set as texture check kinds and write the
    // wrong names.
    text += R"(,"gained":)" + flat_kinds_text(change->gained) + R"(,"lost":)" + flat_kinds_text(change->lost);
  }
  return text + R"(,"regressed":)" + (change->regressed ? "true" : "false") + "}";
}

// The checks of a texture as the listing writes them: each kind found and
// its column ranges.
std::string checks_text(const TextureChecks& checks) {
  // Json is the library's ordered type, so the kinds come out in the order of checks.kinds and not
  // sorted by name.
  Json found = Json::object();
  for (const KindFound& kind : checks.kinds) {
    Json ranges = Json::array();
    for (const ColumnRange& range : kind.columns) ranges.push_back({range.first, range.last});
    found[std::string(kind_name(kind.kind))] = ranges;
  }
  return dumped(found);
}

}  // namespace

bool is_keldrave_listing(std::string_view start) { return start.starts_with(kGenerator); }

Mark listing_mark(std::string_view start) {
  // The prefix is tested before anything is removed, since the rest of the function counts on the
  // version starting right after it.
  if (!start.starts_with(kGenerator)) return Mark::none;
  start.remove_prefix(kGenerator.size());
  // The generator's value, up to its closing quote, tells a part from a
  // whole listing.
  const std::string_view value = start.substr(0, start.find('"') + 1);
  // Only the quoted value is examined, so the word "partial" in a path further on cannot mislead.
  // What follows the prefix is 'V partial"' in a part, which ends with kPartialEnd, and 'V"' in a
  // whole listing, which does not.
  return value.ends_with(kPartialEnd) ? Mark::partial : Mark::whole;
}

// The whole head is built as one string and appended once, ending inside the open "textures"
// array. The sink is kept by reference and head.compare by pointer, because texture and finish
// need them later; both must outlive the writer.
ListingWriter::ListingWriter(TextOut& sink, const ListingHead& head) : sink_(sink) {
  // The generator first: it is what tells a listing that keldrave wrote.
  std::string text = std::string(kGenerator) + KELDRAVE_VERSION + std::string(kPartialEnd) +
                     ",\"wad\":" + dumped_path(head.wad) +
                     ",\"iwad\":" + (head.iwad ? dumped_path(*head.iwad) : "null");
  // "set" is left out altogether for a listing without further files, unlike "iwad" or "checks",
  // which are null when absent.
  if (!head.set.empty()) {
    text += ",\"set\":[";
    for (size_t i = 0; i < head.set.size(); ++i) {
      text += std::string(i == 0 ? "" : ",") + "{\"file\":" + dumped_path(head.set[i].path) +
              ",\"lumps\":" + std::to_string(head.set[i].lumps) + "}";
    }
    text += "]";
  }
  text += ",\"checks\":";
  text += head.checks ? dumped(Json{{"checked", head.checks->checked}, {"of", head.checks->of}}) : "null";
  // Must be set before the flats are written further down, since they take their "change" from it;
  // texture and finish use it as the sign that a comparison was asked for.
  compare_ = head.compare;
  if (compare_ != nullptr) {
    const ChangeCounts& counts = compare_->comparison->counts;
    text += R"(,"compare":{"old":)" + dumped_path(compare_->old) + R"(,"palette_changed":)" +
            (compare_->comparison->palette_changed ? "true" : "false") + R"(,"complete":)" +
            (compare_->comparison->out_of_work ? "false" : "true") + R"(,"counts":)" +
            dumped(Json{{"changed", counts.changed},
                        {"added", counts.added},
                        {"removed", counts.removed},
                        {"renamed", counts.renamed},
                        {"unchanged", counts.unchanged},
                        {"regressed", counts.regressed}});
    // Null when the flats were not compared. The same pointer decides about each flat's "change"
    // here and about "removed_flats" in finish.
    const Comparison* flats = compare_->comparison->flats.get();
    text += R"(,"flats":)" +
            (flats != nullptr ? dumped(Json{{"changed", flats->counts.changed},
                                            {"added", flats->counts.added},
                                            {"removed", flats->counts.removed},
                                            {"renamed", flats->counts.renamed},
                                            {"unchanged", flats->counts.unchanged},
                                            {"regressed", flats->counts.regressed}})
                              : std::string("null")) +
            "}";
  }
  Json kinds = Json::object();
  // Goes over the kinds by number, which relies on the values of CheckKind running from 0 to
  // kCheckKinds - 1 without a gap. The result tells a reader of the listing what each kind means,
  // found or not.
  for (size_t k = 0; k < kCheckKinds; ++k) {
    const auto kind = static_cast<CheckKind>(k);
    kinds[std::string(kind_name(kind))] = {{"stops", stops_game(kind)},
                                           {"columns", has_columns(kind)},
                                           {"meaning", std::string(kind_meaning(kind))}};
  }
  text += ",\"kinds\":" + dumped(kinds);
  const ListedStartUp* start = head.start_up;
  text += ",\"target\":" + (start ? dumped(Json(start->target)) : "\"vanilla\"");
  text += ",\"mode\":" + (start && start->mode ? dumped(Json(*start->mode)) : "null");
  // The findings and flats are written only where there is a mode as well as a start-up result.
  // Otherwise both keys are null, though "target" may still be given.
  if (start && start->mode) {
    Json findings = Json::array();
    for (const ListedFinding& found : start->findings)
      findings.push_back({{"kind", found.kind},
                          {"stops", found.stops},
                          {"name", name_as_code_points(found.name)},
                          {"words", found.words}});
    text += ",\"start_up\":" + dumped(Json{{"textures_checked", start->textures_checked},
                                           {"findings", findings},
                                           {"animations", start->animations},
                                           {"switches", start->switches}});
    text += ",\"flats\":[";
    for (size_t i = 0; i < start->flats.size(); ++i) {
      const ListedFlat& flat = start->flats[i];
      // flat.uses is JSON already and goes in as it stands, like maps, drawn_without_texture and a
      // texture's uses and drawn. Whoever makes these strings must give one complete JSON value,
      // since nothing here escapes or checks them.
      text += (i == 0 ? "" : ",") + std::string(R"({"name":)") + name_text(flat.name) + R"(,"file":)" +
              dumped_path(flat.file) + R"(,"offset":)" + std::to_string(flat.offset) + R"(,"size":)" +
              std::to_string(flat.size) + R"(,"number":)" + std::to_string(flat.number) + R"(,"animation":)" +
              (flat.animation ? dumped(Json(*flat.animation)) : "null") + R"(,"checks":)" +
              dumped(Json(flat.checks)) + (flat.uses ? R"(,"uses":)" + *flat.uses : "");
      if (compare_ != nullptr) {
        const Comparison* flats = compare_->comparison->flats.get();
        text +=
            R"(,"change":)" + flat_change_text(*compare_, flats != nullptr ? flats->of(flat.name) : nullptr);
      }
      text += "}";
    }
    text += "]";
  } else {
    text += R"(,"start_up":null,"flats":null)";
  }
  if (head.maps) text += ",\"maps\":" + *head.maps;
  if (head.drawn_without_texture) text += ",\"drawn_without_texture\":" + *head.drawn_without_texture;
  // The array is left open on purpose: texture fills it and end_textures closes it.
  sink_.append(text + ",\"textures\":[");
}

// Writes what goes before an item, not after it, so no comma is left hanging when the budget ends
// the list at an unforeseen item. Texture and patch share first_, and each item starts on a line
// of its own.
void ListingWriter::separate() {
  sink_.append(first_ ? "\n" : ",\n");
  first_ = false;
}

void ListingWriter::texture(const ListedTexture& texture, const ListedChecks& checks) {
  // Keys and numbers are written here, every string by the JSON library: a
  // tree of the library's values per texture would take most of the time.
  std::string text = R"({"name":)" + name_text(texture.name) + R"(,"lump":)" +
                     (texture.lump ? dumped(Json(std::string(*texture.lump))) : "null") + R"(,"offset":)" +
                     std::to_string(texture.offset) + R"(,"width":)" + number_text(texture.width) +
                     R"(,"height":)" + number_text(texture.height) + origin_text(texture.origin) +
                     R"(,"patches":[)";
  // Local to this texture and used again for its checks; it is not first_, which tells whether the
  // texture itself needs a comma before it.
  bool first = true;
  for (const ListedPatch& patch : texture.patches) {
    text += first ? "" : ",";
    first = false;
    text += R"({"name":)" + (patch.name ? name_text(*patch.name) : "null") + R"(,"x":)" +
            std::to_string(patch.x) + R"(,"y":)" + std::to_string(patch.y) + R"(,"offset":)" +
            number_text(patch.lump ? std::optional(patch.lump->offset) : std::nullopt) + R"(,"size":)" +
            number_text(patch.lump ? std::optional(patch.lump->size) : std::nullopt);
    // "game" appears only where the game's lump was found to be another than the one in "offset"
    // and "size", so its absence is not written as null.
    if (patch.game) {
      text += R"(,"game":{"file":)" + dumped_path(patch.game->file) + R"(,"offset":)" +
              std::to_string(patch.game->offset) + R"(,"size":)" + std::to_string(patch.game->size) + "}";
    }
    text += origin_text(patch.origin) + "}";
  }
  text += R"(],"checks":)";
  // A texture that was not checked has "checks" null, with the reason in "unchecked". One that was
  // checked and has no faults has an empty object, so the two cannot be confused.
  if (texture.unchecked) {
    text += "null";
  } else {
    text += "{";
    first = true;
    for (const CheckFound& check : checks) {
      text += (first ? "" : ",") + dumped(Json(check.kind)) + ":[";
      first = false;
      for (size_t i = 0; i < check.columns.size(); ++i) {
        text += (i == 0 ? "[" : ",[") + std::to_string(check.columns[i].first) + "," +
                std::to_string(check.columns[i].last) + "]";
      }
      text += "]";
    }
    text += "}";
  }
  text += R"(,"unchecked":)" + (texture.unchecked ? dumped(Json(std::string(*texture.unchecked))) : "null");
  text += R"(,"missing_patches":)";
  // Null means that the missing patches are not known, an empty array that none is missing.
  if (texture.missing_patches) {
    text += "[";
    for (size_t i = 0; i < texture.missing_patches->size(); ++i)
      text += (i == 0 ? "" : ",") + name_text((*texture.missing_patches)[i]);
    text += "]";
  } else {
    text += "null";
  }
  text += R"(,"animation":)" + (texture.animation ? dumped(Json(*texture.animation)) : "null");
  text += R"(,"switch":)" + (texture.switch_pair ? dumped(Json(*texture.switch_pair)) : "null");
  if (texture.uses) text += R"(,"uses":)" + *texture.uses;
  if (compare_ != nullptr) {
    const TextureChange* change = compare_->comparison->of(texture.name);
    text += R"(,"change":)" + (change != nullptr ? change_text(*compare_, *change) : std::string("null"));
  }
  if (texture.drawn) text += R"(,"drawn":)" + *texture.drawn;
  text += "}";
  // The separator goes out only when the texture's text is complete, directly before it, so
  // nothing can fail between the comma and the item while the text is being built.
  separate();
  sink_.append(text);
}

// Resetting first_ is what keeps a comma from appearing before the first patch. To be called once,
// after the last texture and before the first patch, even when either list is empty.
void ListingWriter::end_textures() {
  sink_.append("],\"patches\":[");
  first_ = true;
}

void ListingWriter::patch(const std::optional<LumpName>& name, const PatchRecord& lump,
                          std::span<const LumpName> used_by, const std::optional<ListedOrigin>& origin) {
  std::string text = R"({"name":)" + (name ? name_text(*name) : "null") + R"(,"offset":)" +
                     std::to_string(lump.offset) + R"(,"size":)" + std::to_string(lump.size) +
                     origin_text(origin) + R"(,"used_by":[)";
  for (size_t i = 0; i < used_by.size(); ++i) text += (i == 0 ? "" : ",") + name_text(used_by[i]);
  text += "]}";
  separate();
  sink_.append(text);
}

// Closes the patches array and the whole object, then replaces the partial mark. The mark's offset
// is the length of kGenerator plus that of the version, just where the constructor put
// kPartialEnd, so the two must build the start in the same way.
void ListingWriter::finish(const std::optional<ListingCut>& cut) {
  // Null says that every texture is listed. A run stopped after 40 of 100 textures gives
  // {"textures": 40, "of": 100}; such a listing is still whole, not partial.
  const Json where = cut ? Json{{"textures", cut->listed}, {"of", cut->of}} : Json(nullptr);
  std::string removed;
  if (compare_ != nullptr) {
    // The old version's textures that the new one has not, each with its
    // definition and checks in the old version.
    removed = ",\"removed\":[";
    bool first = true;
    // The comparison gives numbers into the old version's texture list, and textures() and
    // game_texture() must be asked with the same number to describe the same texture.
    for (size_t i : compare_->comparison->removed) {
      const TextureVersion& was = compare_->old_version->textures()[i];
      const GameTexture& game = compare_->old_version->game_texture(i);
      removed += (first ? "" : ",") + std::string(R"({"name":)") + name_text(was.name) + R"(,"lump":)" +
                 dumped(Json(std::string(game.lump))) + R"(,"offset":)" + std::to_string(game.definition_at) +
                 R"(,"width":)" + std::to_string(was.width) + R"(,"height":)" + std::to_string(was.height) +
                 R"(,"patches":[)";
      first = false;
      for (size_t k = 0; k < was.patches.size(); ++k) {
        removed += (k == 0 ? "" : ",") + std::string(R"({"name":)") + name_text(was.patches[k].name) +
                   R"(,"x":)" + std::to_string(was.patches[k].x) + R"(,"y":)" +
                   std::to_string(was.patches[k].y) + "}";
      }
      removed +=
          R"(],"checks":)" + (game.checked != nullptr ? checks_text(game.checked->checks) : "null") + "}";
    }
    removed += "]";
    // And its flats that the new one has not: the lump of each in its file,
    // and the kinds of start-up found in it in the old version.
    if (const Comparison* flats = compare_->comparison->flats.get()) {
      // The key exists only if the flats were compared. Each removed number is looked up twice, in
      // flat() for the lump's name and place and in flats() for the kinds found.
      removed += ",\"removed_flats\":[";
      for (size_t k = 0; k < flats->removed.size(); ++k) {
        const Flat& was = compare_->old_version->flat(flats->removed[k]);
        removed += (k == 0 ? "" : ",") + std::string(R"({"name":)") + name_text(was.name) + R"(,"offset":)" +
                   std::to_string(was.offset) + R"(,"size":)" + std::to_string(was.size) + R"(,"checks":)" +
                   flat_kinds_text(compare_->old_version->flats()[flats->removed[k]].kinds) + "}";
      }
      removed += "]";
    }
  }
  sink_.append("]" + removed + ",\"cut\":" + dumped(where) + "}\n");
  // The generator of a whole listing, last, once all before it has gone out.
  sink_.overwrite(kGenerator.size() + std::string_view(KELDRAVE_VERSION).size(), kWholeEnd);
}

Place listing_refused_place() { return kRefuseListing; }

// Returns where the textures were cut when the work ran out, or nothing when all are listed; files
// that cannot be read or written are reported through runtime.check instead. Without a value for
// work, the limit is derived from the size of the WAD.
std::optional<ListingCut> write_listing(Runtime& runtime, const ListingFiles& files,
                                        std::optional<uint64_t> work, const ChecksOf& checks,
                                        std::optional<ChecksCount> count, const ListedStartUp* start_up,
                                        std::optional<std::string> maps,
                                        std::optional<std::string> drawn_without_texture) {
  InputFile wad_file(runtime, files.wad);
  runtime.check(kOpenWad, wad_file.open());
  // Every failed read of the WAD is a runtime error at the next check.
  WadReader wad(runtime, wad_file, WadReader::ReadFailures::left_pending);
  const WadLumps lumps = find_lumps(wad);
  runtime.check(kReadDirectory);
  // With --no-index, the game's textures and patches over the set, each
  // texture lump's definitions read from its own file.
  const GameTextureList* game_list = files.set != nullptr ? files.game_list : nullptr;
  // Both are indexed by patch number, whichever branch below fills them, but names may be the
  // shorter one.
  std::vector<PatchRecord> patch_lumps;
  std::vector<LumpName> names;
  std::optional<Definitions> definitions;
  std::optional<Definitions> game_definitions[2];
  if (game_list != nullptr) {
    const GameLumps& game = files.set->game();
    const std::optional<SetLump>* texture_lumps[2] = {&game.texture1, &game.texture2};
    for (size_t k = 0; k < 2; ++k) {
      if (!*texture_lumps[k]) continue;
      // Only the slot of this lump is filled, so each Definitions copies one lump, from the reader
      // of the file that holds it. TEXTURE1 and TEXTURE2 can come from different files of the set,
      // where equal offsets mean different data.
      WadLumps holds;
      (k == 0 ? holds.texture1 : holds.texture2) = (*texture_lumps[k])->entry;
      game_definitions[k].emplace(files.set->reader((*texture_lumps[k])->file), holds);
    }
    patch_lumps = game_list->lumps;
    names = game_list->names;
  } else {
    definitions.emplace(wad, lumps);
    // Reports a failed read of the texture lumps under its own place, before the patch index is
    // opened. The index has to be read before the names, as its length says how many names to
    // read.
    runtime.check(kReadTextureLumps);
    patch_lumps = read_patch_index(runtime, files.patch_index);
    names = patch_names(runtime, wad, lumps.pnames, patch_lumps.size());
  }
  WorkBudget budget(work.value_or(page_work(wad.file_size())), [&] { runtime.poll_interrupt(); });

  RecordFile walls(runtime, files.wall_list);
  int64_t textures = 0;
  if (game_list != nullptr) {
    textures = static_cast<int64_t>(game_list->textures.size());
  } else {
    // The wall list is opened only in this branch; with the game's list its file is not touched.
    // An incomplete record at the end is dropped by the division.
    runtime.check(kOpenWallList, walls.open(Access::read_only));
    textures = walls.size() / int64_t{WallRecord::kBytes};
  }
  // The listing is made only now: a name that has become one of these files
  // since the run began (a link, say) is refused all the same.
  refuse_again(runtime, files);
  TextFile listing_file(runtime, files.listing);
  // An existing file is replaced only if its first bytes pass the test. kListingStartBytes must
  // therefore be no fewer than kGenerator holds, or no earlier listing would be recognised.
  runtime.check(kCreateListing,
                listing_file.create({kListingStartBytes,
                                     [](std::span<const uint8_t> start) {
                                       return is_keldrave_listing(std::string_view(
                                           reinterpret_cast<const char*>(start.data()), start.size()));
                                     },
                                     "exists and is not a keldrave listing; the listing is written only to a "
                                     "new file or over an earlier listing"}));
  // With files besides the WAD: the set, and where each texture and patch
  // comes from.
  const Provenance* provenance = files.set != nullptr ? files.provenance : nullptr;
  std::vector<ListedFile> set_files;
  if (provenance != nullptr) {
    // lump_counts runs parallel to the files of the set; at() throws if it is shorter rather than
    // reading past its end.
    for (size_t file = 0; file < files.set->size(); ++file)
      set_files.push_back({files.set->path(file), provenance->lump_counts.at(file)});
  }
  // Provenance names files by their number in the set, and the listing by path. It uses files.set
  // without a test, so it may be called only where provenance is not null.
  auto origin_of = [&](const Provenance::Related& related, size_t file) {
    ListedOrigin origin{files.set->path(file), {}, {}};
    for (size_t other : related.replaces) origin.replaces.push_back(files.set->path(other));
    for (size_t other : related.replaced_by) origin.replaced_by.push_back(files.set->path(other));
    return origin;
  };
  // The file of the lump the game draws a patch of this number from, with
  // the game's lump of another file or lump where the listing has one; none
  // where the game finds none.
  auto patch_file = [&](uint16_t number, const std::optional<GameLump>& game) -> std::optional<size_t> {
    // A lump found for this very placement goes before the number's general one. It carries a
    // path, which is matched back to a file number; if no path fits, the search goes on below.
    if (game) {
      for (size_t file = 0; file < files.set->size(); ++file)
        if (files.set->path(file) == game->file) return file;
    }
    if (game_list != nullptr) {
      if (number < game_list->files.size() && game_list->files[number] != GameTextureList::kNoFile)
        return game_list->files[number];
      return std::nullopt;
    }
    // A record with offset 0 and size 0 stands for a patch the WAD itself does not hold, and only
    // then are the other files of the set asked. A record with either value set belongs to the
    // WAD.
    if (number < patch_lumps.size() && (patch_lumps[number].offset != 0 || patch_lumps[number].size != 0))
      return files.set->wad();
    if (number < files.set->patches.size() && files.set->patches[number])
      return files.set->patches[number]->file;
    return std::nullopt;
  };
  ListingWriter listing(listing_file, {files.wad, files.iwad, count, set_files, start_up, std::move(maps),
                                       files.compare, std::move(drawn_without_texture)});
  runtime.check(kWriteHead);

  // The textures that use each patch, by their number in the list, and the
  // names of those listed.
  std::vector<std::vector<uint32_t>> users(patch_lumps.size());
  // The numbers in users are positions in this list, not in the wall list, and ascend as textures
  // are added.
  std::vector<LumpName> listed;
  constexpr size_t kFixed = TextureDefinition::kFixedBytes;
  std::vector<uint8_t> bytes;
  for (int64_t i = 0; i < textures; ++i) {
    // Charged before anything is read, so a texture that the budget cannot cover is not begun and
    // the loop ends with the previous one whole.
    if (!budget.spend(kListingUnits + WorkBudget::kReadByteUnits * kFixed)) break;
    WallRecord record;
    Definitions* holder = definitions ? &*definitions : nullptr;
    std::optional<std::string_view> lump;
    std::optional<size_t> game_number;
    if (game_list != nullptr) {
      const GameTexture& game = game_list->textures[static_cast<size_t>(i)];
      record.name = game.name;
      record.definition_offset = game.definition_at;
      lump = game.lump;
      // Dereferences the Definitions of the texture's own lump, which was made above only if the
      // set has that lump; the game's list must not name a texture from a lump the set lacks.
      holder = game.lump == "TEXTURE1" ? &*game_definitions[0] : &*game_definitions[1];
      game_number = game.checked->number;
    } else {
      record = read_wall_record(walls);
      runtime.check(kReadWallList);
      lump = texture_lump_of(lumps, record.definition_offset);
    }
    ListedTexture texture{record.name, lump, record.definition_offset, {}, {}, {}, {}, {}, game_number, {},
                          {},          {}};
    if (provenance != nullptr) {
      const size_t file =
          game_list != nullptr ? game_list->textures[static_cast<size_t>(i)].file : files.set->wad();
      texture.origin = origin_of(provenance->of_texture(record.name, file), file);
    }
    TextureDefinition definition;
    // Read in two steps, because the length of a definition depends on the number of patches in
    // its fixed part. If not even the fixed part is there, the texture is still listed, with null
    // width and height and no patches.
    holder->read(record.definition_offset, kFixed, bytes);
    if (bytes.size() == kFixed) {
      const size_t count = TextureDefinition::decode_fixed(std::span(bytes).first<kFixed>()).patches_wanted();
      const size_t size = TextureDefinition::patch_at(count);
      // The fixed bytes were charged at the top of the loop, so only the rest is spent here.
      // Breaking off now leaves the texture out entirely, as nothing of it has been written or
      // added to users.
      if (!budget.spend(WorkBudget::kReadByteUnits * (size - kFixed))) break;
      holder->read(record.definition_offset, size, bytes);
      definition = TextureDefinition::decode(bytes);
      texture.width = definition.width;
      texture.height = definition.height;
    }
    runtime.check(kReadTexture);
    // The position this texture will have in listed. It holds because nothing between here and the
    // push_back below leaves the loop without the texture being added.
    const auto number = static_cast<uint32_t>(listed.size());
    for (const TexturePatch& placement : definition.patches) {
      ListedPatch patch{{}, placement.x, placement.y, {}, {}, {}};
      if (placement.patch < names.size()) patch.name = names[placement.patch];
      if (placement.patch < patch_lumps.size()) {
        patch.lump = patch_lumps[placement.patch];
        // With --no-index, a lump of another file than the WAD is the
        // game's, of that file.
        const size_t file = game_list != nullptr && placement.patch < game_list->files.size()
                                ? game_list->files[placement.patch]
                                : GameTextureList::kNoFile;
        if (file != GameTextureList::kNoFile && file != files.set->wad())
          patch.game = GameLump{files.set->path(file), patch.lump->offset, patch.lump->size};
        std::vector<uint32_t>& using_it = users[placement.patch];
        // Lists a texture once per patch however often it places it. Numbers only ascend, so
        // looking at the last is enough: when texture 7 places patch 3 twice, the second time
        // finds 7 at the back.
        if (using_it.empty() || using_it.back() != number) using_it.push_back(number);
      }
      texture.patches.push_back(std::move(patch));
    }
    TextureFindings found = checks ? checks(texture, definition) : TextureFindings{};
    // Matched by position in the definition, and replaces what the loop above put in game. It must
    // come before the origins are worked out, since patch_file looks at game first.
    for (size_t k = 0; k < found.game_lumps.size() && k < texture.patches.size(); ++k)
      texture.patches[k].game = std::move(found.game_lumps[k]);
    for (size_t k = 0; provenance != nullptr && k < texture.patches.size(); ++k) {
      ListedPatch& patch = texture.patches[k];
      const std::optional<size_t> file = patch_file(definition.patches[k].patch, patch.game);
      if (patch.name && file) patch.origin = origin_of(provenance->of_patch(*patch.name, *file), *file);
    }
    texture.unchecked = found.unchecked;
    texture.missing_patches = std::move(found.missing_patches);
    texture.uses = std::move(found.uses);
    texture.drawn = std::move(found.drawn);
    texture.animation = std::move(found.animation);
    texture.switch_pair = std::move(found.switch_pair);
    // The difference of the two counts is what this texture added to the output, separator
    // included, and is charged as written bytes.
    const uint64_t before = listing_file.appended();
    listing.texture(texture, found.checks);
    runtime.check(kWriteTexture);
    listed.push_back(record.name);
    // Each patch looked up, and each byte written, once the texture is
    // whole: the next one is not begun when they pass the limit.
    budget.spend(kPatchEntryUnits * definition.patches.size() +
                 kWrittenByteUnits * (listing_file.appended() - before));
    // If the limit is passed on the very last texture, the loop ends here as well, but as listed
    // is then complete no cut is reported.
    if (budget.exhausted()) break;
  }
  listing.end_textures();
  std::vector<LumpName> used_by;
  // Patches are all written even after a cut, without regard to the budget; their "used_by" then
  // names only the textures that were listed.
  for (size_t patch = 0; patch < patch_lumps.size(); ++patch) {
    used_by.clear();
    for (uint32_t user : users[patch]) used_by.push_back(listed[user]);
    std::optional<ListedOrigin> origin;
    if (provenance != nullptr && patch < names.size()) {
      // No placement is in question here, so no game lump is passed and the file is that of the
      // patch number alone.
      if (const std::optional<size_t> file = patch_file(static_cast<uint16_t>(patch), std::nullopt))
        origin = origin_of(provenance->of_patch(names[patch], *file), *file);
    }
    listing.patch(patch < names.size() ? std::optional(names[patch]) : std::nullopt, patch_lumps[patch],
                  used_by, origin);
    runtime.check(kWritePatch);
    // Swapping with an empty vector gives the memory back at once, where clear would keep it, so
    // the users shrink while the patches are written.
    std::vector<uint32_t>().swap(users[patch]);
  }
  std::optional<ListingCut> cut;
  // The sizes differ in signedness, and std::cmp_less compares them by value without a conversion.
  if (std::cmp_less(listed.size(), textures))
    cut = ListingCut{listed.size(), static_cast<uint64_t>(textures)};
  // What waits goes out there, the generator of a whole listing last, so
  // that a write that fails is reported here and the listing is not taken as
  // complete at its close.
  listing.finish(cut);
  runtime.check(kWriteEnd);
  runtime.check(kCloseListing, listing_file.close());
  return cut;
}

std::span<const NamedPlace> listing_places() { return kNamedPlaces; }

}  // namespace keldrave
