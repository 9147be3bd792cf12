// A file system held in memory, with failures that tests can arrange.
// Deleting a file that is open keeps its bytes for the open handle, as on
// POSIX systems. Symbolic links are names that lead to other names: opening
// one opens what it leads to; creating over one is refused with ELOOP, as
// on Linux; deleting one deletes the link. A link in place of a folder leads
// a name given in it there. Folders have an identity of their own: a folder
// held open (hold_folder()) keeps its files and its lock when it is renamed,
// and one made in its place is another folder.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fs/file_system.h"
#include "fs/path.h"
#include "testing/bytes.h"

namespace keldrave {

// Access denied, as a fault: EACCES on POSIX systems, ERROR_ACCESS_DENIED on
// Windows.
inline constexpr int kAccessDenied = kWindows ? 5 : 13;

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
  void make_directory(const std::string& name) { directories_[key(name)] = next_folder_++; }
  // Renames a folder and all it holds, as another program may during a run.
  void rename_folder(const std::string& from, const std::string& to);
  // Called after each create, and each open to write over (open_to_write_in(),
  // before the run has looked at what the file holds), with the name as
  // given: for a test to change the surroundings in the middle of a run.
  std::function<void(const std::string&)> after_create;
  // A symbolic link to the target name, which may not exist.
  void make_symbolic_link(const std::string& name, const std::string& target) {
    links_[key(name)] = key(target);
  }
  // A symbolic link to a file that does not exist: opening it finds nothing.
  void make_dangling_link(const std::string& name) { make_symbolic_link(name, "no-such-file"); }
  // A second name of an existing file (a hard link): both names open the
  // same bytes.
  void make_link(const std::string& name, const std::string& target) {
    files_[key(name)] = files_.at(key(target));
  }
  // Moves a file to another name, over any file there, as rename() does: it
  // keeps its identity (file_id()).
  void rename_file(const std::string& from, const std::string& to) {
    files_[key(to)] = files_.at(key(from));
    files_.erase(key(from));
  }
  // The identity of the file of this name, as id_of() gives it for a handle
  // of it: for a console that writes to it (MemoryConsole::output_id).
  FileId file_id(const std::string& name) const { return id_of_bytes(*files_.at(resolved(name))); }
  // Cuts a file to this size, as another program may while the run reads it.
  void cut(const std::string& name, size_t size) { files_.at(key(name))->resize(size); }
  // Whether the name is here: a file, or a link, dangling or not.
  bool exists(const std::string& name) const {
    return files_.count(key(name)) != 0 || links_.count(key(name)) != 0;
  }
  // The bytes of a file, through links; empty when there is none.
  Bytes contents(const std::string& name) const;
  // The names of the files and links.
  std::vector<std::string> names() const;
  // Every name and what it holds: what a run left.
  std::map<std::string, Bytes> files() const;
  // Handles of files and folder locks.
  size_t open_handles() const { return handles_.size() + locks_.size() + held_.size() + file_locks_.size(); }
  // Another run holds the lock of this folder (which exists, or is "."), or
  // of this file.
  void lock_elsewhere(const std::string& name) {
    if (int id = folder_id(key(name)); id >= 0) {
      locked_elsewhere_.insert(id);
    } else {
      files_locked_elsewhere_.insert(key(name));
    }
  }
  // The folder cannot be locked, for the reason of this code.
  void cannot_lock(const std::string& folder, int code) { unlockable_[folder_id(key(folder))] = code; }
  // Calls of read_at and write_at so far, for the cost of a run.
  size_t reads = 0;
  size_t writes = 0;

  Faults& faults(const std::string& name) { return faults_[key(name)]; }
  // The disk takes this many more bytes of file data, then writes come up
  // short. As on a real disk, overwriting a file's bytes takes no room, and
  // a file cut to length 0, or deleted and closed, gives its room back.
  void set_space_left(size_t bytes) { capacity_ = used() + bytes; }

