// The gallery page of the built keldrave: as in memory, refused over the WAD
// or an output, bounded in work and memory, opened in a browser, and its
// images opened by PIL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/check_cases.h"
#include "testing/expectations.h"
#include "testing/gallery_page.h"
#include "testing/memory_file_system.h"
#include "testing/process.h"
#include "testing/process_expectations.h"
#include "testing/program_under_test.h"
#include "testing/run_in_memory.h"
#include "testing/scratch.h"
#include "testing/wad_builder.h"

namespace keldrave::e2e {
namespace {

namespace fs = std::filesystem;

// Textures whose every pixel the tests know: one patch; two that overlap,
// the later partly transparent; posts with a gap; and a texture whose first
// patch has no lump, which the page marks.
struct KnownTexture {
  TextureDef definition;
  std::vector<std::string> rows;
};

const std::vector<KnownTexture>& known_textures() {
  static const std::vector<KnownTexture> textures = {
      {{"ONE", 3, 2, {0}}, {"abc", "def"}},
      {{"OVER", 4, 3, {1, 2}, {{0, 0}, {2, 1}}}, {"ggg.", "ggoo", "gggo"}},
      {{"GAP", 2, 4, {3}}, {"pp", "..", "pp", "p."}},
      {{"MISSING", 3, 2, {4, 0}, {{0, 0}, {0, 0}}}, {"abc", "def"}},
  };
  return textures;
}

Bytes known_wad() {
  std::vector<TextureDef> definitions;
  for (const KnownTexture& texture : known_textures()) definitions.push_back(texture.definition);
  return gallery_wad(definitions, {{"P1", picture_of({"abc", "def"})},
                                   {"P2", picture_of({"ggg", "ggg", "ggg"})},
                                   {"P3", picture_of({"oo", ".o"})},
                                   {"P4", picture_of({"pp", "..", "pp", "p."})},
                                   {"GONE", std::nullopt}});
}

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Keldrave, TheGalleryPageIsTheOneOfARunInMemory) {
  Scratch dir;
  dir.write("DOOM.WAD", known_wad());
  Result result = run_keldrave(dir.path(), {"--gallery", "g.html"}, kLimited);
  MemoryFileSystem memory;
  memory.put("DOOM.WAD", known_wad());
  RunOutcome expected = run_in_memory(memory, {"--gallery", "g.html"});
  EXPECT_EQ(result.status, expected.status);
  EXPECT_EQ(result.out, expected.out);
  expect_words(result.err, expected.err, dir.path());
  for (const char* index : {"WALLLIST.DAT", "PATCINDX.DAT"})
    EXPECT_EQ(dir.read(index), memory.contents(index));
  // The images, decoded; a build without zlib encodes them otherwise.
  GalleryPage page = read_gallery_page(text_of(dir.read("g.html")));
  GalleryPage page_in_memory = read_gallery_page(text_of(memory.contents("g.html")));
  EXPECT_EQ(page.summary, page_in_memory.summary);
  ASSERT_EQ(page.figures.size(), page_in_memory.figures.size());
  for (size_t i = 0; i < page.figures.size(); ++i) {
    EXPECT_EQ(page.figures[i].name, page_in_memory.figures[i].name);
    EXPECT_EQ(page.figures[i].marks, page_in_memory.figures[i].marks);
    EXPECT_EQ(page.figures[i].image, page_in_memory.figures[i].image);
  }
}

TEST(Keldrave, AGalleryOverTheWadOrAnOutputIsRefusedUnderAnyOfItsNames) {
  const std::string kLinkReport = "Runtime error 0" + std::to_string(kLinkRefused) + " at 0001:00D0.\r\n";
  struct Case {
    const char* what;
    std::string gallery;
    const char* link_target;  // gallery is a symbolic link to this
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"another spelling of the WAD", "./DOOM.WAD", nullptr, 26, "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: cannot create DOOM.WAD in {dir}: it is the WAD being read\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"a link to the WAD", "link.html", "DOOM.WAD", 26, "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: link.html is a symbolic link; keldrave writes only ordinary files\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      {"an output that does not exist yet, through a folder", "sub/../WALLLIST.DAT", nullptr, 26,
       "Runtime error 026 at 0006:0010.\r\n",
       "keldrave: cannot create WALLLIST.DAT in {dir}/sub/..: it is WALLLIST.DAT, which this run writes\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
      // The link names no file until the run has made WALLLIST.DAT: it is
      // refused as a link, before anything is written.
      {"a link to an output that does not exist yet", "late.html", "WALLLIST.DAT", kLinkRefused, kLinkReport,
       "keldrave: late.html is a symbolic link; keldrave writes only ordinary files\n"
       "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A link to no file is no file at all to Wine: see kWineFollowsLinks.
    if (kUnderWine && c.status == kLinkRefused) continue;
    Scratch dir;
    dir.write("DOOM.WAD", small_wad());
    fs::create_directory(dir.path() / "sub");
    if (c.link_target) fs::create_symlink(c.link_target, dir.path() / c.gallery);
    Result result = run_keldrave(dir.path(), {"--gallery", c.gallery});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    expect_words(result.err, c.err, dir.path());
    EXPECT_EQ(dir.read("DOOM.WAD"), small_wad());
    EXPECT_FALSE(fs::exists(dir.path() / "WALLLIST.DAT"));
  }
}

TEST(Keldrave, AGalleryThatCannotBeCreatedIsRefusedBeforeAnythingIsWritten) {
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  Result result = run_keldrave(dir.path(), {"-g", "missing/g.html"});
  const int path_not_found = kUnderWine ? 3 : ENOENT;
  EXPECT_EQ(result.status, path_not_found);
  EXPECT_EQ(result.out, "Runtime error 00" + std::to_string(path_not_found) + " at 0001:00D0.\r\n");
  expect_words(result.err,
               "keldrave: cannot create g.html: there is no folder {dir}/missing\n"
               "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n",
               dir.path());
  EXPECT_EQ(dir.files(), (std::set<std::string>{"DOOM.WAD"}));
}

TEST(Keldrave, AGalleryNamedAfterAnotherWadLeavesItIntact) {
  // A folder holding DOOM.WAD and mymap.wad: "-g mymap.wad", meant as the
  // gallery of mymap.wad.
  Scratch dir;
  dir.write("DOOM.WAD", small_wad());
  const Bytes mymap = game_wad({{{"M"}}, std::nullopt, {"P1"}, {"P1"}, {}}).build();
  dir.write("mymap.wad", mymap);
  Result result = run_keldrave(dir.path(), {"-g", "mymap.wad"});
  EXPECT_EQ(result.status, 26);
  EXPECT_EQ(result.out, "Runtime error 026 at 0006:0010.\r\n");
  expect_words(
      result.err,
      "keldrave: no WAD was named, and -g took mymap.wad as the page's name; did you mean keldrave -g "
      "page.html mymap.wad?\n"
      "keldrave: WALLLIST.DAT and PATCINDX.DAT are untouched\n",
      dir.path());
  EXPECT_EQ(dir.read("mymap.wad"), mymap);
  EXPECT_EQ(dir.files(), (std::set<std::string>{"DOOM.WAD", "mymap.wad"}));
  // A page written there before is written over.
  ASSERT_EQ(run_keldrave(dir.path(), {"-g", "page.html"}).status, 0);
  EXPECT_EQ(run_keldrave(dir.path(), {"-g", "page.html"}).status, 0);
}

TEST(Keldrave, OneRunAtATimeWritesAPage) {
  // The first run holds its page, blocked on a pipe that is not read; the
  // others write their index into folders of their own.
  Scratch dir;
  dir.write("DOOM.WAD",
            game_wad({std::vector<TextureDef>(10000, TextureDef{"T"}), std::nullopt, {}, {}, {}}).build());
  dir.write("SMALL.WAD", small_wad());
  for (const char* folder : {"first", "second", "third"}) fs::create_directory(dir.path() / folder);
  int out[2] = {}, err[2] = {};
  pid_t first = start(dir.path(), {"-o", "first", "-g", "same.html"}, out, err, 4096);
  ASSERT_TRUE(wait_until_full(out[0]));
  Result second = run_keldrave(dir.path(), {"-o", "second", "-g", "same.html", "SMALL.WAD"});
  const int kBusy = kUnderWine ? 170 : EWOULDBLOCK;  // ERROR_BUSY
  EXPECT_EQ(second.status, kBusy);
  EXPECT_EQ(second.out,
            kUnderWine ? "Runtime error 170 at 0001:00D0.\r\n" : "Runtime error 011 at 0001:00D0.\r\n");
  expect_words(second.err,
               "keldrave: another keldrave run is writing same.html; one run at a time writes a page\n"
               "keldrave: second/WALLLIST.DAT and second/PATCINDX.DAT are untouched\n",
               dir.path());
  EXPECT_TRUE(fs::is_empty(dir.path() / "second"));
  // A page into the folder that the first run holds is refused as that
  // folder is; another page beside the first run's goes on.
  Result into = run_keldrave(dir.path(), {"-o", "second", "-g", "first/WALLLIST.DAT", "SMALL.WAD"});
  EXPECT_EQ(into.status, kBusy);
  expect_words(into.err,
               "keldrave: another keldrave run is writing in first; one run at a time writes in a folder\n"
               "keldrave: second/WALLLIST.DAT and second/PATCINDX.DAT are untouched\n",
               dir.path());
  EXPECT_EQ(run_keldrave(dir.path(), {"-o", "third", "-g", "other.html", "SMALL.WAD"}).status, 0);
  kill(first, SIGKILL);
  EXPECT_EQ(wait_status(first), 1000 + SIGKILL);
  for (int fd : {out[0], err[0]}) close(fd);
  // The page that the killed run made, empty, is written by the next.
  EXPECT_EQ(run_keldrave(dir.path(), {"-o", "second", "-g", "same.html", "SMALL.WAD"}).status, 0);
}

TEST(Keldrave, AGalleryOfManyLargeTexturesEndsSoonInBoundedMemory) {
  if (kUnderQemu) {
    GTEST_SKIP() << "under qemu, a page drawn to its limit of work (some 64 million pixels, encoded without "
                    "zlib in a cross build) takes minutes: this machine's builds test the limit";
  }
  // 200,000 textures of 4,096 by 4,096 pixels in a WAD of 800 KB: the page
  // draws as many as its limit of work allows, in the memory of one. The
  // checks check their one definition once: each entry costs a constant.
  constexpr int32_t kTextures = 200000;
  Bytes lump;
  put32(lump, kTextures);
  for (int32_t i = 0; i < kTextures; ++i) put32(lump, 4 + 4 * kTextures);
  Bytes definition = texture_lump({{"HUGE", 4096, 4096, {0}}});
  lump.insert(lump.end(), definition.begin() + 8, definition.end());
  Bytes wad = WadBuilder()
                  .lump("TEXTURE1", lump)
                  .lump("PNAMES", pnames_lump({"P1"}))
                  .marker("P_START")
                  .lump("P1", picture_of({"ab", "cd"}))
                  .build();
  Scratch dir;
  dir.write("DOOM.WAD", wad);
  Result result = run_keldrave(dir.path(), {"--gallery", "g.html"}, kLimited);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string html = text_of(dir.read("g.html"));
  EXPECT_TRUE(html.ends_with("</html>\n"));
  GalleryPage page = read_gallery_page(html);
  EXPECT_EQ(
      page.summary,
      "200000 wall textures, in the order of WALLLIST.DAT; 1 marked for what is wrong with them (outlined "
      "in red). The page ends after 1 of them: the other 199999 would pass its limit of drawing work.");
  EXPECT_EQ(result.err,
            "keldrave: warning: g.html shows 0 of 200000 textures: the rest would take more work than this "
            "WAD's size allows\n");
}

TEST(Keldrave, OfAPatchLumpLargerThanAnyPictureOnlyItsStartIsRead) {
  // A sparse file: P1's lump of 80 MiB, its picture in its first bytes.
  constexpr int32_t kLumpBytes = 80 << 20;
  WadBuilder builder = WadBuilder()
                           .lump("PLAYPAL", playpal_lump())
                           .lump("TEXTURE1", texture_lump({{"T", 2, 2, {0}}}))
                           .lump("PNAMES", pnames_lump({"P1"}))
                           .marker("P_START")
                           .lump("P1", picture_of({"ab", "cd"}))
                           .directory_first();
  Bytes wad = builder.build();
  const size_t p1_size_at = 12 + 16 * 4 + 4;  // entry 4's size
  std::copy_n(std::array<uint8_t, 4>{0, 0, 0x00, 0x05}.begin(), 4, wad.begin() + p1_size_at);
  Scratch dir;
  dir.write("DOOM.WAD", wad);
  fs::resize_file(dir.path() / "DOOM.WAD", static_cast<uintmax_t>(builder.offset_of(4)) + kLumpBytes);
  Result result = run_keldrave(dir.path(), {"--gallery", "g.html"}, kLimited);
  ASSERT_EQ(result.status, 0) << result.err;
  GalleryPage page = read_gallery_page(text_of(dir.read("g.html")));
  ASSERT_EQ(page.figures.size(), 1u);
  ASSERT_TRUE(page.figures[0].image);
  EXPECT_EQ(rows_of(*page.figures[0].image), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(
      page.figures[0].marks,
      std::vector<std::string>{"the lump of patch P1 (offset " + std::to_string(builder.offset_of(4)) +
                               ", size 83886080) is larger than any picture; only its first 67108864 bytes "
                               "are read"});
}

// Where a program is on the PATH; empty when it is not there.
std::string program_on_path(const std::string& name) {
  const char* folders = std::getenv("PATH");
  const std::string path = folders != nullptr ? folders : "";
  for (size_t at = 0; at <= path.size();) {
    size_t end = std::min(path.find(':', at), path.size());
    fs::path candidate = fs::path(path.substr(at, end - at)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = end + 1;
  }
  return {};
}

// Run in the page once it has loaded: each image drawn to a canvas and read
// back, pixel by pixel in hexadecimal; whether the first "save PNG" link,
// clicked, holds its image's PNG, and the file name it gives; the width of
// the first image after "2x"; the textures left after filtering by "GA".
constexpr char kPageCheck[] = R"(<script>
window.addEventListener('load', () => {
  const lines = [];
  for (const img of document.querySelectorAll('img[data-texture]')) {
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(img, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    lines.push([img.dataset.texture, img.complete, img.naturalWidth + 'x' + img.naturalHeight,
                img.getAttribute('width') + 'x' + img.getAttribute('height'),
                Array.from(pixels, (b) => b.toString(16).padStart(2, '0')).join('')].join(' '));
  }
  const save = document.querySelector('a.save');
  save.addEventListener('click', (event) => event.preventDefault());
  save.click();
  lines.push('save ' + (save.href === save.closest('figure').querySelector('img').src) + ' ' + save.download);
  document.querySelector('button[data-zoom="2"]').click();
  lines.push('zoom ' + document.querySelector('img').getBoundingClientRect().width);
  const filter = document.getElementById('filter');
  filter.value = 'GA';
  filter.dispatchEvent(new Event('input'));
  lines.push('filtered ' + [...document.querySelectorAll('main figure')].filter((f) => !f.hidden).map((f) => f.dataset.name).join(','));
  report(lines);
});
</script>
)";

std::string hex_of(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    std::array<char, 3> digits{};
    std::snprintf(digits.data(), digits.size(), "%02x", byte);
    text += digits.data();
  }
  return text;
}

// What a check script appended to a page gives report() at its end: the
// lines it leaves in a <pre id="check">, read back from the page's DOM.
constexpr std::string_view kReport = R"(<script>
function report(lines) {
  const result = document.createElement('pre');
  result.id = 'check';
  result.textContent = lines.join('\n');
  document.body.append(result);
}
</script>
)";

// The lines that a page, opened with a check script appended, reports,
// once it has loaded.
std::vector<std::string> lines_in_chromium(const std::string& chromium, const Scratch& dir,
                                           const std::string& page, const char* check) {
  Bytes bytes = dir.read(page);
  bytes.insert(bytes.end(), kReport.begin(), kReport.end());
  bytes.insert(bytes.end(), check, check + std::strlen(check));
  dir.write("check.html", bytes);
  const std::string command = "timeout 120 " + chromium +
                              " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
                              "--disable-background-networking --disable-component-update --disable-sync "
                              "--virtual-time-budget=10000 --user-data-dir=" +
                              (dir.path() / "profile").string() + " --dump-dom file://" +
                              (dir.path() / "check.html").string() + " 2>/dev/null";
  FILE* browser = popen(command.c_str(), "r");
  if (browser == nullptr) return {};
  std::string dom;
  std::array<char, 65536> chunk{};
  for (size_t n = 0; (n = std::fread(chunk.data(), 1, chunk.size(), browser)) > 0;)
    dom.append(chunk.data(), n);
  EXPECT_EQ(pclose(browser), 0);
  size_t start = dom.find("<pre id=\"check\">");
  if (start == std::string::npos) {
    ADD_FAILURE() << dom.substr(0, 2000);
    return {};
  }
  start += std::strlen("<pre id=\"check\">");
  std::istringstream text(dom.substr(start, dom.find("</pre>", start) - start));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::string chromium_or_skip_reason() {
  return "chromium is not installed (Debian's chromium; scripts/test installs it): the page is not "
         "opened in a browser";
}

TEST(Keldrave, TheGalleryPageInChromium) {
  const std::string chromium = program_on_path("chromium");
  if (chromium.empty()) GTEST_SKIP() << chromium_or_skip_reason();
  Scratch dir;
  dir.write("DOOM.WAD", known_wad());
  ASSERT_EQ(run_keldrave(dir.path(), {"--gallery", "g.html"}).status, 0);
  const std::vector<std::string> lines = lines_in_chromium(chromium, dir, "g.html", kPageCheck);

  // Every image loaded at its size, each pixel of its expected colour.
  std::map<std::string, std::string> shown;
  for (const std::string& line : lines) {
    size_t blank = line.find(' ');
    shown[line.substr(0, blank)] = line.substr(blank + 1);
  }
  for (const KnownTexture& texture : known_textures()) {
    SCOPED_TRACE(texture.definition.name);
    const Image expected = image_of(texture.rows);
    const std::string size = std::to_string(expected.width) + "x" + std::to_string(expected.height);
    std::istringstream words(shown[texture.definition.name]);
    std::string complete, natural_size, attribute_size, pixels;
    words >> complete >> natural_size >> attribute_size >> pixels;
    EXPECT_EQ(complete, "true");
    EXPECT_EQ(natural_size, size);
    EXPECT_EQ(attribute_size, size);
    EXPECT_EQ(pixels, hex_of(expected.rgba));
  }
  EXPECT_EQ(shown["save"], "true GAP.png");
  // Zoom 2x doubles the 2 pixels of the first image, GAP's; "GA", typed as the page shows the name, leaves
  // GAP.
  EXPECT_EQ(shown["zoom"], "4");
  EXPECT_EQ(shown["filtered"], "gap");
}

// Run in the page once it has loaded: what the filter shows for each of its
// words, and the count it gives; the filter a count of the head sets; and
// the columns over MEDUSA's image, hidden, then switched on at zoom 2: the
// first span's place and width beside the image, in CSS pixels.
constexpr char kChecksCheck[] = R"(<script>
window.addEventListener('load', () => {
  const lines = [];
  const filter = document.getElementById('filter');
  const shown = () => [...document.querySelectorAll('main figure')].filter((f) => !f.hidden)
                          .map((f) => f.dataset.name).join(',');
  lines.push('all|' + shown() + '|' + document.getElementById('shown').textContent);
  for (const words of ['is:medusa', 'IS:HOLE', 'patch:p2', 'patch:P1', 'is:stops', 'is:marked', 'is:hole ho',
                       'is:nothing']) {
    filter.value = words;
    filter.dispatchEvent(new Event('input'));
    lines.push(words + '|' + shown() + '|' + document.getElementById('shown').textContent);
  }
  document.querySelector('#kinds button[data-filter="is:medusa"]').click();
  lines.push('button|' + filter.value + '|' + shown());
  const overlay = document.querySelector('figure[data-name="medusa"] .overlay');
  lines.push('hidden|' + getComputedStyle(overlay).display);
  document.querySelector('button[data-zoom="2"]').click();
  const box = document.getElementById('columns');
  box.click();
  const image = document.querySelector('figure[data-name="medusa"] img').getBoundingClientRect();
  const span = overlay.querySelector('span').getBoundingClientRect();
  lines.push('shown|' + getComputedStyle(overlay).display + '|' + (span.left - image.left) + ' ' + span.width +
             ' ' + span.height + ' ' + image.height + '|' + getComputedStyle(overlay.querySelector('span')).backgroundColor);
  report(lines);
});
</script>
)";

// Run in a page of a PWAD over its IWAD: what the filter shows for each of
// its words, and each figure's outline.
constexpr char kIwadCheck[] = R"(<script>
window.addEventListener('load', () => {
  const lines = [];
  const filter = document.getElementById('filter');
  const figures = [...document.querySelectorAll('main figure')];
  const shown = () => figures.filter((f) => !f.hidden).map((f) => f.dataset.name).join(',');
  for (const words of ['patch:wall1', 'patch:WALL1', 'patch:p1', 'is:stops', 'is:marked']) {
    filter.value = words;
    filter.dispatchEvent(new Event('input'));
    lines.push(words + '|' + shown() + '|' + document.getElementById('shown').textContent);
  }
  for (const figure of figures) {
    const style = getComputedStyle(figure);
    lines.push('outline|' + figure.dataset.name + '|' + style.outlineStyle + ' ' + style.outlineColor);
  }
  report(lines);
});
</script>
)";

TEST(Keldrave, ThePagesFilterAndColumnsInChromium) {
  const std::string chromium = program_on_path("chromium");
  if (chromium.empty()) GTEST_SKIP() << chromium_or_skip_reason();
  Scratch dir;
  dir.write("DOOM.WAD", rules_wad());
  ASSERT_EQ(run_keldrave(dir.path(), {"--gallery", "g.html"}).status, 0);
  std::vector<std::string> got = lines_in_chromium(chromium, dir, "g.html", kChecksCheck);
  EXPECT_EQ(got, (std::vector<std::string>{
                     "all|broken,first,holey,medusa|all 4 shown",
                     "is:medusa|medusa|1 of 4 shown",
                     "IS:HOLE|broken,holey|2 of 4 shown",
                     "patch:p2|medusa|1 of 4 shown",
                     "patch:P1|first,holey,medusa|3 of 4 shown",
                     "is:stops|broken|1 of 4 shown",
                     "is:marked|broken|1 of 4 shown",
                     "is:hole ho|holey|1 of 4 shown",
                     "is:nothing||0 of 4 shown",
                     "button|is:medusa|medusa",
                     "hidden|none",
                     "shown|block|62 2 256 256|rgb(255, 48, 255)",
                 }));

  // A PWAD over its IWAD: FROMIWAD's patch WALL1 is drawn from the IWAD,
  // and found by its own name; the index draws STOPS from P1 of the WAD's
  // first PNAMES, unmarked, where the game takes Q9 of its last, which has
  // no lump: the game stops there, and the page says so all the same.
  dir.write("doom2.wad", WadBuilder()
                             .lump("PLAYPAL", playpal_lump())
                             .lump("TEXTURE1", texture_lump({{"BASE", 2, 2, {0}}}))
                             .lump("PNAMES", pnames_lump({"WALL1"}))
                             .marker("P_START")
                             .lump("WALL1", picture_of({"ab", "cd"}))
                             .marker("P_END")
                             .build());
  dir.write("mytex.wad", WadBuilder()
                             .lump("TEXTURE1", texture_lump({{"FROMIWAD", 2, 2, {0}}, {"STOPS", 2, 2, {1}}}))
                             .lump("PNAMES", pnames_lump({"WALL1", "P1"}))
                             .marker("P_START")
                             .lump("P1", picture_of({"pq", "qp"}))
                             .marker("P_END")
                             .lump("PNAMES", pnames_lump({"WALL1", "Q9"}))
                             .build());
  ASSERT_EQ(run_keldrave(dir.path(), {"--iwad", "doom2.wad", "mytex.wad", "-g", "i.html"}).status, 0);
  got = lines_in_chromium(chromium, dir, "i.html", kIwadCheck);
  EXPECT_EQ(got, (std::vector<std::string>{
                     "patch:wall1|fromiwad|1 of 2 shown",
                     "patch:WALL1|fromiwad|1 of 2 shown",
                     "patch:p1|stops|1 of 2 shown",
                     "is:stops|stops|1 of 2 shown",
                     "is:marked||0 of 2 shown",
                     "outline|fromiwad|none rgb(221, 221, 221)",
                     "outline|stops|dashed rgb(208, 64, 64)",
                 }));
}

// Run in the page once it has loaded: whether the filter shows its whole
// placeholder (as a value, which takes the same font); then, at zoom 2 with
// the columns on, each span over T's and U's images (its kind, title, place beside
// the image and size in CSS pixels, colour) and the count of pairs of spans
// of two kinds that share a pixel.
constexpr char kOverlayCheck[] = R"(<script>
window.addEventListener('load', () => {
  const lines = [];
  const filter = document.getElementById('filter');
  const placeholder = filter.placeholder;
  filter.value = placeholder;
  lines.push('placeholder|' + placeholder + '|' + (filter.scrollWidth <= filter.clientWidth));
  filter.value = '';
  document.querySelector('button[data-zoom="2"]').click();
  document.getElementById('columns').click();
  let shared = 0;
  for (const name of ['t', 'u']) {
  const image = document.querySelector(`figure[data-name="${name}"] img`).getBoundingClientRect();
  const spans = [...document.querySelectorAll(`figure[data-name="${name}"] .overlay span`)];
  const boxes = spans.map((span) => span.getBoundingClientRect());
  spans.forEach((span, i) => lines.push(name + '|' + span.className + '|' + span.title + '|' +
      [boxes[i].left - image.left, boxes[i].top - image.top, boxes[i].width, boxes[i].height].join(' ') + '|' +
      getComputedStyle(span).backgroundColor));
  for (let i = 0; i < boxes.length; ++i) {
    for (let j = i + 1; j < boxes.length; ++j) {
      const a = boxes[i], b = boxes[j];
      if (spans[i].className !== spans[j].className && a.left < b.right && b.left < a.right &&
          a.top < b.bottom && b.top < a.bottom) ++shared;
    }
  }
  }
  lines.push('sharing a pixel|' + shared);
  report(lines);
});
</script>
)";

// Two kinds over the same columns: a band each, side by side in height, so
// that no pixel takes both tints; each kind's run of columns one span.
TEST(Keldrave, ThePagesColumnsOfTwoKindsNeverShareAPixelInChromium) {
  const std::string chromium = program_on_path("chromium");
  if (chromium.empty()) GTEST_SKIP() << chromium_or_skip_reason();
  Scratch dir;
  dir.write("DOOM.WAD", wad_of({"a post from above the top edge",
                                {texture("T", 64, 128, {1, 2}, {{0, 0}, {0, -10}}),
                                 texture("U", 64, 127, {1, 3}, {{0, 0}, {16, -10}})},
                                {{"P1", solid(64)}, {"P2", solid(64)}, {"P3", solid(16)}},
                                ""}));
  ASSERT_EQ(run_keldrave(dir.path(), {"--gallery", "g.html"}).status, 0);
  const std::vector<std::string> got = lines_in_chromium(chromium, dir, "g.html", kOverlayCheck);
  const std::string placeholder =
      "Filter: name, patch:NAME, is:KIND, is:stops, is:marked, is:used, is:needed, is:unused, is:unknown, "
      "map:NAME";
  EXPECT_EQ(got, (std::vector<std::string>{
                     "placeholder|" + placeholder + "|true",
                     "t|k-medusa|medusa: columns 0 to 63|0 0 128 128|rgb(255, 48, 255)",
                     "t|k-post-shift|post-shift: columns 0 to 63|0 128 128 128|rgb(255, 140, 0)",
                     "u|k-medusa|medusa: columns 16 to 31|32 0 32 126|rgb(255, 48, 255)",
                     "u|k-post-shift|post-shift: columns 16 to 31|32 126 32 128|rgb(255, 140, 0)",
                     "sharing a pixel|0",
                 }));
}

// Each image of a page opened by PIL: per line its texture's name, PIL's
// mode, the palette in hexadecimal, the transparent index ("none" without
// one), the Software text and the pixels' values in hexadecimal.
constexpr char kPilCheck[] = R"py(
import base64, io, re, sys
from PIL import Image
page = open(sys.argv[1], encoding="utf-8").read()
for name, data in re.findall(r'<img data-texture="([^"]*)"[^>]*src="data:image/png;base64,([^"]*)"', page):
    image = Image.open(io.BytesIO(base64.b64decode(data)))
    image.load()
    palette = image.palette.tobytes().hex() if image.palette else "none"
    print(name, image.mode, palette, image.info.get("transparency", "none"), image.info.get("Software"),
          bytes(image.getdata()).hex() if image.mode == "P" else "rgba")
)py";

