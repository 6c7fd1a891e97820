// Level thumbnails: the words-only picture's colours and fitting, and fenxtool thumbnail as a
// desktop's thumbnail service runs it (its outputs, the empty file it is handed, what is no level).
#include <gtest/gtest.h>

#include <filesystem>
#include <ios>
#include <iterator>
#include <tuple>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level/tile_word.h"
#include "platform/pixmap.h"
#include "platform/png.h"
#include "test_support.h"
#include "viewer/thumbnail.h"

namespace fenx {
namespace {

// Tests level thumbnails at two levels. The first two tests build word grids in memory, call
// WordsThumbnail and read back pixels and sizes. The others run fenxtool in a temporary folder
// that SetUp fills before each test: the demo level beside its tile files in "set", and a copy of
// the level by itself in "alone". Both levels meet where the tool's picture of the lone copy must
// equal the one WordsThumbnail makes in process from the same words.
struct KindCase {
  uint16_t word;
  uint32_t colour;
};

TEST(WordsThumbnail, EachKindOfWordHasItsColour) {
  // Words below 0x3000 belong to eight tile files of 1536 words each: 0x0601 is 1537, so index 1,
  // and 0x2FFF is 7 * 1536 + 1535, the last word of index 7. Word 0 is the exception, empty rather
  // than index 0. The object and letter cases sit on both sides of each change of colour, such as
  // 0x3036 and 0x3037.
  const KindCase cases[] = {
      {0x0000, ThumbnailEmptyColour},           {0x0001, ThumbnailTileColours[0]},
      {0x0601, ThumbnailTileColours[1]},        {2 * 1536, ThumbnailTileColours[2]},
      {3 * 1536 + 31, ThumbnailTileColours[3]}, {4 * 1536, ThumbnailTileColours[4]},
      {5 * 1536, ThumbnailTileColours[5]},      {6 * 1536, ThumbnailTileColours[6]},
      {0x2FFF, ThumbnailTileColours[7]},        {0x3000, ThumbnailObjectColour},
      {0x3036, ThumbnailObjectColour},          {0x3037, ThumbnailLetterColour},
      {0x303A, ThumbnailLetterColour},          {0x303B, ThumbnailObjectColour},
      {0x30FF, ThumbnailObjectColour},          {0x3100, ThumbnailOtherColour},
      {0xFFFF, ThumbnailOtherColour},
  };
  for (const KindCase& c : cases) {
    LevelGrid words;
    // With the same word in every cell, each pixel must have the one colour however cells are
    // scaled to pixels.
    words.fill(c.word);
    const PixmapPtr picture = WordsThumbnail(words, 64);
    ASSERT_TRUE(picture);
    for (int32_t y = 0; y < picture->Height(); ++y) {
      for (int32_t x = 0; x < picture->Width(); ++x) {
        ASSERT_EQ(picture->ReadPixel(x, y), c.colour) << "word " << std::hex << c.word << std::dec << " at " << x << "," << y;
      }
    }
  }
  // Eight tile files, four other kinds: twelve colours that differ.
  std::vector<uint32_t> colours(std::begin(ThumbnailTileColours), std::end(ThumbnailTileColours));
  colours.insert(colours.end(), {ThumbnailEmptyColour, ThumbnailLetterColour, ThumbnailObjectColour, ThumbnailOtherColour});
  // Starting j after i compares each pair once, 66 pairs for twelve colours.
  for (size_t i = 0; i < colours.size(); ++i) {
    for (size_t j = i + 1; j < colours.size(); ++j) EXPECT_NE(colours[i], colours[j]) << i << " " << j;
  }
}

TEST(WordsThumbnail, FitsTheMapIntoTheSizeAndTellsLevelsApart) {
  LevelGrid words{};
  // Each row holds one word, repeating every eight rows: row 0 gets 0 (empty), row 1 gets 1536,
  // row 9 gets 1536 again.
  for (int32_t cell = 0; cell < LevelCells; ++cell) words[cell] = static_cast<uint16_t>((cell / LevelColumns) % 8 * 1536);
  // The width takes the whole size and the height follows the map's 128 by 90 cells, rounded to
  // nearest: 16 * 90 / 128 is 11.25, so 11, and 1000 gives 703.125, so 703.
  for (const auto& [size, width, height] : {std::tuple{16, 16, 11}, std::tuple{128, 128, 90}, std::tuple{256, 256, 180},
                                            std::tuple{1000, 1000, 703}, std::tuple{4096, 4096, 2880}}) {
    const PixmapPtr picture = WordsThumbnail(words, size);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), width) << size;
    EXPECT_EQ(picture->Height(), height) << size;
  }
  // The same level with its rows moved down by one: another picture, even at the smallest size.
  LevelGrid moved{};
  // Adding LevelCells before subtracting a row keeps the index from going negative; the top row
  // takes the last row's words.
  for (int32_t cell = 0; cell < LevelCells; ++cell) moved[cell] = words[(cell + LevelCells - LevelColumns) % LevelCells];
  const PixmapPtr a = WordsThumbnail(words, 128), b = WordsThumbnail(moved, 128);
  bool differ = false;
  for (int32_t y = 0; y < a->Height() && !differ; ++y) {
    for (int32_t x = 0; x < a->Width() && !differ; ++x) differ = a->ReadPixel(x, y) != b->ReadPixel(x, y);
  }
  EXPECT_TRUE(differ);
}

