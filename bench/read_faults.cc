// Every read of the WAD failing, from each of its bytes on, in memory: for a
// few builder WADs and the broken WADs of the tests, one run per byte whose
// reads of DOOM.WAD fail with EIO once they reach that byte, and one more
// with the gallery page. Prints a line per run: the WAD, the byte, the page
// or not, the status, and digests of standard output, standard error and
// each file left. The same program built at two commits prints the same
// lines when their outcomes are the same (bench/compare_builds compares them).
//
//   read_faults
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/bad_wads.h"
#include "testing/expectations.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

using namespace keldrave;

namespace {

// FNV-1a, 64 bits.
uint64_t digest(const void* data, size_t size) {
  uint64_t hash = 14695981039346656037u;
  for (size_t i = 0; i < size; ++i) {
    hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211u;
  }
  return hash;
}

struct Wad {
  std::string name;
  Bytes bytes;
};

std::vector<Wad> wads() {
  std::vector<Wad> out = {
      {"small", small_wad()},
      {"many-missing-patches", game_wad(many_missing_patches()).build()},
      {"gallery", gallery_wad({{"ONE", 3, 2, {0}},
                               {"OVER", 4, 3, {1, 2}, {{0, 0}, {2, 1}}},
                               {"GAP", 2, 4, {3}},
                               {"MISSING", 3, 2, {4, 0}, {{0, 0}, {0, 0}}}},
                              {{"P1", picture_of({"abc", "def"})},
                               {"P2", picture_of({"ggg", "ggg", "ggg"})},
                               {"P3", picture_of({"oo", ".o"})},
                               {"P4", picture_of({"pp", "..", "pp", "p."})},
                               {"GONE", std::nullopt}})},
      {"directory-first", WadBuilder()
                              .lump("TEXTURE1", texture_lump({{"B"}, {"A"}}))
                              .lump("TEXTURE2", texture_lump({{"C"}}))
                              .lump("PNAMES", pnames_lump({"P1", "P2"}))
                              .marker("P_START")
                              .lump("P1", picture_of({"ab", "cd"}))
                              .lump("P2", picture_of({"e"}))
                              .directory_first()
                              .build()},
  };
  // The broken WADs of the tests that are small enough to fail at every byte.
  for (const BadWad& bad : bad_wads()) {
    if (bad.wad.size() <= 4096) out.push_back({bad.what, bad.wad});
  }
  return out;
}

}  // namespace

int main() {
  for (const Wad& wad : wads()) {
    for (size_t at = 0; at <= wad.bytes.size(); ++at) {
      for (bool page : {false, true}) {
        MemoryFileSystem fs;
        fs.put("DOOM.WAD", wad.bytes);
        fs.faults("DOOM.WAD") = {.read = EIO, .read_from = at};
        MemoryConsole console;
        std::vector<std::string> args;
        if (page) args = {"DOOM.WAD", "-g", "page.html"};
        RunOutcome outcome = run_in_memory(fs, console, args);
        std::printf("%s byte %zu%s: status %d out %016llx err %016llx", wad.name.c_str(), at,
                    page ? " -g page.html" : "", outcome.status,
                    static_cast<unsigned long long>(digest(outcome.out.data(), outcome.out.size())),
                    static_cast<unsigned long long>(digest(outcome.err.data(), outcome.err.size())));
        for (const auto& [name, bytes] : fs.files()) {
          std::printf(" %s %016llx", name.c_str(),
                      static_cast<unsigned long long>(digest(bytes.data(), bytes.size())));
        }
        std::printf("\n");
      }
    }
  }
  return 0;
}