TEST(Keldrave, TheGalleryPagesImagesKeepTheirPaletteIndicesInPil) {
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) {
    GTEST_SKIP()
        << "Python's PIL is not installed (Debian's python3-pil): the page's images are not opened by it";
  }
  Scratch dir;
  dir.write("DOOM.WAD", known_wad());
  ASSERT_EQ(run_keldrave(dir.path(), {"--gallery", "g.html"}).status, 0);
  dir.write("check.py", Bytes(kPilCheck, kPilCheck + std::strlen(kPilCheck)));
  const std::string command =
      "/usr/bin/python3 " + (dir.path() / "check.py").string() + " " + (dir.path() / "g.html").string();
  FILE* python = popen(command.c_str(), "r");
  ASSERT_NE(python, nullptr);
  std::string out;
  std::array<char, 4096> chunk{};
  for (size_t n = 0; (n = std::fread(chunk.data(), 1, chunk.size(), python)) > 0;)
    out.append(chunk.data(), n);
  EXPECT_EQ(pclose(python), 0);

  std::map<std::string, std::string> opened;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t blank = line.find(' ');
    opened[line.substr(0, blank)] = line.substr(blank + 1);
  }
  // Each pixel its palette index: a letter its code; a transparent pixel the
  // last index that none of the texture's opaque pixels uses, 255 here. The
  // palette is the page's, that index's colour too.
  EXPECT_EQ(opened.size(), known_textures().size());
  for (const KnownTexture& texture : known_textures()) {
    SCOPED_TRACE(texture.definition.name);
    std::string indices;
    bool transparent = false;
    for (const std::string& row : texture.rows) {
      for (char c : row) {
        transparent = transparent || c == '.';
        indices += c == '.' ? '\xFF' : c;
      }
    }
    EXPECT_EQ(opened[texture.definition.name],
              "P " + hex_of(playpal_lump()) + " " + (transparent ? "255" : "none") +
                  " keldrave " KELDRAVE_VERSION "         " + hex_of(Bytes(indices.begin(), indices.end())));
  }
}

