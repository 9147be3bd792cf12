// Every texture as a PNG file (--png DIR), in whole runs in memory: the
// files' pixels against the page's, their names and their folder, the
// refusals before the first file, the failures while they are written, the
// limit of work, and the count on a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/surroundings.h"
#include "fs/error_code.h"
#include "fs/path.h"
#include "gallery/gallery.h"
#include "testing/gallery_page.h"
#include "testing/png_file.h"
#include "testing/run_in_memory.h"
#include "testing/wad_builder.h"

namespace keldrave {
namespace {

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Standard error's words with the system's separator where the run joins a
// folder and a name: a path in them is written as these tests write it,
// with '/'. The in-memory folder of the run and a path as the user gave it
// keep theirs.
std::string on_system(std::string words) {
  if (!kWindows) return words;
  std::replace(words.begin(), words.end(), '/', '\\');
  for (const auto& [joined, kept] :
       {std::pair<std::string, std::string>{R"(\home\doomer\wads)", "/home/doomer/wads"},
        {R"(it is tex\)", "it is tex/"},
        {R"(Input\output)", "Input/output"}}) {
    for (size_t at = words.find(joined); at != std::string::npos; at = words.find(joined, at + kept.size()))
      words.replace(at, joined.size(), kept);
  }
  return words;
}

// Textures whose pixels the tests know, by their files' names; and one too
// wide to draw, which has no file.
struct Known {
  const char* file;
  TextureDef definition;
  std::vector<std::string> rows;
};

const std::vector<Known>& known() {
  static const std::vector<Known> textures = {
      {"WALL.png", {"WALL", 3, 2, {0}}, {"abc", "def"}},
      {"A^B.png", {"A\\B", 2, 4, {1}}, {"pp", "..", "pp", "p."}},
      {"DOOR.png", {"DOOR", 2, 2, {0}}, {"ab", "de"}},
      {"door~2.png", {"door", 3, 2, {0}, {{-1, 0}}}, {"bc.", "ef."}},
      {"CO%4E.png", {"CON", 1, 1, {1}}, {"p"}},
  };
  return textures;
}

Bytes known_wad() {
  std::vector<TextureDef> definitions;
  for (const Known& texture : known()) definitions.push_back(texture.definition);
  definitions.push_back({"WIDE", 5000, 2, {0}});
  return gallery_wad(definitions,
                     {{"P1", picture_of({"abc", "def"})}, {"P2", picture_of({"pp", "..", "pp", "p."})}});
}

TEST(PngExport, EachTextureIsAFileOfThePagesPicture) {
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", known_wad());
  const RunOutcome plain = run_in_memory(fs);
  const Bytes wall_list = fs.contents("WALLLIST.DAT");
  const Bytes patch_index = fs.contents("PATCINDX.DAT");
  const RunOutcome both = run_in_memory(fs, {"-p", "tex", "-g", "page.html"});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, plain.out);
  EXPECT_EQ(
      both.err,
      on_system("keldrave: made the folder tex\n"
                "keldrave: page.html: 1 of 6 textures marked (missing or damaged patches); see the page\n"
                "keldrave: 5 PNG files in tex/ (1 texture without an image)\n"));
  EXPECT_EQ(fs.contents("WALLLIST.DAT"), wall_list);
  EXPECT_EQ(fs.contents("PATCINDX.DAT"), patch_index);
  const GalleryPage page = read_gallery_page(text_of(fs.contents("page.html")));
  std::map<std::string, const PageFigure*> figures;
  for (const PageFigure& figure : page.figures) figures[figure.name] = &figure;
  for (const Known& texture : known()) {
    SCOPED_TRACE(texture.file);
    const Bytes png = fs.contents(std::string("tex/") + texture.file);
    const std::optional<Image> image = decoded_png(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(rows_of(*image), texture.rows);
    EXPECT_EQ(*image, image_of(texture.rows));
    // The page's picture, and its link saves it under the file's name.
    const std::string shown = texture.definition.name == "A\\B" ? "A\\\\B" : texture.definition.name;
    ASSERT_EQ(figures.count(shown), 1u);
    EXPECT_EQ(figures[shown]->image, image);
    EXPECT_NE(figures[shown]->caption.find(std::string("download=\"") + texture.file + "\""),
              std::string::npos)
        << figures[shown]->caption;
  }
  // The texture that cannot be drawn has no file, and there is no other.
  std::vector<std::string> names;
  for (const std::string& name : fs.names()) {
    if (name.starts_with("tex/")) names.push_back(name);
  }
  EXPECT_EQ(names.size(), known().size());

  // Without the page: the same files, the same transcript; and again over
  // them, an earlier run's files being keldrave's.
  for (const char* folder : {"alone", "alone"}) {
    const RunOutcome alone = run_in_memory(fs, {"DOOM.WAD", "--png=alone"});
    SCOPED_TRACE(folder);
    EXPECT_EQ(alone.out, plain.out);
    EXPECT_EQ(alone.status, 0);
    for (const Known& texture : known()) {
      EXPECT_EQ(fs.contents(std::string("alone/") + texture.file),
                fs.contents(std::string("tex/") + texture.file));
    }
  }
}

TEST(PngExport, AFileOfEveryColourAndTransparentPixelsIsCountedAsRgba) {
  // 256 columns of one pixel each, every index once, over a transparent row;
  // and the same without index 255.
  std::vector<std::vector<PicturePost>> every(256), but_one(255);
  for (size_t i = 0; i < every.size(); ++i) every[i] = {{0, {static_cast<uint8_t>(i)}}};
  for (size_t i = 0; i < but_one.size(); ++i) but_one[i] = {{0, {static_cast<uint8_t>(i)}}};
  MemoryFileSystem fs;
  fs.put("DOOM.WAD", gallery_wad({{"EVERY", 256, 2, {0}}, {"BUTONE", 255, 2, {1}}},
                                 {{"P1", picture_lump(every, 2)}, {"P2", picture_lump(but_one, 2)}}));
  const RunOutcome outcome = run_in_memory(fs, {"-p", "tex"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err,
            on_system("keldrave: made the folder tex\nkeldrave: 2 PNG files in tex/ (1 as RGBA)\n"));
  for (const char* name : {"tex/EVERY.png", "tex/BUTONE.png"}) {
    const std::optional<Image> image = decoded_png(fs.contents(name));
    ASSERT_TRUE(image) << name;
    EXPECT_EQ(image->rgba[size_t{4} * 7], playpal_lump()[size_t{3} * 7])
        << name;  // index 7's red in column 7
    EXPECT_EQ(image->rgba[(static_cast<size_t>(image->width) + 7) * 4 + 3], 0) << name;  // row 1 transparent
  }
}

// "Runtime error NNN at PLACE." and its line end.
std::string report(int code, const std::string& place) {
  std::string digits = std::to_string(code);
  return "Runtime error " + std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits + " at " +
         place + ".\r\n";
}

TEST(PngExport, AFileThatKeldraveDidNotWriteIsRefusedBeforeTheFirstIsWritten) {
  const std::string kComplete = "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(MemoryFileSystem&, MemoryConsole&)> arrange;
    int status;  // 0: written
    std::string report;
    std::string err;
  } cases[] = {
      {"bytes of another program",
       {"-p", "tex"},
       [](MemoryFileSystem& fs, MemoryConsole&) {
         fs.put("tex/WALL.png", {1, 2, 3});
       },
       kFileInUse,
       "0006:00E0",
       "keldrave: tex/WALL.png exists and is not a PNG file of keldrave; --png writes a texture only to a "
       "new "
       "file, an empty one or one that keldrave wrote\n" +
           kComplete},
      {"a PNG file of another program",
       {"-p", "tex"},
       [](MemoryFileSystem& fs, MemoryConsole&) {
         // keldrave's file without its text chunk, the first after IHDR: a
         // whole PNG file that names no program.
         std::vector<uint8_t> png = png_of(IndexedImage(1, 1), Palette::grey_ramp());
         constexpr size_t kTextAt = 8 + 25;
         const size_t text_bytes = 12 + size_t{png[kTextAt + 3]};
         png.erase(png.begin() + kTextAt, png.begin() + static_cast<std::ptrdiff_t>(kTextAt + text_bytes));
         fs.put("tex/door~2.png", png);
       },
       kFileInUse,
       "0006:00E0",
       "keldrave: tex/door~2.png exists and is not a PNG file of keldrave; --png writes a texture only to a "
       "new "
       "file, an empty one or one that keldrave wrote\n" +
           kComplete},
      {"an empty file",
       {"-p", "tex"},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.put("tex/WALL.png", {}); },
       0,
       "",
       ""},
      {"an earlier file of keldrave",
       {"-p", "tex"},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.put("tex/WALL.png", bytes_of(keldrave_png_start())); },
       0,
       "",
       ""},
      {"a folder",
       {"-p", "tex"},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.make_directory("tex/CO%4E.png"); },
       EISDIR,
       "0006:00E0",
       "keldrave: cannot open tex/CO%4E.png: " + std::string(std::strerror(EISDIR)) + "\n" + kComplete},
      {"the page of the run",
       {"-p", "tex", "-g", "tex/WALL.png"},
       {},
       kFileInUse,
       "0006:00E0",
       "keldrave: cannot create WALL.png in /home/doomer/wads/tex: it is tex/WALL.png, which this run "
       "writes\n" +
           kComplete},
      {"the WAD",
       {"tex/DOOR.png", "-p", "tex"},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.put("tex/DOOR.png", fs.contents("DOOM.WAD")); },
       kFileInUse,
       "0006:00E0",
       "keldrave: cannot create DOOR.png in /home/doomer/wads/tex: it is the WAD being read\n" + kComplete},
      {"the IWAD",
       {"-p", "tex", "-i", "tex/DOOR.png"},
       [](MemoryFileSystem& fs, MemoryConsole&) { fs.put("tex/DOOR.png", fs.contents("DOOM.WAD")); },
       kFileInUse,
       "0006:00E0",
       "keldrave: the game loads, in this order: tex/DOOR.png, DOOM.WAD (the WAD being read)\n"
       "keldrave: cannot create DOOR.png in /home/doomer/wads/tex: it is the IWAD, which keldrave only "
       "reads\n" +
           kComplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    MemoryConsole console;
    fs.put("DOOM.WAD", known_wad());
    fs.make_directory("tex");
    if (c.arrange) c.arrange(fs, console);
    const auto before = fs.files();
    const RunOutcome outcome = run_in_memory(fs, console, c.args);
    EXPECT_EQ(outcome.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(outcome.err, on_system("keldrave: 5 PNG files in tex/ (1 texture without an image)\n"));
      EXPECT_TRUE(decoded_png(fs.contents("tex/WALL.png")));
      continue;
    }
    EXPECT_TRUE(outcome.out.ends_with(report(c.status, c.report))) << lines(outcome.out);
    EXPECT_EQ(outcome.err, on_system(c.err));
    // No PNG file written, none changed.
    for (const auto& [name, bytes] : fs.files()) {
      if (name.starts_with("tex/") && name != "tex/WALL.png") {
        EXPECT_TRUE(before.count(name) == 1 && before.at(name) == bytes) << name;
      }
    }
  }
}

