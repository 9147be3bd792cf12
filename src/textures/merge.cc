#include "textures/merge.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "textures/texture_lists.h"

namespace keldrave {
namespace {

struct Listed {
  WallRecord record;
  bool from_texture2;
};

// Reads a list file from its start to its end, or to its first failure, which
// stays in INOUTRES for the first check of the merge.
void read_list(Io& io, ReadBuffer& buffer, FileVar& list, bool from_texture2,
               std::vector<Listed>& records) {
  while (io.INOUTRES == 0 && !io.end_of_file(list)) {
    records.push_back({READNEXT(io, buffer, list), from_texture2});
  }
}

bool name_before(const Listed& a, const Listed& b) {
  return std::memcmp(a.record.data(), b.record.data(), 8) < 0;
}

}  // namespace

WallRecord READNEXT(Io& io, ReadBuffer& buffer, FileVar& list) {
  for (int k = 121; k <= 133; k += 4) io.read_record(list, buffer.from(k));
  WallRecord record;
  std::memcpy(record.data(), buffer.from(121), record.size());
  return record;
}

void MERGELISTS(Io& io, ReadBuffer& buffer, FileVar& TX1, FileVar& TX2, FileVar& OUTF) {
  io.writeln("Sorting texture names.");
  io.check(Site::kSortingLine);
  Io::bind(TX1, "TEXTURE1.DAT");
  Io::bind(TX2, "TEXTURE2.DAT");
  Io::bind(OUTF, "WALLLIST.DAT");
  io.open_for_reading(TX1, 4);
  io.check(Site::kOpenList1);
  io.open_for_reading(TX2, 4);
  io.check(Site::kOpenList2);
  io.create(OUTF, 4);
  io.check(Site::kCreateWallList);

  // The second list goes first, so that a stable sort by name alone puts its
  // records before those of the first list wherever names are equal.
  std::vector<Listed> records;
  read_list(io, buffer, TX2, true, records);
  read_list(io, buffer, TX1, false, records);
  std::stable_sort(records.begin(), records.end(), name_before);

  for (const Listed& listed : records) {
    std::memcpy(buffer.from(1), listed.record.data(), listed.record.size());
    io.write(listed.from_texture2 ? "\xF9" : ".");
    io.check(Site::kProgress);
    WRITEDATA(io, buffer, OUTF);
    io.check(Site::kWallRecord);
  }
  io.writeln();
  io.check(Site::kProgressEnd);
  io.close(OUTF);
  io.check(Site::kCloseWallList);
  io.writeln("WALLLIST.DAT Done.");
  io.check(Site::kWallListDone);
  io.erase(TX1);
  io.check(Site::kDeleteList1);
  io.erase(TX2);
  io.check(Site::kDeleteList2);
}

}  // namespace keldrave