// The section of the flats and an animation's frames, as a browser shows
// them: per flat its name, whether its image loaded, its natural size and
// the colour of its first and last pixel; the caption of a frame; the line
// of the target.
constexpr char kFlatsCheck[] = R"(<script>
window.addEventListener('load', () => {
  const lines = document.getElementById('target').innerText.split('\n').map((line) => 'target|' + line);
  for (const img of document.querySelectorAll('#flats img')) {
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(img, 0, 0);
    const first = context.getImageData(0, 0, 1, 1).data;
    const last = context.getImageData(63, 63, 1, 1).data;
    lines.push([img.dataset.flat, img.complete, img.naturalWidth + 'x' + img.naturalHeight,
                first.slice(0, 3).join(','), last.slice(0, 3).join(','),
                img.closest('figure').querySelector('.animation')?.textContent ?? '-'].join('|'));
  }
  lines.push('BLODGR2|' + document.querySelector('figure[data-name="blodgr2"] .animation').textContent);
  lines.push('in main|' + document.querySelectorAll('main figure').length);
  report(lines);
});
</script>
)";

TEST(Keldrave, ThePagesFlatsAndAnAnimationsFramesInChromium) {
  const std::string chromium = program_on_path("chromium");
  if (chromium.empty()) GTEST_SKIP() << chromium_or_skip_reason();
  std::vector<TextureDef> textures;
  for (const char* name : {"BLODGR1", "BLODGR2", "BLODGR3", "BLODGR4"}) textures.push_back({name, 8, 8, {0}});
  Bytes last(4096, 3);
  last.back() = 200;
  WadBuilder wad;
  wad.lump("PLAYPAL", playpal_lump())
      .lump("TEXTURE1", texture_lump(textures))
      .lump("PNAMES", pnames_lump({"P"}))
      .marker("P_START")
      .lump("P", picture_of(std::vector<std::string>(8, "aaaaaaaa")))
      .marker("P_END")
      .marker("F_START")
      .lump("NUKAGE1", Bytes(4096, 1))
      .lump("NUKAGE2", Bytes(4096, 2))
      .lump("NUKAGE3", last)
      .marker("F_END");
  Scratch dir;
  dir.write("DOOM.WAD", wad.build());
  ASSERT_EQ(run_keldrave(dir.path(), {"--gallery", "g.html"}).status, 0);
  // The head: the target, then the kind the set has (it has no switch).
  const std::string target =
      "target|Checked for the game of 1994, game mode shareware: 3 entries in the range of flats, 2 "
      "animations and 0 switches set up.";
  const std::string switches =
      "target|switch-missing 38, on which the game stops or misbehaves: SW1BRCOM, SW2BRCOM, SW1BRN1, "
      "SW2BRN1, SW1BRN2, SW2BRN2, SW1BRNGN, SW2BRNGN and 30 more (SW1BRCOM switch texture SW1BRCOM is "
      "missing: the game stops as it starts (R_TextureNumForName: SW1BRCOM not found)).";
  // playpal_lump()'s colour i is (i, 255 - i, 7 i mod 256).
  EXPECT_EQ(lines_in_chromium(chromium, dir, "g.html", kFlatsCheck),
            (std::vector<std::string>{
                target,
                switches,
                "NUKAGE1|true|64x64|1,254,7|1,254,7|frame of NUKAGE1..NUKAGE3",
                "NUKAGE2|true|64x64|2,253,14|2,253,14|frame of NUKAGE1..NUKAGE3",
                "NUKAGE3|true|64x64|3,252,21|200,55,120|frame of NUKAGE1..NUKAGE3",
                "BLODGR2|frame of BLODGR1..BLODGR4",
                "in main|4",
            }));
}

