// The level library and the viewer's level state: the file's bytes and words, the tile-word
// addressing and the reading of a word, the tile files' names, reading the words, the layer split
// with the background fill table, and the letter scan.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "level/tile_files.h"
#include "level/tile_word.h"
#include "platform/stream.h"
#include "test_support.h"
#include "viewer/level.h"

namespace fenx {
namespace {

// Cells are numbered row by row, so the last column of one row and column 0 of the next have
// adjacent numbers: Cell(9, 127) is 1279 and Cell(10, 0) is 1280. The fill cases at the row ends
// below rest on this.
constexpr int Cell(int row, int column) { return row * LevelColumns + column; }

// A sparse way to write a grid: the cases list the cells that matter, and the tests lay them over
// a grid that already holds values. Where a cell is listed twice in one list, the later entry
// wins.
struct Placed {
  int cell;
  uint16_t word;
};

using test::LevelWith;

// --- the file's bytes and words ------------------------------------------------------------------

TEST(LevelBytesTest, WordsAreWrittenLowByteFirstInCellOrderAndReadBack) {
  LevelGrid words{};
  // The multiplier is odd, so the products taken modulo 65536 do not repeat within the grid's
  // 11520 cells. Two swapped or shifted cells would therefore show in the round trip at the end.
  // The first and last words are then overwritten with values whose bytes are easy to check.
  for (int i = 0; i < LevelCells; ++i) words[i] = static_cast<uint16_t>(i * 40503u + 7);
  words[0] = 0x1234;
  words[LevelCells - 1] = 0xFFFF;
  const std::vector<uint8_t> bytes = LevelBytesFromWords(words);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(LevelFileSize));
  EXPECT_EQ(bytes[0], 0x34);
  EXPECT_EQ(bytes[1], 0x12);
  EXPECT_EQ(bytes[LevelFileSize - 2], 0xFF);
  EXPECT_EQ(bytes[LevelFileSize - 1], 0xFF);
  // A cell in the middle checks the byte position, which is twice the cell number: cell 5000 lies
  // in bytes 10000 and 10001, low byte first.
  EXPECT_EQ(bytes[2 * 5000], words[5000] & 0xFF);
  EXPECT_EQ(bytes[2 * 5000 + 1], words[5000] >> 8);
  EXPECT_EQ(LevelWordsFromBytes(bytes), words);
}

TEST(LevelBytesTest, MissingBytesReadAsZeroAndBytesPastTheFileAreNotRead) {
  // An odd number of bytes ends in the middle of a word: 0x78 becomes the low byte of word 1 and
  // the absent high byte counts as 0.
  const std::vector<uint8_t> three = {0x34, 0x12, 0x78};
  const LevelGrid short_words = LevelWordsFromBytes(three);
  EXPECT_EQ(short_words[0], 0x1234);
  EXPECT_EQ(short_words[1], 0x0078);  // the word that runs into the end
  EXPECT_EQ(short_words[2], 0);
  EXPECT_EQ(LevelWordsFromBytes({}), LevelGrid{});

  // Four extra bytes would make two more words than the grid has cells. Writing the grid back
  // gives exactly LevelFileSize bytes, so the surplus is gone.
  std::vector<uint8_t> long_bytes(LevelFileSize + 4, 0xAB);
  const LevelGrid words = LevelWordsFromBytes(long_bytes);
  EXPECT_EQ(words[LevelCells - 1], 0xABAB);
  EXPECT_EQ(LevelBytesFromWords(words), std::vector<uint8_t>(LevelFileSize, 0xAB));
}

// --- the tile-word addressing ----------------------------------------------------------------------

TEST(TileWordTest, SlotFrameAndLowBitsGiveTheWordAndBackForEveryTileWord) {
  // The loops cover 8 slots of 48 frames with 32 words each, 12288 or 0x3000 in all, which is the
  // value of the first object code. For example slot 2, frame 17, low bits 1 gives 0x0C00 + 17 *
  // 32 + 1 = 0x0E21.
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    for (int32_t frame = 0; frame < AddressableFrames; ++frame) {
      for (int32_t bits = 0; bits < TileWordsPerFrame; ++bits) {
        const uint16_t word = TileWord(slot, frame, bits);
        // These are ASSERTs so that a mistake in the arithmetic stops the test at the first bad
        // word instead of reporting thousands.
        ASSERT_EQ(TileSlotOf(word), slot) << word;
        ASSERT_EQ(TileFrameOf(word), frame) << word;
        ASSERT_EQ(TileLowBitsOf(word), bits) << word;
      }
    }
  }
  // The tile words are exactly the words the eight slots' frames and low bits make, 0 aside.
  EXPECT_EQ(TileWord(0, 0, 0), 0);
  EXPECT_EQ(TileWord(TileSetCount - 1, AddressableFrames - 1, TileWordLowBitsMask), FirstObjectCode - 1);
  // This is the opposite direction, from word to parts and back. It starts at 1 because 0 stands
  // for an empty cell, although slot 0, frame 0 and low bits 0 compute to it.
  for (uint32_t w = 1; w < FirstObjectCode; ++w) {
    const auto word = static_cast<uint16_t>(w);
    ASSERT_TRUE(IsTileWord(word));
    ASSERT_EQ(TileWord(TileSlotOf(word), TileFrameOf(word), TileLowBitsOf(word)), word);
  }
  EXPECT_FALSE(IsTileWord(0));
  EXPECT_FALSE(IsTileWord(FirstObjectCode));
  EXPECT_EQ(LowBitsOf(0x3005), 0);  // an object code has no low bits
  // 0x0025 is 37, that is 1 * 32 + 5: frame 1 of slot 0 with low bits 5.
  EXPECT_EQ(LowBitsOf(0x0025), 5);
}

