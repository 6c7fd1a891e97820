// The review library: the diff of two levels (its lines and its letters), of two tile files frame by
// frame, of two folders with names in any letter case; the mod pack's findings; the frame drawn
// around changed cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include "level/letters.h"
#include "level/tile_files.h"
#include "level/tile_word.h"
#include "review/changed_cells_frame.h"
#include "review/folder_diff.h"
#include "review/level_diff.h"
#include "review/mod_check.h"
#include "review/review_files.h"
#include "review/tile_file_diff.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::LevelWith;

// Column first, in the order the texts print a cell.
constexpr int Cell(int column, int row) { return CellIndexOf(column, row); }

// --- two levels ----------------------------------------------------------------------------------

TEST(LevelDiffTest, ChangedCellsComeInCellOrderWithBothWordsAndTheirReading) {
  // Cells are numbered along the rows, 128 to a row, so (127, 0) is 127, (0, 1) is 128 and (3, 2)
  // is 259. The diff follows these numbers and not the order given here. Cell (0, 89) holds the
  // same word in both levels and must not appear.
  const LevelGrid a = LevelWith({{Cell(3, 2), TileWord(2, 17)}, {Cell(127, 0), LetterCodeF}, {Cell(0, 89), 0x3105}});
  const LevelGrid b = LevelWith({{Cell(3, 2), TileWord(2, 17, 1)}, {Cell(0, 1), ObjectCode(42)}, {Cell(0, 89), 0x3105}});
  const LevelDiff diff = DiffLevels(a, b);
  ASSERT_EQ(diff.cells.size(), 3u);
  // The escaped bytes are the UTF-8 form of the arrow. An object word is 0x3000 plus its number,
  // so 55 gives 0x3037.
  EXPECT_EQ(CellChangeText(diff.cells[0]), "(127, 0): 0x3037 object 55: letter F \xE2\x86\x92 0x0000 empty");
  EXPECT_EQ(CellChangeText(diff.cells[1]), "(0, 1): 0x0000 empty \xE2\x86\x92 0x302A object 42");
  // A tile word is slot * 1536 + frame * 32 + low bits: 2 * 1536 + 17 * 32 = 3616, or 0x0E20. A
  // change of the low bits alone still counts as a changed cell.
  EXPECT_EQ(CellChangeText(diff.cells[2]),
            "(3, 2): 0x0E20 BACK2 frame 17 \xE2\x86\x92 0x0E21 BACK2 frame 17 (low bits 1)");
  EXPECT_EQ(CellCountText(diff), "3 cells changed");
  EXPECT_FALSE(diff.Same());
  EXPECT_TRUE(DiffLevels(a, a).Same());
  EXPECT_EQ(LevelDiffText(DiffLevels(a, a)), "no cells changed\nletters: F (unchanged)\n");
}

