/*
 * Writes a WAD's wall textures and patches as one JSON object, and recognises the start of such a
 * listing. write_listing() first loads the patch index and the names of PNAMES, then takes the
 * wall list record by record, reads that texture's definition from the WAD and passes it to a
 * ListingWriter. The writer's calls follow the document's order: head at construction, textures,
 * end_textures(), patches, finish(). Which textures use a patch is gathered during the first part
 * and written in the second. A work budget can end the textures early, and "cut" then says where.
 */
#include "gallery/listing.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "fs/error_code.h"
#include "gallery/composition.h"
#include "gallery/gallery.h"
#include "gallery/page_file.h"
#include "io/file.h"
#include "io/record_file.h"
#include "textures/wall_record.h"
#include "wad/wad_reader.h"

namespace keldrave {
namespace {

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
  X(kCloseListing, 0x100)
KELDRAVE_DEFINE_PLACES(kListingPart, KELDRAVE_LISTING_PLACES);

using Json = nlohmann::ordered_json;

// Both the first bytes of a listing and what is_keldrave_listing() looks for. It stops before the
// version, so listings of other versions are recognised too; changing it would leave those already
// written unrecognised.
constexpr std::string_view kGenerator = R"({"generator":"keldrave )";
// PATCINDX.DAT has a record per PNAMES name, whose count is 16 bits.
constexpr size_t kMaxPatches = 65536;

// Bytes as code points U+0000 to U+00FF, in UTF-8: written with every
// character beyond ASCII escaped, each byte beyond ASCII is \u00XX.
std::string bytes_as_code_points(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | byte >> 6);
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

// A name's bytes, without the NULs that pad it.
std::string_view name_bytes(const LumpName& name) {
  // Counts back from the end, so a NUL between other bytes stays in the name, and a name of NULs
  // alone gives an empty view. The view points into the caller's name and must not outlive it.
  size_t length = name.bytes.size();
  while (length > 0 && name.bytes[length - 1] == 0) --length;
  return {reinterpret_cast<const char*>(name.bytes.data()), length};
}

Json name_value(const std::optional<LumpName>& name) {
  return name ? Json(bytes_as_code_points(name_bytes(*name))) : Json(nullptr);
}

// Names are written with every character beyond ASCII escaped.
std::string dumped(const Json& value) { return value.dump(-1, ' ', true); }

std::string dumped_path(const std::string& path) {
  try {
    return Json(path).dump(-1, ' ', false);
  } catch (const Json::type_error&) {  // not UTF-8
    return Json(bytes_as_code_points(path)).dump(-1, ' ', true);
  }
}

// The lumps the listing needs of the WAD's directory, the first of each name
// as the index takes them.
struct WadLumps {
  std::optional<DirectoryEntry> texture1;
  std::optional<DirectoryEntry> texture2;
  std::optional<DirectoryEntry> pnames;
};

WadLumps find_lumps(WadReader& wad) {
  WadLumps lumps;
  wad.scan(0, [&](size_t, const DirectoryEntry& entry) {
    auto first = [&](std::optional<DirectoryEntry>& lump, const LumpName& name) {
      if (!lump && entry.name == name) lump = entry;
    };
    first(lumps.texture1, kTexture1);
    first(lumps.texture2, kTexture2);
    first(lumps.pnames, kPatchNames);
    return true;
  });
  return lumps;
}

bool holds(const std::optional<DirectoryEntry>& lump, int64_t pos) {
  // The range is half open: a lump at offset 100 of size 50 holds 100 to 149, and one of size 0
  // holds nothing. The sum is made in 64 bits, as offset and size together can pass what 32 bits
  // hold.
  return lump && pos >= lump->offset && pos < int64_t{lump->offset} + lump->size;
}

// Which texture lump a definition lies in; none when the two lumps overlap
// there, or neither holds it.
std::optional<std::string_view> lump_of(const WadLumps& lumps, int64_t definition) {
  const bool first = holds(lumps.texture1, definition);
  const bool second = holds(lumps.texture2, definition);
  if (first == second) return std::nullopt;
  return first ? "TEXTURE1" : "TEXTURE2";
}

// Has to run before the listing is created, so that it is not made over a file this run reads or
// writes. The outputs are compared only while no reason has been found, and the recorded failure
// is met by the check that follows.
void refuse_again(Runtime& runtime, const ListingFiles& files) {
  const FileSystem& fs = runtime.file_system();
  std::string reason;
  if (fs.same_file(files.listing, files.wad)) reason = "it is the WAD being read";
  if (files.iwad && fs.same_file(files.listing, *files.iwad)) reason = "it is the IWAD being read";
  for (const std::string& output : {files.wall_list, files.patch_index}) {
    if (reason.empty() && fs.same_file(files.listing, output))
      reason = "it is " + output + ", which this run writes";
  }
  if (reason.empty()) return;
  runtime.record_failure({kFileInUse, Operation::create, files.listing, {}, reason});
  runtime.check(kRefuseListingAgain);
}

std::vector<PatchRecord> read_patch_index(Runtime& runtime, const std::string& name) {
  RecordFile index(runtime, name);
  runtime.check(kOpenPatchIndex, index.open(Access::read_only));
  // The division drops a record cut short at the end of the file, and the cap keeps the vector
  // within what a 16-bit patch number can address.
  auto count =
      static_cast<size_t>(std::min<int64_t>(index.size() / int64_t{PatchRecord::kBytes}, kMaxPatches));
  std::vector<PatchRecord> lumps(count);
  for (PatchRecord& lump : lumps) lump = read_patch_record(index);
  runtime.check(kReadPatchIndex);
  return lumps;
}

// The names of PNAMES, as far as the file holds them.
std::vector<LumpName> patch_names(Runtime& runtime, WadReader& wad, const std::optional<DirectoryEntry>& lump,
                                  size_t count) {
  // Without a PNAMES lump the bytes stay empty, and so do the names. The read starts after the
  // lump's 4-byte count, which is not consulted: as many names are asked for as the patch index
  // has records.
  std::vector<uint8_t> bytes;
  if (lump)
    wad.read_up_to(int64_t{lump->offset} + 4, int64_t{LumpName::kBytes} * static_cast<int64_t>(count), bytes);
  runtime.check(kReadPatchNames);
  std::vector<LumpName> names(bytes.size() / LumpName::kBytes);
  for (size_t i = 0; i < names.size(); ++i)
    names[i] = LumpName::from(std::span(bytes).subspan(i * LumpName::kBytes).first<LumpName::kBytes>());
  return names;
}

}  // namespace

