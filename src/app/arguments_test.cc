#include "app/arguments.h"

#include <gtest/gtest.h>

#include "app/explain.h"
#include "fs/path.h"

namespace keldrave {
namespace {

using Action = Arguments::Action;

TEST(Arguments, OptionsAndOperandsInAnyOrder) {
  const std::string long_path(300, 'x');
  struct Case {
    std::vector<std::string> args;
    bool slash_help;
    Action action;
    std::string wad;
    std::string output_folder;
    std::vector<std::string> ignored;
    std::string misused_option;
    std::string png_folder = {};
  } cases[] = {
      {{}, false, Action::index, "DOOM.WAD", "", {}, ""},
      {{"", " \t ", "\x01"}, false, Action::index, "DOOM.WAD", "", {}, ""},
      {{" \tmy wads/doom 2.wad \r\n"}, false, Action::index, "my wads/doom 2.wad", "", {}, ""},
      {{"  ", "first.wad", "second.wad"}, false, Action::index, "first.wad", "", {"second.wad"}, ""},
      {{long_path}, false, Action::index, long_path, "", {}, ""},
      // Options before and after the operand.
      {{"doom2.wad", "--help"}, false, Action::help, "doom2.wad", "", {}, ""},
      {{"-h", "doom2.wad"}, false, Action::help, "doom2.wad", "", {}, ""},
      {{"doom2.wad", " --version "}, false, Action::version, "doom2.wad", "", {}, ""},
      {{"--version", "--help"}, false, Action::version, "DOOM.WAD", "", {}, ""},
      // -o in each spelling; the last holds.
      {{"-o", "editor", "doom2.wad"}, false, Action::index, "doom2.wad", "editor", {}, ""},
      {{"doom2.wad", "-o", "my editor"}, false, Action::index, "doom2.wad", "my editor", {}, ""},
      {{"-oeditor", "doom2.wad"}, false, Action::index, "doom2.wad", "editor", {}, ""},
      {{"--output", "/tmp/x", "doom2.wad"}, false, Action::index, "doom2.wad", "/tmp/x", {}, ""},
      {{"--output=/tmp/x", "doom2.wad"}, false, Action::index, "doom2.wad", "/tmp/x", {}, ""},
      {{"-o", "a", "-o", "b"}, false, Action::index, "DOOM.WAD", "b", {}, ""},
      {{"-o", "-x.wad"}, false, Action::index, "DOOM.WAD", "-x.wad", {}, ""},
      // -p in each spelling; the last holds.
      {{"-p", "textures", "doom2.wad"}, false, Action::index, "doom2.wad", "", {}, "", "textures"},
      {{"doom2.wad", "-ptex tures"}, false, Action::index, "doom2.wad", "", {}, "", "tex tures"},
      {{"--png", "t", "--png=u", "doom2.wad"}, false, Action::index, "doom2.wad", "", {}, "", "u"},
      {{"-o", "idx", "-p", "idx"}, false, Action::index, "DOOM.WAD", "idx", {}, "", "idx"},
      {{"doom2.wad", "-p"}, false, Action::misused, "doom2.wad", "", {}, "-p"},
      {{"--png= "}, false, Action::misused, "DOOM.WAD", "", {}, "--png="},
      {{"--pn", "x"}, false, Action::misused, "x", "", {}, "--pn"},
      // -- ends the options; a lone - is an operand.
      {{"--", "-x.wad"}, false, Action::index, "-x.wad", "", {}, ""},
      {{"--", "--help", "-o"}, false, Action::index, "--help", "", {"-o"}, ""},
      {{"-", "b.wad"}, false, Action::index, "-", "", {"b.wad"}, ""},
      // Misused: unknown, abbreviated, or without the folder.
      {{"-x", "doom2.wad"}, false, Action::misused, "doom2.wad", "", {}, "-x"},
      {{"--bogus"}, false, Action::misused, "DOOM.WAD", "", {}, "--bogus"},
      {{"--out", "x"}, false, Action::misused, "x", "", {}, "--out"},
      {{"doom2.wad", "-o"}, false, Action::misused, "doom2.wad", "", {}, "-o"},
      {{"--output="}, false, Action::misused, "DOOM.WAD", "", {}, "--output="},
      {{"-o", " "}, false, Action::misused, "DOOM.WAD", "", {}, "-o"},
      {{"--help", "-x"}, false, Action::help, "DOOM.WAD", "", {}, ""},
      // "/?" asks for help on Windows only; elsewhere it is a path.
      {{"/?"}, true, Action::help, "DOOM.WAD", "", {}, ""},
      {{"/?"}, false, Action::index, "/?", "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Arguments got = parse_arguments(c.args, c.slash_help);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.wad, c.wad);
    EXPECT_EQ(got.wad_given, c.wad != "DOOM.WAD");
    EXPECT_EQ(got.output_folder, c.output_folder);
    EXPECT_EQ(got.ignored, c.ignored);
    EXPECT_EQ(got.misused_option, c.misused_option);
    EXPECT_EQ(got.png_folder, c.png_folder);
  }
}

TEST(Arguments, TheIwadInEachSpellingAndNamedOnce) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    bool twice;
    std::string wad;
    std::string iwad;
    std::string misused_option;
  } cases[] = {
      {{"-i", "doom2.wad", "mytex.wad"}, Action::index, false, "mytex.wad", "doom2.wad", ""},
      {{"mytex.wad", "--iwad", " doom2.wad "}, Action::index, false, "mytex.wad", "doom2.wad", ""},
      {{"--iwad=doom2.wad", "mytex.wad"}, Action::index, false, "mytex.wad", "doom2.wad", ""},
      {{"-idoom2.wad", "mytex.wad"}, Action::index, false, "mytex.wad", "doom2.wad", ""},
      {{"mytex.wad", "--", "-i", "x.wad"}, Action::index, false, "mytex.wad", "", ""},
      // Not abbreviated, and not without its file.
      {{"--iw", "doom2.wad", "mytex.wad"}, Action::misused, false, "doom2.wad", "", "--iw"},
      {{"mytex.wad", "-i"}, Action::misused, false, "mytex.wad", "", "-i"},
      {{"--iwad=", "mytex.wad"}, Action::misused, false, "mytex.wad", "", "--iwad="},
      // Twice is a misuse, even of one file; the second spelling is named.
      {{"-i", "a.wad", "--iwad", "b.wad", "p.wad"}, Action::misused, true, "p.wad", "a.wad", "--iwad"},
      {{"-ia.wad", "p.wad", "--iwad=a.wad"}, Action::misused, true, "p.wad", "a.wad", "--iwad=a.wad"},
      {{"--help", "-i", "a.wad", "-ib.wad"}, Action::help, false, "DOOM.WAD", "b.wad", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Arguments got = parse_arguments(c.args, false);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.wad, c.wad);
    if (!c.twice) {
      EXPECT_EQ(got.iwad, c.iwad);
    }
    EXPECT_EQ(got.misused_option, c.misused_option);
    EXPECT_EQ(got.misused_twice, c.twice);
  }
}

TEST(Arguments, TheFilesOfTheSetInEachSpellingAndTheirPlaceAroundTheWad) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;
    size_t before_wad;
    std::string wad;
    std::string misused_option;
  } cases[] = {
      // The game's order: otex.wad, then mytex.wad, the WAD.
      {{"--iwad", "doom2.wad", "--file", "otex.wad", "mytex.wad"}, {"otex.wad"}, 1, "mytex.wad", ""},
      {{"mytex.wad", "-f", "otex.wad"}, {"otex.wad"}, 0, "mytex.wad", ""},
      {{"-fa.wad", "--file=b.wad", "m.wad", "-f", " c.wad "}, {"a.wad", "b.wad", "c.wad"}, 2, "m.wad", ""},
      // Without a WAD named, DOOM.WAD loads after them.
      {{"-f", "a.wad", "-f", "b.wad"}, {"a.wad", "b.wad"}, 2, "DOOM.WAD", ""},
      // Twice is no misuse: the run refuses the same file twice in words.
      {{"-f", "a.wad", "-f", "a.wad", "m.wad"}, {"a.wad", "a.wad"}, 2, "m.wad", ""},
      {{"m.wad", "--file"}, {}, 0, "m.wad", "--file"},
      {{"--file=", "m.wad"}, {}, 0, "m.wad", "--file="},
      {{"m.wad", "--", "-f", "x.wad"}, {}, 0, "m.wad", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Arguments got = parse_arguments(c.args, false);
    EXPECT_EQ(got.files, c.files);
    EXPECT_EQ(got.files_before_wad, c.before_wad);
    EXPECT_EQ(got.wad, c.wad);
    EXPECT_EQ(got.action, c.misused_option.empty() ? Action::index : Action::misused);
    EXPECT_EQ(got.misused_option, c.misused_option);
    if (!c.misused_option.empty()) {
      EXPECT_EQ(got.misused_without, "its file");
    }
  }
}

