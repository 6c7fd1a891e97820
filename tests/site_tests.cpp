// The site writer's safety and its data: names escaped for HTML, JavaScript and URLs, the site's
// own file names, the output folder that replaces links instead of writing through them, reruns,
// the command, and the thumbnail (the browser tests are in tests/web/).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include "site/site_error.h"
#include "site/site_folder.h"
#include "site/site_text.h"
#include "site/site_writer.h"
#include "test_support.h"
#include "viewer/thumbnail.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using site::SiteError;
using site::SiteFolder;

// Makes a symbolic link, or says why not: Windows (and Wine) may not make them for the tests.
bool MakeLink(const fs::path& target, const fs::path& link, bool directory = false) {
  // The overloads that take an error_code report a refusal through it instead of throwing, so the
  // caller can skip its test.
  std::error_code error;
  // Windows has separate kinds of links for files and directories, so the caller has to say which
  // one the target needs.
  if (directory) {
    fs::create_directory_symlink(target, link, error);
  } else {
    fs::create_symlink(target, link, error);
  }
  return !error;
}

std::string ReadText(const fs::path& path) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(SiteText, NamesShowAsValidText) {
  // Each byte that belongs to no valid sequence becomes its own replacement character, EF BF BD,
  // so a surrogate's three bytes give three and the cut-off E2 82 gives two. Control characters
  // are replaced as well, although they are valid UTF-8.
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"DEMO.FT1", "DEMO.FT1"},
      {"Caf\xC3\xA9.FT1", "Caf\xC3\xA9.FT1"},                          // UTF-8 kept
      {"bad\xFF\xFE.FT1", "bad\xEF\xBF\xBD\xEF\xBF\xBD.FT1"},           // bytes that are no UTF-8
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                         // an overlong '/'
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},          // a surrogate
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                         // cut short
      {"tab\there\x7F", "tab\xEF\xBF\xBDhere\xEF\xBF\xBD"},             // control characters
  };
  for (const auto& c : cases) EXPECT_EQ(site::DisplayText(c.bytes), c.shown) << c.bytes;
}

TEST(SiteText, EscapesForHtmlJavaScriptAndUrls) {
  EXPECT_EQ(site::HtmlEscape("<img src=x onerror=alert(1)>.FT1"), "&lt;img src=x onerror=alert(1)&gt;.FT1");
  // An ampersand is escaped even where the text already looks like an entity, so &amp; turns into
  // &amp;amp; and the page shows the name as it is.
  EXPECT_EQ(site::HtmlEscape("\"quote'&amp;"), "&quot;quote&#39;&amp;amp;");

  const struct {
    std::string text, literal;
  } scripts[] = {
      {"DEMO.FT1", "\"DEMO.FT1\""},
      {"</script><!--", "\"\\u003c/script\\u003e\\u003c!--\""},
      {"\"'\\&", "\"\\u0022\\u0027\\u005c\\u0026\""},
      {"\xE2\x80\xA8line\xE2\x80\xA9", "\"\\u2028line\\u2029\""},  // line ends in old JavaScript
      {"\xF0\x9F\x98\x80", "\"\\ud83d\\ude00\""},                  // a surrogate pair
      {"bad\xFF", "\"bad\\ufffd\""},
      {"new\nline", "\"new\\ufffdline\""},
  };
  for (const auto& c : scripts) EXPECT_EQ(site::JsString(c.text), c.literal) << c.text;

  // The percent sign is escaped too, so %2F in a name becomes %252F and decodes back to the same
  // name, not to a slash.
  EXPECT_EQ(site::UrlEscape("a b/%2F#?\\-._~"), "a%20b%2F%252F%23%3F%5C-._~");
  // A byte that is no UTF-8 keeps its value here, unlike in DisplayText, because a link has to
  // lead to the real file name.
  EXPECT_EQ(site::UrlEscape("\xFF"), "%FF");
}

TEST(SiteText, FileStemsNeedNoEscaping) {
  // Every byte other than a letter or digit in these names becomes one underscore, dots included,
  // so #?%2F gives three underscores and 2F. An empty name still needs a stem and gets a fixed
  // one.
  const struct {
    std::string name, stem;
  } cases[] = {
      {"DEMO.FT1", "DEMO_FT1"},   {"-leading.FT1", "_leading_FT1"}, {"..", "__"},
      {"a/b\\c", "a_b_c"},        {"#?%2F", "___2F"},               {"bad\xFF.FT1", "bad__FT1"},
      {"", "level"},
  };
  for (const auto& c : cases) EXPECT_EQ(site::WebFileStem(c.name), c.stem) << c.name;
}

