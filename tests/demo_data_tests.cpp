// The project's own data, as the programs get it: the demo level set that fenxtool demo writes and
// the object sheet beside the programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "planar/planar_tiles.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "test_support.h"
#include "level/tile_files.h"
#include "viewer/level.h"

namespace fenx {
namespace {

std::string TileFile(int slot) { return TileFileName(slot, "FT1"); }

// The demo command runs once for the whole suite, into a shared temporary directory. Each test
// then reads the level afresh and splits it into layers, so the tests must leave the generated
// files unchanged.
class DemoSetTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
#ifdef _WIN32
    return;  // the command is run through a POSIX shell
#endif
    status_ = test::RunFenxtool(dir_->path(), "demo .").status;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
    // A fatal failure here keeps the test body from running, so no test works on a set that was
    // not written.
    ASSERT_EQ(status_, 0);
    const std::vector<uint8_t> bytes = test::ReadFileBytes(dir_->path() / "DEMO.FT1");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(LevelFileSize));
    TMemoryStream stream(bytes);
    ASSERT_TRUE(ReadLevelWords(stream, words_));
    SplitLevelLayers(words_, background_, objects_);
  }
  uint16_t Word(int c, int r) const { return words_[r * LevelColumns + c]; }

  static test::TempDir* dir_;
  static int status_;
  LevelGrid words_{}, background_{}, objects_{};
};
test::TempDir* DemoSetTest::dir_ = nullptr;
// Stays -1 until the command has run, so a run that never happened cannot pass for exit status 0.
int DemoSetTest::status_ = -1;

TEST_F(DemoSetTest, TileFilesHoldTheTilesTheLevelNames) {
  std::array<int, 8> counts{};
  for (int slot = 0; slot < 8; ++slot) {
    const std::vector<uint8_t> file = test::ReadFileBytes(dir_->path() / TileFile(slot));
    ASSERT_GE(file.size(), 3u) << TileFile(slot);
    EXPECT_GE(file[0], 1) << TileFile(slot);
    EXPECT_LE(file[0], 48) << TileFile(slot);  // a set addresses frames 0 to 47
    EXPECT_EQ(file[1], 2) << TileFile(slot);
    EXPECT_EQ(file[2], 16) << TileFile(slot);
    // Three header bytes, then 160 bytes for each tile: a full set of 48 takes 7683 bytes.
    EXPECT_EQ(file.size(), 3u + file[0] * 16u * 2u * 5u) << TileFile(slot);
    counts[slot] = file[0];
    // Every pixel opaque: the tiles cover their cells.
    uint8_t count = 0, width = 0, height = 0;
    PixmapPtr strip = LoadPlanarTiles((dir_->path() / TileFile(slot)).string(), count, width, height, false);
    ASSERT_NE(strip, nullptr);
    for (int y = 0; y < strip->Height(); ++y) {
      for (int x = 0; x < strip->Width(); ++x) ASSERT_EQ(strip->ReadPixel(x, y) >> 24, 0xFFu) << TileFile(slot);
    }
  }
  for (int i = 0; i < LevelCells; ++i) {
    const uint16_t b = background_[i];
    // Zero is an empty cell, and the eight sets end at 8 * 1536 = 0x3000, so words from there on
    // would index past the counts.
    if (b == 0 || b >= 0x3000) continue;
    // A set spans 1536 words and a frame 32 of them. Word 1700 belongs to slot 1, and its
    // remainder 164 gives frame 5, which that file must contain.
    EXPECT_LT((b % 1536) / 32, counts[b / 1536]) << "cell " << i << " names a tile its set lacks";
  }
}

TEST_F(DemoSetTest, HoldsAllFourLettersAndEveryObjectOfTheSheet) {
  EXPECT_EQ(CheckLevelLetters(words_).bits, AllLetterBits);
  std::set<int> numbers;
  for (uint16_t w : objects_) {
    if (w == 0) continue;
    numbers.insert(w & 0xFF);
    EXPECT_LT(w & 0xFF, 96) << "an object the sheet has no sprite for";
  }
  // The set drops repeats, and the loop holds each number below 96, so a size of 96 means that 0
  // to 95 all occur.
  EXPECT_EQ(numbers.size(), 96u);
}