// A WAD of 8 by 8 textures of one patch each, named so, with the flats
// FLAT1 and F_SKY1, for a map to be added to.
WadBuilder map_page_wad(const std::vector<std::string>& names) {
  std::vector<TextureDef> textures;
  textures.reserve(names.size());
  for (const std::string& name : names) textures.push_back({name, 8, 8, {0}});
  WadBuilder wad;
  wad.lump("PLAYPAL", playpal_lump())
      .lump("TEXTURE1", texture_lump(textures))
      .lump("PNAMES", pnames_lump({"P"}))
      .marker("P_START")
      .lump("P", picture_of(std::vector<std::string>(8, "aaaaaaaa")))
      .marker("P_END")
      .marker("F_START")
      .lump("FLAT1", Bytes(4096, 1))
      .lump("F_SKY1", Bytes(4096, 2))
      .marker("F_END");
  return wad;
}

// What the filter shows for each word of what the maps make of the
// textures, and a count of the maps' head line clicked.
constexpr char kMapsCheck[] = R"(<script>
window.addEventListener('load', () => {
  const lines = [];
  const filter = document.getElementById('filter');
  const shown = () => [...document.querySelectorAll('main figure')].filter((f) => !f.hidden)
                          .map((f) => f.dataset.name).join(',');
  for (const words of ['is:used', 'is:needed', 'is:unused', 'map:map01', 'MAP:MAP02', 'map:map02 is:needed']) {
    filter.value = words;
    filter.dispatchEvent(new Event('input'));
    lines.push(words + '|' + shown() + '|' + document.getElementById('shown').textContent);
  }
  document.querySelector('#maps button[data-filter="is:unused"]').click();
  lines.push('button|' + filter.value + '|' + shown());
  lines.push('uses|' + document.querySelector('figure[data-name="door"] .uses').textContent);
  report(lines);
});
</script>
)";

