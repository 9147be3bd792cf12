// Runs the whole program in process on the in-memory file system, with the
// input as DOOM.WAD, and aborts on any outcome the program does not define.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/run.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using keldrave::MemoryFileSystem;
  MemoryFileSystem fs;
  const MemoryFileSystem::Bytes wad(data, data + size);
  fs.put("DOOM.WAD", wad);
  keldrave::MemoryConsole console;
  int status = keldrave::run({}, fs, console);

  expect(fs.contents("DOOM.WAD") == wad, "the WAD was changed");
  // Nothing fails in the in-memory file system, so a run either completes or
  // ends with the read error.
  if (status == 1) {
    const std::string message = "Error reading DOOM.WAD\r\n";
    expect(console.out.size() >= message.size() &&
               console.out.compare(console.out.size() - message.size(), message.size(), message) == 0,
           "exit status 1 without the read-error message at the end");
    return 0;
  }
  expect(status == 0, "an exit status other than 0 or 1");
  expect(count_of(console.out, "\r\n") == 10, "a complete run without its ten lines");
  expect(fs.names() == std::vector<std::string>{"DOOM.WAD", "PATCINDX.DAT", "WALLLIST.DAT"},
         "a complete run left other files than the two index files");
  expect(fs.contents("WALLLIST.DAT").size() % 16 == 0, "WALLLIST.DAT holds a part of a record");
  expect(fs.contents("PATCINDX.DAT").size() % 8 == 0, "PATCINDX.DAT holds a part of a record");
  return 0;
}