// --- the reading of a word ---------------------------------------------------------------------------

struct WordReadingCase {
  uint16_t word;
  // Written in the order kind, slot, frame, low bits, object number, letter index. Values left out
  // of a case keep the type's defaults, and the comparison covers them too, so an object that is
  // no letter must come out with the default letter.
  WordMeaning meaning;
  std::string text;
};

TEST(WordMeaningTest, EachRangeOfWordsReadsAsItsKindWithItsOneLineText) {
  using K = WordKind;
  // The cases sit at the edges of the ranges. 0x2FFF is 12287: divided by 1536 words per slot it
  // gives slot 7 and rest 1535, which is frame 47 and low bits 31. From 0x3100 up the low byte
  // alone gives the object drawn, so 0xABCD gives 0xCD, or 205.
  const WordReadingCase cases[] = {
      {0x0000, {}, "empty"},
      {0x0001, {K::Tile, 0, 0, 1}, "BACK0 frame 0 (low bits 1)"},
      {0x0020, {K::Tile, 0, 1, 0}, "BACK0 frame 1"},
      {0x05FF, {K::Tile, 0, 47, 31}, "BACK0 frame 47 (low bits 31)"},
      {0x0C00 + 17 * 32 + 1, {K::Tile, 2, 17, 1}, "BACK2 frame 17 (low bits 1)"},
      {0x1800, {K::Tile, 4, 0, 0}, "SOLID0 frame 0"},
      {0x2FE0, {K::Tile, 7, 47, 0}, "SOLID3 frame 47"},
      {0x2FFF, {K::Tile, 7, 47, 31}, "SOLID3 frame 47 (low bits 31)"},
      {0x3000, {K::Object, -1, -1, 0, 0}, "object 0"},
      {0x302A, {K::Object, -1, -1, 0, 42}, "object 42"},
      {0x3036, {K::Object, -1, -1, 0, 54}, "object 54"},
      {0x3037, {K::Object, -1, -1, 0, 55, 0}, "object 55: letter F"},
      {0x3038, {K::Object, -1, -1, 0, 56, 1}, "object 56: letter E"},
      {0x3039, {K::Object, -1, -1, 0, 57, 2}, "object 57: letter N"},
      {0x303A, {K::Object, -1, -1, 0, 58, 3}, "object 58: letter X"},
      {0x303B, {K::Object, -1, -1, 0, 59}, "object 59"},
      {0x30FF, {K::Object, -1, -1, 0, 255}, "object 255"},
      {0x3100, {K::AboveObjects, -1, -1, 0, 0}, "0x3100 drawn as object 0"},
      {0x3105, {K::AboveObjects, -1, -1, 0, 5}, "0x3105 drawn as object 5"},
      {0x3137, {K::AboveObjects, -1, -1, 0, 55}, "0x3137 drawn as object 55"},  // no letter: not its code
      {0xABCD, {K::AboveObjects, -1, -1, 0, 0xCD}, "0xABCD drawn as object 205"},
      {0xFFFF, {K::AboveObjects, -1, -1, 0, 255}, "0xFFFF drawn as object 255"},
  };
  for (const WordReadingCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The meaning and its text are checked apart, so a failure tells whether the decoding or the
    // wording is off.
    EXPECT_EQ(WordMeaningOf(c.word), c.meaning);
    EXPECT_EQ(WordText(c.word), c.text);
  }
}

