// fenxtool diff, check and cells run as programs: their exit statuses, their text and JSON, the
// diff's picture against render's, and git showing a level's changed cells through the textconv.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "level/letters.h"
#include "level/tile_word.h"
#include "platform/pixmap.h"
#include "platform/png.h"
#include "test_support.h"

namespace fenx {
namespace {

// Every test writes its level sets into the fixture's temporary folder, runs the tool there
// through a shell and judges it by exit status, standard output and standard error. The expected
// texts are mostly derived from one base level, kLevel: a test copies it, changes a cell or two
// and writes the copy beside the original. Set has to come before Run, since the commands read
// only what is on disk, and pictures come back through Picture as decoded pixels. Status 3 is kept
// apart from 1 and 2: the command worked, but found differences or faults.
constexpr int kOk = 0, kBadInput = 1, kUsage = 2, kAnswersNo = 3;
// Stands between the old and the new value in the diff's text and JSON. Spelled as bytes, it does
// not depend on the encoding in which the source is read.
const std::string kArrow = "\xE2\x86\x92";

// F, E and N lie in row 0, columns 1 to 3, and X far off at (88, 32), so that one letter can be
// removed alone. Cell (0, 0) must stay empty: the diff and cells tests expect 0x0000 there.
const LevelGrid kLevel = test::LevelWith({{1, LetterCodeF}, {2, LetterCodeE}, {3, LetterCodeN},
                                          {CellIndexOf(88, 32), LetterCodeX}, {CellIndexOf(10, 5), TileWord(1, 1)}});

class ReviewCommandTest : public testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    // A skip in SetUp also keeps the test body from running, so no command is started.
    GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
  }
  test::CommandRun Run(const std::string& args) { return test::RunFenxtool(dir.path(), args); }
  // Writes the level together with its eight tile files, one per slot, so a set can be drawn and
  // checked as it stands. Tests that need a faulty set remove or overwrite a file afterwards.
  void Set(const std::string& folder, const std::string& level, const LevelGrid& words) {
    test::WriteLevelSet(dir.path() / folder, level, words, [](int slot) { return test::SlotTileFile(slot); });
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      names.push_back(std::filesystem::relative(entry.path(), dir.path()).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  PixmapPtr Picture(const std::string& name) {
    const std::vector<uint8_t> png = test::ReadFileBytes(dir.path() / name);
    return DecodePng(png.data(), png.size());
  }
  test::TempDir dir;
};

TEST_F(ReviewCommandTest, DiffOfTwoLevelsListsTheCellsThenTheSummaryAndExits3) {
  Set("old", "L1.FT1", kLevel);
  LevelGrid changed = kLevel;
  changed[CellIndexOf(88, 32)] = 0;
  // The cells are changed in the opposite order to the one expected below: the output follows the
  // position in the level, (0, 0) before (88, 32). That is also why cells[1] in the JSON is the
  // removed X.
  changed[CellIndexOf(0, 0)] = ObjectCode(7);
  Set("new", "L1.FT1", changed);
  test::CommandRun r = Run("diff old/L1.FT1 new/L1.FT1");
  EXPECT_EQ(r.status, kAnswersNo) << r.err;
  EXPECT_EQ(r.out, "(0, 0): 0x0000 empty " + kArrow + " 0x3007 object 7\n"
                   "(88, 32): 0x303A object 58: letter X " + kArrow + " 0x0000 empty\n"
                   "2 cells changed\n"
                   "letters: F E N X " + kArrow + " F E N (X removed at (88, 32))\n");
  // Status 3 is an answer and no failure, so nothing may appear on standard error.
  EXPECT_EQ(r.err, "");

  r = Run("diff old/L1.FT1 new/L1.FT1 --json");
  EXPECT_EQ(r.status, kAnswersNo) << r.err;
  const nlohmann::json json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["kind"], "levels");
  EXPECT_EQ(json["cells_changed"], 2);
  EXPECT_EQ(json["cells"][1]["column"], 88);
  EXPECT_EQ(json["cells"][1]["old"], LetterCodeX);
  EXPECT_EQ(json["cells"][1]["old_text"], "object 58: letter X");
  EXPECT_EQ(json["letters"]["text"], "letters: F E N X " + kArrow + " F E N (X removed at (88, 32))");

  r = Run("diff old/L1.FT1 old/L1.FT1");
  EXPECT_EQ(r.status, kOk) << r.err;
  // The letters line is printed even when no cell differs.
  EXPECT_EQ(r.out, "no cells changed\nletters: F E N X (unchanged)\n");
  // The old side may come from standard input (git show REV:PATH | fenxtool diff - PATH).
  r = Run("diff - new/L1.FT1 <old/L1.FT1");
  EXPECT_EQ(r.status, kAnswersNo) << r.err;
  EXPECT_NE(r.out.find("2 cells changed"), std::string::npos);
}

TEST_F(ReviewCommandTest, DiffOfTileFilesAndOfFolders) {
  Set("old", "L1.FT1", kLevel);
  Set("new", "L1.FT1", kLevel);
  // Three frames in place of two. Frames 0 and 1 keep their content, so the only differences are
  // the tile count in the header and frame 2, which the old file lacks.
  test::WriteFileBytes(dir.path() / "new" / "BACK0.FT1", test::SlotTileFile(0, 3));
  test::CommandRun r = Run("diff old/BACK0.FT1 new/BACK0.FT1");
  EXPECT_EQ(r.status, kAnswersNo) << r.err;
  // The 2 after "frames changed" is the number of the frame, not a count; the folder summary below
  // counts instead and says "1 frame changed".
  EXPECT_NE(r.out.find("header: 2 tiles of 16 by 16 " + kArrow + " 3 tiles of 16 by 16\nframes changed: 2\n"),
            std::string::npos) << r.out;
  r = Run("diff old/BACK0.FT1 new/BACK0.FT1 --json");
  EXPECT_EQ(nlohmann::json::parse(r.out)["frames_changed"], std::vector<int>{2});

  r = Run("diff old new");
  EXPECT_EQ(r.status, kAnswersNo) << r.err;
  // The eight files that are the same are the level and the seven other tile files. A changed tile
  // file does not make the level using it count as changed.
  EXPECT_EQ(r.out, "changed tile file: BACK0.FT1: header changed; 1 frame changed\n"
                   "levels: 0 added, 0 removed, 0 changed; tile files: 0 added, 0 removed, 1 changed; 8 files the same\n");
  r = Run("diff old old --json");
  EXPECT_EQ(r.status, kOk) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["same"], true);
}