TEST(LevelDiffTest, TheLettersSayWhatWasRemovedAddedOrMoved) {
  const std::pair<int, uint16_t> f{Cell(1, 1), LetterCodeF}, e{Cell(2, 1), LetterCodeE}, n{Cell(3, 1), LetterCodeN},
      x{Cell(88, 32), LetterCodeX};
  struct Case {
    std::vector<std::pair<int, uint16_t>> old_cells, new_cells;
    std::string text;
  };
  // Letters are listed in the order F E N X wherever they lie in the level, as the last case shows
  // with E in the earlier cell. A letter gone from one cell and new in another is told as one
  // move, not as a removal and an addition.
  const Case cases[] = {
      {{f, e, n, x}, {f, e, n}, "letters: F E N X \xE2\x86\x92 F E N (X removed at (88, 32))"},
      {{f, e, n}, {f, e, n, x}, "letters: F E N \xE2\x86\x92 F E N X (X added at (88, 32))"},
      {{f, e, n, x}, {f, e, n, x}, "letters: F E N X (unchanged)"},
      {{}, {f}, "letters: none \xE2\x86\x92 F (F added at (1, 1))"},
      {{x}, {{Cell(5, 6), LetterCodeX}}, "letters: X \xE2\x86\x92 X (X moved from (88, 32) to (5, 6))"},
      // A second X: the letters are the same set, the change is still told.
      {{x}, {x, {Cell(9, 9), LetterCodeX}}, "letters: X \xE2\x86\x92 X (X added at (9, 9))"},
      {{f, e}, {{Cell(2, 1), LetterCodeF}, {Cell(1, 1), LetterCodeE}},
       "letters: F E \xE2\x86\x92 F E (F moved from (1, 1) to (2, 1); E moved from (2, 1) to (1, 1))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LettersText(DiffLevels(LevelWith(c.old_cells), LevelWith(c.new_cells))), c.text);
  }
  const nlohmann::ordered_json json = LevelDiffJson(DiffLevels(LevelWith({f, e, n, x}), LevelWith({f, e, n})));
  EXPECT_EQ(json["letters"]["old"], "FENX");
  EXPECT_EQ(json["letters"]["new"], "FEN");
  EXPECT_EQ(json["letters"]["removed"].dump(), R"([{"letter":"X","column":88,"row":32}])");
  // The two levels differ only in the X, so its cell is the first and sole entry.
  EXPECT_EQ(json["cells"][0]["old_text"], WordText(LetterCodeX));
}

TEST(LevelDiffTest, TheCellsTextHasOneStableLineACellWithTheWordsReading) {
  const LevelGrid words = LevelWith({{Cell(0, 0), LetterCodeN}, {Cell(127, 89), 0xFFFF}});
  const std::string text = LevelCellsText(words);
  // One newline for each of the 128 * 90 = 11520 cells, the last line included, so empty cells are
  // written out too.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), LevelCells);
  EXPECT_EQ(text.substr(0, text.find('\n')), "(0, 0) 0x3039 " + WordText(LetterCodeN));
  // The newlines on both sides make the search match a whole line and not a part of a longer one.
  EXPECT_NE(text.find("\n(1, 0) 0x0000 empty\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n(127, 89) 0xFFFF " + WordText(0xFFFF) + "\n"));
}

// --- two tile files ------------------------------------------------------------------------------

TEST(TileFileDiffTest, FramesAreComparedAsTheViewerCutsThem) {
  // 32 pixels wide (4 groups), 16 rows a tile, 3 tiles: frames 0 and 1 side by side in the first
  // 16 rows, frame 2 at the left of the next 16 (the strip holds 3 * 16 rows: 2 cells across, 3 down).
  std::vector<uint8_t> a = test::TileFileBytes(3, 4, 16, 0x11);
  std::vector<uint8_t> b = a;
  // A tile file has 3 header bytes, then 5 bytes for each group of 8 pixels, row by row. Row 5,
  // group 3 starts at 3 + 23 * 5 = 118, and row 20, group 0 at 3 + 80 * 5 = 403.
  const auto group_at = [](int row, int group) { return 3 + (row * 4 + group) * 5; };
  b[group_at(5, 3) + 2] ^= 1;  // frame 1: row 5, groups 2 and 3
  b[group_at(20, 0)] ^= 1;     // frame 2: row 20 (of its second cell row), group 0
  TileFileDiff diff = DiffTileFiles(a, a.size(), b, b.size());
  EXPECT_FALSE(diff.header_changed);
  // Each flipped bit marks the frame that holds it and no other. Row 20 lies in the second row of
  // cells and group 0 in the left column, which gives 2 * 1 + 0 = frame 2.
  EXPECT_EQ(diff.frames, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(TileFileSummary(diff), "2 frames changed");
  EXPECT_TRUE(DiffTileFiles(a, a.size(), a, a.size()).Same());

  // More tiles: the new frames count as changed, the header as changed.
  std::vector<uint8_t> more = test::TileFileBytes(4, 4, 16, 0x11);
  diff = DiffTileFiles(a, a.size(), more, more.size());
  EXPECT_TRUE(diff.header_changed);
  // The number of frames comes from the header's tile count. Frames 0 to 2 hold the same bytes in
  // both files, so only frame 3, which the old header does not count, is listed.
  EXPECT_EQ(diff.frames, std::vector<int32_t>{3});
  EXPECT_EQ(TileFileDiffText(diff),
            "header: 3 tiles of 32 by 16 \xE2\x86\x92 4 tiles of 32 by 16\nframes changed: 3\nsize: " +
                std::to_string(a.size()) + " \xE2\x86\x92 " + std::to_string(more.size()) +
                " bytes\nheader changed; 1 frame changed\n");

  // Other tile sizes: not compared frame by frame.
  std::vector<uint8_t> wide = test::TileFileBytes(3, 2, 16, 0x11);
  diff = DiffTileFiles(a, a.size(), wide, wide.size());
  // An empty frame list does not mean equal files: here nothing was compared, and layout_changed
  // is what says so.
  EXPECT_TRUE(diff.layout_changed);
  EXPECT_TRUE(diff.frames.empty());
}

TEST(TileFileDiffTest, MissingDataReadsAsZerosAndBytesPastTheDataStillDiffer) {
  const std::vector<uint8_t> zeros = test::TileFileBytes(2, 2, 16, 0x00);
  // Keeps the 3 header bytes and 7 bytes of data, so both files still declare the same layout.
  const std::vector<uint8_t> cut(zeros.begin(), zeros.begin() + 10);
  TileFileDiff diff = DiffTileFiles(zeros, zeros.size(), cut, cut.size());
  EXPECT_TRUE(diff.frames.empty()) << "the decoder draws the missing data as the zeros it was";
  EXPECT_FALSE(diff.Same());
  std::vector<uint8_t> longer = zeros;
  longer.push_back(7);
  diff = DiffTileFiles(zeros, zeros.size(), longer, longer.size());
  EXPECT_FALSE(diff.Same());
  // The extra byte belongs to no frame, so the summary reports none changed although Same is
  // false. A caller that wants to know whether the files are equal has to ask Same.
  EXPECT_EQ(TileFileSummary(diff), "no frame changed");
}

// --- two folders ---------------------------------------------------------------------------------

TEST(FolderDiffTest, NamesMatchInAnyLetterCaseAndEachChangeIsSummed) {
  test::TempDir old_dir, new_dir;
  const LevelGrid level = LevelWith({{Cell(88, 32), LetterCodeX}});
  test::WriteLevelFile(old_dir.path() / "L1.FT1", level);
  test::WriteLevelFile(new_dir.path() / "l1.ft1", LevelGrid{});
  test::WriteLevelFile(old_dir.path() / "SAME.FT1", level);
  test::WriteLevelFile(new_dir.path() / "Same.FT1", level);
  test::WriteLevelFile(new_dir.path() / "NEW.FT2", level);
  // Slots 0 and 1 give files of two frames each in different colours, hence the "2 frames changed"
  // expected below.
  test::WriteFileBytes(old_dir.path() / "BACK0.FT1", test::SlotTileFile(0));
  test::WriteFileBytes(new_dir.path() / "back0.FT1", test::SlotTileFile(1));
  test::WriteFileBytes(old_dir.path() / "SOLID3.FT1", test::SlotTileFile(7));
  test::WriteFileBytes(new_dir.path() / "README.txt", {1, 2, 3});  // not looked at
  test::WriteFileBytes(new_dir.path() / "CUT.FT3", {1, 2, 3});     // meant as a level

  const FolderDiff diff = DiffFolders(old_dir.path().string(), new_dir.path().string());
  ASSERT_EQ(diff.error, "");
  EXPECT_EQ(diff.same, 1);
  // Changes are sorted by name across levels and tile files, and a pair in different letter case
  // shows both names. The unchanged SAME.FT1 is only counted at the end, README.txt is left out
  // altogether, and CUT.FT3 passes for a level by its name in spite of its 3 bytes.
  EXPECT_EQ(FolderDiffText(diff, false),
            "changed tile file: BACK0.FT1 \xE2\x86\x92 back0.FT1: 2 frames changed\n"
            "added level: CUT.FT3\n"
            "changed level: L1.FT1 \xE2\x86\x92 l1.ft1: 1 cell changed; letters: X \xE2\x86\x92 none (X removed at (88, 32))\n"
            "added level: NEW.FT2\n"
            "removed tile file: SOLID3.FT1\n"
            "levels: 2 added, 0 removed, 1 changed; tile files: 0 added, 1 removed, 1 changed; 1 file the same\n");
  // With true, the changed cells follow their level, indented on lines of their own.
  EXPECT_NE(FolderDiffText(diff, true).find("\n  (88, 32): 0x303A object 58: letter X \xE2\x86\x92 0x0000 empty\n"),
            std::string::npos);
  const nlohmann::ordered_json json = FolderDiffJson(diff, true);
  EXPECT_EQ(json["changes"].size(), 5u);
  // The entries stand in the same order as the text's lines, so 2 is L1.FT1 and 4 is SOLID3.FT1.
  EXPECT_EQ(json["changes"][2]["level"]["cells_changed"], 1);
  EXPECT_EQ(json["changes"][4]["change"], "removed");
}

// --- the mod pack's findings ---------------------------------------------------------------------

struct ExpectedFinding {
  std::string file;  // the end of the finding's file
  FindingClass finding_class;
  std::string text;  // a part of its text
};

class ModCheckTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) { return (dir.path() / name).string(); }
  // Writes a level together with a tile file for each slot, so a test starts from a complete
  // folder and then spoils the one thing it is about.
  void Set(const std::string& folder, const std::string& level, const LevelGrid& words) {
    test::WriteLevelSet(dir.path() / folder, level, words, [](int slot) { return test::SlotTileFile(slot); });
  }
  void ExpectOnly(const ModCheck& check, const std::vector<ExpectedFinding>& expected) {
    std::string all = ModCheckText(check);
    // The count catches findings nobody expected and the search below catches those that are
    // lacking; their order is not checked. Both go on after a failure, so one run shows all that
    // is wrong.
    EXPECT_EQ(check.findings.size(), expected.size()) << all;
    for (const ExpectedFinding& e : expected) {
      const bool found = std::any_of(check.findings.begin(), check.findings.end(), [&](const Finding& f) {
        // The file is matched by its end because the front of the path is a temporary folder that
        // differs from run to run.
        return f.finding_class == e.finding_class && f.file.ends_with(e.file) && f.text.find(e.text) != std::string::npos;
      });
      EXPECT_TRUE(found) << "no finding on " << e.file << " with \"" << e.text << "\" in\n" << all;
    }
  }
  test::TempDir dir;
};