std::string json_name(const LumpName& name) { return dumped(Json(bytes_as_code_points(name_bytes(name)))); }

std::string json_path(std::string_view path) { return dumped_path(std::string(path)); }

bool is_keldrave_listing(std::string_view start) { return start.starts_with(kGenerator); }

ListingWriter::ListingWriter(PageSink& sink, const ListingHead& head) : sink_(sink) {
  // The generator first: it is what tells a listing that keldrave wrote.
  sink_.append(std::string(kGenerator) + KELDRAVE_VERSION "\",\"wad\":" + dumped_path(head.wad) +
               ",\"iwad\":" + (head.iwad ? dumped_path(*head.iwad) : "null") + ",\"textures\":[");
}

// The comma goes before an object, not after it, as the writer cannot know which one is the last.
// The first of an array gets a line break alone, which is why end_textures() sets first_ again.
void ListingWriter::separate() {
  sink_.append(first_ ? "\n" : ",\n");
  first_ = false;
}

void ListingWriter::texture(const ListedTexture& texture, const TextureChecks& checks) {
  Json patches = Json::array();
  for (const ListedPatch& patch : texture.patches) {
    Json entry = {{"name", name_value(patch.name)},
                  {"x", patch.x},
                  {"y", patch.y},
                  {"offset", patch.lump ? Json(patch.lump->offset) : Json(nullptr)},
                  {"size", patch.lump ? Json(patch.lump->size) : Json(nullptr)}};
    // Unlike the other keys, "game" is left out when there is nothing to say. Its file is null for
    // now, because paths are escaped by other rules than names; the replacement below relies on
    // "file" being the first key.
    if (patch.game) {
      entry["game"] = {{"file", nullptr}, {"offset", patch.game->offset}, {"size", patch.game->size}};
    }
    patches.push_back(std::move(entry));
  }
  Json found = Json::object();
  for (const CheckFound& check : checks) {
    // Columns 3 to 7 give the pair [3,7]. The kind is the key, so a second check of the same kind
    // would replace the ranges of the first.
    Json ranges = Json::array();
    for (const ColumnRange& range : check.columns) ranges.push_back({range.first, range.last});
    found[check.kind] = std::move(ranges);
  }
  const Json object = {{"name", name_value(texture.name)},
                       {"lump", texture.lump ? Json(std::string(*texture.lump)) : Json(nullptr)},
                       {"offset", texture.offset},
                       {"width", texture.width ? Json(*texture.width) : Json(nullptr)},
                       {"height", texture.height ? Json(*texture.height) : Json(nullptr)},
                       {"patches", std::move(patches)},
                       {"checks", std::move(found)}};
  separate();
  std::string text = dumped(object);
  // The file's path is written as paths are, after the names.
  for (const ListedPatch& patch : texture.patches) {
    if (!patch.game) continue;
    const std::string placeholder = R"("game":{"file":null)";
    // The first placeholder still in the text belongs to the first patch not yet handled, as both
    // follow the same order. A name cannot pass for a placeholder, since its quotation marks are
    // escaped in the dump.
    if (size_t at = text.find(placeholder); at != std::string::npos)
      text.replace(at, placeholder.size(), R"("game":{"file":)" + dumped_path(patch.game->file));
  }
  sink_.append(text);
}

