// Failure codes: what the operating system reports, folded into the codes
// that a runtime-error report and the exit status can carry.
#pragma once

namespace keldrave {

// Creating a file over one that the same file system holds open read-only
// is refused with this code, on every system (it is ETXTBSY's number on
// Linux: the file is busy).
inline constexpr int kFileInUse = 26;

// Whether the code says the reader of a pipe has gone (EPIPE; on Windows
// ERROR_BROKEN_PIPE, which the console always gives for it).
// Whether the code says access was denied (EACCES; ERROR_ACCESS_DENIED).
// Whether the code says a name was not found (ENOENT; ERROR_FILE_NOT_FOUND
// or ERROR_PATH_NOT_FOUND).
#ifdef _WIN32
constexpr bool is_broken_pipe(int code) { return code == 109; }
constexpr bool is_access_denied(int code) { return code == 5; }
constexpr bool is_not_found(int code) { return code == 2 || code == 3; }
#else
constexpr bool is_broken_pipe(int code) { return code == 32; }
constexpr bool is_access_denied(int code) { return code == 13; }
constexpr bool is_not_found(int code) { return code == 2; }
#endif

// A file not found: ENOENT on POSIX systems, ERROR_FILE_NOT_FOUND on Windows.
inline constexpr int kNoSuchFile = 2;

// A system's error number folded into a failure code from 2 to 254, the
// same fold for the POSIX error numbers and for Windows' error codes.
// Numbers from 2 to 254 keep their value, except 100 to 103, which the file
// layer uses for its own failures and which move to 240 to 243. 1 (EPERM;
// ERROR_INVALID_FUNCTION) would read as the status of the usage text and of
// the read error, so it moves to 244; anything else becomes 250. The same
// failure therefore always gives the same code.
int fold_error_number(unsigned long number);
// The operating system's error number as a failure code (the fold above).
int code_from_errno(int error);
// The error number a failure code came from: the inverse of code_from_errno,
// 0 for 250, whose number is lost.
int errno_from_code(int code);

}  // namespace keldrave
