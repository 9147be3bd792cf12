// A file system held in memory, with failures that tests can arrange.
// Deleting a file that is open keeps its bytes for the open handle, as on
// POSIX systems.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fs/file_system.h"
#include "testing/bytes.h"

namespace keldrave {

class MemoryFileSystem : public FileSystem {
 public:
  // Failures for one name: each nonzero code makes that call fail with it.
  struct Faults {
    int open = 0;
    // Reads fail from this byte of the file on, as over a bad sector: one
    // that reaches it fails with the code.
    int read = 0;
    size_t read_from = 0;
    // Writes fail from this byte of the file on: one that starts there or
    // later fails with the code; one that reaches it puts out the bytes
    // before it and comes up short.
    int write = 0;
    size_t write_from = 0;
    int close = 0;
    int remove = 0;
  };

  void put(const std::string& name, Bytes bytes);
  void make_directory(const std::string& name) { directories_.insert(name); }
  // A link to a file that does not exist: opening it finds nothing, as for
  // any name that is not here.
  void make_dangling_link(const std::string&) {}
  // A second name of an existing file: both names open the same bytes.
  void make_link(const std::string& name, const std::string& target) { files_[name] = files_.at(target); }
  bool exists(const std::string& name) const { return files_.count(name) != 0; }
  // The bytes of a file; empty when there is none.
  Bytes contents(const std::string& name) const;
  std::vector<std::string> names() const;
  // Every name and what it holds: what a run left.
  std::map<std::string, Bytes> files() const;
  size_t open_handles() const { return handles_.size(); }
  // Calls of read_at and write_at so far, for the cost of a run.
  size_t reads = 0;
  size_t writes = 0;

  Faults& faults(const std::string& name) { return faults_[name]; }
  // The disk takes this many more bytes of file data, then writes come up
  // short. As on a real disk, overwriting a file's bytes takes no room, and
  // a file cut to length 0, or deleted and closed, gives its room back.
  void set_space_left(size_t bytes) { capacity_ = used() + bytes; }

  Opened open(const std::string& name, Access access) override;
  Opened create(const std::string& name) override;
  Transferred read_at(int handle, int64_t pos, std::span<uint8_t> dst) override;
  Transferred write_at(int handle, int64_t pos, std::span<const uint8_t> src) override;
  int close(int handle) override;
  int remove(const std::string& name) override;
  // The words of strerror, as on a POSIX system: the codes here are errno's.
  std::string reason(int code) const override;
  std::string current_directory() const override { return "/home/doomer/wads"; }
  std::vector<std::string> names_in_current_directory() const override { return names(); }
  // One folder, no spellings but the name itself: two names of one file are
  // those that make_link() made.
  bool same_file(const std::string& a, const std::string& b) const override;

 private:
  struct Handle {
    std::string name;
    std::shared_ptr<Bytes> bytes;
    bool read_only = false;
  };
  int fault(const std::string& name, int Faults::*which) const;
  Opened add_handle(const std::string& name, Access access);

  std::map<std::string, std::shared_ptr<Bytes>> files_;
  std::set<std::string> directories_;
  std::map<std::string, Faults> faults_;
  std::map<int, Handle> handles_;
  // The bytes of every file that a name or a handle still holds.
  size_t used() const;

  std::optional<size_t> capacity_;
  int next_handle_ = 3;
};

}  // namespace keldrave