  OpenResult open_in(int folder, const std::string& name, Access access) override;
  OpenResult create_in(int folder, const std::string& name) override;
  OpenResult open_to_write_in(int folder, const std::string& name) override;
  int cut_to(int handle, int64_t size) override;
  IoResult read_at(int handle, int64_t pos, std::span<uint8_t> dst) override;
  IoResult write_at(int handle, int64_t pos, std::span<const uint8_t> src) override;
  int close(int handle) override;
  int remove_in(int folder, const std::string& name) override;
  bool remove_own_in(int folder, const std::string& name, int handle) override;
  std::optional<FileId> id_of(int handle) const override;
  int64_t size_now(int handle) override;
  bool is_symbolic_link_in(int folder, const std::string& name) const override {
    return links_.count(name_in(folder, name)) != 0;
  }
  FileKind kind_in(int folder, const std::string& name) const override;
  FolderResult hold_folder(const std::string& path) override;
  int make_folder(const std::string& path) override;
  // Refused with EWOULDBLOCK while another run, or an earlier lock of this
  // file system not yet closed, holds the folder.
  LockResult lock_folder(int folder) override;
  // Only lock_elsewhere() makes another run's lock.
  int locked_by_another_run(const std::string& path) override;
  // As on POSIX systems: made when there is none; a link, a folder, a name
  // in no folder and an open fault refused with their codes; held elsewhere
  // while another run, or an earlier lock of this file system not yet
  // closed, holds the file; a file made and not locked gets a handle.
  LockResult lock_file(const std::string& name) override;
  // The words of strerror, as on a POSIX system: the codes here are errno's.
  std::string reason(int code) const override;
  FileKind kind_of(const std::string& name) const override;
  std::string current_directory() const override { return "/home/doomer/wads"; }
  std::vector<std::string> names_in_current_directory() const override { return names(); }
  // The files, links and folders directly in the folder.
  std::vector<std::string> names_in(const std::string& folder) const override;
  // One folder, no spellings but the name itself: two names of one file are
  // those that make_link() made.
  bool same_file(const std::string& a, const std::string& b) const override;

 private:
  struct Handle {
    std::string name;
    std::shared_ptr<Bytes> bytes;
    bool read_only = false;
  };
  // A name as this file system keeps it: on Windows "\\" and "/" both part
  // a folder from a name, as they do there, and "/" is kept.
  static std::string key(std::string name);
  int fault(const std::string& name, int Faults::*which) const;
  // The key of a name in a folder: kAsGiven through a link at the name's
  // folder, a held folder by its name now.
  std::string name_in(int folder, const std::string& name) const;
  // The identity of the folder of this key: 0 for the current one, -1 for
  // none.
  int folder_id(std::string folder) const;
  // The name that a name leads to, through links.
  std::string resolved(const std::string& name) const;
  OpenResult add_handle(const std::string& name, const std::string& file, Access access);
  // A create's open, and an open to write over: the name, not a link or a
  // folder there, in a folder that is there; the file made when it is new.
  OpenResult open_over(int folder, const std::string& given);

  std::map<std::string, std::shared_ptr<Bytes>> files_;
  std::map<std::string, std::string> links_;  // name: the name it leads to
  std::map<int, int> locks_;                  // handle: the folder it locks
  std::map<int, int> held_;                   // handle: the folder it holds
  std::set<int> locked_elsewhere_;
  std::map<int, int> unlockable_;           // folder: why it cannot be locked
  std::map<std::string, int> directories_;  // name: the folder's identity
  int next_folder_ = 1;
  struct FileLock {
    std::string name;
    std::shared_ptr<Bytes> bytes;
  };
  static FileId id_of_bytes(const Bytes& bytes) { return {0, reinterpret_cast<uintptr_t>(&bytes)}; }
  std::map<int, FileLock> file_locks_;  // handle: the file it locks
  std::set<std::string> files_locked_elsewhere_;
  std::map<std::string, Faults> faults_;
  std::map<int, Handle> handles_;
  // The bytes of every file that a name or a handle still holds.
  size_t used() const;

  std::optional<size_t> capacity_;
  int next_handle_ = 3;
};

}  // namespace keldrave