TEST(PngExport, AFailureWhileTheFilesAreWrittenSaysHowManyWereWritten) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> arrange;
    bool terminal;
    int status;
    std::string report;
    std::string err;
  } cases[] = {
      {"a full disk",
       [](MemoryFileSystem& fs) {
         fs.after_create = [&fs](const std::string& name) {
           if (name.ends_with("CO%4E.png")) fs.set_space_left(0);
         };
       },
       false, kShortWrite, "0006:0100",
       "keldrave: cannot write tex/CO%4E.png: " + std::string(std::strerror(ENOSPC)) +
           "\n"
           "keldrave: 1 PNG file was written in tex/ before the stop\n"
           "keldrave: tex/CO%4E.png is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      {"a write that fails, on a terminal",
       [](MemoryFileSystem& fs) { fs.faults("tex/DOOR.png").write = EIO; }, true, EIO, "0006:0100",
       "\rkeldrave: writing PNG files: 1 of 6\rkeldrave: writing PNG files: 2 of 6\n"
       "keldrave: cannot write tex/DOOR.png: " +
           std::string(std::strerror(EIO)) +
           "\n"
           "keldrave: 2 PNG files were written in tex/ before the stop\n"
           "keldrave: tex/DOOR.png is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      {"a close that fails: the file is not counted",
       [](MemoryFileSystem& fs) { fs.faults("tex/DOOR.png").close = EIO; }, false, EIO, "0006:0110",
       "keldrave: cannot close tex/DOOR.png: " + std::string(std::strerror(EIO)) +
           "\n"
           "keldrave: 2 PNG files were written in tex/ before the stop\n"
           "keldrave: tex/DOOR.png is incomplete; WALLLIST.DAT and PATCINDX.DAT are complete\n"},
      {"a name that cannot be created",
       [](MemoryFileSystem& fs) {
         fs.after_create = [&fs](const std::string& name) {
           if (name.ends_with("CO%4E.png")) fs.make_directory("tex/DOOR.png");
         };
       },
       false, EISDIR, "0006:00F0",
       "keldrave: cannot create DOOR.png in /home/doomer/wads/tex: there is a folder of that name\n"
       "keldrave: 2 PNG files were written in tex/ before the stop\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are complete\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    MemoryConsole console;
    console.error_terminal = c.terminal;
    fs.put("DOOM.WAD", known_wad());
    fs.make_directory("tex");
    c.arrange(fs);
    const RunOutcome outcome = run_in_memory(fs, console, {"-p", "tex"});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(outcome.out.ends_with(report(c.status, c.report))) << lines(outcome.out);
    EXPECT_EQ(outcome.err, on_system(c.err));
  }
}

