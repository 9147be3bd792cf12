#include "app/surroundings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "app/explain.h"
#include "fs/error_code.h"
#include "fs/path.h"
#include "gallery/gallery.h"
#include "io/text.h"
#include "listing/listing.h"
#include "page/page.h"
#include "picture/png.h"

namespace keldrave {
namespace {

// What a stream goes to that the run must not write on it, in words; none
// when it may write.
std::optional<std::string> refused(Runtime& runtime, Stream stream, const RunFiles& files) {
  Console& console = runtime.console();
  if (console.writes_to(stream, files.wad)) {
    return shown(files.wad) + ", the WAD being read, which keldrave never writes to";
  }
  for (const ReadOnlyFile& file : read_only_files(files)) {
    if (console.writes_to(stream, file.path))
      return shown(file.path) + ", " + file.what + ", which keldrave never writes to";
  }
  for (const Target& target : files.targets) {
    if (!console.writes_to(stream, target.path)) continue;
    if (target.kind == TargetKind::page) {
      return shown(target.path) +
             ", the gallery page of this run; the transcript and the page cannot share a file";
    }
    if (target.kind == TargetKind::listing) {
      return shown(target.path) +
             ", the listing of this run; the transcript and the listing cannot share a file";
    }
    return shown(target.path) +
           ", an output file of this run; the transcript and the index cannot share a file";
  }
  // Any file there: the names of the PNG files are known only once the index
  // is written, after the first byte of the transcript.
  if (!files.png_folder.empty()) {
    for (const std::string& name : runtime.file_system().names_in(files.png_folder)) {
      const std::string path = join(files.png_folder, name);
      if (console.writes_to(stream, path)) {
        return shown(path) +
               ", a file in the folder of the PNG files of this run; the transcript and the "
               "PNG files cannot share a folder";
      }
    }
  }
  return std::nullopt;
}

// Whether a name the user gave for a file to write names a folder: it ends
// in a separator, or is "." or "..".
bool names_folder(std::string_view path) {
  if (path.empty() || is_separator(path.back())) return true;
  size_t start = path.size();
  while (start > 0 && !is_separator(path[start - 1])) --start;
  const std::string_view name = path.substr(start);
  return name == "." || name == "..";
}

// Whether the file begins as a WAD does.
bool begins_as_wad(std::string_view bytes) { return bytes.starts_with("IWAD") || bytes.starts_with("PWAD"); }

[[noreturn]] void refuse(Runtime& runtime, Place place, Failure failure) {
  const int code = failure.code;
  runtime.record_failure(std::move(failure));
  runtime.check(place);
  runtime.stop(code);  // not reached: the check stops on the failure
}

// Where the run reports a target it refuses before writing anything.
Place refused_place(const Target& target) {
  return target.kind == TargetKind::listing ? listing_refused_place() : page_refused_place();
}

// A target a user names that is the WAD or another file of the run, under
// any of its names: refused as a create over the WAD is.
void refuse_other_files(Runtime& runtime, const Target& target, const RunFiles& files) {
  const FileSystem& fs = runtime.file_system();
  std::string reason;
  if (fs.same_file(target.path, files.wad)) reason = "it is the WAD being read";
  // Names of files and folders the run is about to make are alike as
  // written, before they exist.
  const auto same = [&](const std::string& other) {
    return same_as_written(target.path, other) || fs.same_file(target.path, other);
  };
  for (const Target& other : files.targets) {
    if (reason.empty() && &other != &target && same(other.path)) {
      reason = "it is " + other.path + ", which this run writes";
    }
  }
  if (reason.empty() && same(files.folder))
    reason = "it is the folder of the index files, which this run writes into";
  if (!reason.empty())
    refuse(runtime, refused_place(target), {kFileInUse, Operation::create, target.path, {}, reason});
}

// A target in a folder that another run holds as its output folder: the
// lock is taken and let go at once, as another run would take it.
void refuse_held_folder(Runtime& runtime, Place place, const Target& target, const RunFiles& files) {
  FileSystem& fs = runtime.file_system();
  const std::string folder = split(target.path).folder;
  if (fs.same_file(folder, files.folder)) return;  // the run's own, which it holds
  if (int busy = fs.locked_by_another_run(folder); busy != 0)
    refuse(runtime, place, {busy, Operation::lock, folder});
}

// A file that keldrave did not write: one with bytes that do not begin as
// its page, or its listing, does.
void refuse_foreign_file(Runtime& runtime, const Target& target, const RunFiles& files) {
  FileSystem& fs = runtime.file_system();
  const Place place = refused_place(target);
  OpenResult opened = fs.open(target.path, Access::read_only);
  if (is_not_found(opened.code)) return;  // a new file: where its lock needs none, none is made
  if (opened.code != 0) refuse(runtime, place, {opened.code, Operation::open, target.path});
  std::array<uint8_t, std::max(kPageStartBytes, kListingStartBytes)> start{};
  IoResult read = fs.read_at(opened.handle, 0, start);
  fs.close(opened.handle);
  if (read.code != 0) refuse(runtime, place, {read.code, Operation::read, target.path});
  const std::string_view bytes(reinterpret_cast<const char*>(start.data()), read.count);
  const bool listing = target.kind == TargetKind::listing;
  if (read.count == 0 || (listing ? is_keldrave_listing(bytes) : is_keldrave_page(bytes))) return;
  if (!files.wad_named && begins_as_wad(bytes)) {
    // Said of the run, not of the file.
    refuse(runtime, place,
           {kFileInUse, Operation::refuse, {}, {}, wad_taken_as_target_words(listing, target.path)});
  }
  const std::string wad = shown(files.wad_named ? files.wad : target.path);
  refuse(
      runtime, place,
      {kFileInUse,
       Operation::refuse,
       target.path,
       {},
       listing ? "exists and is not a keldrave listing; the listing is written only to a new file or over an "
                 "earlier listing (-l takes the listing's name: keldrave -l listing.json " +
                     wad + ")"
               : "exists and is not a keldrave page; the gallery is written only to a new file or over an "
                 "earlier page (-g takes the page's name: keldrave -g page.html " +
                     wad + ")"});
}

// A page's or listing's name that names a folder (it ends in a separator,
// or is . or ..): the slip in words.
void refuse_folder_name(Runtime& runtime, const Target& target) {
  if (!names_folder(target.path)) return;
  refuse(runtime, refused_place(target),
         {kFileInUse,
          Operation::refuse,
          target.path,
          {},
          target.kind == TargetKind::listing ? "names a folder; -l takes a file name"
                                             : "names a folder; -g takes a file name"});
}

// Refuses any target that is a file of the set besides the WAD, at
// iwad_place (the page at the gallery's place of refusal).
void refuse_read_only(Runtime& runtime, Place iwad_place, const RunFiles& files) {
  FileSystem& fs = runtime.file_system();
  for (const ReadOnlyFile& read : read_only_files(files)) {
    for (const Target& target : files.targets) {
      if (!fs.same_file(target.path, read.path)) continue;
      refuse(runtime, target.kind == TargetKind::page ? page_refused_place() : iwad_place,
             {kFileInUse,
              Operation::create,
              target.path,
              {},
              "it is " + read.what + ", which keldrave only reads"});
    }
  }
}

}  // namespace

std::vector<ReadOnlyFile> read_only_files(const RunFiles& files) {
  std::vector<ReadOnlyFile> read;
  if (!files.iwad.empty()) read.push_back({files.iwad, "the IWAD"});
  for (const std::string& file : files.files) read.push_back({file, "a WAD of --file"});
  if (!files.compare.empty()) read.push_back({files.compare, "the old version of --compare"});
  if (!files.compare_iwad.empty()) read.push_back({files.compare_iwad, "the IWAD of --compare-iwad"});
  return read;
}

void refuse_png_files(Runtime& runtime, Place place, const RunFiles& files,
                      const std::vector<TextureFile>& png_files, const std::string& what) {
  FileSystem& fs = runtime.file_system();
  for (const TextureFile& file : png_files) {
    // Tens of thousands of files may be looked at: Ctrl-C is acted on.
    runtime.poll_interrupt();
    std::string reason;
    if (fs.same_file(file.path, files.wad)) reason = "it is the WAD being read";
    for (const ReadOnlyFile& read : read_only_files(files)) {
      if (reason.empty() && fs.same_file(file.path, read.path))
        reason = "it is " + read.what + ", which keldrave only reads";
    }
    for (const Target& other : files.targets) {
      if (reason.empty() && fs.same_file(file.path, other.path)) {
        reason = "it is " + other.path + ", which this run writes";
      }
    }
    if (reason.empty() && runtime.console().writes_to(Stream::output, file.path)) {
      reason = "it is this run's standard output";
    }
    if (reason.empty() && runtime.console().writes_to(Stream::error, file.path)) {
      reason = "it is this run's standard error";
    }
    if (!reason.empty()) refuse(runtime, place, {kFileInUse, Operation::create, file.path, {}, reason});
    const FileAt at = runtime.location(file.path);
    OpenResult opened = fs.open_in(at.folder, at.name, Access::read_only);
    if (is_not_found(opened.code)) continue;
    if (opened.code != 0) refuse(runtime, place, {opened.code, Operation::open, file.path});
    std::array<uint8_t, kKeldravePngMarkBytes> start{};
    IoResult read = fs.read_at(opened.handle, 0, start);
    fs.close(opened.handle);
    if (read.code != 0) refuse(runtime, place, {read.code, Operation::read, file.path});
    if (read.count == 0 || is_keldrave_png(std::span(start).first(read.count))) continue;
    refuse(runtime, place,
           {kFileInUse,
            Operation::refuse,
            file.path,
            {},
            "exists and is not a PNG file of keldrave; --png writes " + what +
                " only to a new file, an empty one or one that keldrave wrote"});
  }
}

void refuse_flats_folder(Runtime& runtime, Place place, const std::string& folder) {
  const FileSystem& fs = runtime.file_system();
  std::string reason;
  if (fs.is_symbolic_link(folder)) {
    reason = "is a symbolic link; -p writes the flats into a folder flats of its own, never through a link";
  } else if (const FileKind kind = fs.kind_in(kAsGiven, folder);
             kind != FileKind::none && kind != FileKind::folder) {
    reason = "is not a folder; -p writes the flats into a folder flats of its own";
  }
  if (!reason.empty()) refuse(runtime, place, {kFileInUse, Operation::refuse, folder, {}, reason});
}

void refuse_shared_streams(Runtime& runtime, Place place, const RunFiles& files) {
  std::optional<std::string> output = refused(runtime, Stream::output, files);
  bool error = refused(runtime, Stream::error, files).has_value();
  if (error) runtime.silence_warnings();
  if (output) {
    runtime.warn(std::string(kPrefix) + "standard output is " + *output);
    runtime.stop(kFileInUse);
  }
  if (error) {
    runtime.record_failure({kFileInUse, Operation::write, "standard error"});
    runtime.check(place);
  }
}

TargetLocks::~TargetLocks() {
  FileSystem& fs = runtime_.file_system();
  for (const Held& held : held_) {
    // The empty file made to be locked, unless the page was begun: that very
    // file, in the folder held for it, and no other that has taken its name.
    if (held.made && held.handle >= 0 && runtime_.file_outcomes().count(held.path) == 0 &&
        fs.size_now(held.handle) == 0) {
      const FileAt at = runtime_.location(held.path);
      fs.remove_own_in(at.folder, at.name, held.handle);
    }
    if (held.handle >= 0) fs.close(held.handle);
  }
}

void refuse_up_front(Runtime& runtime, Place lock_place, Place iwad_place, Place png_place,
                     const RunFiles& files) {
  FileSystem& fs = runtime.file_system();
  refuse_read_only(runtime, iwad_place, files);
  // A folder that the run makes, or holds: the output folder and that of the
  // PNG files.
  const auto made_by_the_run = [&](const std::string& folder) {
    return fs.same_file(folder, files.folder) || same_as_written(folder, files.folder) ||
           (!files.png_folder.empty() &&
            (same_as_written(folder, files.png_folder) || fs.same_file(folder, files.png_folder)));
  };
  for (const Target& target : files.targets) {
    if (target.kind != TargetKind::page && target.kind != TargetKind::listing) continue;
    refuse_folder_name(runtime, target);
    refuse_other_files(runtime, target, files);
    refuse_held_folder(runtime, lock_place, target, files);
    // What the lock would refuse without making a file: a folder or a link
    // at the name, a folder that is not there.
    const FileKind kind = fs.kind_in(kAsGiven, target.path);
    const std::string folder = split(target.path).folder;
    if (kind == FileKind::folder || kind == FileKind::other ||
        (fs.kind_of(folder) != FileKind::folder && !made_by_the_run(folder))) {
      const LockResult lock = fs.lock_file(target.path);
      if (lock.made && lock.handle >= 0) fs.remove_own_in(kAsGiven, target.path, lock.handle);
      if (lock.handle >= 0) fs.close(lock.handle);
      if (lock.open_code != 0) refuse(runtime, lock_place, {lock.open_code, Operation::create, target.path});
    }
    refuse_foreign_file(runtime, target, files);
  }
  if (files.png_folder.empty()) return;
  const std::string& png = files.png_folder;
  std::string reason;
  if (fs.same_file(png, files.wad)) reason = "is the WAD being read";
  for (const ReadOnlyFile& read : read_only_files(files)) {
    if (reason.empty() && fs.same_file(png, read.path)) reason = "is " + read.what;
  }
  for (const Target& target : files.targets) {
    if (!reason.empty() || (!same_as_written(png, target.path) && !fs.same_file(png, target.path))) continue;
    reason = target.kind == TargetKind::page      ? "is the gallery page of this run"
             : target.kind == TargetKind::listing ? "is the listing of this run"
                                                  : "is an output file of this run";
  }
  if (!reason.empty()) {
    refuse(runtime, png_place,
           {kFileInUse,
            Operation::refuse,
            png,
            {},
            reason + "; -p takes a folder of its own for the PNG files"});
  }
}

std::optional<std::string> wad_taken_as_target(FileSystem& fs, const RunFiles& files) {
  if (files.wad_named) return std::nullopt;
  for (const Target& target : files.targets) {
    if (target.kind != TargetKind::page && target.kind != TargetKind::listing) continue;
    bool wad = upper(target.path).ends_with(".WAD");
    if (OpenResult opened = fs.open(target.path, Access::read_only); opened.code == 0) {
      std::array<uint8_t, 4> start{};
      IoResult read = fs.read_at(opened.handle, 0, start);
      fs.close(opened.handle);
      wad =
          wad || (read.code == 0 && begins_as_wad({reinterpret_cast<const char*>(start.data()), read.count}));
    }
    if (wad) {
      return std::string(kPrefix) +
             wad_taken_as_target_words(target.kind == TargetKind::listing, target.path);
    }
  }
  return std::nullopt;
}

void refuse_targets(Runtime& runtime, Place lock_place, Place iwad_place, const RunFiles& files,
                    TargetLocks& locks) {
  FileSystem& fs = runtime.file_system();
  // The IWAD is read as the WAD is: no file of the run is written over it.
  refuse_read_only(runtime, iwad_place, files);
  for (const Target& target : files.targets) {
    if (target.kind != TargetKind::page && target.kind != TargetKind::listing)
      continue;  // the run's own names
    refuse_folder_name(runtime, target);
    refuse_other_files(runtime, target, files);
    refuse_held_folder(runtime, lock_place, target, files);
    const LockResult lock = fs.lock_file(target.path);
    if (lock.handle >= 0 || lock.made) locks.held_.push_back({target.path, lock.handle, lock.made});
    if (lock.open_code != 0) refuse(runtime, lock_place, {lock.open_code, Operation::create, target.path});
    if (lock.outcome == LockResult::Outcome::held_elsewhere) {
      refuse(runtime, lock_place,
             {lock.code,
              Operation::lock,
              target.path,
              {},
              target.kind == TargetKind::listing ? "one run at a time writes a listing"
                                                 : "one run at a time writes a page"});
    }
    refuse_foreign_file(runtime, target, files);
  }
}

}  // namespace keldrave
