// The file a texture is saved as: its name plus ".png", as close to the
// WAD's name as every file system allows, and reversible. A backslash
// becomes "^" (the convention for lump names on disk); each byte that a
// Windows or POSIX file name cannot hold, or that this rule itself uses,
// becomes "%XX" in upper-case hex: control bytes, / : * ? " < > |, %, ^, ~
// and every byte beyond ASCII. An empty name is "%00". A Windows device
// name before the file name's first dot (CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM1 to COM9, LPT1 to LPT9, in any letter case, blanks after it
// left out) has its last character written "%XX" too: "CO%4E.png",
// "NU%4C.A.png", "COM%31.X.Y.png". Last, a name whose file name an
// earlier texture's already has, compared case-blind, gets "~2", "~3", ...:
// the first number whose result is not taken, so that no file is written
// twice and no file system merges two. Since "%", "^" and "~" are written
// in hex, every file name reads back as its texture's name: "%XX" the byte,
// "^" a backslash, and "~N" before ".png" a number.
#pragma once

#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "wad/lump_name.h"

namespace keldrave {

// The name's file name without the number of a name taken before.
std::string texture_file_stem(const LumpName& name);

// The file names of textures, one after the other in the order of the list.
class TextureFileNames {
 public:
  // The file name of the next texture, ".png" included.
  std::string next(const LumpName& name);

 private:
  std::unordered_set<std::string> taken_;         // upper case, without ".png"
  std::unordered_map<std::string, int> numbers_;  // by stem in upper case: the last number it took
};

// The file names of these textures, in their order.
std::vector<std::string> texture_file_names(std::span<const LumpName> names);

}  // namespace keldrave