// Cells 1 to 4 of the top row, with X in cell 4; clearing that cell leaves F E N.
const LevelGrid kAllLetters = LevelWith({{1, LetterCodeF}, {2, LetterCodeE}, {3, LetterCodeN}, {4, LetterCodeX}});

TEST_F(ModCheckTest, ASoundPackHasNoFindings) {
  Set("pack", "L1.FT1", kAllLetters);
  const ModCheck check = CheckMod({Path("pack")});
  ExpectOnly(check, {});
  EXPECT_EQ(check.levels, 1);
  EXPECT_EQ(check.tile_files, 8);
  EXPECT_EQ(ModCheckSummary(check), "checked 1 level and 8 tile files: 0 errors, 0 warnings, 0 notes");
}

TEST_F(ModCheckTest, EveryFindingOfTheTableHasItsClass) {
  // Each case in a folder of its own, walked from the top.
  Set("sound", "L1.FT1", kAllLetters);
  Set("missing", "L1.FT1", kAllLetters);
  std::filesystem::remove(dir.path() / "missing" / "SOLID2.FT1");
  Set("cut", "L1.FT1", kAllLetters);
  // A whole level is 128 * 90 cells of 2 bytes, 23040 in all. The good L1.FT1 beside it keeps the
  // folder's tile files in use, so the short level is the only finding there.
  test::WriteFileBytes(dir.path() / "cut" / "L2.FT1", std::vector<uint8_t>(100));
  Set("saved_over", "L1.FT1", kAllLetters);
  // Removed first: on a file system blind to case the two names are one file.
  std::filesystem::remove(dir.path() / "saved_over" / "BACK1.FT1");
  // The file is judged by its size as well as its name. BACK1 is reported once, as a level saved
  // over it, and not a second time as missing.
  test::WriteLevelFile(dir.path() / "saved_over" / "back1.ft1", kAllLetters);
  Set("short", "L1.FT1", kAllLetters);
  std::vector<uint8_t> tiles = test::SlotTileFile(3);
  // The whole file is 323 bytes: the 3 of the header and 2 frames of 16 rows, 2 groups of 5 bytes
  // a row.
  tiles.resize(100);
  test::WriteFileBytes(dir.path() / "short" / "BACK3.FT1", tiles);
  LevelGrid letters = kAllLetters;
  letters[4] = 0;
  Set("letters", "L1.FT1", letters);
  Set("none", "L1.FT1", LevelGrid{});
  LevelGrid lacking = kAllLetters;
  // Slot 5 is SOLID1, the second of the four SOLID files. Frame 40 is a valid word, since a slot
  // has room for 1536 / 32 = 48 frames, but the file holds nothing to draw for it.
  lacking[CellIndexOf(12, 3)] = TileWord(5, 40);   // SOLID1 has 2 frames
  lacking[CellIndexOf(13, 3)] = ObjectCode(120);   // the sheet has 96
  Set("lacking", "L1.FT1", lacking);
  Set("unused", "L1.FT1", kAllLetters);
  // The extension ties tile files to levels. The only level here is an FT1, so an FT2 tile file
  // has no user.
  test::WriteFileBytes(dir.path() / "unused" / "SOLID0.FT2", test::SlotTileFile(4));
  Set("deep/er/still", "L1.FT1", kAllLetters);

  const ModCheck check = CheckMod({Path(".")});
  // The folders "sound" and "deep/er/still" are walked as well but have no line here, so a finding
  // on either would upset the count.
  ExpectOnly(check, {
                        {"missing/L1.FT1", FindingClass::Error, "its tile file SOLID2.FT1 is missing"},
                        {"cut/L2.FT1", FindingClass::Error, "is 100 bytes; a level file is exactly 23040 bytes"},
                        {"saved_over/back1.ft1", FindingClass::Error, "a level's size, under a tile file's name"},
                        {"short/BACK3.FT1", FindingClass::Warning, "100 of 323 bytes present"},
                        {"letters/L1.FT1", FindingClass::Warning, "letters incomplete (F E N)"},
                        {"none/L1.FT1", FindingClass::Note, "no letters at all"},
                        {"lacking/L1.FT1", FindingClass::Warning, "at (12, 3): shows nothing: SOLID1.FT1 frame 40"},
                        {"lacking/L1.FT1", FindingClass::Warning, "at (13, 3): shows nothing: object 120"},
                        {"unused/SOLID0.FT2", FindingClass::Warning, "no level uses it"},
                    });
  EXPECT_EQ(check.Count(FindingClass::Error), 3);
  EXPECT_TRUE(check.unreadable.empty());
  const nlohmann::ordered_json json = ModCheckJson(check);
  EXPECT_EQ(json["errors"], 3);
  // Only findings about a cell carry a column, so the key is tested for before it is read. The
  // first one found is (12, 3), ahead of (13, 3).
  const auto with_cell = std::find_if(json["findings"].begin(), json["findings"].end(),
                                      [](const auto& f) { return f.contains("column"); });
  ASSERT_NE(with_cell, json["findings"].end());
  EXPECT_EQ((*with_cell)["column"], 12);
  EXPECT_EQ((*with_cell)["row"], 3);
}