TEST(Arguments, TheListingTakesItsFileAsTheOtherOptionsTakeTheirs) {
  struct Case {
    std::vector<std::string> args;
    std::string listing;
    std::string misused_option;  // the option without its file
  } cases[] = {
      {{"-l", "l.json", "doom2.wad"}, "l.json", ""},
      {{"doom2.wad", "-ll.json"}, "l.json", ""},
      {{"--list", " my list.json "}, "my list.json", ""},
      {{"--list=l.json", "-g", "g.html"}, "l.json", ""},
      {{"-l", "a.json", "--list", "b.json"}, "b.json", ""},
      {{"doom2.wad", "-l"}, "", "-l"},
      {{"--list="}, "", "--list="},
      {{"--lis", "x"}, "", "--lis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Arguments got = parse_arguments(c.args, false);
    EXPECT_EQ(got.listing, c.listing);
    EXPECT_EQ(got.action, c.misused_option.empty() ? Action::index : Action::misused);
    EXPECT_EQ(got.misused_option, c.misused_option);
    if (c.misused_option.starts_with("-l") || c.misused_option.starts_with("--list")) {
      EXPECT_EQ(got.misused_without, "its file");
    }
  }
}

TEST(Arguments, TheOldVersionInEachSpellingWithAPageOrAListingAndNamedOnce) {
  struct Case {
    std::vector<std::string> args;
    std::string compare;
    std::string compare_iwad;
    std::string words;  // of the misuse; empty when none
  } cases[] = {
      {{"-c", "old.wad", "-g", "g.html", "new.wad"}, "old.wad", "", ""},
      {{"new.wad", "-cold.wad", "-l", "l.json"}, "old.wad", "", ""},
      {{"--compare", " old.wad ", "-l", "l.json"}, "old.wad", "", ""},
      {{"--compare=old.wad", "--compare-iwad", "freedoom1.wad", "-g", "g.html"},
       "old.wad",
       "freedoom1.wad",
       ""},
      {{"--compare-iwad=doom.wad", "-c", "old.wad", "-l", "l.json"}, "old.wad", "doom.wad", ""},
      {{"-c", "old.wad", "new.wad"},
       "old.wad",
       "",
       "keldrave: --compare shows its changes on a page or in a listing; name one with -g or -l"},
      {{"-c", "old.wad", "-p", "pngs"},
       "old.wad",
       "",
       "keldrave: --compare shows its changes on a page or in a listing; name one with -g or -l"},
      {{"--compare-iwad", "doom.wad", "-g", "g.html"},
       "",
       "doom.wad",
       "keldrave: --compare-iwad names the IWAD of the old version; name that version with --compare"},
      {{"-c", "a.wad", "--compare", "b.wad", "-g", "g.html"},
       "b.wad",
       "",
       "keldrave: --compare names a second old version; keldrave compares with one, named once"},
      {{"-g", "g.html", "-c"}, "", "", "keldrave: -c without its file; the options are " + option_list()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Arguments got = parse_arguments(c.args, false);
    EXPECT_EQ(got.compare, c.compare);
    EXPECT_EQ(got.compare_iwad, c.compare_iwad);
    EXPECT_EQ(got.action, c.words.empty() ? Action::index : Action::misused);
    if (!c.words.empty()) {
      EXPECT_EQ(misuse_words(got), c.words);
    }
  }
}

}  // namespace
TEST(Arguments, TheTargetIsVanillaOrBoom) {
  struct Case {
    std::vector<std::string> args;
    GameTarget target;
    std::string misused_option;
    std::string misused_value;
  } cases[] = {
      {{"mytex.wad"}, GameTarget::vanilla, "", ""},
      {{"--target", "boom", "mytex.wad"}, GameTarget::boom, "", ""},
      {{"mytex.wad", "--target=vanilla"}, GameTarget::vanilla, "", ""},
      // Twice is a misuse, as the IWAD's is; the second spelling is named.
      {{"--target=boom", "--target", "vanilla"}, GameTarget::vanilla, "--target", ""},
      {{"--target", "Boom"}, GameTarget::vanilla, "--target", "Boom"},
      {{"--target=zdoom"}, GameTarget::vanilla, "--target", "zdoom"},
      {{"mytex.wad", "--target"}, GameTarget::vanilla, "--target", ""},
      {{"-t", "boom"}, GameTarget::vanilla, "-t", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Arguments got = parse_arguments(c.args, false);
    EXPECT_EQ(got.target, c.target);
    EXPECT_EQ(got.action, c.misused_option.empty() ? Action::index : Action::misused);
    EXPECT_EQ(got.misused_option, c.misused_option);
    EXPECT_EQ(got.misused_value, c.misused_value);
  }
  EXPECT_EQ(
      misuse_words(parse_arguments({"--target=zdoom"}, false)),
      "keldrave: --target names no game: --target takes vanilla (the game of 1994, the default) or boom "
      "(PrBoom+ and dsda-doom at complevel 9), not zdoom");
  EXPECT_EQ(
      misuse_words(parse_arguments({"--target"}, false)),
      std::string("keldrave: --target without its game; the options are -h, --help, ") +
          (kWindows ? "/?, " : "") +
          "--version, -o DIR, --output DIR, -g FILE, --gallery FILE, -i FILE, --iwad FILE, -f FILE, "
          "--file FILE, "
          "-p DIR, --png DIR, -l FILE, --list FILE, -n, --no-index, --target GAME, -c FILE, --compare FILE "
          "and --compare-iwad FILE");
}

}  // namespace keldrave
