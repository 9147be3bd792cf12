/*
 * Puts the bytes into an in-memory file system, opens them there as a WAD, finds the maps among
 * its lumps and reads the first one; the file system, console and runtime last only for the call.
 */
#include "testing/first_map.h"

#include "io/file.h"
#include "io/runtime.h"
#include "io/work_limit.h"
#include "testing/memory_console.h"
#include "testing/memory_file_system.h"
#include "wad/wad_reader.h"

namespace keldrave {

FirstMap read_first_map(const Bytes& wad_bytes, uint64_t work_units, bool signed_sides, bool with_vertexes) {
  MemoryFileSystem fs;
  MemoryConsole console;
  fs.put("MAPS.WAD", wad_bytes);
  Runtime runtime(fs, console);
  InputFile file(runtime, "MAPS.WAD");
  file.open().left_pending();  // the file just put there opens
  WadReader wad(runtime, file);
  std::vector<SetLump> lumps;
  add_set_lumps(wad, 0, lumps);
  FirstMap first;
  first.maps = find_maps(lumps);
  // With no map, the data is returned as constructed, without signed_sides set in it.
  if (first.maps.empty()) return first;
  WorkLimit work(work_units);
  first.data.signed_sides = signed_sides;
  read_doom_map(wad, first.maps[0], work, first.data, with_vertexes);
  return first;
}

}  // namespace keldrave