TEST(Keldrave, ThePagesFiltersOfWhatTheMapsUseInChromium) {
  const std::string chromium = program_on_path("chromium");
  if (chromium.empty()) GTEST_SKIP() << chromium_or_skip_reason();
  WadBuilder wad = map_page_wad({"WALL", "DOOR", "LONELY", "SKY1", "SKY3"});
  MapDef map;  // MAP01 names DOOR on a two-sided line, MAP02 WALL
  map.lines = {{0, 1, 0}};
  map.sides = {{"DOOR", "-", "-", 0}, {"DOOR", "-", "-", 0}};
  map.sectors = {{"FLAT1", "F_SKY1"}};
  add_map(wad, map);
  map.name = "MAP02";
  map.sides = {{"-", "WALL", "-", 0}, {"-", "-", "-", 0}};
  add_map(wad, map);
  Scratch dir;
  dir.write("DOOM.WAD", wad.build());
  ASSERT_EQ(run_keldrave(dir.path(), {"--gallery", "g.html"}).status, 0);
  EXPECT_EQ(lines_in_chromium(chromium, dir, "g.html", kMapsCheck),
            (std::vector<std::string>{
                "is:used|door,wall|2 of 5 shown",
                "is:needed|sky1,sky3|2 of 5 shown",
                "is:unused|lonely|1 of 5 shown",
                "map:map01|door|1 of 5 shown",
                "MAP:MAP02|wall|1 of 5 shown",
                "map:map02 is:needed||0 of 5 shown",
                "button|is:unused|lonely",
                "uses|used by MAP01 (2 sides, 2 two-sided)",
            }));
}