TEST_F(ModCheckTest, NamesInOtherLetterCaseAreAWarning) {
#ifdef _WIN32
  GTEST_SKIP() << "names differing only in case cannot stand side by side";
#endif
  Set("pack", "L1.FT1", kAllLetters);
  // Both files hold the same bytes, so the warning rests on the names alone, and it is given once
  // for the pair.
  test::WriteFileBytes(dir.path() / "pack" / "back0.ft1", test::SlotTileFile(0));
  ExpectOnly(CheckMod({Path("pack")}), {{"pack/BACK0.FT1", FindingClass::Warning,
                                         "names that differ only in letter case: BACK0.FT1, back0.ft1"}});
}

TEST_F(ModCheckTest, FilesNamedOneByOneAndPathsThatCannotBeRead) {
  Set("pack", "L1.FT1", kAllLetters);
  test::WriteFileBytes(dir.path() / "pack" / "odd.bin", std::vector<uint8_t>(7));
  const ModCheck check = CheckMod({Path("pack/L1.FT1"), Path("pack/BACK0.FT1"), Path("pack/odd.bin"), Path("gone")});
  ExpectOnly(check, {{"pack/odd.bin", FindingClass::Error, "is 7 bytes"}});
  // odd.bin counts as the second level because its name is not a tile file's, which is also why
  // its 7 bytes are an error.
  EXPECT_EQ(check.levels, 2);
  // Only BACK0 was named; the other seven are counted because the level needs them.
  EXPECT_EQ(check.tile_files, 8);
  // A path that does not exist is kept apart from the findings, so it adds nothing to their count.
  ASSERT_EQ(check.unreadable.size(), 1u);
  EXPECT_TRUE(check.unreadable[0].ends_with("gone: not found")) << check.unreadable[0];
}

