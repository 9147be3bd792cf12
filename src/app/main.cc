// keldrave: index files for the wall textures and wall patches of a Doom WAD.
#include <string>
#include <vector>

#include "app/run.h"
#include "fs/posix_console.h"
#include "fs/posix_file_system.h"

int main(int argc, char** argv) {
  keldrave::ClosedStreams closed = keldrave::PosixConsole::fill_closed_descriptors();
  keldrave::PosixConsole::install_signal_handlers();
  keldrave::PosixFileSystem fs;
  keldrave::PosixConsole console(closed);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return keldrave::run(args, fs, console);
}
