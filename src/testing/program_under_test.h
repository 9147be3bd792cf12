// The program that the end-to-end tests run, and what starts it. Only the
// end-to-end tests build this; their target names this build's program
// (KELDRAVE_BINARY), which they run unless the environment names another:
// KELDRAVE_E2E_EXE, started by KELDRAVE_E2E_LAUNCHER. So one build of these
// tests runs on the program of every build, a cross build's, a sanitized
// one and keldrave.exe included (scripts/test).
#pragma once

#include <cerrno>
#include <string>

namespace keldrave::e2e {

// The environment variable's value, or otherwise when it is unset or empty.
std::string from_environment(const char* name, const char* otherwise);

// The program under test.
inline const std::string kProgram = from_environment("KELDRAVE_E2E_EXE", KELDRAVE_BINARY);
// What starts it, its words apart at blanks: nothing; Wine for keldrave.exe,
// whose failures then have Windows' codes; or qemu for a program built for
// another processor.
inline const std::string kLauncher = from_environment("KELDRAVE_E2E_LAUNCHER", "");
inline const bool kUnderWine = kLauncher == "wine";
inline const bool kUnderQemu = kLauncher.starts_with("qemu");
// Whether the program under test is built with the sanitizers: this build's
// when these tests are (KELDRAVE_SANITIZED), another's when the environment
// says so (KELDRAVE_E2E_SANITIZED=1, as scripts/test --sanitize sets it).
#ifdef KELDRAVE_SANITIZED
inline const bool kSanitized = true;
#else
inline const bool kSanitized = from_environment("KELDRAVE_E2E_SANITIZED", "") == "1";
#endif
inline const int kIsADirectory = kUnderWine ? 5 : EISDIR;  // Windows: access denied
inline const int kAccessDenied = kUnderWine ? 5 : EACCES;
inline const int kBrokenPipe = kUnderWine ? 109 : EPIPE;  // ERROR_BROKEN_PIPE
// A symbolic link at an output name: ELOOP; on Windows ERROR_STOPPED_ON_SYMLINK
// (681), which folds to 250.
inline const int kLinkRefused = kUnderWine ? 250 : ELOOP;
inline constexpr const char* kWineFollowsLinks =
    "Wine shows a Windows program a symbolic link of Linux as the file it names, not as a reparse point, and "
    "makes none of its own";

// The system's words for a failure: strerror's on a POSIX system; under
// Wine, those of Windows' code as Wine words them in English (the runs
// have LANG=C.UTF-8), without the period that keldrave leaves off.
std::string reason(int posix_error, int windows_error);

}  // namespace keldrave::e2e