TEST_F(ReviewCommandTest, DiffRefusesWhatIsNeitherKindOrOfTwoKindsNamingTheFile) {
  Set("a", "L1.FT1", kLevel);
  Set("short", "L1.FT1", kLevel);
  std::filesystem::remove(dir.path() / "short" / "SOLID2.FT1");
  test::WriteFileBytes(dir.path() / "odd.bin", std::vector<uint8_t>(100));
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"diff a/L1.FT1 odd.bin", kBadInput, "fenxtool: odd.bin: is 100 bytes: neither a level"},
      {"diff gone.FT1 a/L1.FT1", kBadInput, "fenxtool: gone.FT1: not found"},
      {"diff a/L1.FT1 a/BACK0.FT1", kBadInput, "a/BACK0.FT1: is a tile file and a/L1.FT1 a level"},
      {"diff a a/L1.FT1", kBadInput, "a/L1.FT1: is not a folder"},
      {"diff a/BACK0.FT1 a/BACK1.FT1 -o d.png", kUsage, "-o: a picture is made of two levels only"},
      {"diff a/L1.FT1", kUsage, "NEW is required"},
      {"diff a/L1.FT1 a/L1.FT1 -o d.png --view 128,0", kUsage, "--view: COL 128 is out of range (0 to 127)"},
      {"diff a/L1.FT1 a/L1.FT1 --zoom 2", kUsage, "--zoom requires --output"},
      // The picture's missing tile file is named as render names it (its path checked below).
      {"diff a/L1.FT1 short/L1.FT1 -o d.png", kBadInput, "fenxtool: short/L1.FT1: Error loading SOLID2.FT1: "},
  };
  // Each refusal is one line on standard error and nothing on standard output. This matters most
  // for the last case: the two levels are equal and could be reported, yet the picture that cannot
  // be drawn must hold back the text too.
  for (const Case& c : cases) {
    const test::CommandRun r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "d.png"));
  const test::CommandRun missing = Run("diff a/L1.FT1 short/L1.FT1 -o d.png");
  // The message shows the full path, so the expected one is made canonical; a temporary folder
  // reached through a symbolic link would otherwise not match.
  EXPECT_EQ(test::PathShownBetween(missing.err, "Error loading SOLID2.FT1: ", " not found (a level's tile files"),
            (std::filesystem::canonical(dir.path()) / "short" / "SOLID2.FT1").string())
      << missing.err;
}