class SiteFolderTest : public ::testing::Test {
 protected:
  // Has to stay the first member: the two paths below are initialised from it, and members are
  // initialised in the order of their declaration.
  test::TempDir dir_;
  fs::path site_ = dir_.path() / "SITE";
  fs::path outside_ = dir_.path() / "outside";
  void SetUp() override {
    fs::create_directories(site_);
    fs::create_directories(outside_);
    // The known content is what the tests look for afterwards, to see whether a write reached this
    // file.
    test::WriteFileBytes(outside_ / "target.txt", {'k', 'e', 'p', 't'});
  }
};

TEST_F(SiteFolderTest, LinksInsideAreReplacedNotWrittenThrough) {
  if (!MakeLink(outside_ / "target.txt", site_ / "index.html")) GTEST_SKIP() << "no symbolic links here";
  // The first link has shown that links can be made here, so from now on a failure is an error and
  // no reason to skip.
  ASSERT_TRUE(MakeLink(outside_, site_ / "levels", /*directory=*/true));
  // If the folder wrote through the levels link, levels/a.js would land on this second link and
  // overwrite target.txt, so the check for its content covers both links.
  ASSERT_TRUE(MakeLink(outside_ / "target.txt", outside_ / "a.js"));  // reached only through the link
  SiteFolder folder(site_.string());
  folder.Write("index.html", std::string("<!DOCTYPE html>"));
  folder.Write("levels/a.js", std::string("data"));

  EXPECT_EQ(ReadText(outside_ / "target.txt"), "kept");
  // symlink_status looks at the entry itself; status would follow a link and describe its target.
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(site_ / "index.html")));
  EXPECT_EQ(ReadText(site_ / "index.html"), "<!DOCTYPE html>");
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(site_ / "levels")));
  EXPECT_TRUE(fs::is_directory(site_ / "levels"));
  EXPECT_EQ(ReadText(site_ / "levels" / "a.js"), "data");
  // Exactly target.txt and the a.js link: a file created through the levels link would raise the
  // count.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 2);
}

TEST_F(SiteFolderTest, PathsThatCouldLeaveTheFolderAreRefused) {
  SiteFolder folder(site_.string());
  // Besides paths with .. or a leading slash, the list has forms that only some systems treat as
  // separators or drives, the backslash and C:, and paths with an empty part. They are refused on
  // every platform alike.
  for (const std::string relative : {"../outside/x", "levels/../../x", "/tmp/x", "a\\..\\x", "", "a//b", "C:x", ".",
                                     "levels/"}) {
    EXPECT_THROW(folder.Write(relative, std::string("x")), SiteError) << relative;
  }
  // The refusal comes before anything is created; otherwise levels/../../x could leave an empty
  // levels folder behind.
  EXPECT_TRUE(fs::is_empty(site_));
  EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 1);
}

TEST_F(SiteFolderTest, AFileWhereTheFolderGoesIsAnError) {
  test::WriteFileBytes(dir_.path() / "file", {'x'});
  // A plain file is not replaced as a link is: the constructor refuses it in place of the site
  // folder, and Write refuses it where a subfolder has to go.
  EXPECT_THROW(SiteFolder((dir_.path() / "file").string()), SiteError);
  test::WriteFileBytes(site_ / "levels", {'x'});
  SiteFolder folder(site_.string());
  EXPECT_THROW(folder.Write("levels/a.js", std::string("x")), SiteError);
}

