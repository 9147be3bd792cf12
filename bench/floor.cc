// The floor of the job, for the benchmarks: the same files and transcript as
// keldrave on a sound WAD, with the fewest system calls and no error
// handling at all. It reads the header, the directory, each texture lump and
// PNAMES in one read each, writes each output file and the transcript in one
// write, and deletes the two list files. It takes the host to be
// little-endian, as the benchmark machines are.
//
//   floor WAD
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

int32_t le32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

uint64_t name_key(const uint8_t* p) {
  uint64_t key = 0;
  std::memcpy(&key, p, 8);
  return key;
}

Bytes read_at(int fd, int64_t pos, size_t n) {
  Bytes bytes(n);
  bytes.resize(static_cast<size_t>(std::max<ssize_t>(0, pread(fd, bytes.data(), n, pos))));
  return bytes;
}

void write_file(const char* name, const Bytes& bytes) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  (void)!write(fd, bytes.data(), bytes.size());
  close(fd);
}

struct Entry {
  int32_t offset;
  int32_t size;
  uint64_t name;
};

// The wall records of a texture lump, one per table entry, and the lines of
// the transcript.
Bytes texture_list(int wad, const Entry* lump, const char* title, std::string& transcript) {
  Bytes list;
  if (lump == nullptr) {
    transcript += std::string(title) + " not found.\r\n\r\n";
    return list;
  }
  Bytes data = read_at(wad, lump->offset, static_cast<size_t>(lump->size));
  int32_t count = le32(data.data());
  transcript += std::string(title) + " found.  Reading " + std::to_string(count) + " textures.\r\n";
  for (int32_t k = 0; k < count; ++k) {
    int32_t at = le32(&data[4 + 4 * static_cast<size_t>(k)]);
    const uint8_t* def = &data[static_cast<size_t>(at)];
    uint8_t record[16];
    std::memcpy(record, def, 8);
    int32_t offset = lump->offset + at;
    std::memcpy(record + 8, &offset, 4);
    record[12] = def[12];
    record[13] = def[14];
    record[14] = def[20];
    uint16_t patch = static_cast<uint16_t>(def[26] | def[27] << 8);
    bool marked = patch == 256 || patch == 5 || patch == 6 || (patch >= 11 && patch <= 15) || patch == 177 ||
                  patch == 178 || patch == 255;
    record[15] = marked && record[14] == 1 ? 1 : 0;
    list.insert(list.end(), record, record + 16);
    transcript += '.';
  }
  transcript += "\r\n";
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int wad = open(argv[1], O_RDONLY);
  Bytes header = read_at(wad, 0, 12);
  int32_t lumps = le32(&header[4]);
  Bytes raw = read_at(wad, le32(&header[8]), 16 * static_cast<size_t>(lumps));
  std::vector<Entry> directory(static_cast<size_t>(lumps));
  auto find = [&](const char* text) -> const Entry* {
    uint8_t name[8] = {};
    std::memcpy(name, text, std::strlen(text));
    for (const Entry& e : directory) {
      if (e.name == name_key(name)) return &e;
    }
    return nullptr;
  };
  size_t patch_start = 0;
  for (size_t i = 0; i < directory.size(); ++i) {
    directory[i] = {le32(&raw[16 * i]), le32(&raw[16 * i + 4]), name_key(&raw[16 * i + 8])};
  }
  std::string transcript;
  Bytes list1 = texture_list(wad, find("TEXTURE1"), "TEXTURE1", transcript);
  write_file("TEXTURE1.DAT", list1);
  Bytes list2 = texture_list(wad, find("TEXTURE2"), "TEXTURE2", transcript);
  write_file("TEXTURE2.DAT", list2);

  // The wall list: stable by name, the second list first on equal names.
  transcript += "Sorting texture names.\r\n";
  std::vector<std::pair<const uint8_t*, bool>> records;
  for (size_t k = 0; k < list2.size(); k += 16) records.emplace_back(&list2[k], true);
  for (size_t k = 0; k < list1.size(); k += 16) records.emplace_back(&list1[k], false);
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return std::memcmp(a.first, b.first, 8) < 0; });
  Bytes walls;
  for (const auto& [record, second] : records) {
    walls.insert(walls.end(), record, record + 16);
    transcript += second ? '\xF9' : '.';
  }
  write_file("WALLLIST.DAT", walls);
  transcript += "\r\nWALLLIST.DAT Done.\r\n";
  unlink("TEXTURE1.DAT");
  unlink("TEXTURE2.DAT");

  // The patch index: the first entry of the name after P_START, else the last.
  const Entry* pnames = find("PNAMES");
  patch_start = static_cast<size_t>(find("P_START") - directory.data()) + 1;
  Bytes names = read_at(wad, pnames->offset, static_cast<size_t>(pnames->size));
  size_t count = static_cast<size_t>(names[0] | names[1] << 8);
  transcript += "PNAMES found.  Reading " + std::to_string(count) + " patches.\r\n";
  std::unordered_map<uint64_t, const Entry*> first_after, last;
  for (size_t i = 0; i < directory.size(); ++i) {
    last[directory[i].name] = &directory[i];
    if (i >= patch_start) first_after.emplace(directory[i].name, &directory[i]);
  }
  Bytes index;
  for (size_t k = 0; k < count; ++k) {
    uint8_t name[8];
    std::memcpy(name, &names[4 + 8 * k], 8);
    for (uint8_t& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
    auto it = first_after.find(name_key(name));
    const Entry* e = it != first_after.end() ? it->second : last[name_key(name)];
    int32_t fields[2] = {e ? e->offset : 0, e ? e->size : 0};
    index.insert(index.end(), reinterpret_cast<uint8_t*>(fields), reinterpret_cast<uint8_t*>(fields) + 8);
    transcript += '.';
  }
  write_file("PATCINDX.DAT", index);
  transcript += "\r\nPATCINDX.DAT Done.\r\n";
  (void)!write(STDOUT_FILENO, transcript.data(), transcript.size());
  return 0;
}