// Run in a page made with --compare: the figures it opens on, each image
// of REDRAWN (before, now, and its changed pixels) read back pixel by pixel
// as rows of the page's colours (PIL's palette of playpal_lump()), and at
// zoom 2 the width of the two and the box's place over the new one, with the
// switch on and off; then each filter word of the changes, and a count of
// the head clicked.
constexpr char kCompareCheck[] = R"(<script>
window.addEventListener('load', () => {
  const lines = [];
  const filter = document.getElementById('filter');
  const shown = () => [...document.querySelectorAll('main figure')].filter((f) => !f.hidden)
                          .map((f) => f.dataset.name).join(',');
  lines.push('opens|' + filter.value + '|' + shown());
  const pixels = (img) => {
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(img, 0, 0);
    return Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data,
                      (b) => b.toString(16).padStart(2, '0')).join('');
  };
  const figure = document.querySelector('figure[data-name="redrawn"]');
  const before = figure.querySelector('img.old');
  const now = figure.querySelector('img[data-texture]');
  const changed = figure.querySelector('img.changed-pixels');
  lines.push('before|' + pixels(before));
  lines.push('now|' + pixels(now));
  lines.push('changed|' + pixels(changed));
  document.querySelector('button[data-zoom="2"]').click();
  const box = figure.querySelector('.changed-box');
  const place = () => {
    const image = now.getBoundingClientRect();
    const outline = box.getBoundingClientRect();
    return [before.getBoundingClientRect().width, image.width, outline.left - image.left, outline.top - image.top,
            outline.width, outline.height, getComputedStyle(changed).display, getComputedStyle(box).display].join(' ');
  };
  lines.push('zoom 2|' + place());
  document.getElementById('outline').click();
  lines.push('switched off|' + getComputedStyle(changed).display + ' ' + getComputedStyle(box).display);
  for (const words of ['is:changed', 'is:added', 'is:removed', 'is:renamed', 'is:unchanged', 'is:regressed', '']) {
    filter.value = words;
    filter.dispatchEvent(new Event('input'));
    lines.push(words + '|' + shown());
  }
  document.querySelector('#compare button[data-filter="is:removed"]').click();
  lines.push('button|' + filter.value + '|' + shown());
  filter.value = filter.placeholder;
  lines.push('placeholder fits|' + (filter.scrollWidth <= filter.clientWidth));
  report(lines);
});
</script>
)";