// A level without its tile files: its card, page and data are written, with the tile files'
// warnings and a thumbnail of its words; nothing outside the folder, a link in it replaced.
TEST(SiteWriter, ALevelWithoutTileFiles) {
  test::TempDir dir;
  // Zero words are empty cells, so the letter set below is the level's only content.
  std::vector<uint8_t> bytes(LevelFileSize, 0);
  bytes[0] = 0x37, bytes[1] = 0x30;  // the letter F at (0, 0)
  test::WriteFileBytes(dir.path() / "ALONE.FT1", bytes);
  fs::create_directories(dir.path() / "SITE");
  test::WriteFileBytes(dir.path() / "kept.txt", {'k'});
  const bool linked = MakeLink(dir.path() / "kept.txt", dir.path() / "SITE" / "index.html");  // not on Windows

  site::SiteInput input;
  // The second level does not exist. WriteSite must report it in failures and still write the
  // first one, without throwing.
  input.levels = {(dir.path() / "ALONE.FT1").string(), (dir.path() / "missing.FT1").string()};
  input.output = (dir.path() / "SITE").string();
  const site::SiteResult result = site::WriteSite(input);
  EXPECT_EQ(result.levels_written, 1u);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_NE(result.failures[0].find("missing.FT1: cannot be opened"), std::string::npos) << result.failures[0];

  EXPECT_EQ(ReadText(dir.path() / "kept.txt"), "k");
  if (linked) {
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.path() / "SITE" / "index.html")));
  }
  const std::string index = ReadText(dir.path() / "SITE" / "index.html");
  EXPECT_NE(index.find("<span class=\"name\">ALONE.FT1</span>"), std::string::npos);
  EXPECT_NE(index.find("BACK0.FT1 is missing"), std::string::npos);
  EXPECT_NE(index.find("thumbnail drawn from the words alone"), std::string::npos);
  // The level holds a single F, so the card lists the other letters as missing.
  EXPECT_NE(index.find("F; missing E N X"), std::string::npos);
  const std::string data = ReadText(dir.path() / "SITE" / "levels" / "ALONE_FT1.js");
  // The key is the cell's word in decimal: the bytes 37 30, low byte first, make 0x3037 = 12343,
  // and the low byte 0x37 is the object number 55.
  EXPECT_NE(data.find("\"12343\":\"object 55: letter F\""), std::string::npos);  // the level library's reading
  // The list keeps its eight places when no tile file is there, with null in each.
  EXPECT_NE(data.find("\"tiles\": [null,null,null,null,null,null,null,null]"), std::string::npos);
  for (const char* file : {"levels/ALONE_FT1.html", "levels/ALONE_FT1.png", "img/numbers.png", "viewer.js",
                           "index.js", "site.css", "NOTICE.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "SITE" / file)) << file;
  }
}

// Reruns: unchanged levels keep their files untouched, a changed one is rewritten, a gone one's
// files are removed, and nothing the manifest does not list is touched.
class SiteRerunTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  fs::path levels_ = dir_.path() / "levels";
  fs::path site_ = dir_.path() / "SITE";
  const fs::file_time_type old_ = fs::file_time_type::clock::now() - std::chrono::hours(24);

  void SetUp() override {
    fs::create_directories(levels_);
    // The levels are copied because the tests change and delete them; the demo folder itself must
    // stay as it is.
    for (const auto& entry : fs::directory_iterator(FENX_BIN_DIR "/../demo")) {
      fs::copy_file(entry.path(), levels_ / entry.path().filename());
    }
    // The same content under a second name: both levels use the same tile files, yet each has
    // output files of its own.
    fs::copy_file(levels_ / "DEMO.FT1", levels_ / "OTHER.FT1");
  }
  site::SiteResult Run() {
    site::SiteInput input;
    for (const char* name : {"DEMO.FT1", "OTHER.FT1"}) {
      // A level that a test has deleted is left out of the input, so the rerun sees it as gone and
      // not as a level that fails to open.
      if (fs::exists(levels_ / name)) input.levels.push_back((levels_ / name).string());
    }
    input.output = site_.string();
    input.object_sheet = FENX_BIN_DIR "/objects.png";
    return site::WriteSite(input);
  }
  // Every file of the site made old, so that a rewrite shows.
  void Age() {
    for (const auto& entry : fs::recursive_directory_iterator(site_)) {
      if (entry.is_regular_file()) fs::last_write_time(entry.path(), old_);
    }
  }
  // The files written since Age (a file system may keep the time it was given coarser).
  std::set<std::string> Touched() {
    std::set<std::string> touched;
    for (const auto& entry : fs::recursive_directory_iterator(site_)) {
      // Aged files are 24 hours old and new ones carry the present time, so a limit one hour above
      // the old time separates them even if the file system rounds.
      if (entry.is_regular_file() && fs::last_write_time(entry.path()) > old_ + std::chrono::hours(1)) {
        // generic_string gives forward slashes on Windows too, so the names match the ones the
        // tests look up.
        touched.insert(fs::relative(entry.path(), site_).generic_string());
      }
    }
    return touched;
  }
};

