// The program that the end-to-end tests run, and what starts it. Only the
// end-to-end tests build this, and their target names both: KELDRAVE_BINARY
// and KELDRAVE_LAUNCHER.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

namespace keldrave::e2e {

// What starts the program under test, its words apart at blanks: nothing;
// Wine for keldrave.exe, whose failures then have Windows' codes; or qemu
// for a program built for another processor.
inline constexpr std::string_view kLauncher = KELDRAVE_LAUNCHER;
inline constexpr bool kUnderWine = kLauncher == "wine";
inline constexpr bool kUnderQemu = kLauncher.starts_with("qemu");
inline constexpr int kIsADirectory = kUnderWine ? 5 : EISDIR;  // Windows: access denied
inline constexpr int kAccessDenied = kUnderWine ? 5 : EACCES;
inline constexpr int kBrokenPipe = kUnderWine ? 109 : EPIPE;  // ERROR_BROKEN_PIPE
// A symbolic link at an output name: ELOOP; on Windows ERROR_STOPPED_ON_SYMLINK
// (681), which folds to 250.
inline constexpr int kLinkRefused = kUnderWine ? 250 : ELOOP;
inline constexpr const char* kWineFollowsLinks =
    "Wine shows a Windows program a symbolic link of Linux as the file it names, not as a reparse point, and "
    "makes none of its own";

// The system's words for a failure: strerror's on a POSIX system; under
// Wine, those of Windows' code as Wine words them in English (the runs
// have LANG=C.UTF-8), without the period that keldrave leaves off.
std::string reason(int posix_error, int windows_error);

}  // namespace keldrave::e2e
