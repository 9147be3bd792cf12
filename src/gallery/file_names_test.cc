#include "gallery/file_names.h"

#include <gtest/gtest.h>

#include <string>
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
      {"device names, in any case",
       {"CON", "con", "CONIN$", "conout$", "PRN", "AUX", "NUL", "COM1", "lpt9", "COM0", "LPT10", "CONX",
        "CO"},
       {"CON_.png", "con_~2.png", "CONIN$_.png", "conout$_.png", "PRN_.png", "AUX_.png", "NUL_.png",
        "COM1_.png", "lpt9_.png", "COM0.png", "LPT10.png", "CONX.png", "CO.png"}},
      {"a device name's form and the device name", {"CON_", "CON"}, {"CON_.png", "CON_~2.png"}},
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

}  // namespace
}  // namespace keldrave
