// keldrave: index files for the wall textures and wall patches of a Doom WAD.
#include <string>
#include <vector>

#include "driver/os_console.h"
#include "driver/os_file_system.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  keldrave::OsFileSystem fs;
  keldrave::OsConsole console;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return keldrave::run(args, fs, console);
}