class ThumbnailCommandTest : public testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the demo
    // files.
    ASSERT_EQ(Run("demo set").status, 0);
    std::filesystem::create_directory(dir_.path() / "alone");
    // Only the level is copied, so the tool finds no tile files beside it.
    std::filesystem::copy_file(dir_.path() / "set/DEMO.FT1", dir_.path() / "alone/DEMO.FT1");
  }
  test::CommandRun Run(const std::string& args) { return test::RunFenxtool(dir_.path(), args); }
  std::filesystem::path Path(const std::string& name) { return dir_.path() / name; }
  PixmapPtr Picture(const std::string& name) {
    const std::vector<uint8_t> png = test::ReadFileBytes(Path(name));
    return DecodePng(png.data(), png.size());
  }
  // A null picture equals nothing, not even another null. Sizes are compared first, so the loops
  // read only pixels that both pictures have.
  static bool Same(const PixmapPtr& a, const PixmapPtr& b) {
    if (!a || !b || a->Width() != b->Width() || a->Height() != b->Height()) return false;
    for (int32_t y = 0; y < a->Height(); ++y) {
      for (int32_t x = 0; x < a->Width(); ++x) {
        if (a->ReadPixel(x, y) != b->ReadPixel(x, y)) return false;
      }
    }
    return true;
  }
  LevelGrid DemoWords() {
    LevelGrid words{};
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("set/DEMO.FT1"));
    // Words are stored low byte first: bytes 37 30 make 0x3037.
    for (int32_t i = 0; i < LevelCells; ++i) words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return words;
  }
  // Counts directories as well as files, at every depth, so a leftover of either kind changes the
  // number.
  size_t FileCount() {
    size_t n = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(dir_.path()); it != decltype(it)(); ++it) ++n;
    return n;
  }

  test::TempDir dir_;
};

TEST_F(ThumbnailCommandTest, DrawsTheLevelWithItsTileFilesAndTheWordsWithout) {
  const test::CommandRun with = Run("thumbnail set/DEMO.FT1 -o with.png --size 200");
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(with.err, "");
  const test::CommandRun without = Run("thumbnail alone/DEMO.FT1 -o without.png --size 200");
  ASSERT_EQ(without.status, 0) << without.err;
  // Missing tile files are no error: the status stays 0 and a note on stderr names the level.
  EXPECT_NE(without.err.find("alone/DEMO.FT1: note: "), std::string::npos) << without.err;

  const PixmapPtr words_only = WordsThumbnail(DemoWords(), 200);
  EXPECT_TRUE(Same(Picture("without.png"), words_only));
  const PixmapPtr drawn = Picture("with.png");
  // Same is false for a null picture, so without this check an undecodable file would pass the
  // inequality below.
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->Width(), 200);
  // 200 * 90 / 128 is 140.625, rounded to 141.
  EXPECT_EQ(drawn->Height(), 141);
  EXPECT_FALSE(Same(drawn, words_only));
  // Objects as numbers are another picture than the sheet's sprites.
  ASSERT_EQ(Run("thumbnail set/DEMO.FT1 -o numbers.png --size 200 --objects none").status, 0);
  EXPECT_FALSE(Same(Picture("numbers.png"), drawn));
}