void ListingWriter::end_textures() {
  sink_.append("],\"patches\":[");
  first_ = true;
}

void ListingWriter::patch(const std::optional<LumpName>& name, const PatchRecord& lump,
                          std::span<const LumpName> used_by) {
  Json users = Json::array();
  for (const LumpName& user : used_by) users.push_back(name_value(user));
  const Json object = {{"name", name_value(name)},
                       {"offset", lump.offset},
                       {"size", lump.size},
                       {"used_by", std::move(users)}};
  separate();
  sink_.append(dumped(object));
}

void ListingWriter::finish(const std::optional<ListingCut>& cut) {
  const Json where = cut ? Json{{"textures", cut->listed}, {"of", cut->of}} : Json(nullptr);
  sink_.append("],\"cut\":" + dumped(where) + "}\n");
}

Place listing_refused_place() { return kRefuseListing; }

std::optional<ListingCut> write_listing(Runtime& runtime, const ListingFiles& files,
                                        std::optional<uint64_t> work, const ChecksOf& checks) {
  InputFile wad_file(runtime, files.wad);
  runtime.check(kOpenWad, wad_file.open());
  // Every failed read of the WAD is a runtime error at the next check.
  WadReader wad(runtime, wad_file, WadReader::ReadFailures::left_pending);
  const WadLumps lumps = find_lumps(wad);
  runtime.check(kReadDirectory);
  // Read before the names, because its number of records decides how many names are asked for.
  const std::vector<PatchRecord> patch_lumps = read_patch_index(runtime, files.patch_index);
  const std::vector<LumpName> names = patch_names(runtime, wad, lumps.pnames, patch_lumps.size());
  WorkBudget budget(work.value_or(page_work(wad.file_size())));

  RecordFile walls(runtime, files.wall_list);
  runtime.check(kOpenWallList, walls.open(Access::read_only));
  const int64_t textures = walls.size() / int64_t{WallRecord::kBytes};
  // The listing is made only now: a name that has become one of these files
  // since the run began (a link, say) is refused all the same.
  refuse_again(runtime, files);
  PageFile listing_file(runtime, files.listing);
  runtime.check(kCreateListing, listing_file.create());
  ListingWriter listing(listing_file, {files.wad, files.iwad});
  runtime.check(kWriteHead);

  // The textures that use each patch, by their number in the list, and the
  // names of those listed.
  std::vector<std::vector<uint32_t>> users(patch_lumps.size());
  std::vector<LumpName> listed;
  constexpr size_t kFixed = TextureDefinition::kFixedBytes;
  std::vector<uint8_t> bytes;
  for (int64_t i = 0; i < textures; ++i) {
    // The budget is asked before the work is done, so a texture it refuses is neither read nor
    // listed, and the cut counts it as left out.
    if (!budget.spend(kListingUnits + WorkBudget::kReadByteUnits * kFixed)) break;
    const WallRecord record = read_wall_record(walls);
    runtime.check(kReadWallList);
    ListedTexture texture{
        record.name, lump_of(lumps, record.definition_offset), record.definition_offset, {}, {}, {}};
    TextureDefinition definition;
    // The fixed part says how many patches the definition wants, and so how much to read from the
    // same offset the second time. If the file does not hold even the fixed part, the texture is
    // still listed, with null for its width and height and no patches.
    if (wad.read_up_to(record.definition_offset, kFixed, bytes).count == kFixed) {
      const size_t count = TextureDefinition::decode_fixed(std::span(bytes).first<kFixed>()).patches_wanted();
      const size_t size = TextureDefinition::patch_at(count);
      if (!budget.spend(WorkBudget::kReadByteUnits * (size - kFixed))) break;
      wad.read_up_to(record.definition_offset, static_cast<int64_t>(size), bytes);
      definition = TextureDefinition::decode(bytes);
      texture.width = definition.width;
      texture.height = definition.height;
    }
    runtime.check(kReadTexture);
    // The place this texture's name will take in listed at the end of the round. The patches' part
    // looks names up by these numbers, so the two have to stay in step.
    const auto number = static_cast<uint32_t>(listed.size());
    for (const TexturePatch& placement : definition.patches) {
      ListedPatch patch{{}, placement.x, placement.y, {}, {}};
      // Names and index records are bounded separately, as PNAMES may hold fewer names than the
      // index has records; a number past either leaves that field null.
      if (placement.patch < names.size()) patch.name = names[placement.patch];
      if (placement.patch < patch_lumps.size()) {
        patch.lump = patch_lumps[placement.patch];
        std::vector<uint32_t>& using_it = users[placement.patch];
        // The numbers only grow, so a look at the last one is enough to enter a texture once: if
        // texture 12 places patches 5, 7 and 5, users[5] gets a single 12.
        if (using_it.empty() || using_it.back() != number) using_it.push_back(number);
      }
      texture.patches.push_back(std::move(patch));
    }
    listing.texture(texture, checks ? checks(texture, definition) : TextureChecks{});
    runtime.check(kWriteTexture);
    listed.push_back(record.name);
  }
  listing.end_textures();
  std::vector<LumpName> used_by;
  for (size_t patch = 0; patch < patch_lumps.size(); ++patch) {
    used_by.clear();
    for (uint32_t user : users[patch]) used_by.push_back(listed[user]);
    listing.patch(patch < names.size() ? std::optional(names[patch]) : std::nullopt, patch_lumps[patch],
                  used_by);
    runtime.check(kWritePatch);
    // Swapping with an empty vector gives the memory back at once, where clear() would keep it.
    std::vector<uint32_t>().swap(users[patch]);
  }
  std::optional<ListingCut> cut;
  // After a break at 700 of 900 records the cut is 700 of 900; a loop that ran to its end leaves
  // it empty, written as null.
  if (std::cmp_less(listed.size(), textures))
    cut = ListingCut{listed.size(), static_cast<uint64_t>(textures)};
  listing.finish(cut);
  // What waits goes out now, so that a write that fails is reported here and
  // the listing is not taken as complete at its close.
  listing_file.overwrite(listing_file.appended(), {});
  runtime.check(kWriteEnd);
  runtime.check(kCloseListing, listing_file.close());
  return cut;
}

std::span<const NamedPlace> listing_places() { return kNamedPlaces; }

}  // namespace keldrave