// --- what a word addresses ---------------------------------------------------------------------

struct WordFrameCase {
  uint16_t word;
  WordFrame expected;
};

TEST(WordFrameTest, FollowsTheMapViewsAddressing) {
  using S = WordFrame::Source;
  // The frame follows from the word alone and is not held against the number of frames an image
  // has: 0xFFFF addresses sheet frame 255. A slot of -1 goes with the object sheet, and the
  // default value means that the word addresses nothing.
  const WordFrameCase cases[] = {
      {0x0000, {}},
      {0x0001, {S::TileSet, 0, 0}},        // the five low bits take no part
      {0x001F, {S::TileSet, 0, 0}},
      {0x0020, {S::TileSet, 0, 1}},
      {0x05FF, {S::TileSet, 0, 47}},
      {0x0600, {S::TileSet, 1, 0}},
      {0x1800, {S::TileSet, 4, 0}},        // SOLID0
      {0x2FFF, {S::TileSet, 7, 47}},
      {0x3000, {S::ObjectSheet, -1, 0}},
      {0x3037, {S::ObjectSheet, -1, 55}},
      {0x3100, {S::ObjectSheet, -1, 0}},   // no object code, drawn like one by its low byte
      {0xFFFF, {S::ObjectSheet, -1, 255}},
  };
  for (const WordFrameCase& c : cases) EXPECT_EQ(WordFrameOf(c.word), c.expected) << std::hex << c.word;
}

// --- the tile files' names ------------------------------------------------------------------------

TEST(TileFileNameTest, SlotsAreNamedWithTheLevelsExtension) {
  // Slots 0 to 3 are BACK0 to BACK3 and slots 4 to 7 are SOLID0 to SOLID3, so a SOLID file's digit
  // is its slot less 4.
  EXPECT_EQ(TileSlotName(0), "BACK0");
  EXPECT_EQ(TileSlotName(7), "SOLID3");
  EXPECT_EQ(TileFileName(2, "FT1"), "BACK2.FT1");
  EXPECT_EQ(TileFileName(4, "ft2"), "SOLID0.ft2");
  // The dot stays even when the extension is empty, and the reverse lookup below accepts such a
  // name as well.
  EXPECT_EQ(TileFileName(3, ""), "BACK3.");
}

TEST(TileFileNameTest, ATileFilesNameIsKnownInAnyLetterCase) {
  // A name counts when it is BACK or SOLID, one digit from 0 to 3, a dot and an extension, which
  // may be empty but may not hold another dot. Hence "BACK1." is slot 1, while "BACK0" and
  // "BACK0.FT1.bak" give -1.
  const std::pair<const char*, int32_t> cases[] = {
      {"BACK0.FT1", 0},   {"back3.ft2", 3},  {"SoLiD2.Ft3", 6}, {"solid3.FT1", 7},
      {"BACK1.", 1},      {"BACK1.xyz", 1},  {"SOLID0.e", 4},
      {"BACK4.FT1", -1},  {"SOLID9.FT1", -1}, {"BACK0", -1},      {"BACK0.FT1.bak", -1},
      {"XBACK0.FT1", -1}, {"BACK00.FT1", -1}, {"SOLID.FT1", -1},  {"", -1}, {"LEVEL.FT1", -1},
  };
  for (const auto& [name, slot] : cases) {
    EXPECT_EQ(TileFileSlotOf(name), slot) << name;
    EXPECT_EQ(IsTileFileName(name), slot >= 0) << name;
  }
}


