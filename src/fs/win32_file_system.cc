/*
 * Carries out file operations through the Win32 API, taking names in UTF-8 and giving callers
 * small integer ids in place of HANDLEs. The HANDLEs it keeps, of files, held folders and lock
 * mutexes alike, sit in open_ under ids from add(); folders_ and locks_ mark which ids are folders
 * and folder locks, so one close() serves all three. A name inside a held folder is joined to that
 * folder's path by path_in() before the system sees it. Files are told apart by volume serial
 * number and file index, not by name. Locks are mutexes named after those numbers, so a folder has
 * to be held before lock_folder() can lock it.
 */
#include "fs/win32_file_system.h"

#include <windows.h>

#include <optional>

#include "fs/error_code.h"
#include "fs/path.h"

namespace keldrave {
namespace {

// Every file is opened for others to read, write and delete as well, so that
// the list files can be deleted while they are open, as on POSIX systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows has two numbers for a full disk; write_at() turns both into a short write instead of a
// failure.
bool disk_full(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

// With an OVERLAPPED, ReadFile and WriteFile work at the position given here, not at the handle's
// file pointer. The 64-bit position goes in as two halves: 4294967312 (2^32 + 16) becomes Offset
// 16 and OffsetHigh 1.
OVERLAPPED at(int64_t pos) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(static_cast<uint64_t>(pos));
  overlapped.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(pos) >> 32);
  return overlapped;
}

// What one call may move at most.
constexpr size_t kMaxCall = 1u << 30;

// "The create operation stopped after reaching a symbolic link": what
// creating an output file over one gives (folded to 250, being above 254).
constexpr DWORD kStoppedOnSymlink = 681;

// Fills the text from its last digit to its first, four bits at a time, with zeros in front:
// hex(0x2AF, 8) gives 000002AF. Bits beyond the given number of digits are dropped.
std::wstring hex(unsigned long long value, size_t digits) {
  std::wstring text(digits, L'0');
  for (size_t i = digits; i-- > 0; value >>= 4) text[i] = L"0123456789ABCDEF"[value & 15];
  return text;
}

// The index comes in two 32-bit halves; the high one is widened before the shift, or its bits
// would be lost. High 1 and low 2 give 0x100000002.
unsigned long long file_index(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// Whether the open handle is a reparse point that names another file: a
// symbolic link, a junction, a mount point.
bool names_another_file(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
  // The attribute alone is not enough: some reparse points stand for the file's own data, and the
  // surrogate bit of the tag sets apart those that lead to another name.
  return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         IsReparseTagNameSurrogate(tag.ReparseTag);
}

// An index is unique only within its volume, so equality needs both numbers.
struct FileIdentity {
  unsigned long volume = 0;
  unsigned long long index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of a file or folder, or none when there is nothing of that
// name.
std::optional<FileIdentity> identity_of(const std::wstring& name) {
  // No access rights are asked for, as the numbers need none. FILE_FLAG_BACKUP_SEMANTICS lets a
  // folder be opened too. Links are followed, so a link has the identity of what it names.
  HANDLE handle =
      CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

int code_from_win32_error(unsigned long error) {
  // A pipe whose reader has gone: Windows says so in three ways.
  if (error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) error = ERROR_BROKEN_PIPE;
  // reason() goes the other way through errno_from_code(), where 0 means that the number can't be
  // recovered.
  return fold_error_number(error);
}

// Converts in two calls, one to measure and one to fill. The length is passed, so no terminating
// null is counted: the two UTF-8 bytes of é give a string of size 1. Empty text returns early
// because the system call fails on a length of 0.
std::wstring utf16_from_utf8(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// Measures, then fills, as utf16_from_utf8() does. The two last arguments must be null for
// CP_UTF8, or the call fails.
std::string utf8_from_utf16(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr,
                      nullptr);
  return narrow;
}

// Folders and mutexes are in open_ as well, and folders_ and locks_ hold no HANDLE of their own,
// so this one loop closes everything once. Closing a mutex gives up its lock.
Win32FileSystem::~Win32FileSystem() {
  for (const auto& [id, file] : open_) CloseHandle(file.handle);
}

// Takes over the handle: it ends up in open_ or is closed here on failure, so a caller must not
// close it after this call.
OpenResult Win32FileSystem::opened(void* handle, Access access) {
  // Only disk files have positions and a size; a console, a pipe or a
  // device is refused here rather than half-read later.
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return {code_from_win32_error(ERROR_INVALID_HANDLE)};
  }
  if (!GetFileInformationByHandle(handle, &info) || !GetFileSizeEx(handle, &size)) {
    // Read before CloseHandle(), which may set an error of its own.
    int code = code_from_win32_error(GetLastError());
    CloseHandle(handle);
    return {code};
  }
  // The identity noted here is what held_read_only(), remove_own_in() and id_of() rely on later,
  // without asking the system again about this handle.
  return {0, add(handle, info.dwVolumeSerialNumber, file_index(info), access == Access::read_only),
          size.QuadPart};
}

// Ids count up and are not handed out again on close, so a stale id finds nothing in open_, where
// a HANDLE value could already belong to another file.
int Win32FileSystem::add(void* handle, unsigned long volume, unsigned long long index, bool read_only) {
  int id = next_++;
  open_[id] = {handle, volume, index, read_only};
  return id;
}

// Joins a name to the path of a held folder: C:\data and a.wad give C:\data\a.wad. After a colon
// no separator is added, since C:a.wad is in the drive's current folder but C:\a.wad is in its
// root. An id that is no held folder leaves the name as given.
std::wstring Win32FileSystem::path_in(int folder, const std::string& name) const {
  std::wstring wide = utf16_from_utf8(name);
  auto held = folders_.find(folder);
  if (folder == kAsGiven || held == folders_.end() || held->second == L".") return wide;
  const std::wstring& path = held->second;
  if (path.empty() || path.back() == L'\\' || path.back() == L'/' || path.back() == L':') return path + wide;
  return path + L"\\" + wide;
}

// Opens what exists and makes nothing. Links are followed here, unlike in open_to_write_in().
OpenResult Win32FileSystem::open_in(int folder, const std::string& name, Access access) {
  DWORD rights = access == Access::read_only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  HANDLE handle = CreateFileW(path_in(folder, name).c_str(), rights, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {code_from_win32_error(GetLastError())};
  return opened(handle, access);
}

// Compares identities, not names, so a file that the run is reading is found under another
// spelling or a hard link too.
bool Win32FileSystem::held_read_only(const std::wstring& name) const {
  // The name itself: a link is refused as such, whatever it names.
  HANDLE handle = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return false;
  unsigned long long index = file_index(info);
  // Folders and mutexes are added with read_only false, so they can't match here.
  for (const auto& [id, file] : open_) {
    if (file.read_only && file.volume == info.dwVolumeSerialNumber && file.index == index) return true;
  }
  return false;
}

OpenResult Win32FileSystem::create_in(int folder, const std::string& name) {
  // The file is cut only once it is known to be none that a link names.
  OpenResult made = open_to_write_in(folder, name);
  // A new or already empty file needs no cut.
  if (made.code != 0 || made.size == 0) return made;
  if (int code = cut_to(made.handle, 0); code != 0) {
    // On failure the caller gets a code and no handle, so the file has to be closed here.
    close(made.handle);
    return {code};
  }
  // opened() measured the size before the cut.
  made.size = 0;
  return made;
}

// Makes the file when there is none and otherwise leaves its contents alone; create_in() builds on
// this and cuts afterwards.
OpenResult Win32FileSystem::open_to_write_in(int folder, const std::string& name) {
  std::wstring wide = path_in(folder, name);
  // Comes before the open, so that the run can't write over a file it still reads from.
  if (held_read_only(wide)) return {kFileInUse};
  // The name itself, not what a link there names: a link is refused.
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {code_from_win32_error(GetLastError())};
  // The flag above opened the link itself, which is what makes this test possible; without it the
  // handle would be that of the target.
  if (names_another_file(handle)) {
    CloseHandle(handle);
    return {code_from_win32_error(kStoppedOnSymlink)};
  }
  return opened(handle, Access::read_write);
}

// Sets the size in either direction: a file shorter than size grows.
int Win32FileSystem::cut_to(int handle, int64_t size) {
  auto it = open_.find(handle);
  if (it == open_.end()) return code_from_win32_error(ERROR_INVALID_HANDLE);
  LARGE_INTEGER end{};
  LARGE_INTEGER now{};
  end.QuadPart = size;
  // Wine fails to cut an empty file on a full disk: one of the size already
  // is left as it is.
  if (GetFileSizeEx(it->second.handle, &now) && now.QuadPart == size) return 0;
  // SetEndOfFile() puts the end at the file pointer, so the pointer moves first. read_at() and
  // write_at() give their own positions and don't depend on where it is left.
  if (!SetFilePointerEx(it->second.handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(it->second.handle))
    return code_from_win32_error(GetLastError());
  return 0;
}

// Reads until dst is full or the file ends; a short count with code 0 means the end. For a file of
// 10 bytes, position 4 and room for 16, the first call gets 6, the next starts at 10 and meets the
// end, and the result is 6 bytes.
IoResult Win32FileSystem::read_at(int handle, int64_t pos, std::span<uint8_t> dst) {
  auto it = open_.find(handle);
  if (it == open_.end()) return {code_from_win32_error(ERROR_INVALID_HANDLE), 0};
  if (pos < 0) return {};
  size_t done = 0;
  while (done < dst.size()) {
    OVERLAPPED overlapped = at(pos + static_cast<int64_t>(done));
    DWORD got = 0;
    // A call takes its count as a 32-bit DWORD, so a larger span is moved in pieces of at most 1
    // GiB.
    auto n = static_cast<DWORD>(std::min(dst.size() - done, kMaxCall));
    if (!ReadFile(it->second.handle, dst.data() + done, n, &got, &overlapped)) {
      DWORD error = GetLastError();
      // With an OVERLAPPED, a read that starts at the end fails with this error instead of giving
      // 0 bytes. It is the end of the file, not a failure.
      if (error == ERROR_HANDLE_EOF) break;
      return {code_from_win32_error(error), 0};
    }
    if (got == 0) break;
    done += got;
  }
  return {0, done};
}

// Has three outcomes: all written; a short write, with code 0, the count and the reason; or a
// failure with nothing written. Unlike in read_at(), a negative position is an error.
IoResult Win32FileSystem::write_at(int handle, int64_t pos, std::span<const uint8_t> src) {
  auto it = open_.find(handle);
  if (it == open_.end()) return {code_from_win32_error(ERROR_INVALID_HANDLE), 0};
  if (pos < 0) return {code_from_win32_error(ERROR_NEGATIVE_SEEK), 0};
  size_t done = 0;
  while (done < src.size()) {
    OVERLAPPED overlapped = at(pos + static_cast<int64_t>(done));
    DWORD put = 0;
    auto n = static_cast<DWORD>(std::min(src.size() - done, kMaxCall));
    if (!WriteFile(it->second.handle, src.data() + done, n, &put, &overlapped)) {
      DWORD error = GetLastError();
      // Once some bytes are out, any error is a short write, so that the caller learns how many.
      // If the second piece of a 3 GiB span fails, the result is code 0, 1 GiB done and the error
      // as the reason. A full disk is reported this way even at 0 bytes.
      if (disk_full(error) || done > 0) return {0, done, code_from_win32_error(error)};
      return {code_from_win32_error(error), 0};
    }
    // Without this, a call that succeeds but writes nothing would repeat for ever.
    if (put == 0) break;
    done += put;
  }
  return {0, done};
}

// Serves files, folders and locks. The id is forgotten before CloseHandle(), so it is gone even
// when that fails.
int Win32FileSystem::close(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return code_from_win32_error(ERROR_INVALID_HANDLE);
  HANDLE file = it->second.handle;
  open_.erase(it);
  folders_.erase(handle);
  locks_.erase(handle);
  return CloseHandle(file) ? 0 : code_from_win32_error(GetLastError());
}

int Win32FileSystem::remove_in(int folder, const std::string& name) {
  return DeleteFileW(path_in(folder, name).c_str()) ? 0 : code_from_win32_error(GetLastError());
}

// Compares and deletes through a single handle, so the file checked is the file removed even if
// the name is given to another in between.
bool Win32FileSystem::remove_own_in(int folder, const std::string& name, int handle) {
  auto own = open_.find(handle);
  // Folders and locks share the ids of open_, and a folder lock carries its folder's identity, so
  // neither may pass for a file.
  if (own == open_.end() || folders_.count(handle) != 0 || locks_.count(handle) != 0) return false;
  HANDLE file = CreateFileW(path_in(folder, name).c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  bool same = GetFileInformationByHandle(file, &info) != 0 && !names_another_file(file) &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
              info.dwVolumeSerialNumber == own->second.volume && file_index(info) == own->second.index;
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  // This marks the file for deletion, which needs the DELETE right asked for above; the file goes
  // as its handles are closed.
  bool removed = same && SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove) != 0;
  CloseHandle(file);
  return removed;
}

// Answers from the identity noted at the open. Held folders and folder locks have one too, but are
// not files and give none.
std::optional<FileId> Win32FileSystem::id_of(int handle) const {
  auto it = open_.find(handle);
  if (it == open_.end() || folders_.count(handle) != 0 || locks_.count(handle) != 0) return std::nullopt;
  return FileId{it->second.volume, it->second.index};
}

// Asks the system each time, since the file may have grown or shrunk after opened() measured it;
// -1 when there is no size to be had.
int64_t Win32FileSystem::size_now(int handle) {
  auto it = open_.find(handle);
  LARGE_INTEGER size{};
  if (it == open_.end() || !GetFileSizeEx(it->second.handle, &size)) return -1;
  return size.QuadPart;
}

bool Win32FileSystem::is_symbolic_link_in(int folder, const std::string& name) const {
  // Opens the link itself, so one that leads nowhere is found too; FILE_FLAG_BACKUP_SEMANTICS is
  // needed for junctions and links to folders.
  HANDLE handle = CreateFileW(path_in(folder, name).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool link = names_another_file(handle);
  CloseHandle(handle);
  return link;
}

FileKind Win32FileSystem::kind_in(int folder, const std::string& name) const {
  DWORD attributes = GetFileAttributesW(path_in(folder, name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::none;
  // Tested before the directory attribute, because a junction has both and must not count as a
  // folder here.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileKind::other;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::other : FileKind::file;
}

// The id returned stands for the folder in path_in() and lock_folder(). Later calls go by the
// stored path, so it matters that the folder can't be renamed or deleted while the first kind of
// handle below is open.
FolderResult Win32FileSystem::hold_folder(const std::string& path) {
  std::wstring wide = utf16_from_utf8(path);
  // Listing rights, without delete sharing: a handle with no rights at all
  // takes no part in sharing, and would not keep the folder in place. A
  // folder that may not be listed, or that another program holds open to
  // delete it, is held as it can be.
  HANDLE dir = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE &&
      (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION)) {
    dir =
        CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  if (dir == INVALID_HANDLE_VALUE) return {code_from_win32_error(GetLastError())};
  BY_HANDLE_FILE_INFORMATION info{};
  // FILE_FLAG_BACKUP_SEMANTICS opens ordinary files as well, so the attribute has to show that
  // this is a folder.
  if (!GetFileInformationByHandle(dir, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    DWORD error = GetLastError();
    CloseHandle(dir);
    return {code_from_win32_error((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? ERROR_DIRECTORY
                                                                                          : error)};
  }
  int id = add(dir, info.dwVolumeSerialNumber, file_index(info), false);
  folders_[id] = wide;
  return {0, id};
}

// Makes one level: a missing parent is a failure, and so is a folder that already exists.
int Win32FileSystem::make_folder(const std::string& path) {
  return CreateDirectoryW(utf16_from_utf8(path).c_str(), nullptr) ? 0 : code_from_win32_error(GetLastError());
}

namespace {

// In the session's namespace: the runs of one user at a time.
std::wstring lock_name(unsigned long volume, unsigned long long index) {
  // Built from the identity, so that all spellings of a folder's path lead to one mutex. Volume
  // 0x1A2B and index 0x1C3 give Local\keldrave-folder-00001A2B-00000000000001C3.
  return L"Local\\keldrave-folder-" + hex(volume, 8) + L"-" + hex(index, 16);
}

}  // namespace

// The mutex is never waited on or owned: that it exists is the lock. Windows removes it with its
// last handle, so the lock ends with the process, however that ends.
LockResult Win32FileSystem::named_lock(const std::wstring& name, unsigned long volume,
                                       unsigned long long index) {
  using Outcome = LockResult::Outcome;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  // Read at once and on success too, as an existing mutex is opened without failure and shows only
  // in this value.
  DWORD error = GetLastError();
  // One that exists but may not be opened is another user's run.
  if (mutex == nullptr && error == ERROR_ACCESS_DENIED) {
    return {Outcome::held_elsewhere, code_from_win32_error(ERROR_BUSY)};
  }
  if (mutex == nullptr) return {Outcome::cannot_lock, code_from_win32_error(error)};
  if (error == ERROR_ALREADY_EXISTS) {
    // Keeping this handle would hold the lock in place after the other run had ended.
    CloseHandle(mutex);
    return {Outcome::held_elsewhere, code_from_win32_error(ERROR_BUSY)};
  }
  return {Outcome::locked, 0, add(mutex, volume, index, false)};
}

LockResult Win32FileSystem::lock_folder(int folder) {
  auto held = open_.find(folder);
  if (held == open_.end() || folders_.count(folder) == 0) {
    return {LockResult::Outcome::cannot_lock, code_from_win32_error(ERROR_INVALID_HANDLE)};
  }
  const unsigned long volume = held->second.volume;
  const unsigned long long index = held->second.index;
  LockResult lock = named_lock(lock_name(volume, index), volume, index);
  // Marks the id as a lock, by which locked_by_another_run() knows this run's own. The mutex has
  // its own handle, so closing the folder does not release it.
  if (lock.outcome == LockResult::Outcome::locked) locks_.insert(lock.handle);
  return lock;
}

// Looks without locking: OpenMutexW() makes no mutex, so another run that starts at this moment is
// not turned away. A folder that can't be opened counts as not locked.
int Win32FileSystem::locked_by_another_run(const std::string& path) {
  std::optional<FileIdentity> folder = identity_of(utf16_from_utf8(path));
  if (!folder) return 0;
  for (const auto& [id, file] : open_) {
    // This run's own lock.
    if (locks_.count(id) != 0 && file.volume == folder->volume && file.index == folder->index) return 0;
  }
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, lock_name(folder->volume, folder->index).c_str());
  if (mutex != nullptr) {
    CloseHandle(mutex);
    return code_from_win32_error(ERROR_BUSY);
  }
  // Access denied means that the mutex exists but belongs to another user; any other error is
  // taken as no lock.
  return GetLastError() == ERROR_ACCESS_DENIED ? code_from_win32_error(ERROR_BUSY) : 0;
}

LockResult Win32FileSystem::lock_file(const std::string& name) {
  // Refused as its create would refuse it.
  if (is_symbolic_link(name)) return {.open_code = code_from_win32_error(kStoppedOnSymlink)};
  // The code that CreateFileW gives for opening a folder as a file.
  if (kind_of(name) == FileKind::folder) return {.open_code = code_from_win32_error(ERROR_ACCESS_DENIED)};
  std::wstring wide = utf16_from_utf8(name);
  size_t cut = wide.find_last_of(L"/\\");
  std::wstring folder = cut == std::wstring::npos ? L"." : wide.substr(0, cut + 1);
  std::wstring leaf = cut == std::wstring::npos ? wide : wide.substr(cut + 1);
  HANDLE dir =
      CreateFileW(folder.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // No such folder: refused as the create would refuse it.
  if (dir == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // Opening a missing folder says that the file is not found, where creating a file inside it
    // would say that the path is not found.
    return {.open_code = code_from_win32_error(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error)};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(dir, &info) != 0;
  CloseHandle(dir);
  if (!known) return {};
  // The name in capitals, as Windows compares names, hashed (FNV-1a) to
  // keep the mutex's name short.
  CharUpperBuffW(leaf.data(), static_cast<DWORD>(leaf.size()));
  unsigned long long hash = 14695981039346656037ull;
  // Goes by UTF-16 units, and the product wraps at 64 bits. Runs meet at one mutex only if they
  // compute the same hash, so a change here would separate them from runs of a build without it.
  for (wchar_t c : leaf) hash = (hash ^ static_cast<unsigned long long>(c)) * 1099511628211ull;
  const std::wstring lock = L"Local\\keldrave-file-" + hex(info.dwVolumeSerialNumber, 8) + L"-" +
                            hex(file_index(info), 16) + L"-" + hex(hash, 16);
  return named_lock(lock, info.dwVolumeSerialNumber, file_index(info));
}

std::string Win32FileSystem::reason(int code) const {
  // Only disk files are opened: anything else was refused with this code.
  if (code == code_from_win32_error(ERROR_INVALID_HANDLE)) return "not an ordinary file";
  // Windows' numbers are folded as error numbers are.
  auto error = static_cast<DWORD>(errno_from_code(code));
  if (error == 0) return "an error that the system numbers above 254";
  // In the user's language; the line end that Windows adds goes.
  wchar_t* text = nullptr;
  // The system allocates the buffer and stores its address in text, hence the cast; it is copied
  // and then freed with LocalFree(). Inserts are ignored because there are no arguments to fill
  // them.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "Windows error " + std::to_string(error);
  std::wstring words(text, n);
  LocalFree(text);
  // Takes off the closing full stop as well: "Access is denied." and its line end become "Access
  // is denied".
  while (!words.empty() &&
         (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  return utf8_from_utf16(words);
}

// Reparse points get no case of their own, unlike in kind_in(): a junction has the directory
// attribute and counts as a folder.
FileKind Win32FileSystem::kind_of(const std::string& name) const {
  DWORD attributes = GetFileAttributesW(utf16_from_utf8(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::none;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::other : FileKind::file;
}

std::string Win32FileSystem::current_directory() const {
  // The first call counts the terminating null and the second does not: for C:\wads they give 8
  // and 7, and the resize drops the spare character.
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(n, L'\0');
  n = GetCurrentDirectoryW(n, path.data());
  path.resize(n);
  return utf8_from_utf16(path);
}

std::vector<std::string> Win32FileSystem::names_in_current_directory() const { return {}; }

std::vector<std::string> Win32FileSystem::names_in(const std::string& folder) const {
  std::vector<std::string> names;
  std::wstring pattern = utf16_from_utf8(folder);
  // Turns the folder into a search pattern: C:\wads gives C:\wads\*, while C: gives C:* for the
  // drive's current folder. An empty name gives * alone.
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' && pattern.back() != L':')
    pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW() has already filled in the first entry, so it is used before the next is asked
  // for.
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8_from_utf16(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Files that exist are compared by identity. When neither does, two names are the same if their
// last parts match and their folders are one, so that outputs not yet made can be compared.
bool Win32FileSystem::same_file(const std::string& a, const std::string& b) const {
  std::wstring first = utf16_from_utf8(a);
  std::wstring second = utf16_from_utf8(b);
  std::optional<FileIdentity> first_id = identity_of(first);
  std::optional<FileIdentity> second_id = identity_of(second);
  // If just one exists, they can't be the same file.
  if (first_id || second_id) return first_id && second_id && *first_id == *second_id;
  // The separators and the drive's colon are ASCII, which no other
  // character's UTF-8 bytes hold: the parts split alike in either encoding.
  SplitPath parts_a = split(a);
  SplitPath parts_b = split(b);
  std::wstring folder_a = utf16_from_utf8(parts_a.folder);
  std::wstring folder_b = utf16_from_utf8(parts_b.folder);
  std::wstring leaf_a = utf16_from_utf8(parts_a.name);
  std::wstring leaf_b = utf16_from_utf8(parts_b.name);
  // Windows compares names without regard to letter case.
  if (leaf_a.empty() || CompareStringOrdinal(leaf_a.c_str(), -1, leaf_b.c_str(), -1, TRUE) != CSTR_EQUAL) {
    return false;
  }
  std::optional<FileIdentity> folder_a_id = identity_of(folder_a);
  // The first folder must exist: two missing folders would otherwise compare equal as two empty
  // optionals.
  return folder_a_id && folder_a_id == identity_of(folder_b);
}

}  // namespace keldrave
