#include "png_export/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace keldrave {
namespace {

LumpName name_of(const std::string& bytes) {
  LumpName name;
  for (size_t i = 0; i < bytes.size() && i < LumpName::kBytes; ++i)
    name.bytes[i] = static_cast<uint8_t>(bytes[i]);
  return name;
}

TEST(TextureFileNames, AsCloseToTheWadsNameAsEveryFileSystemAllows) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // of the records, in the list's order
    std::vector<std::string> files;
  } cases[] = {
      {"plain names",
       {"STARTAN3", "sw1_1", "A-B_C.D", "A B"},
       {"STARTAN3.png", "sw1_1.png", "A-B_C.D.png", "A B.png"}},
      {"a backslash is the convention's ^", {"A\\B", "\\"}, {"A^B.png", "^.png"}},
      {"what no file system holds, or the rule uses, in hex",
       {"A/B", "%", "^", "~", "a:*?\"<>|"},
       {"A%2FB.png", "%25.png", "%5E.png", "%7E.png", "a%3A%2A%3F%22%3C%3E%7C.png"}},
      {"control and high bytes",
       {std::string("A\x01\x1F\x7F", 4), "\xC9\x80\xFF"},
       {"A%01%1F%7F.png", "%C9%80%FF.png"}},
      {"a NUL inside is kept, those at the end are not",
       {std::string("A\0B", 3), std::string("AB\0\0", 4)},
       {"A%00B.png", "AB.png"}},
      {"an empty name", {"", std::string(8, '\0')}, {"%00.png", "%00~2.png"}},
      {"device names before any dot, in any case: the last character in hex",
       {"CON", "con", "CONIN$", "conout$", "PRN", "AUX", "NUL", "COM1", "lpt9", "COM0", "LPT10", "CONX",
        "CO"},
       {"CO%4E.png", "co%6E.png", "CONIN%24.png", "conout%24.png", "PR%4E.png", "AU%58.png", "NU%4C.png",
        "COM%31.png", "lpt%39.png", "COM0.png", "LPT10.png", "CONX.png", "CO.png"}},
      {"a device name before a dot, or before blanks",
       {"NUL.A", "COM1.X.Y", "Aux.", "CON .X", "CON X", "X.CON"},
       {"NU%4C.A.png", "COM%31.X.Y.png", "Au%78..png", "CO%4E .X.png", "CON X.png", "X.CON.png"}},
      {"a device name, its old form and a name that looks numbered",
       {"CON", "CON_", "CON.X", "NUL.A", "con_~2"},
       {"CO%4E.png", "CON_.png", "CO%4E.X.png", "NU%4C.A.png", "con_%7E2.png"}},
      {"two records of one name", {"DOOR", "DOOR", "DOOR"}, {"DOOR.png", "DOOR~2.png", "DOOR~3.png"}},
      {"names that differ by letter case alone",
       {"ABC", "abc", "Abc"},
       {"ABC.png", "abc~2.png", "Abc~3.png"}},
      {"a name that is another's ~2 form takes no number from it",
       {"A~2", "A", "A"},
       {"A%7E2.png", "A.png", "A~2.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LumpName> names;
    for (const std::string& name : c.names) names.push_back(name_of(name));
    EXPECT_EQ(texture_file_names(names), c.files);
  }
}

// A file name read back as a texture's name: "%XX" its byte, "^" a
// backslash, "~N" before ".png" dropped.
std::string name_read_back(std::string_view file) {
  file.remove_suffix(4);  // ".png"
  if (const size_t tilde = file.rfind('~'); tilde != std::string_view::npos) file = file.substr(0, tilde);
  if (file == "%00") return {};
  std::string name;
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '%') {
      name += static_cast<char>(std::stoi(std::string(file.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      name += file[i] == '^' ? '\\' : file[i];
    }
  }
  return name;
}

TEST(TextureFileNames, EveryNameReadsBack) {
  const std::vector<std::string> texts = {
      "CON",   "CON_",  "CON.X",  "NUL.A",    "con_~2", "COM1.X.Y", "CO%4E", "Co%4e",  "A~2",
      "A~2~2", "A",     "A",      "%25",      "%",      "^",        "\\",    "A\\B^C", "lpt1",
      "LPT1_", "aux .", "CONIN$", "conin%24", "~",      "~~",       "DOOR",  "door",   "",
  };
  std::vector<LumpName> names;
  names.reserve(texts.size());
  for (const std::string& text : texts) names.push_back(name_of(text));
  const std::vector<std::string> files = texture_file_names(names);
  ASSERT_EQ(files.size(), texts.size());
  std::vector<std::string> upper_files;
  upper_files.reserve(files.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(name_read_back(files[i]), texts[i]);
    // No "_" is added.
    EXPECT_EQ(std::count(files[i].begin(), files[i].end(), '_'),
              std::count(texts[i].begin(), texts[i].end(), '_'));
    std::string upper_file = files[i];
    for (char& c : upper_file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper_files.push_back(upper_file);
  }
  // No two files that a case-blind file system would merge.
  std::sort(upper_files.begin(), upper_files.end());
  EXPECT_EQ(std::adjacent_find(upper_files.begin(), upper_files.end()), upper_files.end());
}

}  // namespace
}  // namespace keldrave