TEST_F(ThumbnailCommandTest, WhatIsNoLevelGetsNothingAndExitStatus1) {
  // One byte short of a level's 23040, two for each of 11520 cells.
  test::WriteFileBytes(Path("short.FT1"), std::vector<uint8_t>(23039));
  test::WriteFileBytes(Path("empty.FT1"), {});
  test::WriteFileBytes(Path("made.png"), {});  // the empty file a thumbnail service hands over
  test::WriteFileBytes(Path("old.png"), {1, 2, 3});
  // Taken after the inputs are written, so only what the runs add or remove can change it.
  const size_t files = FileCount();
  for (const std::string& input : {"short.FT1", "empty.FT1", "set", "missing.FT1", "-"}) {
    for (const std::string& output : {"new.png", "made.png", "old.png"}) {
      const test::CommandRun r = Run("thumbnail " + input + " -o " + output);
      EXPECT_EQ(r.status, 1) << input << " " << output << r.err;
      EXPECT_EQ(r.err.rfind("fenxtool: ", 0), 0u) << r.err;
      // The first newline must also be the last character. Empty text would pass, as npos equals
      // the wrapped size() - 1, but the prefix check above catches it.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
  }
  EXPECT_EQ(FileCount(), files);  // no output, no temporary file left
  EXPECT_EQ(test::ReadFileBytes(Path("made.png")).size(), 0u);
  EXPECT_EQ(test::ReadFileBytes(Path("old.png")), (std::vector<uint8_t>{1, 2, 3}));
  // Here the level is good and the object sheet is missing; the empty output must still stay
  // untouched.
  const test::CommandRun sheet = Run("thumbnail set/DEMO.FT1 -o made.png --objects nowhere.png");
  EXPECT_EQ(sheet.status, 1);
  EXPECT_NE(sheet.err.find("nowhere.png"), std::string::npos) << sheet.err;
  EXPECT_EQ(test::ReadFileBytes(Path("made.png")).size(), 0u);
}

TEST_F(ThumbnailCommandTest, AnEmptyOutputIsWrittenIntoAnyOtherReplacedWhole) {
  // A service that reads back the file it made through its own handle sees the picture only when
  // it is written into that file; a hard link stands for that handle here.
  test::WriteFileBytes(Path("made.png"), {});
  std::filesystem::create_hard_link(Path("made.png"), Path("handle.png"));
  ASSERT_EQ(Run("thumbnail set/DEMO.FT1 -o made.png").status, 0);
  EXPECT_EQ(test::ReadFileBytes(Path("handle.png")), test::ReadFileBytes(Path("made.png")));
  // Equal bytes alone would also hold if nothing had been written to either name.
  ASSERT_TRUE(Picture("handle.png"));

  // A file with content is replaced by a complete new one, never written over in place.
  test::WriteFileBytes(Path("old.png"), {1, 2, 3});
  std::filesystem::create_hard_link(Path("old.png"), Path("old-link.png"));
  ASSERT_EQ(Run("thumbnail set/DEMO.FT1 -o old.png").status, 0);
  // The link still shows the old bytes, so the name old.png now belongs to a different file.
  EXPECT_EQ(test::ReadFileBytes(Path("old-link.png")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(test::ReadFileBytes(Path("old.png")), test::ReadFileBytes(Path("made.png")));
}

TEST_F(ThumbnailCommandTest, SizesOutOfRangeAreUsageErrors) {
  // 15 and 4097 lie just outside the accepted range of 16 to 4096.
  for (const std::string& args : {"--size 15", "--size 4097", "--size x", "--size -1"}) {
    const test::CommandRun r = Run("thumbnail set/DEMO.FT1 -o out.png " + args);
    EXPECT_EQ(r.status, 2) << args << r.err;
    EXPECT_NE(r.err.find("--size"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
  }
  // Leaving out -o is a usage error too, status 2 rather than the 1 given for unusable input.
  EXPECT_EQ(Run("thumbnail set/DEMO.FT1").status, 2);
}

}  // namespace
}  // namespace fenx