// The picture is render's but for the framed cells: pixel for pixel outside them, and on the frame
// line an alternation of black and white blocks of Z by Z pixels.
TEST_F(ReviewCommandTest, DiffPictureIsTheRenderWithTheChangedCellsFramed) {
  Set("old", "L1.FT1", kLevel);
  LevelGrid changed = kLevel;
  // One cell goes from tile to tile and its neighbour from empty to object. As they touch, the
  // test also shows that each gets a whole frame of its own, with two lines side by side where
  // they meet.
  changed[CellIndexOf(10, 5)] = TileWord(2, 1);
  changed[CellIndexOf(11, 5)] = ObjectCode(3);
  Set("new", "L1.FT1", changed);
  struct Case {
    std::string options;
    int zoom, origin_column, origin_row;
  };
  // With the view at (8, 4) and zoom 3 a cell is 48 pixels wide, so the two changed cells are
  // expected at x 96 to 191 and y 48 to 95.
  for (const Case& c : {Case{"", 1, 0, 0}, Case{" --zoom 2", 2, 0, 0}, Case{" --zoom 3 --view 8,4", 3, 8, 4}}) {
    const test::CommandRun d = Run("diff old/L1.FT1 new/L1.FT1 -o diff.png --objects none" + c.options);
    ASSERT_EQ(d.status, kAnswersNo) << d.err;
    // The new level is the one rendered for comparison, with the same options: outside the frames
    // the diff must show the new side.
    const test::CommandRun r = Run("render new/L1.FT1 -o render.png --objects none" + c.options);
    ASSERT_EQ(r.status, kOk) << r.err;
    const PixmapPtr framed = Picture("diff.png");
    const PixmapPtr plain = Picture("render.png");
    ASSERT_TRUE(framed && plain);
    ASSERT_EQ(framed->Width(), plain->Width());
    ASSERT_EQ(framed->Height(), plain->Height());
    const int cell = 16 * c.zoom;
    int line_pixels = 0;
    for (int y = 0; y < plain->Height(); ++y) {
      for (int x = 0; x < plain->Width(); ++x) {
        const int column = c.origin_column + x / cell, row = c.origin_row + y / cell;
        const int lx = x % cell, ly = y % cell;
        const bool changed_cell = row == 5 && (column == 10 || column == 11);
        // The line is one texel thick, zoom pixels, and lies inside the cell, so neighbouring
        // cells are left untouched.
        const bool line = changed_cell && (lx < c.zoom || ly < c.zoom || lx >= cell - c.zoom || ly >= cell - c.zoom);
        if (!line) {
          ASSERT_EQ(framed->ReadPixel(x, y), plain->ReadPixel(x, y)) << c.options << " at " << x << "," << y;
        } else {
          ++line_pixels;
          // The blocks are counted from the picture's corner. At zoom 3, pixel (96, 48) gives 32 +
          // 16, even, so black; (99, 48) gives 33 + 16, odd, so white.
          const uint32_t expected = ((x / c.zoom + y / c.zoom) & 1) ? 0xFFFFFFFF : 0xFF000000;
          ASSERT_EQ(framed->ReadPixel(x, y), expected) << c.options << " at " << x << "," << y;
        }
      }
    }
    // Proves that both frames were really in the picture and whole. At zoom 1 a cell has 4 * 16 -
    // 4 = 60 line pixels, the corners counted once, so 120 for two.
    EXPECT_EQ(line_pixels, 2 * (4 * cell - 4 * c.zoom) * c.zoom) << c.options;
  }
}

TEST_F(ReviewCommandTest, CheckExitsByItsFindings) {
  Set("sound", "L1.FT1", kLevel);
  LevelGrid three = kLevel;
  three[CellIndexOf(88, 32)] = 0;
  Set("warned", "L1.FT1", three);
  Set("broken", "L1.FT1", kLevel);
  std::filesystem::remove(dir.path() / "broken" / "SOLID3.FT1");
  struct Case {
    std::string args;
    int status;
    std::string out;  // a part of standard output
  };
  // Warnings alone leave the status at 0 unless --strict is given, while an error gives 3 even
  // when another folder in the same call is sound. Naming just the level still checks its eight
  // tile files.
  const Case cases[] = {
      {"check sound", kOk, "checked 1 level and 8 tile files: 0 errors, 0 warnings, 0 notes\n"},
      {"check warned", kOk, "warned/L1.FT1: warning: letters incomplete (F E N)"},
      {"check warned --strict", kAnswersNo, "1 warning"},
      {"check broken sound", kAnswersNo,
       "broken/L1.FT1: error: its tile file SOLID3.FT1 is missing: the viewer stops with \"Error loading SOLID3.FT1\"\n"},
      {"check sound/L1.FT1", kOk, "checked 1 level and 8 tile files"},
  };
  for (const Case& c : cases) {
    const test::CommandRun r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\n" << r.out;
  }
  test::CommandRun r = Run("check broken --json");
  EXPECT_EQ(r.status, kAnswersNo);
  const nlohmann::json json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["errors"], 1);
  EXPECT_EQ(json["findings"][0]["class"], "error");
  // A path that cannot be read at all: exit 1, named on stderr; the others are still checked.
  r = Run("check sound gone");
  // Bad input gives 1 although the folder that could be read has no findings.
  EXPECT_EQ(r.status, kBadInput);
  EXPECT_EQ(r.err, "fenxtool: gone: not found\n");
  EXPECT_NE(r.out.find("checked 1 level"), std::string::npos);
}