TEST_F(SiteRerunTest, NothingChangedTouchesNothing) {
  ASSERT_EQ(Run().levels_written, 2u);
  Age();
  const site::SiteResult again = Run();
  EXPECT_EQ(again.levels_kept, 2u);
  // An empty set covers the shared files as well: the index and the manifest must not be rewritten
  // with the same content.
  EXPECT_EQ(Touched(), std::set<std::string>{});
}

TEST_F(SiteRerunTest, AChangedLevelIsWrittenAgainAlone) {
  Run();
  Age();
  std::vector<uint8_t> bytes = test::ReadFileBytes(levels_ / "OTHER.FT1");
  bytes[0] = 0x37, bytes[1] = 0x30;  // a letter at (0, 0)
  test::WriteFileBytes(levels_ / "OTHER.FT1", bytes);
  const site::SiteResult again = Run();
  EXPECT_EQ(again.levels_kept, 1u);
  const std::set<std::string> touched = Touched();
  EXPECT_TRUE(touched.count("levels/OTHER_FT1.js")) << testing::PrintToString(touched);
  EXPECT_TRUE(touched.count("levels/OTHER_FT1.png"));
  EXPECT_TRUE(touched.count("manifest.txt"));
  // Shared files may change with the other level, so only the unchanged level's own files are
  // checked.
  for (const std::string& file : touched) EXPECT_EQ(file.find("DEMO_FT1"), std::string::npos) << file;
}

TEST_F(SiteRerunTest, AChangedTileFileWritesItsLevelsAgain) {
  Run();
  Age();
  std::vector<uint8_t> bytes = test::ReadFileBytes(levels_ / "BACK0.FT1");
  // Flipping the bits of the last byte keeps the file's size, so the change can be noticed only by
  // more than a comparison of sizes.
  bytes.back() ^= 0xFF;
  test::WriteFileBytes(levels_ / "BACK0.FT1", bytes);
  EXPECT_EQ(Run().levels_kept, 0u);
}

TEST_F(SiteRerunTest, AGoneLevelsFilesAreRemovedAndNoOtherFile) {
  Run();
  // Two files the writer did not make, one of them inside levels next to the generated pages, so a
  // cleanup that went by folder or extension would delete it.
  test::WriteFileBytes(site_ / "mine.txt", {'m'});
  test::WriteFileBytes(site_ / "levels" / "mine.html", {'m'});
  fs::remove(levels_ / "OTHER.FT1");
  Run();
  EXPECT_FALSE(fs::exists(site_ / "levels" / "OTHER_FT1.html"));
  EXPECT_FALSE(fs::exists(site_ / "levels" / "OTHER_FT1.js"));
  EXPECT_FALSE(fs::exists(site_ / "levels" / "OTHER_FT1.png"));
  EXPECT_TRUE(fs::exists(site_ / "levels" / "DEMO_FT1.html"));
  EXPECT_TRUE(fs::exists(site_ / "img" / "numbers.png"));
  EXPECT_TRUE(fs::exists(site_ / "mine.txt"));
  EXPECT_TRUE(fs::exists(site_ / "levels" / "mine.html"));
}

TEST_F(SiteRerunTest, AManifestNamingFilesOutsideRemovesNothingThere) {
  Run();
  test::WriteFileBytes(dir_.path() / "precious.txt", {'p'});
  fs::create_directories(dir_.path() / "elsewhere");
  test::WriteFileBytes(dir_.path() / "elsewhere" / "x.js", {'x'});
  // The result is not checked: without the link, linked/x.js names nothing, and the other paths
  // still test the rerun.
  MakeLink(dir_.path() / "elsewhere", site_ / "linked", /*directory=*/true);  // where links can be made
  // The added line claims that a level which is not in the input owns these files, so the rerun
  // takes them for leftovers to remove. They lead out of the site by .., by an absolute path and
  // through a linked folder.
  std::ofstream(site_ / "manifest.txt", std::ios::app)
      << "level GONE 0 ../precious.txt /tmp/x linked/x.js levels/../../precious.txt\n";
  Run();
  EXPECT_TRUE(fs::exists(dir_.path() / "precious.txt"));
  EXPECT_TRUE(fs::exists(dir_.path() / "elsewhere" / "x.js"));
}

