#include "app/arguments.h"

#include <gtest/gtest.h>

namespace keldrave {
namespace {

using Action = Arguments::Action;

TEST(Arguments, OptionsAndOperandsInAnyOrder) {
  const std::string long_path(300, 'x');
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string wad;
    std::string output_folder;
    std::vector<std::string> ignored;
    std::string misused;
    bool slash_help = false;
  } cases[] = {
      {{}, Action::index, "DOOM.WAD", "", {}, ""},
      {{"", " \t ", "\x01"}, Action::index, "DOOM.WAD", "", {}, ""},
      {{" \tmy wads/doom 2.wad \r\n"}, Action::index, "my wads/doom 2.wad", "", {}, ""},
      {{"  ", "first.wad", "second.wad"}, Action::index, "first.wad", "", {"second.wad"}, ""},
      {{long_path}, Action::index, long_path, "", {}, ""},
      // Options before and after the operand.
      {{"doom2.wad", "--help"}, Action::help, "doom2.wad", "", {}, ""},
      {{"-h", "doom2.wad"}, Action::help, "doom2.wad", "", {}, ""},
      {{"doom2.wad", " --version "}, Action::version, "doom2.wad", "", {}, ""},
      {{"--version", "--help"}, Action::version, "DOOM.WAD", "", {}, ""},
      // -o in each spelling; the last holds.
      {{"-o", "editor", "doom2.wad"}, Action::index, "doom2.wad", "editor", {}, ""},
      {{"doom2.wad", "-o", "my editor"}, Action::index, "doom2.wad", "my editor", {}, ""},
      {{"-oeditor", "doom2.wad"}, Action::index, "doom2.wad", "editor", {}, ""},
      {{"--output", "/tmp/x", "doom2.wad"}, Action::index, "doom2.wad", "/tmp/x", {}, ""},
      {{"--output=/tmp/x", "doom2.wad"}, Action::index, "doom2.wad", "/tmp/x", {}, ""},
      {{"-o", "a", "-o", "b"}, Action::index, "DOOM.WAD", "b", {}, ""},
      {{"-o", "-x.wad"}, Action::index, "DOOM.WAD", "-x.wad", {}, ""},
      // -- ends the options; a lone - is an operand.
      {{"--", "-x.wad"}, Action::index, "-x.wad", "", {}, ""},
      {{"--", "--help", "-o"}, Action::index, "--help", "", {"-o"}, ""},
      {{"-", "b.wad"}, Action::index, "-", "", {"b.wad"}, ""},
      // Misused: unknown, abbreviated, or without the folder.
      {{"-x", "doom2.wad"}, Action::misused, "doom2.wad", "", {}, "-x"},
      {{"--bogus"}, Action::misused, "DOOM.WAD", "", {}, "--bogus"},
      {{"--out", "x"}, Action::misused, "x", "", {}, "--out"},
      {{"doom2.wad", "-o"}, Action::misused, "doom2.wad", "", {}, "-o"},
      {{"--output="}, Action::misused, "DOOM.WAD", "", {}, "--output="},
      {{"-o", " "}, Action::misused, "DOOM.WAD", "", {}, "-o"},
      {{"--help", "-x"}, Action::help, "DOOM.WAD", "", {}, ""},
      // "/?" asks for help on Windows only; elsewhere it is a path.
      {{"/?"}, Action::help, "DOOM.WAD", "", {}, "", true},
      {{"/?"}, Action::index, "/?", "", {}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Arguments got = parse_arguments(c.args, c.slash_help);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.wad, c.wad);
    EXPECT_EQ(got.wad_given, c.wad != "DOOM.WAD");
    EXPECT_EQ(got.output_folder, c.output_folder);
    EXPECT_EQ(got.ignored, c.ignored);
    EXPECT_EQ(got.misused, c.misused);
  }
}

}  // namespace
}  // namespace keldrave
