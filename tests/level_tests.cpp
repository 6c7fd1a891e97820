// The level file and its layers: reading the words, the layer split with the background fill
// table, and the letter scan.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/stream.h"
#include "viewer/level.h"

namespace fenx {
namespace {

// Cells are numbered row by row. With the 128 columns the cases below rely on, Cell(9, 127) is
// 1279 and Cell(10, 0) is 1280, so the cell left of a row's first cell is the last cell of the row
// above.
constexpr int Cell(int row, int column) { return row * LevelColumns + column; }

struct Placed {
  int cell;
  uint16_t word;
};

// The braces start the grid at zero, so a cell that is not listed holds 0. If a cell is listed
// twice, the later word wins.
LevelGrid GridWith(std::initializer_list<Placed> placed) {
  LevelGrid grid{};
  for (const Placed& p : placed) grid[p.cell] = p.word;
  return grid;
}

// Writes the low byte first, the order ReadLevelWords expects: 0x3005 becomes 05 30.
std::vector<uint8_t> FileBytes(const LevelGrid& words) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

// --- reading -----------------------------------------------------------------------------------

TEST(ReadLevelWordsTest, ReadsLittleEndianWordsInCellOrder) {
  std::vector<uint8_t> bytes(LevelFileSize);
  // The term i * 7 alone repeats after 256 bytes. Adding i / 256 makes the blocks differ: byte 0
  // is 0, but byte 256 is 1792 + 1, stored as 1. A read from the wrong block therefore shows.
  for (int i = 0; i < LevelFileSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  LevelGrid words{};
  StreamPtr s = MemoryStream(bytes);
  EXPECT_TRUE(ReadLevelWords(*s, words));
  // Words 127 and 128 lie on either side of the first row's end, and the last index checks that
  // the grid is filled to its final cell.
  for (int k : {0, 1, 127, 128, 5000, LevelCells - 1}) {
    EXPECT_EQ(words[k], bytes[2 * k] | (bytes[2 * k + 1] << 8)) << "word " << k;
  }
  EXPECT_TRUE(s->Eof());
}

TEST(ReadLevelWordsTest, ShortDataGivesZeroWordsAndFalse) {
  LevelGrid words;
  // The filler proves that the zeros expected below were written by the call and were not there
  // already.
  words.fill(0xEEEE);
  StreamPtr s = MemoryStream({0x34, 0x12, 0x78});
  EXPECT_FALSE(ReadLevelWords(*s, words));
  EXPECT_EQ(words[0], 0x1234);
  EXPECT_EQ(words[1], 0x0078);  // the word that runs into the end
  EXPECT_EQ(words[2], 0);
  EXPECT_EQ(words[LevelCells - 1], 0);
}

TEST(ReadLevelWordsTest, ReadsFromTheCurrentPosition) {
  std::vector<uint8_t> bytes(LevelFileSize + 2, 0);
  bytes[0] = 0xFF;
  bytes[2] = 0x01;
  bytes[3] = 0x30;
  LevelGrid words{};
  StreamPtr s = MemoryStream(bytes);
  // From byte 2 the first word is 01 30, that is 0x3001; a reader that went back to the start
  // would give 0x00FF. The two extra bytes leave a full level after the seek, so the result is
  // still true.
  s->Seek(2);
  EXPECT_TRUE(ReadLevelWords(*s, words));
  EXPECT_EQ(words[0], 0x3001);
}

// --- the layer split ---------------------------------------------------------------------------

// One arrangement of words, and what some cells of the layers must hold afterwards (every cell
// not listed must equal the words in the background, and 0 in the object layer).
struct SplitCase {
  std::string name;
  std::vector<Placed> words;
  // Lists only the cells whose background differs from the input word. An entry of 0 is therefore
  // needed where a fill yields empty.
  std::vector<Placed> background;
  std::vector<Placed> objects;
};

// GoogleTest finds this overload through the namespace of SplitCase, so it must stay beside the
// struct. Failures then show the case name instead of the raw bytes of the parameter.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitLevelLayersTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLevelLayersTest, GivesTheLayers) {
  const SplitCase& c = GetParam();
  LevelGrid words{};
  for (const Placed& p : c.words) words[p.cell] = p.word;
  // A word that is no object code stays in the background, so the expectation starts as a copy of
  // the words and the listed cells are then overwritten. The object layer starts from zeros
  // instead.
  LevelGrid expectedBackground = words;
  for (const Placed& p : c.background) expectedBackground[p.cell] = p.word;
  LevelGrid expectedObjects{};
  for (const Placed& p : c.objects) expectedObjects[p.cell] = p.word;

  LevelGrid background;
  LevelGrid objects;
  // Both outputs start with a value no case expects, so a cell that the split leaves unwritten
  // fails the comparison.
  background.fill(0xEEEE);
  objects.fill(0xEEEE);
  SplitLevelLayers(words, background, objects);
  for (int i = 0; i < LevelCells; ++i) {
    EXPECT_EQ(background[i], expectedBackground[i]) << "background of cell " << i;
    EXPECT_EQ(objects[i], expectedObjects[i]) << "object of cell " << i;
  }
}

// This is 40 * 128 + 60 = 5180. The cases reach from I - 128 to I + 256, and all of those cells
// are inside the grid.
constexpr int I = Cell(40, 60);  // a cell well inside the grid
// These three words are below 0x3000, so the split treats them as plain background.
constexpr uint16_t T = 0x0123;   // tile words
constexpr uint16_t U = 0x0456;
constexpr uint16_t V = 0x0789;

// The expected values fit one pass in rising cell order. Left and above fills take a background
// already worked out, so in T, 0x3005, 0x3005 both codes become T. Right and below fills take the
// word as stored, so in 0x3009, 0x3009, T the first cell gets 0x3009 and the second gets T. Left
// and right work on the cell number and cross row ends; a neighbour outside the whole grid gives
// 0. Object codes run from 0x3000 to 0x30FF: 0x2FFF and 0x3100 stay in the background.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLevelLayersTest,
    testing::Values(
        SplitCase{"NoObjectsKeepsTheWords",
                  {{0, 1}, {1, 0x2FFF}, {I, T}, {I + 1, 0x3100}, {LevelCells - 1, 0xFFFF}}, {}, {}},
        SplitCase{"RightFillCopiesARawObjectCodeOnTheRight",
                  {{I, 0x3009}, {I + 1, 0x3009}, {I + 2, T}},
                  {{I, 0x3009}, {I + 1, T}},
                  {{I, 0x3009}, {I + 1, 0x3009}}},
        SplitCase{"LeftFillRunTakesTheValueLeftOfTheRun",
                  {{I - 1, T}, {I, 0x3005}, {I + 1, 0x3005}},
                  {{I, T}, {I + 1, T}},
                  {{I, 0x3005}, {I + 1, 0x3005}}},
        SplitCase{"AboveFillColumnTakesTheValueAboveTheColumn",
                  {{I - 128, T}, {I, 0x3007}, {I + 128, 0x3007}, {I + 256, 0x3058}},
                  {{I, T}, {I + 128, T}, {I + 256, T}},
                  {{I, 0x3007}, {I + 128, 0x3007}, {I + 256, 0x3058}}},
        SplitCase{"BelowFillCopiesTheRawCodeBelowWhichThenFillsItself",
                  {{I, 0x3024}, {I + 127, U}, {I + 128, 0x3001}},
                  {{I, 0x3001}, {I + 128, U}},
                  {{I, 0x3024}, {I + 128, 0x3001}}},
        SplitCase{"ARawCodeFromARightFillIsPassedOnByALeftFill",
                  {{I - 1, T}, {I, 0x3016}, {I + 1, 0x3005}},
                  {{I, 0x3005}, {I + 1, 0x3005}},
                  {{I, 0x3016}, {I + 1, 0x3005}}},
        SplitCase{"LeftFillInColumnZeroTakesColumn127OfTheRowAbove",
                  {{Cell(9, 127), T}, {Cell(10, 0), 0x3001}},
                  {{Cell(10, 0), T}},
                  {{Cell(10, 0), 0x3001}}},
        SplitCase{"RightFillInColumn127TakesColumnZeroOfTheRowBelow",
                  {{Cell(10, 127), 0x3019}, {Cell(11, 0), T}},
                  {{Cell(10, 127), T}},
                  {{Cell(10, 127), 0x3019}}},
        SplitCase{"Word0x3100IsNoObjectCode",
                  {{I - 1, T}, {I, 0x3100}, {I + 1, 0x30FF}},
                  {{I + 1, 0x3100}},
                  {{I + 1, 0x30FF}}},
        SplitCase{"EmptyFillCodesLeaveTheBackgroundEmpty",
                  {{I - 1, T}, {I, 0x3028}, {I + 1, 0x303D}, {I + 2, 0x303E}, {I + 3, 0x303F},
                   {I - 128, U}, {I + 128, V}, {I + 4, V}},
                  {{I, 0}, {I + 1, 0}, {I + 2, 0}, {I + 3, 0}},
                  {{I, 0x3028}, {I + 1, 0x303D}, {I + 2, 0x303E}, {I + 3, 0x303F}}},
        SplitCase{"LeftFillInCellZeroGivesEmpty",
                  {{0, 0x3001}, {1, T}, {128, U}},
                  {{0, 0}},
                  {{0, 0x3001}}},
        SplitCase{"AboveFillInRowZeroGivesEmpty",
                  {{4, T}, {5, 0x3007}, {6, U}, {5 + 128, V}},
                  {{5, 0}},
                  {{5, 0x3007}}},
        SplitCase{"RightFillInTheLastCellGivesEmpty",
                  {{LevelCells - 2, T}, {LevelCells - 1, 0x3009}},
                  {{LevelCells - 1, 0}},
                  {{LevelCells - 1, 0x3009}}},
        SplitCase{"BelowFillInTheLastRowGivesEmpty",
                  {{Cell(89, 4), T}, {Cell(89, 5), 0x3024}, {Cell(89, 6), U}, {Cell(88, 5), V}},
                  {{Cell(89, 5), 0}},
                  {{Cell(89, 5), 0x3024}}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Every object number takes its background from the side the fill table gives for it.
TEST(BackgroundFillTest, EveryObjectNumberFillsFromItsSide) {
  // The four lists share no number, so the order of the tests in the loop does not matter. A
  // number in none of them fills from the left.
  const std::vector<int> above = {7, 26, 27, 28, 37, 44, 88};
  const std::vector<int> right = {9, 22, 25, 39};
  const std::vector<int> below = {36, 89};
  const std::vector<int> empty = {40, 61, 62, 63};
  auto in = [](const std::vector<int>& list, int n) {
    for (int x : list) {
      if (x == n) return true;
    }
    return false;
  };
  // Each side has its own tile, so the resulting background value tells which neighbour was
  // copied. For n = 9 the code is 0x3009 and the result must be 0x0033, the right tile; for n = 0
  // it is 0x0011.
  const uint16_t left = 0x0011, up = 0x0022, rightTile = 0x0033, down = 0x0044;
  for (int n = 0; n < 256; ++n) {
    const uint16_t code = static_cast<uint16_t>(0x3000 + n);
    LevelGrid words = GridWith({{I - 1, left}, {I - 128, up}, {I + 1, rightTile}, {I + 128, down}});
    words[I] = code;
    uint16_t expected = left;
    if (in(above, n)) expected = up;
    if (in(right, n)) expected = rightTile;
    if (in(below, n)) expected = down;
    if (in(empty, n)) expected = 0;
    LevelGrid background;
    LevelGrid objects;
    SplitLevelLayers(words, background, objects);
    EXPECT_EQ(background[I], expected) << "object number " << n;
    EXPECT_EQ(objects[I], code) << "object number " << n;
  }
}

// --- the module state --------------------------------------------------------------------------

class LevelStateTest : public testing::Test {
 protected:
  // The three grids are shared by the whole test program, so they are cleared on both sides of a
  // test to keep its level from reaching the next one.
  void SetUp() override { ResetLevelState(); }
  void TearDown() override { ResetLevelState(); }
};

TEST_F(LevelStateTest, ReadAndSplitFillTheStateAndKeepTheWords) {
  // Code 0x3005 takes T from its left, and 0x3009 takes U from its right. Code 0x3037 is number
  // 55, which is in no list of the fill table test, so it takes U from its left.
  const LevelGrid file = GridWith({{I - 1, T}, {I, 0x3005}, {I + 1, 0x3009}, {I + 2, U}, {I + 3, 0x3037}});
  StreamPtr s = MemoryStream(FileBytes(file));
  // This overload fills LevelWords, which the split without arguments then reads, so the read must
  // come first. ASSERT stops the test here if there is nothing valid to split.
  ASSERT_TRUE(ReadLevelWords(*s));
  SplitLevelLayers();
  EXPECT_EQ(LevelWords, file);
  EXPECT_EQ(BackgroundLayer[I], T);
  EXPECT_EQ(BackgroundLayer[I + 1], U);
  EXPECT_EQ(BackgroundLayer[I + 3], U);
  EXPECT_EQ(ObjectLayer[I], 0x3005);
  EXPECT_EQ(ObjectLayer[I + 2], 0);
  EXPECT_EQ(ObjectLayer[I + 3], 0x3037);

  ResetLevelState();
  EXPECT_EQ(LevelWords, LevelGrid{});
  EXPECT_EQ(BackgroundLayer, LevelGrid{});
  EXPECT_EQ(ObjectLayer, LevelGrid{});
}

// --- the letter check --------------------------------------------------------------------------

struct LetterCase {
  std::string name;
  std::vector<Placed> words;
  // One bit per letter: 0x303A gives 1, 0x3038 gives 4, and 0x3037 with 0x3039 gives 10, so a full
  // set is 15.
  uint8_t bits;
  std::string message;
  // True only for an incomplete set. A level with no letters and a level with all four are both
  // acceptable.
  bool serious;
};

void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.name; }

class LetterCheckTest : public testing::TestWithParam<LetterCase> {};

TEST_P(LetterCheckTest, GivesBitsAndMessage) {
  const LetterCase& c = GetParam();
  LevelGrid words{};
  for (const Placed& p : c.words) words[p.cell] = p.word;
  EXPECT_EQ(ScanLetters(words), c.bits);
  const LetterCheck check = CheckLevelLetters(words);
  EXPECT_EQ(check.bits, c.bits);
  EXPECT_EQ(check.message, c.message);
  EXPECT_EQ(check.serious, c.serious);
}

const char* const kNone = "No F-E-N-X letters in this level.";
const char* const kAll = "All four F-E-N-X letters found!";
const char* const kSome = "F-E-N-X incomplete!!";

// The scan compares whole words: 0x3036 and 0x303B lie just outside the letter range, while
// 0x3137, 0x2037 and 0x0037 share only the low byte of a letter. Bits are combined and not added,
// so three E words still give 4 and two full sets still give 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, LetterCheckTest,
    testing::Values(
        LetterCase{"EmptyLevel", {}, 0, kNone, false},
        LetterCase{"NeighbouringCodesDoNotCount",
                   {{0, 0x3036}, {1, 0x303B}, {2, 0x3137}, {3, 0x2037}, {4, 0x0037}}, 0, kNone, false},
        LetterCase{"FAndNOnly", {{10, 0x3037}, {20, 0x3039}}, 10, kSome, true},
        LetterCase{"XOnly", {{LevelCells - 1, 0x303A}}, 1, kSome, true},
        LetterCase{"EOnlyManyTimes", {{0, 0x3038}, {1, 0x3038}, {5000, 0x3038}}, 4, kSome, true},
        LetterCase{"AllFourAnywhere",
                   {{LevelCells - 1, 0x3037}, {0, 0x3038}, {Cell(45, 64), 0x3039}, {Cell(89, 0), 0x303A}},
                   15, kAll, false},
        LetterCase{"AllFourTwice",
                   {{1, 0x3037}, {2, 0x3038}, {3, 0x3039}, {4, 0x303A},
                    {11, 0x303A}, {12, 0x3039}, {13, 0x3038}, {14, 0x3037}},
                   15, kAll, false}),
    [](const testing::TestParamInfo<LetterCase>& info) { return info.param.name; });

// The check reads the words as stored, not the layers: a letter is an object, so the split takes
// it out of the background, but the words still hold it.
TEST(LetterScanTest, ReadsTheWordsNotTheBackground) {
  const LevelGrid words = GridWith({{I, 0x3037}});
  LevelGrid background;
  LevelGrid objects;
  SplitLevelLayers(words, background, objects);
  // The letter fills from its left neighbour, which is 0 here, so no letter code remains in the
  // background.
  EXPECT_EQ(ScanLetters(background), 0);
  EXPECT_EQ(ScanLetters(words), LetterBitF);
}

}  // namespace
}  // namespace fenx
