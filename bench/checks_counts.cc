// The game's checks on real WADs: per WAD, the count of textures of each
// kind, the Medusa count beside the coarse rule's (textures of two or more
// patches), and the time the checks take (median of RUNS runs).
//
//   checks_counts [--runs N] WAD...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checks/game_checks.h"
#include "fs/posix_file_system.h"
#include "io/file.h"
#include "testing/memory_console.h"

using namespace keldrave;

namespace {

// The coarse rule: textures of two or more patches.
size_t coarse_medusa(const GameChecks& checks, WadReader& wad) {
  size_t count = 0;
  std::vector<uint8_t> bytes;
  for (const CheckedTexture& texture : checks.textures) {
    if (!texture.readable) continue;
    // The same buffer serves every texture, and its size after the call tells how much of the
    // definition the file held.
    wad.read_up_to(texture.definition_at, TextureDefinition::kFixedBytes, bytes);
    // first<N>() needs at least N bytes, so a definition the file cuts short is left out of the
    // count before it is decoded.
    if (bytes.size() < TextureDefinition::kFixedBytes) continue;
    if (TextureDefinition::decode_fixed(std::span(bytes).first<TextureDefinition::kFixedBytes>())
            .patch_count >= 2) {
      ++count;
    }
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      // atoi gives 0 for a word that is not a number. Raising that to 1 keeps times from being
      // empty, which the median below relies on.
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      paths.emplace_back(argv[i]);
    }
  }
  std::printf("| WAD | textures | checked | clean | stops |");
  for (size_t k = 0; k < kCheckKinds; ++k) std::printf(" %s |", std::string(kind_name(CheckKind(k))).c_str());
  std::printf(" medusa (coarse) | checks ms |\n|---|");
  // The six are textures, checked, clean, stops, medusa and checks ms; the WAD column's rule is
  // already printed above.
  for (size_t k = 0; k < kCheckKinds + 6; ++k) std::printf("---|");
  std::printf("\n");
  for (const std::string& path : paths) {
    PosixFileSystem fs;
    MemoryConsole console;
    Runtime runtime(fs, console);
    InputFile file(runtime, path);
    // A failed open stays recorded in the runtime, where pending_code() finds it. The runtime is
    // made anew for each path, so one WAD's failure cannot reach the next.
    file.open().left_pending();
    if (runtime.pending_code() != 0) {
      std::fprintf(stderr, "checks_counts: cannot open %s\n", path.c_str());
      return 1;
    }
    WadReader wad(runtime, file);
    std::vector<WadReader*> wads{&wad};
    std::vector<double> times;
    GameChecks checks;
    for (int run = 0; run < runs; ++run) {
      auto start = std::chrono::steady_clock::now();
      // Each run replaces the findings of the one before, so the row reports the last run's counts
      // beside the median time of them all.
      checks = check_game(wads, check_work(wad.file_size()));
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::vector<size_t> per_kind(kCheckKinds, 0);
    size_t clean = 0;
    for (const CheckedTexture& texture : checks.textures) {
      if (texture.checks.clean()) ++clean;
      // A texture adds one for each entry in its kinds, so it can count in several columns and
      // their sum may exceed the number of textures.
      for (const KindFound& found : texture.checks.kinds) ++per_kind[static_cast<size_t>(found.kind)];
    }
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::printf("| %s | %zu | %zu | %zu | %zu |", name.c_str(), checks.texture_count, checks.textures.size(),
                clean, checks.stopping());
    for (size_t count : per_kind) std::printf(" %zu |", count);
    // The coarse count reads the WAD again, but after the clock has stopped. Nine sorted times
    // give times[4]; an even number, say 4, gives times[2], the upper of the middle two.
    std::printf(" %zu | %.1f |\n", coarse_medusa(checks, wad), times[times.size() / 2]);
  }
  return 0;
}