// Ctrl-C at every moment of an export: a PNG file whose mark, its last
// write, went out is whole, and counted as written, whatever the stop
// comes at after (the close, the next file); one not whole is said to be
// incomplete.
TEST(PngExport, AnInterruptCountsEveryWholeFileAndNamesThePartialOne) {
  const Bytes wad = gallery_wad({{"B", 2, 2, {0}}, {"A", 2, 2, {0}}}, {{"P1", picture_of({"ab", "cd"})}});
  MemoryFileSystem whole;
  whole.put("DOOM.WAD", wad);
  MemoryConsole counting;
  ASSERT_EQ(run_in_memory(whole, counting, {"-p", "tex"}).status, 0);
  const std::string stopped = "keldrave: interrupted\n";
  std::vector<std::string> words;  // after the stop, each once, in the order they come
  for (size_t looks = 0; looks < counting.looks; ++looks) {
    SCOPED_TRACE(looks);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", wad);
    MemoryConsole console;
    console.interrupt_after_looks = looks;
    const RunOutcome outcome = run_in_memory(fs, console, {"-p", "tex"});
    ASSERT_EQ(outcome.status, kInterruptStatus);
    const size_t stop = outcome.err.find(stopped);
    ASSERT_NE(stop, std::string::npos) << outcome.err;
    const std::string after = outcome.err.substr(stop + stopped.size());
    if (after.find("PNG") == std::string::npos) continue;  // the export had not begun
    size_t whole_files = 0;
    for (const std::string name : {"tex/A.png", "tex/B.png"}) {
      if (!fs.exists(name)) continue;
      const bool is_whole = fs.contents(name) == whole.contents(name);
      if (is_whole) ++whole_files;
      EXPECT_EQ(after.find(on_system(name) + " is incomplete") != std::string::npos, !is_whole) << after;
    }
    EXPECT_TRUE(after.starts_with("keldrave: " + std::to_string(whole_files) + " PNG file")) << after;
    if (words.empty() || words.back() != after) words.push_back(after);
  }
  const std::string index = "WALLLIST.DAT and PATCINDX.DAT are complete\n";
  EXPECT_EQ(words,
            (std::vector<std::string>{
                on_system("keldrave: 0 PNG files were written in tex/ before the stop\nkeldrave: " + index),
                on_system("keldrave: 0 PNG files were written in tex/ before the stop\n"
                          "keldrave: tex/A.png is incomplete; " +
                          index),
                on_system("keldrave: 1 PNG file was written in tex/ before the stop\nkeldrave: " + index),
                on_system("keldrave: 1 PNG file was written in tex/ before the stop\n"
                          "keldrave: tex/B.png is incomplete; " +
                          index),
                on_system("keldrave: 2 PNG files were written in tex/ before the stop\nkeldrave: " + index),
            }));
}