TEST_F(DemoSetTest, ExercisesEveryRowOfTheFillTable) {
  // Gives no value for a cell without an object code. Comparing such a result with a fill is then
  // false, so the conditions below need no separate test for it.
  auto fill = [&](int c, int r) {
    const uint16_t w = Word(c, r);
    return IsObjectCode(w) ? std::optional<BackgroundFill>(BackgroundFillOf(w & 0xFF)) : std::nullopt;
  };
  // Each flag needs just one fitting cell anywhere in the grid, so the level may be rearranged as
  // long as every case still occurs somewhere.
  bool left_run = false, above_column = false, right_onto_object = false, below_onto_object = false;
  bool empty = false, column_zero = false, right = false, below = false;
  for (int r = 0; r < LevelRows; ++r) {
    for (int c = 0; c < LevelColumns; ++c) {
      const auto f = fill(c, r);
      if (!f) continue;
      // Three neighbours in a row must all fill from the left. The column bound is tested first
      // because Word does no range check and would read on into the next row.
      if (*f == BackgroundFill::Left && c + 2 < LevelColumns && fill(c + 1, r) == BackgroundFill::Left &&
          fill(c + 2, r) == BackgroundFill::Left)
        left_run = true;
      if (*f == BackgroundFill::Above && r + 1 < LevelRows && fill(c, r + 1) == BackgroundFill::Above) above_column = true;
      if (*f == BackgroundFill::Right) right = true;
      // Here the neighbour's fill does not matter, only that it is an object code too.
      if (*f == BackgroundFill::Right && c + 1 < LevelColumns && fill(c + 1, r)) right_onto_object = true;
      if (*f == BackgroundFill::Below) below = true;
      if (*f == BackgroundFill::Below && r + 1 < LevelRows && fill(c, r + 1)) below_onto_object = true;
      if (*f == BackgroundFill::Empty) empty = true;
      // Row 0 is left out because its first cell has no cell before it in the grid.
      if (*f == BackgroundFill::Left && c == 0 && r > 0) column_zero = true;
    }
  }
  EXPECT_TRUE(left_run);
  EXPECT_TRUE(above_column);
  EXPECT_TRUE(right);
  EXPECT_TRUE(right_onto_object);
  EXPECT_TRUE(below);
  EXPECT_TRUE(below_onto_object);
  EXPECT_TRUE(empty);
  EXPECT_TRUE(column_zero);
  // And a word above the object codes, drawn from the sheet as scenery.
  EXPECT_NE(std::find_if(words_.begin(), words_.end(), [](uint16_t w) { return w >= 0x3100; }), words_.end());
}

TEST_F(DemoSetTest, ShowsTheClearColourOnlyUnderObjectCodesInTheBackground) {
  // Every cell is covered: by a tile, or by a sprite that carries its own backdrop; the clear colour
  // shows only around a sprite drawn as background, where the fill table copied an object's code.
  const std::string out = (dir_->path() / "map.png").string();
  const test::CommandRun render = test::RunFenxtool(dir_->path(), "render DEMO.FT1 -o map.png");
  ASSERT_EQ(render.status, 0) << render.err;
  const std::vector<uint8_t> png = test::ReadFileBytes(out);
  PixmapPtr map = DecodePng(png.data(), png.size());
  ASSERT_NE(map, nullptr);
  for (int r = 0; r < LevelRows; ++r) {
    for (int c = 0; c < LevelColumns; ++c) {
      // Only these cells may show the clear colour. The background layer comes from the same
      // DEMO.FT1 that the command renders, so its cells match the picture's 16-pixel squares.
      if (background_[r * LevelColumns + c] >= 0x3000) continue;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          ASSERT_NE(map->ReadPixel(c * 16 + x, r * 16 + y), 0xFF800080u) << "cell " << c << "," << r;
        }
      }
    }
  }
}

TEST(ObjectSheetTest, NinetySixDistinctSpritesOfOpaqueOrClearPixels) {
  const std::vector<uint8_t> png = test::ReadFileBytes(std::filesystem::path(FENX_BIN_DIR) / "objects.png");
  PixmapPtr sheet = DecodePng(png.data(), png.size());
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->Width(), 256);
  ASSERT_EQ(sheet->Height(), 96);
  // Ordered with std::lexicographical_compare, not the vector's <: GCC 12's libstdc++ compares
  // vectors of unsigned words on big-endian CPUs (s390x) with a memcmp over a quarter of their bytes.
  auto in_order = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  };
  std::set<std::vector<uint32_t>, decltype(in_order)> cells(in_order);
  for (int n = 0; n < 96; ++n) {
    std::vector<uint32_t> cell;
    int opaque = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const uint32_t p = sheet->ReadPixel((n % 16) * 16 + x, (n / 16) * 16 + y);
        ASSERT_TRUE(p >> 24 == 0 || p >> 24 == 0xFF) << "object " << n;
        opaque += (p >> 24) != 0;
        cell.push_back(p);
      }
    }
    EXPECT_GT(opaque, 40) << "object " << n;
    // The objects the fill table gives no background cover their whole cell.
    if (BackgroundFillOf(static_cast<uint8_t>(n)) == BackgroundFill::Empty) {
      EXPECT_EQ(opaque, 256) << "object " << n;
    }
    cells.insert(cell);
  }
  EXPECT_EQ(cells.size(), 96u);
}

}  // namespace
}  // namespace fenx