// --- reading -----------------------------------------------------------------------------------

TEST(ReadLevelWordsTest, ReadsLittleEndianWordsInCellOrder) {
  std::vector<uint8_t> bytes(LevelFileSize);
  // i * 7 alone would repeat every 256 bytes. Adding i / 256 shifts each block by one, so a read
  // from the wrong block gives different words.
  for (int i = 0; i < LevelFileSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  LevelGrid words{};
  StreamPtr s = MemoryStream(bytes);
  EXPECT_TRUE(ReadLevelWords(*s, words));
  // The picks take in both ends of the grid and the step from the first row to the second, cells
  // 127 and 128. Word 1, for instance, comes from bytes 14 and 21 and is 0x150E.
  for (int k : {0, 1, 127, 128, 5000, LevelCells - 1}) {
    EXPECT_EQ(words[k], bytes[2 * k] | (bytes[2 * k + 1] << 8)) << "word " << k;
  }
  // The data is exactly one level long, so the read must use up the stream.
  EXPECT_TRUE(s->Eof());
}

TEST(ReadLevelWordsTest, ShortDataGivesZeroWordsAndFalse) {
  LevelGrid words;
  // The grid starts out filled with a marker, so a cell that the read leaves untouched would show.
  // Short data must clear the rest of the grid, not keep what an earlier level left there.
  words.fill(0xEEEE);
  StreamPtr s = MemoryStream({0x34, 0x12, 0x78});
  // The result reports the shortage, but the grid is filled all the same: callers get the words
  // that were there, followed by zeros.
  EXPECT_FALSE(ReadLevelWords(*s, words));
  EXPECT_EQ(words[0], 0x1234);
  EXPECT_EQ(words[1], 0x0078);  // the word that runs into the end
  EXPECT_EQ(words[2], 0);
  EXPECT_EQ(words[LevelCells - 1], 0);
}

TEST(ReadLevelWordsTest, ReadsFromTheCurrentPosition) {
  // Two bytes longer than a level, so that a full level still follows position 2 and the read
  // succeeds. A read from the start of the stream would give 0x00FF as word 0.
  std::vector<uint8_t> bytes(LevelFileSize + 2, 0);
  bytes[0] = 0xFF;
  bytes[2] = 0x01;
  bytes[3] = 0x30;
  LevelGrid words{};
  StreamPtr s = MemoryStream(bytes);
  s->Seek(2);
  EXPECT_TRUE(ReadLevelWords(*s, words));
  EXPECT_EQ(words[0], 0x3001);
}

// --- the layer split ---------------------------------------------------------------------------

// One arrangement of words, and what some cells of the layers must hold afterwards (every cell
// not listed must equal the words in the background, and 0 in the object layer).
struct SplitCase {
  // The name also becomes part of the test's name, so it must be unique within the suite and made
  // of letters, digits and underscores.
  std::string name;
  std::vector<Placed> words;
  std::vector<Placed> background;
  std::vector<Placed> objects;
};

// GoogleTest finds this function by the type's namespace and uses it to show a parameter. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitLevelLayersTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLevelLayersTest, GivesTheLayers) {
  const SplitCase& c = GetParam();
  LevelGrid words{};
  for (const Placed& p : c.words) words[p.cell] = p.word;
  // The expected background starts as the words themselves, since cells without an object code
  // pass through unchanged. The listed cells then replace the filled ones.
  LevelGrid expected_background = words;
  for (const Placed& p : c.background) expected_background[p.cell] = p.word;
  LevelGrid expected_objects{};
  for (const Placed& p : c.objects) expected_objects[p.cell] = p.word;

  LevelGrid background;
  LevelGrid objects;
  // Both layers start with a marker to show that the split writes every cell and does not count on
  // cleared grids.
  background.fill(0xEEEE);
  objects.fill(0xEEEE);
  SplitLevelLayers(words, background, objects);
  for (int i = 0; i < LevelCells; ++i) {
    EXPECT_EQ(background[i], expected_background[i]) << "background of cell " << i;
    EXPECT_EQ(objects[i], expected_objects[i]) << "object of cell " << i;
  }
}