TEST(PngExport, OnATerminalStandardErrorCountsTheFilesOnOneLine) {
  MemoryFileSystem fs;
  MemoryConsole console;
  console.error_terminal = true;
  fs.put("DOOM.WAD", gallery_wad({{"B", 2, 2, {0}}, {"A", 2, 2, {0}}}, {{"P1", picture_of({"ab", "cd"})}}));
  const RunOutcome outcome = run_in_memory(fs, console, {"-p", "tex", "-g", "page.html"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err,
            on_system("keldrave: made the folder tex\n"
                      "\rkeldrave: writing PNG files: 1 of 2\rkeldrave: writing PNG files: 2 of 2\n"
                      "keldrave: 2 PNG files in tex/\n"));
  // Standard output a terminal, standard error not: no count.
  MemoryConsole output_only;
  output_only.terminal = true;
  EXPECT_EQ(run_in_memory(fs, output_only, {"-p", "new"}).err,
            on_system("keldrave: made the folder new\nkeldrave: 2 PNG files in new/\n"));
}

TEST(PngExport, TheFolderIsHeldAndLockedAsTheOutputFolderIsAndOnceWhenItIsThatOne) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* locked_elsewhere;  // null: none
    int status;
    std::string err;
    std::string file;  // a file written
  } cases[] = {
      {"the output folder",
       {"-o", "out", "-p", "out"},
       nullptr,
       0,
       "keldrave: made the folder out\nkeldrave: 1 PNG file in out/\n",
       "out/A.png"},
      {"the current folder", {"-p", "."}, nullptr, 0, "keldrave: 1 PNG file in ./\n", "A.png"},
      {"a folder another run holds",
       {"-p", "tex"},
       "tex",
       EWOULDBLOCK,
       "keldrave: another keldrave run is writing in tex; one run at a time writes in a folder\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("DOOM.WAD", gallery_wad({{"A", 2, 2, {0}}}, {{"P1", picture_of({"ab", "cd"})}}));
    if (c.locked_elsewhere != nullptr) {
      fs.make_directory(c.locked_elsewhere);
      fs.lock_elsewhere(c.locked_elsewhere);
    }
    const RunOutcome outcome = run_in_memory(fs, c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, on_system(c.err));
    if (c.status == 0) {
      EXPECT_TRUE(decoded_png(fs.contents(c.file)));
      EXPECT_EQ(fs.open_handles(), 0u);
    } else {
      EXPECT_EQ(outcome.out, report(c.status, "0001:00F0"));
      EXPECT_EQ(fs.names(), std::vector<std::string>{"DOOM.WAD"});
    }
  }
}

TEST(PngExport, TheLimitOfWorkEndsTheFilesAndSaysWhere) {
  // The first texture's pixels take almost all the work of a small WAD's
  // page; the second is not drawn.
  MemoryFileSystem fs;
  fs.put("DOOM.WAD",
         gallery_wad({{"BIG", 4096, 4095, {0}}, {"SMALL", 64, 64, {0}}}, {{"P1", picture_of({"ab", "cd"})}}));
  const RunOutcome outcome = run_in_memory(fs, {"-p", "tex"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(
      outcome.err,
      on_system("keldrave: made the folder tex\n"
                "keldrave: warning: the PNG files end after 1 of 2 textures, with tex/BIG.png: the rest "
                "would take more work than this WAD's size allows\n"
                "keldrave: 1 PNG file in tex/\n"));
  EXPECT_TRUE(fs.exists("tex/BIG.png"));
  EXPECT_FALSE(fs.exists("tex/SMALL.png"));
}

}  // namespace
}  // namespace keldrave
