// The level report: the tile files' headers as the report reads them, the report's counts, letters
// and lacking frames, and fenxtool info, which prints it, run as a program.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "export/png_write.h"
#include "level/level_report.h"
#include "platform/graphics.h"
#include "test_support.h"
#include "viewer/tile_sets.h"
#include "viewer_fixture.h"

namespace fenx {
namespace {

using test::CellIndex;
using test::WriteFileBytes;

// --- tile file headers ---------------------------------------------------------------------------

class TileFileHeaderTest : public testing::Test {
 protected:
  void SetUp() override { ResetGraphics(); }
  void TearDown() override { ResetGraphics(); }
  void WriteAll(const std::string& extension, const std::vector<uint8_t>& bytes) {
    for (int slot = 0; slot < TileSetCount; ++slot) WriteFileBytes(dir.path() / TileFileName(slot, extension), bytes);
  }
  test::TempDir dir;
};

// The frame count from the header alone must be what the viewer's loading makes of the file.
TEST_F(TileFileHeaderTest, FramesFromTheHeaderAreTheViewersImageFrames) {
  struct Header {
    uint8_t count, width, height;
    int32_t frames;
  };
  const Header headers[] = {
      {30, 2, 16, 30},  // the game's tiles
      {3, 4, 16, 3},    // 32 wide: two cells across, three rows of them
      {5, 1, 16, 0},    // 8 wide: no whole cell
      {4, 2, 8, 0},     // 16 by 32: two cells for four tiles
      {4, 4, 8, 4},     // 32 by 32: four cells
      {2, 2, 24, 2},    // 16 by 48: three cells
      {1, 2, 15, 0},    // 15 rows: no whole cell
      {0, 2, 16, 0},
  };
  SetAutoImageFlags(0);
  for (const Header& h : headers) {
    WriteAll("FT1", test::TileFileBytes(h.count, h.width, h.height));
    std::array<ImagePtr, TileSetCount> slots;
    ASSERT_EQ(LoadTileSetImages(dir / "L.FT1", slots), "");
    const int32_t loaded = slots[0] ? slots[0]->count : 0;
    const std::string label = std::to_string(h.count) + "," + std::to_string(h.width) + "," + std::to_string(h.height);
    EXPECT_EQ(loaded, h.frames) << label;
    EXPECT_EQ(TileSetFramesOf(h.count, h.width, h.height), h.frames) << label;
  }
}

TEST_F(TileFileHeaderTest, EachFileIsReadOnItsOwnAndAMissingOneIsNoted) {
  WriteAll("ft2", test::TileFileBytes(7, 2, 16));
  WriteFileBytes(dir.path() / "BACK2.ft2", {9});  // one byte: the rest of the header reads 0
  std::filesystem::remove(dir.path() / "SOLID1.ft2");
  const auto headers = ReadTileFileHeaders(dir / "x.ft2");
  EXPECT_EQ(headers[0].file_name, "BACK0.ft2");
  EXPECT_EQ(headers[5].file_name, "SOLID1.ft2");
  EXPECT_TRUE(headers[0].present);
  EXPECT_EQ(headers[0].count, 7);
  EXPECT_EQ(headers[0].width, 2);
  EXPECT_EQ(headers[0].height, 16);
  EXPECT_TRUE(headers[2].present);
  EXPECT_EQ(headers[2].count, 9);
  EXPECT_EQ(headers[2].width, 0);
  EXPECT_EQ(headers[2].height, 0);
  EXPECT_FALSE(headers[5].present);
  EXPECT_TRUE(headers[7].present);
}

// --- the report ----------------------------------------------------------------------------------

std::array<TileFileHeader, TileSetCount> HeadersWithFrames(std::array<int, TileSetCount> frames) {
  std::array<TileFileHeader, TileSetCount> headers;
  for (int slot = 0; slot < TileSetCount; ++slot) {
    headers[slot].file_name = TileFileName(slot, "FT1");
    headers[slot].present = frames[slot] >= 0;
    headers[slot].count = static_cast<uint8_t>(std::max(frames[slot], 0));
    headers[slot].width = 2;
    headers[slot].height = 16;
  }
  return headers;
}

TEST(LevelReportTest, CountsWordsObjectsAndLetters) {
  const LevelGrid words = test::LevelWith({
      {CellIndex(0, 0), 0x0021},   // BACK0
      {CellIndex(0, 1), 0x0601},   // BACK1
      {CellIndex(0, 2), 0x0602},   // BACK1
      {CellIndex(1, 0), 0x2FFF},   // SOLID3
      {CellIndex(2, 5), 0x3005},
      {CellIndex(2, 6), 0x3005},
      {CellIndex(3, 0), 0x30FF},
      {CellIndex(4, 0), 0x3105},   // no object code
      {CellIndex(5, 9), 0x3037},   // F
      {CellIndex(7, 3), 0x303A},   // X
      {CellIndex(80, 127), 0x303A},
  });
  const LevelReport report = MakeLevelReport(words, HeadersWithFrames({48, 48, 48, 48, 48, 48, 48, 48}));
  EXPECT_EQ(report.tile_words, (std::array<int32_t, TileSetCount>{1, 2, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(report.object_counts[5], 2);
  EXPECT_EQ(report.object_counts[255], 1);
  EXPECT_EQ(report.object_counts[0x37], 1);
  EXPECT_EQ(report.object_counts[0x3A], 2);
  EXPECT_EQ(report.object_counts[0], 0);
  EXPECT_EQ(report.other_words, 1);
  EXPECT_EQ(report.empty_cells, LevelCells - 11);
  EXPECT_EQ(report.letters[0], (std::vector<CellPosition>{{9, 5}}));
  EXPECT_TRUE(report.letters[1].empty());
  EXPECT_TRUE(report.letters[2].empty());
  EXPECT_EQ(report.letters[3], (std::vector<CellPosition>{{3, 7}, {127, 80}}));
  EXPECT_EQ(report.letter_check.message, "F-E-N-X incomplete!!");
  EXPECT_TRUE(report.letter_check.serious);
}

TEST(LevelReportTest, ListsEachLackingFrameOnceWithItsWordsAndFirstCell) {
  const LevelGrid words = test::LevelWith({
      {CellIndex(9, 9), 0x0041},    // BACK0 frame 2 of 3: there
      {CellIndex(9, 8), 0x0060},    // BACK0 frame 3: lacking
      {CellIndex(3, 4), 0x007F},    // BACK0 frame 3 again, a different word, earlier cell
      {CellIndex(9, 10), 0x0060},
      {CellIndex(0, 1), 0x0C20},    // BACK2 frame 1: the file is missing, so not listed
      {CellIndex(0, 2), 0x1800},    // SOLID0 frame 0: the file gives no frames
      {CellIndex(6, 6), 0x305F},    // object 95: on the sheet
      {CellIndex(6, 7), 0x3060},    // object 96: lacking
      {CellIndex(1, 1), 0x3160},    // drawn as object 96 too
  });
  auto headers = HeadersWithFrames({3, 48, -1, 48, 0, 48, 48, 48});
  headers[4].count = 5;
  headers[4].width = 1;  // 8 pixels wide: no whole 16 by 16 cell
  const LevelReport report = MakeLevelReport(words, headers);
  ASSERT_EQ(report.lacking.size(), 3u);

  const LackingFrame& back0 = report.lacking[0];
  EXPECT_EQ(back0.frame, (WordFrame{WordFrame::Source::TileSet, 0, 3}));
  EXPECT_EQ(back0.frames, 3);
  EXPECT_EQ(back0.cells, 3);
  EXPECT_EQ(PositionOf(back0.first_cell), (CellPosition{4, 3}));
  EXPECT_EQ(back0.words, (std::vector<uint16_t>{0x0060, 0x007F}));

  const LackingFrame& solid0 = report.lacking[1];
  EXPECT_EQ(solid0.frame, (WordFrame{WordFrame::Source::TileSet, 4, 0}));
  EXPECT_EQ(solid0.frames, 0);

  const LackingFrame& object = report.lacking[2];
  EXPECT_EQ(object.frame, (WordFrame{WordFrame::Source::ObjectSheet, -1, 96}));
  EXPECT_EQ(object.frames, ObjectSheetFrames);
  EXPECT_EQ(object.cells, 2);
  EXPECT_EQ(PositionOf(object.first_cell), (CellPosition{1, 1}));
  EXPECT_EQ(object.words, (std::vector<uint16_t>{0x3060, 0x3160}));
}

// --- fenxtool info -------------------------------------------------------------------------------

// fenxtool run in a fresh folder that holds a level set: L1.FT1 and its eight tile files, slot s's
// of s + 2 tiles so that the frame counts differ.
class InfoCommandTest : public testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
    const LevelGrid words = test::LevelWith({
        {CellIndex(0, 0), 0x0001},
        {CellIndex(0, 1), 0x3005},
        {CellIndex(0, 2), 0x3037},
        {CellIndex(1, 0), 0x0040},   // BACK0 frame 2 of 2: lacking
        {CellIndex(1, 1), 0x3060},   // object 96: lacking
        {CellIndex(3, 7), 0x1800},
    });
    test::WriteLevelSet(dir_.path(), "L1.FT1", words, [](int slot) { return test::SlotTileFile(slot, slot + 2); });
  }

  test::CommandRun Run(const std::string& args) { return test::RunFenxtool(dir_.path(), args); }

  test::TempDir dir_;
};

TEST_F(InfoCommandTest, TellsCountsLettersLackingFramesAndAMissingFile) {
  std::filesystem::remove(dir_.path() / "SOLID3.FT1");
  const test::CommandRun r = Run("info L1.FT1");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& text = r.out;
  for (const std::string& part : {
           std::string("Level L1.FT1 (128 by 90 cells)"),
           std::string("  BACK0.FT1        2  2 frames\n"),
           std::string("  SOLID0.FT1       1  6 frames\n"),

           std::string("Empty cells: 11514\n"),
           std::string("  5: 1   55: 1   96: 1\n"),
           std::string("  F  (2, 0)\n  E  none\n"),
           std::string("  BACK0.FT1 frame 2 (it has 2 frames): 1 cell, the first at (0, 1); word 0x0040\n"),
           std::string("  object 96 (the object sheet has 96 frames): 1 cell, the first at (1, 1); word 0x3060\n"),
           std::string("Letter check: F-E-N-X incomplete!!\n"),
       }) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n---\n" << text;
  }
  EXPECT_EQ(test::PathShownBetween(text, "  SOLID3.FT1       0  missing: ",
                                   " not found beside the level (the viewer stops with \"Error loading SOLID3.FT1\")\n"),
            (std::filesystem::canonical(dir_.path()) / "SOLID3.FT1").string())
      << text;

  const test::CommandRun j = Run("info L1.FT1 --json");
  ASSERT_EQ(j.status, 0) << j.err;
  const nlohmann::json json = nlohmann::json::parse(j.out);
  EXPECT_EQ(json["level"], "L1.FT1");
  EXPECT_EQ(json["tile_files"][0]["words"], 2);
  EXPECT_EQ(json["tile_files"][0]["frames"], 2);
  EXPECT_EQ(json["tile_files"][7]["present"], false);
  EXPECT_TRUE(json["tile_files"][7]["frames"].is_null());
  EXPECT_EQ(json["objects"], nlohmann::json::parse(R"([{"object":5,"cells":1},{"object":55,"cells":1},
                                                       {"object":96,"cells":1}])"));
  EXPECT_EQ(json["letters"]["F"], nlohmann::json::parse(R"([{"column":2,"row":0}])"));
  EXPECT_EQ(json["letters"]["X"], nlohmann::json::array());
  ASSERT_EQ(json["lacking"].size(), 2u);
  EXPECT_EQ(json["lacking"][0], nlohmann::json::parse(R"({"image":"BACK0.FT1","frame":2,"frames":2,"cells":1,
                                                          "first":{"column":0,"row":1},"words":[64]})"));
  EXPECT_EQ(json["lacking"][1]["object"], 96);
  EXPECT_EQ(json["letter_check"]["message"], "F-E-N-X incomplete!!");
  EXPECT_EQ(json["letter_check"]["serious"], true);
}

}  // namespace
}  // namespace fenx