TEST(Keldrave, TwoVersionsSideBySideInChromium) {
  const std::string chromium = program_on_path("chromium");
  if (chromium.empty()) GTEST_SKIP() << chromium_or_skip_reason();
  Scratch dir;
  // REDRAWN's top right pixel is drawn anew; GONE is left out, ADDED new,
  // SAME the same.
  dir.write("old.wad", gallery_wad({{"SAME", 2, 2, {1}}, {"REDRAWN", 2, 2, {0}}, {"GONE", 1, 1, {1}}},
                                   {{"P1", picture_of({"ab", "cd"})}, {"P2", picture_of({"xy", "zw"})}}));
  dir.write("new.wad", gallery_wad({{"SAME", 2, 2, {1}}, {"REDRAWN", 2, 2, {0}}, {"ADDED", 1, 1, {0}}},
                                   {{"P1", picture_of({"ae", "cd"})}, {"P2", picture_of({"xy", "zw"})}}));
  ASSERT_EQ(run_keldrave(dir.path(), {"-g", "g.html", "-c", "old.wad", "new.wad"}).status, 0);
  const std::vector<std::string> got = lines_in_chromium(chromium, dir, "g.html", kCompareCheck);
  const std::string magenta = "ff40ffff";
  const std::string clear = "00000000";
  EXPECT_EQ(got, (std::vector<std::string>{
                     "opens|is:different|added,redrawn,gone",
                     "before|" + hex_of(image_of({"ab", "cd"}).rgba),
                     "now|" + hex_of(image_of({"ae", "cd"}).rgba),
                     "changed|" + clear + magenta + clear + clear,
                     // Both at zoom 2; the box one pixel of the texture, at its place.
                     "zoom 2|4 4 2 0 2 2 block block",
                     "switched off|none none",
                     "is:changed|redrawn",
                     "is:added|added",
                     "is:removed|gone",
                     "is:renamed|",
                     "is:unchanged|same",
                     "is:regressed|",
                     "|added,redrawn,same,gone",
                     "button|is:removed|gone",
                     "placeholder fits|true",
                 }));
}

// Run in a page made with --compare over two versions with flats: what the
// page opens on and each filter word of the changes, over the textures and
// the flats alike, with the count of those shown; the head's button of the
// removed ones clicked; the flats in the order the page lays them out; each
// flat's changed pixels read back (their image's size, how many pixels of
// which colours it draws, the first and the last of them row by row, and
// the colours of the rest); and at zoom 2 DOTTY's widths and the box's
// place over the new one, with the switch on and off.
constexpr char kCompareFlatsCheck[] = R"(<script>
window.addEventListener('load', () => {
  const lines = [];
  const filter = document.getElementById('filter');
  const figures = [...document.querySelectorAll('main figure, #flats figure')];
  const shown = () => figures.filter((f) => !f.hidden).map((f) => f.dataset.name ?? f.dataset.flat).join(',') +
                      '|' + document.getElementById('shown').textContent;
  lines.push('opens|' + filter.value + '|' + shown());
  for (const words of ['is:changed', 'is:added', 'is:removed', 'is:renamed', 'is:unchanged', 'is:regressed',
                       'is:flat-size', 'ut', '']) {
    filter.value = words;
    filter.dispatchEvent(new Event('input'));
    lines.push(words + '|' + shown());
  }
  document.querySelector('#compare button[data-filter="is:removed"]').click();
  lines.push('button|' + filter.value + '|' + shown());
  filter.value = '';
  filter.dispatchEvent(new Event('input'));
  const place = (f) => f.getBoundingClientRect();
  const laid = [...document.querySelectorAll('#flats figure')]
                   .sort((a, b) => place(a).top - place(b).top || place(a).left - place(b).left)
                   .map((f) => f.dataset.flat);
  lines.push('laid out|' + laid.join(','));
  const outlined = (img) => {
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(img, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const hex = (i) => Array.from(data.slice(i, i + 4), (b) => b.toString(16).padStart(2, '0')).join('');
    const drawn = [];
    const colours = new Set();
    const rest = new Set();
    for (let i = 0; i < data.length; i += 4) {
      if (data[i + 3] === 0) {
        rest.add(hex(i));
      } else {
        drawn.push(i / 4);
        colours.add(hex(i));
      }
    }
    const at = (n) => (n % canvas.width) + ',' + Math.floor(n / canvas.width);
    return canvas.width + 'x' + canvas.height + '|' + drawn.length + ' ' + [...colours].join(' ') +
           (drawn.length ? ' from ' + at(drawn[0]) + ' to ' + at(drawn[drawn.length - 1]) : '') +
           '|rest ' + [...rest].join(' ');
  };
  for (const f of document.querySelectorAll('#flats figure')) {
    const changed = f.querySelectorAll('img.changed-pixels');
    lines.push('outlined|' + f.dataset.flat + '|' + (changed.length ? outlined(changed[0]) : 'none') +
               (changed.length > 1 ? '|and ' + (changed.length - 1) + ' more' : ''));
  }
  const dotty = document.querySelector('#flats figure[data-flat="dotty"]');
  const before = dotty.querySelector('img.old');
  const now = dotty.querySelector('img[data-flat]');
  const changed = dotty.querySelector('img.changed-pixels');
  const box = dotty.querySelector('.changed-box');
  document.querySelector('button[data-zoom="2"]').click();
  const image = now.getBoundingClientRect();
  const outline = box.getBoundingClientRect();
  lines.push('zoom 2|' + [before.getBoundingClientRect().width, image.width, changed.getBoundingClientRect().width,
                          outline.left - image.left, outline.top - image.top, outline.width, outline.height,
                          getComputedStyle(changed).display, getComputedStyle(box).display].join(' '));
  document.getElementById('outline').click();
  lines.push('switched off|' + getComputedStyle(changed).display + ' ' + getComputedStyle(box).display);
  report(lines);
});
</script>
)";