TEST_F(ReviewCommandTest, CellsPrintsEveryInputAndAlwaysExits0) {
  Set("a", "L1.FT1", kLevel);
  test::WriteFileBytes(dir.path() / "five.bin", {1, 2, 3, 4, 5});
  std::filesystem::create_directory(dir.path() / "folder");
  test::CommandRun r = Run("cells a/L1.FT1");
  EXPECT_EQ(r.status, kOk);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), LevelCells);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "(0, 0) 0x0000 empty");
  // The line breaks at both ends make this match a whole line. Unlike diff, cells puts no colon
  // after the position.
  EXPECT_NE(r.out.find("\n(88, 32) 0x303A object 58: letter X\n"), std::string::npos);
  EXPECT_EQ(Run("cells - <a/L1.FT1").out, r.out);
  // FNV-1a of 01 02 03 04 05.
  EXPECT_EQ(Run("cells five.bin").out, "not a level: 5 bytes, FNV-1a hash " + std::string("0f66dcbf4f6b7d88") + "\n");
  for (const char* input : {"gone", "folder", "a/BACK0.FT1"}) {
    r = Run(std::string("cells ") + input);
    // Git gives up on a diff when its textconv program fails, so a missing path, a folder or a
    // tile file must still yield status 0 and one line of text.
    EXPECT_EQ(r.status, kOk) << input;
    EXPECT_TRUE(r.out.starts_with("not a level: ")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}

// git with the textconv of docs/modding.md shows a changed cell as a changed line.
TEST_F(ReviewCommandTest, GitDiffShowsTheChangedCellsThroughTheTextconv) {
  Set("mod", "L1.FT1", kLevel);
  // Identity and branch name are given on the command line, because a commit fails on a machine
  // where git has no user configured.
  const std::string git = "git -c user.name=t -c user.email=t@t -c init.defaultBranch=main ";
  // The order of the attributes matters, as the later one wins. In the first pattern,
  // diff=fenxlevel follows binary and turns the diff on again; the BACK and SOLID patterns come
  // after it and turn it off for tile files, which match the first pattern too. The steps are
  // joined by &&, so the status below covers them all.
  test::CommandRun r = test::RunInFolder(
      dir.path() / "mod",
      git + "init -q . && printf '%s\\n' '*.[Ff][Tt][123] binary diff=fenxlevel' '[Bb][Aa][Cc][Kk][0-3].* binary' '[Ss][Oo][Ll][Ii][Dd][0-3].* binary' >.gitattributes && " + git +
          "config diff.fenxlevel.textconv \"" + test::FenxtoolCommand("cells") + "\" && " + git + "add -A && " + git +
          "commit -qm level");
  ASSERT_EQ(r.status, 0) << r.err;
  LevelGrid changed = kLevel;
  changed[CellIndexOf(88, 32)] = ObjectCode(12);
  test::WriteLevelFile(dir.path() / "mod" / "L1.FT1", changed);
  r = test::RunInFolder(dir.path() / "mod", git + "diff --no-color L1.FT1");
  // Plain git diff exits 0 even when it finds changes, so another status means that git or the
  // textconv failed.
  ASSERT_EQ(r.status, 0) << r.err;
  // The removed line directly followed by the added one shows that the change stays within a
  // single cell's line.
  EXPECT_NE(r.out.find("\n-(88, 32) 0x303A object 58: letter X\n+(88, 32) 0x300C object 12\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Binary files"), std::string::npos) << r.out;
  // A tile file stays binary.
  test::WriteFileBytes(dir.path() / "mod" / "BACK0.FT1", test::SlotTileFile(0, 3));
  r = test::RunInFolder(dir.path() / "mod", git + "diff --no-color BACK0.FT1");
  EXPECT_NE(r.out.find("Binary files"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace fenx