TEST_F(SiteRerunTest, TheCommandsUsageErrors) {
#ifdef _WIN32
  GTEST_SKIP() << "the commands are run through a POSIX shell (windows/build.sh runs them against fenxtool.exe)";
#endif
  // Errors in the command line, such as stdout as the target or no levels at all, give status 2; a
  // target that turns out to be a plain file gives status 1.
  const test::CommandRun out = test::RunFenxtool(dir_.path(), "site levels -o -");
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.err, "fenxtool: stdout: cannot take a site; -o names its folder\n");
  test::WriteFileBytes(dir_.path() / "file", {'x'});
  const test::CommandRun file = test::RunFenxtool(dir_.path(), "site levels -o file");
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err, "fenxtool: file: is not a folder\n");
  const test::CommandRun none = test::RunFenxtool(dir_.path(), "site -o SITE");
  EXPECT_EQ(none.status, 2);
  EXPECT_FALSE(fs::exists(site_));
}

TEST_F(SiteRerunTest, TheCommandDrawsABarOnATerminalAndNamesFailures) {
#ifdef _WIN32
  GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
  // The levels folder stands for its two levels, so with the missing one the total is 3. The error
  // output is compared as a whole, which means that no progress bar may appear in it when it goes
  // to no terminal.
  const test::CommandRun plain = test::RunFenxtool(dir_.path(), "site levels nothere.FT1 -o SITE");
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err,
            "fenxtool: nothere.FT1: cannot be opened\nfenxtool: 1 of 3 levels failed; the site holds the others\n");
  EXPECT_TRUE(fs::is_regular_file(site_ / "levels" / "OTHER_FT1.html"));

  if (test::RunInFolder(dir_.path(), "command -v script >/dev/null").status != 0) GTEST_SKIP() << "no script(1)";
  // The name contains the terminal sequence that clears the screen, to show that the bar does not
  // pass it on.
  test::WriteFileBytes(levels_ / "ESC\x1b[2J.FT1", test::ReadFileBytes(levels_ / "DEMO.FT1"));
  // script runs the command on a pseudo-terminal, which makes the bar appear. Its -e option hands
  // back the command's own exit status, and /dev/null takes the transcript.
  const test::CommandRun bar = test::RunInFolder(
      dir_.path(), "script -qec \"'" FENX_BIN_DIR "/fenxtool' site levels -o SITE\" /dev/null");
  EXPECT_EQ(bar.status, 0) << bar.out << bar.err;
  // The bar has 20 cells, and one level of three fills 20 / 3 rounded down, so 6 of them.
  EXPECT_NE(bar.out.find("\r[######..............] 1/3 levels/DEMO.FT1"), std::string::npos) << bar.out;
  EXPECT_NE(bar.out.find("] 2/3 levels/ESC\\x1B[2J.FT1"), std::string::npos) << bar.out;  // escaped as render escapes it
  EXPECT_NE(bar.out.find("\r[####################] 3/3 levels/OTHER.FT1"), std::string::npos) << bar.out;
  // The whole output is searched, so the bar itself may not use escape sequences either; it
  // redraws with a carriage return.
  EXPECT_EQ(bar.out.find('\x1b'), std::string::npos) << bar.out;
}

TEST(Thumbnail, TheWholeLevelFittedAspectKept) {
  LevelGrid words{};
  words[0] = 0x3037;                // a letter
  // The first and the last cell are set, so the two corner pixels checked below show that the
  // picture covers the whole level.
  words[LevelCells - 1] = 0x0601;   // BACK1's tile at the last cell
  const PixmapPtr picture = WordsThumbnail(words, 256);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 256);
  EXPECT_EQ(picture->Height(), 180);
  EXPECT_EQ(picture->ReadPixel(0, 0), ThumbnailLetterColour);
  EXPECT_EQ(picture->ReadPixel(255, 179), ThumbnailTileColours[1]);
  EXPECT_EQ(picture->ReadPixel(128, 90), ThumbnailEmptyColour);

  const Thumbnail demo = RenderThumbnail(words, FENX_BIN_DIR "/../demo/DEMO.FT1", 100);
  ASSERT_TRUE(demo.picture);
  EXPECT_FALSE(demo.words_only);  // the demo's tile files are there
  EXPECT_EQ(demo.picture->Width(), 100);
  // The same aspect at a smaller width: 100 * 180 / 256 is 70.3, which gives 70 rows.
  EXPECT_EQ(demo.picture->Height(), 70);
  // The words are the same as before; only the path differs, and with no tile files beside it the
  // picture falls back to the words.
  const Thumbnail alone = RenderThumbnail(words, "/nonexistent/L.FT1", 100);
  EXPECT_TRUE(alone.words_only);
}

}  // namespace
}  // namespace fenx
