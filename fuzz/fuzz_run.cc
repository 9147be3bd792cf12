// Runs the whole program in process on the in-memory file system, with the
// input as DOOM.WAD, and aborts on any outcome the program does not define.
// Each input runs twice more on a disk that fills up, once writing records
// behind and once one call per record: the two must end alike. After a
// complete run, the gallery page of its files is written too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/explain.h"
#include "app/run.h"
#include "gallery/gallery.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/write_mode.h"

namespace {

using keldrave::MemoryFileSystem;

void expect(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "keldrave fuzz: %s\n", what);
    std::abort();
  }
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
  std::map<std::string, keldrave::Bytes> files;
  bool operator==(const Outcome&) const = default;
};

Outcome run(const keldrave::Bytes& wad, keldrave::WriteMode mode, std::optional<size_t> disk_space) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", wad);
  if (disk_space) fs.set_space_left(*disk_space);
  keldrave::MemoryConsole console;
  keldrave::Runtime runtime(fs, console);
  keldrave::set_write_mode(runtime, mode);
  int status = keldrave::run({}, runtime);
  return {status, console.out, console.err, fs.files()};
}

// What the gallery may draw of one input: far less than a page's limit, so
// that every input ends within the fuzzer's time.
constexpr uint64_t kGalleryWork = uint64_t{1} << 22;

// The gallery page of a complete run's files: it ends well, reads the files
// without changing them, says nothing on the console and is a whole page.
void check_gallery(const std::map<std::string, keldrave::Bytes>& files) {
  MemoryFileSystem fs;
  for (const auto& [name, bytes] : files) fs.put(name, bytes);
  keldrave::MemoryConsole console;
  keldrave::Runtime runtime(fs, console);
  int status = 0;
  try {
    keldrave::write_gallery(runtime, {"DOOM.WAD", "WALLLIST.DAT", "PATCINDX.DAT", "page.html"}, kGalleryWork);
  } catch (const keldrave::Stop& stop) {
    status = stop.status;
  } catch (const keldrave::Unreadable&) {
    status = 1;
  }
  expect(status == 0, "the gallery of a complete run did not end well");
  for (const auto& [name, bytes] : files)
    expect(fs.contents(name) == bytes, "the gallery changed a file it reads");
  expect(console.out.empty() && console.err.empty(), "the gallery wrote on the console");
  const keldrave::Bytes page = fs.contents("page.html");
  const std::string text(page.begin(), page.end());
  expect(text.starts_with("<!DOCTYPE html>\n") && text.ends_with("</html>\n"),
         "the gallery page is not whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const keldrave::Bytes wad(data, data + size);
  Outcome outcome = run(wad, keldrave::WriteMode::behind, std::nullopt);

  // A disk that fills somewhere in the output files.
  size_t space = (size * 2654435761u) % 4096;
  Outcome behind = run(wad, keldrave::WriteMode::behind, space);
  Outcome direct = run(wad, keldrave::WriteMode::direct, space);
  if (behind != direct) {
    std::fprintf(stderr, "behind: %d\n%s\n%s\ndirect: %d\n%s\n%s\n", behind.status, behind.out.c_str(),
                 behind.err.c_str(), direct.status, direct.out.c_str(), direct.err.c_str());
  }
  expect(behind == direct, "writing behind ended otherwise than one call per record");

  expect(outcome.files["DOOM.WAD"] == wad, "the WAD was changed");
  // Standard error: whole lines of keldrave's, valid UTF-8 without control
  // characters or characters that reorder a line; after a complete run, only
  // the warnings about the WAD (first bytes other than IWAD or PWAD) and its
  // patches (no P_START, names without a lump, lumps the file does not
  // hold), those that end in ":" followed by lines of names.
  bool names_may_follow = false;
  for (size_t at = 0; at < outcome.err.size();) {
    size_t end = outcome.err.find('\n', at);
    expect(end != std::string::npos, "standard error ends inside a line");
    std::string line = outcome.err.substr(at, end - at);
    expect(line.starts_with("keldrave: "), "a line on standard error that is not keldrave's");
    // What the escapes themselves and the quotes around names use aside,
    // nothing in it would be escaped again.
    std::string bare = line;
    std::erase_if(bare, [](char c) { return c == '\\' || c == '"'; });
    expect(keldrave::shown(bare) == bare, "a line on standard error that a terminal cannot show as it is");
    if (outcome.status == 0) {
      if (line.starts_with("keldrave: warning: ")) {
        names_may_follow = line.ends_with(":");
      } else {
        expect(names_may_follow,
               "a complete run wrote on standard error other than its warnings about patches");
      }
    }
    at = end + 1;
  }
  // Nothing fails in the in-memory file system, so a run either completes or
  // ends with the read error.
  if (outcome.status == 1) {
    expect(outcome.out.ends_with("Error reading DOOM.WAD\r\n"),
           "exit status 1 without the read-error message at the end");
    return 0;
  }
  expect(outcome.status == 0, "an exit status other than 0 or 1");
  expect(count_of(outcome.out, "\r\n") == 10, "a complete run without its ten lines");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : outcome.files) names.push_back(name);
  expect(names == std::vector<std::string>{"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"},
         "a complete run left other files than the two index files");
  expect(outcome.files["WALLLIST.DAT"].size() % 16 == 0, "WALLLIST.DAT holds a part of a record");
  expect(outcome.files["PATCINDX.DAT"].size() % 8 == 0, "PATCINDX.DAT holds a part of a record");
  check_gallery(outcome.files);
  return 0;
}