// Cell 5180. Its neighbours at 1, 128 and 256 cells' distance exist and lie off the grid's edges,
// so only the cases meant for the edges meet them.
constexpr int I = Cell(40, 60);  // a cell well inside the grid
constexpr uint16_t T = 0x0123;   // tile words
constexpr uint16_t U = 0x0456;
constexpr uint16_t V = 0x0789;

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
  // These lists name the 17 object numbers that do not fill from the left; the other 239 fall to
  // the default below. A change to the fill table has to be made here too.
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
  // Four different tile words, one for each side, so the value found in the background tells which
  // neighbour was copied. Being tiles, they are not filled themselves.
  const uint16_t left = 0x0011, up = 0x0022, right_tile = 0x0033, down = 0x0044;
  for (int n = 0; n < 256; ++n) {
    const uint16_t code = static_cast<uint16_t>(0x3000 + n);
    LevelGrid words = LevelWith({{I - 1, left}, {I - 128, up}, {I + 1, right_tile}, {I + 128, down}});
    words[I] = code;
    // Left is the default and a list overrides it. Number 9 is in the right list, so 0x3009
    // expects 0x0033, while number 5 is in none and expects 0x0011.
    uint16_t expected = left;
    if (in(above, n)) expected = up;
    if (in(right, n)) expected = right_tile;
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
  // The words and both layers are globals shared by the whole program. Clearing them before and
  // after each test keeps one test's level out of the next.
  void SetUp() override { ResetLevelState(); }
  void TearDown() override { ResetLevelState(); }
};

TEST_F(LevelStateTest, ReadAndSplitFillTheStateAndKeepTheWords) {
  // The fills here are: object 5 takes T from its left, object 9 takes U from its right, and
  // object 55 takes U from its left.
  const LevelGrid file = LevelWith({{I - 1, T}, {I, 0x3005}, {I + 1, 0x3009}, {I + 2, U}, {I + 3, 0x3037}});
  StreamPtr s = MemoryStream(LevelBytesFromWords(file));
  // The overload without a grid reads into LevelWords, and the split without arguments works from
  // there, so the read has to come first. A failed read ends the test, as the checks after it
  // would mean nothing.
  ASSERT_TRUE(ReadLevelWords(*s));
  SplitLevelLayers();
  // The split must leave the words as read, because the letter check works on them and not on the
  // layers.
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
  // One bit for each letter found: E is 4, X is 1, and F and N together make 10, so a full set is
  // 15.
  uint8_t bits;
  std::string message;
  // True when some letters are there but not all four. A level with none of them is not treated as
  // an error.
  bool serious;
};

void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.name; }

class LetterCheckTest : public testing::TestWithParam<LetterCase> {};

TEST_P(LetterCheckTest, GivesBitsAndMessage) {
  const LetterCase& c = GetParam();
  LevelGrid words{};
  for (const Placed& p : c.words) words[p.cell] = p.word;
  // The scan and the check are both tested on the same words, so the bits in the check's result
  // cannot drift from the scan's.
  EXPECT_EQ(ScanLetters(words), c.bits);
  const LetterCheck check = CheckLevelLetters(words);
  EXPECT_EQ(check.bits, c.bits);
  EXPECT_EQ(check.message, c.message);
  EXPECT_EQ(check.serious, c.serious);
}

// The three outcomes: no bits, all four bits, and anything in between. The texts are compared
// whole, punctuation included.
const char* const kNone = "No F-E-N-X letters in this level.";
const char* const kAll = "All four F-E-N-X letters found!";
const char* const kSome = "F-E-N-X incomplete!!";

// Letters count by exact word. 0x3137 has the low byte of F but is no object code, and 0x0037 is a
// tile word, so neither sets a bit. Repeats change nothing: three times E still gives 4. The place
// in the grid does not matter, the last cell included.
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
  const LevelGrid words = LevelWith({{I, 0x3037}});
  LevelGrid background;
  LevelGrid objects;
  SplitLevelLayers(words, background, objects);
  // Object 55 fills from its left, and that cell is empty, so the background holds 0 where the
  // letter stood and the scan finds nothing.
  EXPECT_EQ(ScanLetters(background), 0);
  EXPECT_EQ(ScanLetters(words), LetterBitF);
}

}  // namespace
}  // namespace fenx