// --- the frame around changed cells --------------------------------------------------------------

TEST(ChangedCellsFrameTest, AnAlternatingLineInsideTheCellScaledByTheZoom) {
  constexpr int kZoom = 2, kCell = 16 * kZoom;
  constexpr int kWidth = 3 * kCell, kHeight = 2 * kCell;
  // The grey 0x80 is neither of the line's two values, so an untouched pixel can be told from a
  // drawn one.
  std::vector<uint8_t> pixels(kWidth * kHeight * 4, 0x80);
  // Cell (6, 11) of a view whose top-left cell is (5, 10): the middle cell of the lower row; cell
  // (0, 0) lies outside the view.
  const ChangedCellsFrame frame({CellIndexOf(6, 11), CellIndexOf(0, 0)}, kZoom, 5, 10, kWidth, kHeight);
  // In two bands, as the encoder asks for them.
  frame.Apply(0, 7, pixels.data());
  // Row numbers stay those of the whole picture while the pointer starts at the band's own first
  // row, here 7 * 96 * 4 = 2688 bytes in. Counting rows from the band's start would shift the
  // frame by 7.
  frame.Apply(7, kHeight, pixels.data() + 7 * kWidth * 4);
  auto at = [&](int x, int y) { return pixels[(y * kWidth + x) * 4]; };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Cell (6, 11) less the origin (5, 10) is view cell (1, 1), which covers pixels 32 to 63
      // both ways.
      const bool inside = x >= kCell && x < 2 * kCell && y >= kCell && y < 2 * kCell;
      const int lx = x - kCell, ly = y - kCell;
      const bool line = inside && (lx < kZoom || ly < kZoom || lx >= kCell - kZoom || ly >= kCell - kZoom);
      // The line is one map pixel thick, 2 screen pixels at this zoom, and alternates in blocks of
      // that size. At (32, 32) the sum 16 + 16 is even and gives 0x00; at (34, 32) 17 + 16 is odd
      // and gives 0xFF.
      const uint8_t expected = !line ? 0x80 : ((x / kZoom + y / kZoom) & 1) ? 0xFF : 0x00;
      ASSERT_EQ(at(x, y), expected) << x << "," << y;
    }
  }
}

TEST(ChangedCellsFrameTest, AnOriginFarOffTheGridFramesNothing) {
  std::vector<uint8_t> pixels(64 * 64 * 4, 0x80);
  // Taking INT32_MIN from column 0 gives 2147483648, one more than a 32-bit int holds, so the
  // cell's place must be worked out in a wider type. In the last pair the column is in view and
  // the row alone keeps the cell out.
  for (const auto& [column, row] : {std::pair{INT32_MIN, 0}, std::pair{INT32_MAX, INT32_MAX}, std::pair{0, INT32_MIN}}) {
    // At zoom 4 a cell is 64 pixels, the whole of this picture, so a position that wrapped round
    // to the origin would leave a visible line.
    ChangedCellsFrame({0, CellIndexOf(127, 89)}, 4, column, row, 64, 64).Apply(0, 64, pixels.data());
  }
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 0x80; }));
}

}  // namespace
}  // namespace fenx