TEST(Keldrave, TheFlatsFilteredWithTheTexturesOfTwoVersionsInChromium) {
  const std::string chromium = program_on_path("chromium");
  if (chromium.empty()) GTEST_SKIP() << chromium_or_skip_reason();
  // REDRAWN's top right pixel is drawn anew, SAME the same. Of the flats,
  // FLOOR is the same, DOTTY has a pixel drawn anew, CUT is cut short (the
  // game reads past its end: it regressed), GONE is left out and ADDED new.
  const Bytes plain(4096, 7);
  Bytes dotted = plain;
  dotted[64 * 10 + 3] = 9;
  auto release = [](const char* p1, const std::vector<std::pair<std::string, Bytes>>& flats) {
    WadBuilder wad;
    wad.lump("PLAYPAL", playpal_lump())
        .lump("TEXTURE1", texture_lump({{"SAME", 2, 2, {1}}, {"REDRAWN", 2, 2, {0}}}))
        .lump("PNAMES", pnames_lump({"P1", "P2"}))
        .marker("P_START")
        .lump("P1", picture_of({p1, "cd"}))
        .lump("P2", picture_of({"xy", "zw"}))
        .marker("P_END")
        .marker("F_START");
    for (const auto& [name, bytes] : flats) wad.lump(name, bytes);
    return wad.marker("F_END").build();
  };
  Scratch dir;
  dir.write("old.wad",
            release("ab", {{"FLOOR", plain}, {"DOTTY", plain}, {"CUT", plain}, {"GONE", Bytes(4096, 6)}}));
  dir.write("new.wad", release("ae", {{"FLOOR", plain},
                                      {"DOTTY", dotted},
                                      {"CUT", Bytes(plain.begin(), plain.begin() + 4000)},
                                      {"ADDED", Bytes(4096, 5)}}));
  ASSERT_EQ(run_keldrave(dir.path(), {"-g", "g.html", "-c", "old.wad", "new.wad"}).status, 0);
  EXPECT_EQ(lines_in_chromium(chromium, dir, "g.html", kCompareFlatsCheck),
            (std::vector<std::string>{
                "opens|is:different|redrawn,dotty,cut,added,gone|5 of 7 shown",
                "is:changed|redrawn,dotty,cut|3 of 7 shown",
                "is:added|added|1 of 7 shown",
                "is:removed|gone|1 of 7 shown",
                "is:renamed||0 of 7 shown",
                "is:unchanged|same,floor|2 of 7 shown",
                "is:regressed|cut|1 of 7 shown",
                "is:flat-size|cut|1 of 7 shown",
                "ut|cut|1 of 7 shown",
                "|redrawn,same,floor,dotty,cut,added,gone|all 7 shown",
                "button|is:removed|gone|1 of 7 shown",
                // Changed ones first, then the added, the removed and the
                // unchanged, as the textures.
                "laid out|dotty,cut,added,gone,floor",
                // The changed pixels of the changed flats alone, in the
                // outline's colour: DOTTY's one, and the 96 that CUT no
                // longer has, from the 4,001st byte to the last.
                "outlined|floor|none",
                "outlined|dotty|64x64|1 ff40ffff from 3,10 to 3,10|rest 00000000",
                "outlined|cut|64x64|96 ff40ffff from 32,62 to 63,63|rest 00000000",
                "outlined|added|none",
                "outlined|gone|none",
                // At zoom 2, the old, the new and the changed pixels alike,
                // and the box one pixel of the flat at its place.
                "zoom 2|128 128 128 6 20 2 2 block block",
                "switched off|none none",
            }));
}

// What the filter shows for each word of where the maps draw a kind so,
// and the head line's button clicked.
constexpr char kDrawnCheck[] = R"(<script>
window.addEventListener('load', () => {
  const lines = [];
  const filter = document.getElementById('filter');
  const shown = () => [...document.querySelectorAll('main figure')].filter((f) => !f.hidden)
                          .map((f) => f.dataset.name).join(',');
  for (const words of ['is:drawn-so', 'is:tutti-frutti-drawn', 'is:medusa-drawn', 'is:under-128', 'is:never-drawn']) {
    filter.value = words;
    filter.dispatchEvent(new Event('input'));
    lines.push(words + '|' + shown());
  }
  document.querySelector('#drawn button[data-filter="is:tutti-frutti-drawn"]').click();
  lines.push('button|' + filter.value + '|' + shown());
  lines.push('drawn|' + document.querySelector('figure[data-name="short"] .drawn').textContent);
  filter.value = filter.placeholder;
  lines.push('placeholder fits|' + (filter.scrollWidth <= filter.clientWidth));
  report(lines);
});
</script>
)";

TEST(Keldrave, ThePagesFiltersOfWhatTheMapsDrawSoInChromium) {
  const std::string chromium = program_on_path("chromium");
  if (chromium.empty()) GTEST_SKIP() << chromium_or_skip_reason();
  // Every texture is 8 rows tall, under 128: SHORT on a wall of 16 rows
  // shows rows 8 to 15, TALLER on one of 8 none.
  WadBuilder wad = map_page_wad({"WALL", "SHORT", "TALLER", "SKY1", "SKY3"});
  MapDef map;
  map.vertexes = {{0, 0}, {8, 0}, {16, 0}};
  map.lines = {{.front = 0, .from = 0, .to = 1}, {.front = 1, .from = 1, .to = 2}};
  map.sides = {{.middle = "SHORT", .sector = 0}, {.middle = "TALLER", .sector = 1}};
  map.sectors = {{.floor = "FLAT1", .ceiling = "FLAT1", .floor_height = 0, .ceiling_height = 16},
                 {.floor = "FLAT1", .ceiling = "FLAT1", .floor_height = 0, .ceiling_height = 8}};
  add_map(wad, map);
  Scratch dir;
  dir.write("DOOM.WAD", wad.build());
  ASSERT_EQ(run_keldrave(dir.path(), {"--gallery", "g.html"}).status, 0);
  EXPECT_EQ(lines_in_chromium(chromium, dir, "g.html", kDrawnCheck),
            (std::vector<std::string>{
                "is:drawn-so|short",
                "is:tutti-frutti-drawn|short",
                "is:medusa-drawn|",
                "is:under-128|short,sky1,sky3,taller,wall",
                // A kind of the checks whose name ends as the drawn kinds' words do.
                "is:never-drawn|wall",
                "button|is:tutti-frutti-drawn|short",
                "drawn|(tutti-frutti) drawn so on 1 side of 1 map",
                "placeholder fits|true",
            }));
}

}  // namespace
}  // namespace keldrave::e2e
