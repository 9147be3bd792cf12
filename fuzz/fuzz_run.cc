// Runs the whole program in process on the in-memory file system, with the
// input as DOOM.WAD, and aborts on any outcome the program does not define.
// Each input runs twice more on a disk that fills up, once writing records
// behind and once one call per record: the two must end alike.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/explain.h"
#include "app/run.h"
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
  // characters or characters that reorder a line; after a complete run, only the patches without a lump.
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
    at = end + 1;
  }
  if (outcome.status == 0 && outcome.err.find(" no lump in the WAD") == std::string::npos) {
    expect(outcome.err.empty(), "a complete run without missing patches wrote on standard error");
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
  return 0;
}
