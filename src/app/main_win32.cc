// keldrave.exe: index files for the wall textures and wall patches of a Doom
// WAD. The command line is read as UTF-16 and handed on as UTF-8.
#include <string>
#include <vector>

#include "app/run.h"
#include "fs/win32_console.h"
#include "fs/win32_file_system.h"

int wmain(int argc, wchar_t** argv) {
  keldrave::Win32Console::install_interrupt_handler();
  keldrave::Win32FileSystem fs;
  keldrave::Win32Console console;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(keldrave::utf8_from_utf16(argv[i]));
  int status = keldrave::run(args, fs, console);
  console.hold_window_if_alone();
  return status;
}
