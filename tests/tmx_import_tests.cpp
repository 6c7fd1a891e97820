// The way back from Tiled: layer data encodings and their bounds, the rebuilding of a level's words
// from a map written by the TMX writer and then edited (round trips, edits, damaged and foreign
// maps), and fenxtool import run as a program.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "test_support.h"
#include "tiled/layer_data.h"
#include "tiled/tmx_export.h"
#include "tiled/tmx_import.h"
#include "viewer_fixture.h"

namespace fenx {
namespace {

using test::CellIndex;

// --- layer data ----------------------------------------------------------------------------------

std::vector<uint32_t> SomeIds(size_t count, uint32_t seed) {
  // The generator's output for a seed is fixed by the C++ standard, and the remainders below avoid
  // the library's distributions, whose results may differ. So a seed names the same ids on every
  // platform.
  std::mt19937 random(seed);
  std::vector<uint32_t> ids(count);
  // One draw decides whether the cell is empty, about one in three; otherwise a second draw gives
  // an id from 0 to 399. The many zeros make the data look like a layer with gaps.
  for (uint32_t& id : ids) id = random() % 3 == 0 ? 0 : random() % 400;
  return ids;
}

// Encodes a full layer of ids and decodes it again, asking for exactly LevelCells ids. The
// encoding's own name and its compression name are what a map would carry, so both lookups are
// tested along with the data.
TEST(LayerDataTest, EveryEncodingGivesBackItsIds) {
  const std::vector<uint32_t> ids = SomeIds(LevelCells, 7);
  for (TmxEncoding encoding : TmxEncodings) {
    if (encoding == TmxEncoding::Csv) continue;  // written by the map writer, row by row
    // The line breaks and spaces stand for the indentation around the text of a data element,
    // which the decoder has to skip.
    const std::string text = "\n   " + EncodeTileIds(ids, encoding) + "\n  ";
    const TileIdsResult back = DecodeTileIds(text, TmxDataEncoding(encoding), TmxDataCompression(encoding), LevelCells);
    EXPECT_EQ(back.error, "") << TmxEncodingName(encoding);
    EXPECT_EQ(back.ids, ids) << TmxEncodingName(encoding);
    // The option name must lead back to the encoding it came from, or a name printed by the tool
    // could not be typed back in.
    EXPECT_EQ(TmxEncodingNamed(TmxEncodingName(encoding)), encoding);
  }
  // CSV by hand, broken across lines after a comma. 4294967295 is the largest 32-bit value and
  // would be lost if the ids were read as signed numbers.
  const TileIdsResult csv = DecodeTileIds("\n1,2,\n3,4294967295\n", "csv", "", 4);
  EXPECT_EQ(csv.error, "");
  EXPECT_EQ(csv.ids, (std::vector<uint32_t>{1, 2, 3, 4294967295u}));
  EXPECT_FALSE(TmxEncodingNamed("base64-lzma"));
}

// The accepted texts cover each length of the last group, with and without padding. "Zm9vYg" has
// six digits: four give "foo", and the two left over give "b" and four spare bits.
TEST(LayerDataTest, Base64TakesPaddingAndWhitespaceAndRefusesTheRest) {
  const std::pair<std::string, std::string> good[] = {
      {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYg", "foob"}, {" Zm\n9v\tYmE= \r\n", "fooba"},
  };
  for (const auto& [text, bytes] : good) {
    std::vector<uint8_t> out;
    EXPECT_EQ(DecodeBase64(text, 100, out), "") << text;
    EXPECT_EQ(std::string(out.begin(), out.end()), bytes) << text;
    // The second round compares bytes and not text, because an input with white space or without
    // padding is not what the encoder writes for the same bytes.
    const std::string again = EncodeBase64(out.data(), out.size());
    std::vector<uint8_t> round;
    EXPECT_EQ(DecodeBase64(again, 100, round), "");
    EXPECT_EQ(round, out);
  }
  // These run with a limit of 5 bytes. "Zm9vYmFy" is well formed but gives 6, one too many. "Z"
  // carries only six bits, less than a byte. Characters are counted from 1, so the '!' after four
  // digits is character 5.
  const std::pair<std::string, std::string> bad[] = {
      {"Zm9v!", "no base64 digit at character 5"},
      {"Z", "ends in the middle of a byte"},
      {"Zg==Zg==", "goes on after its padding"},
      {"Zm9vYmFy", "more than 5 bytes"},
  };
  for (const auto& [text, error] : bad) {
    std::vector<uint8_t> out;
    EXPECT_NE(DecodeBase64(text, 5, out).find(error), std::string::npos) << text;
  }
}

// Compressed data that decodes to far more than a layer: it must stop at the layer's size.
TEST(LayerDataTest, DataThatWouldGiveMoreThanALayerStopsThere) {
  // 64 MiB of zeros, against the 128 * 90 * 4 = 46080 bytes that a layer's ids take.
  const std::vector<uint8_t> zeros(size_t{64} << 20);
  for (Compression compression : {Compression::Zlib, Compression::Gzip, Compression::Zstd}) {
    const std::vector<uint8_t> bomb = CompressBytes(compression, zeros.data(), zeros.size());
    // Checks the test's own premise: the packed data is small, so its size gives no hint of what
    // it unpacks to and only a limit on the output can stop it.
    ASSERT_LT(bomb.size(), size_t{100} << 10);
    std::vector<uint8_t> out;
    const std::string error = DecompressBytes(compression, bomb.data(), bomb.size(), LevelCells * 4, out);
    // zstd's frame says how much it holds, and so how large a window it needs: refused for that.
    EXPECT_NE(error.find(compression == Compression::Zstd ? "a window of more than 1 MiB" : "to more than 46080 bytes"),
              std::string::npos)
        << error;
    // Looks at the capacity and not the size, because a buffer that grew and was then cut back
    // would keep its large allocation. The one byte over the layer's 46080 is the most allowed.
    EXPECT_LE(out.capacity(), size_t{LevelCells * 4 + 1});
  }
}

// Takes the same 16 ids through wrong sizes, missing ends and changed bytes, then through texts
// that are wrong in themselves. The fragments looked for are the part of each message that tells
// the user what is the matter.
TEST(LayerDataTest, DamagedOrShortDataIsAnErrorThatSaysWhat) {
  const std::vector<uint32_t> ids = SomeIds(16, 3);
  std::vector<uint8_t> raw(64);
  // Lays out each id as four bytes, lowest first: i / 4 picks the id and i % 4 its byte. An id of
  // 399 (0x18F) becomes 8F 01 00 00.
  for (size_t i = 0; i < 64; ++i) raw[i] = static_cast<uint8_t>(ids[i / 4] >> (8 * (i % 4)));
  for (Compression compression : {Compression::Zlib, Compression::Gzip, Compression::Zstd}) {
    std::vector<uint8_t> packed = CompressBytes(compression, raw.data(), raw.size());
    std::vector<uint8_t> out;
    EXPECT_EQ(DecompressBytes(compression, packed.data(), packed.size(), 64, out), "");
    EXPECT_EQ(out, raw);
    // The data is whole but holds 64 bytes where 80 are asked for, so the message has to name the
    // size expected.
    EXPECT_NE(DecompressBytes(compression, packed.data(), packed.size(), 80, out).find("not 80"), std::string::npos);
    // Three bytes short, the data breaks off inside its end, which must be an error even when most
    // of the output is already there.
    EXPECT_NE(DecompressBytes(compression, packed.data(), packed.size() - 3, 64, out), "");
    std::vector<uint8_t> damaged = packed;
    // Two places are changed, one in the middle and one near the start, so that the result does
    // not hang on where a format keeps its header or its checks.
    damaged[damaged.size() / 2] ^= 0x5A;
    damaged[2] ^= 0xFF;
    EXPECT_NE(DecompressBytes(compression, damaged.data(), damaged.size(), 64, out), "");
  }
  // A zstd frame that asks for a window of 2 GiB is refused before any memory is taken for it.
  const uint8_t huge_window[] = {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0xF8, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> out;
  EXPECT_NE(DecompressBytes(Compression::Zstd, huge_window, sizeof huge_window, 64, out).find("window"),
            std::string::npos);

  // Each text is decoded as a layer of 4 ids, which is 16 raw bytes; "AAAA" decodes to only 3.
  // 4294967296 is one more than an id can hold and is reported as value 3, counting from 1.
  const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
      {"1,2,3", "csv", "", "has 3 values, not 4"},
      {"1,2,3,4,5", "csv", "", "more than 4 values"},
      {"1,2,x,4", "csv", "", "value 3"},
      {"1,2,4294967296,4", "csv", "", "value 3"},
      {"1,2;3,4", "csv", "", "stray character"},
      {"", "csv", "", "empty"},
      {"1,2,3,4", "csv", "zlib", "cannot be compressed"},
      {"AAAA", "base64", "", "is 3 bytes, not 16"},
      {"AAAA", "base64", "lzma", "none of zlib, gzip, zstd"},
      {"AAAA", "xml", "", "none of csv, base64"},
  };
  for (const auto& [text, encoding, compression, error] : cases) {
    const TileIdsResult result = DecodeTileIds(text, encoding, compression, 4);
    EXPECT_NE(result.error.find(error), std::string::npos) << text << ": " << result.error;
    // A failure gives no ids at all: "1,2,x,4" must not hand back the 1 and the 2 read before the
    // bad value.
    EXPECT_TRUE(result.ids.empty());
  }
}

// --- maps ----------------------------------------------------------------------------------------

ImagePtr ImageOf(int32_t frames, int32_t columns, int32_t rows) {
  // Columns and rows count cells of 16 by 16 pixels, so ImageOf(48, 1, 48) is 16 pixels wide and
  // 768 high. The frame count is given apart from the grid.
  return LoadCellImage(CreatePixmap(columns * 16, rows * 16), 16, 16, 0, frames, 0);
}

// Words over all 65536 values, with tiles and objects more often than the rest.
LevelGrid RandomWords(uint32_t seed) {
  std::mt19937 random(seed);
  LevelGrid words{};
  for (uint16_t& word : words) {
    // Of ten draws, four on average give a tile word, three a word from 0x3000 to 0x30FF and three
    // any 16-bit value. Tile words end below 0x3000 because 8 slots of 48 frames with 32 low-bit
    // values make 12288 words.
    const uint32_t r = random() % 10;
    word = static_cast<uint16_t>(r < 4 ? random() % 0x3000 : r < 7 ? 0x3000 + random() % 256 : random() % 65536);
  }
  return words;
}

// The numbers of a CSV layer, and the document with them replaced.
struct CsvLayer {
  // Offsets into the document that was searched: start is just after the opening data tag, end is
  // at the closing one. They no longer fit once the text before them changes length.
  size_t start = 0, end = 0;
  std::vector<uint32_t> ids;
};
CsvLayer FindCsvLayer(const std::string& xml, const std::string& layer) {
  CsvLayer found;
  // The search begins at the first layer, so that a tileset with the same name attribute further
  // up is not taken for the layer.
  const size_t at = xml.find("<layer id=\"");
  size_t start = xml.find("name=\"" + layer + "\"", at);
  // 21 is the length of the opening tag just found, so start lands on the first character of the
  // numbers. Only maps written as CSV have this tag.
  start = xml.find("<data encoding=\"csv\">", start) + 21;
  found.start = start;
  found.end = xml.find("</data>", start);
  std::string csv = xml.substr(start, found.end - start);
  // With the commas turned into spaces, stream extraction skips separators and line breaks alike.
  std::replace(csv.begin(), csv.end(), ',', ' ');
  std::istringstream numbers(csv);
  for (uint32_t id; numbers >> id;) found.ids.push_back(id);
  return found;
}
// Works on a copy and rewrites only the one layer's numbers, so calls can be chained and the
// stored words and points stay as they were. That is the state of a map after someone painted in
// it.
std::string SetCells(std::string xml, const std::string& layer, std::initializer_list<std::pair<int, uint32_t>> cells) {
  CsvLayer csv = FindCsvLayer(xml, layer);
  for (const auto& [cell, id] : cells) csv.ids[cell] = id;
  std::string text = "\n";
  // The ids go out on one line and not row by row; only their order counts. The last one gets a
  // line break in place of a comma.
  for (size_t i = 0; i < csv.ids.size(); ++i) text += std::to_string(csv.ids[i]) + (i + 1 < csv.ids.size() ? "," : "\n");
  return xml.replace(csv.start, csv.end - csv.start, text);
}
// Changes the first match only. A miss is recorded as a failure, because an edit that did nothing
// would leave a test checking the unedited map.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
// The text from `begin` to the end of the next `end` after it replaced, or the text as it was.
std::string ReplaceSpan(std::string text, const std::string& begin, const std::string& end, const std::string& to) {
  const size_t from = text.find(begin);
  // The search for the end starts behind the whole of `begin`, so an end mark that also occurs
  // inside it is passed over. With begin value="eJ and a quote as end, the quote found is the
  // closing one.
  const size_t until = from == std::string::npos ? from : text.find(end, from + begin.size());
  EXPECT_NE(until, std::string::npos) << begin;
  return until == std::string::npos ? text : text.replace(from, until + end.size() - from, to);
}
// Cuts out the whole properties block that holds the stored words. An import of the result has
// only the layers and points to go by.
std::string WithoutStoredWords(const std::string& xml) {
  return ReplaceSpan(xml, " <properties>\n  <property name=\"level-words\"", "</properties>\n", "");
}
// Every layer's data replaced.
std::string WithAllData(std::string xml, const std::string& data) {
  // Stepping on by the length of the replacement keeps the inserted text from being searched; data
  // that began with the same tag would otherwise be replaced without end.
  for (size_t at = 0; (at = xml.find("<data encoding=\"csv\">", at)) != std::string::npos; at += data.size()) {
    xml.replace(at, xml.find("</data>", at) + 7 - at, data);
  }
  return xml;
}

// The cells come out in ascending order, so the result can be compared with a sorted list; empty
// means the grids are equal.
std::vector<int> DifferentCells(const LevelGrid& a, const LevelGrid& b) {
  std::vector<int> cells;
  for (int cell = 0; cell < LevelCells; ++cell) {
    if (a[cell] != b[cell]) cells.push_back(cell);
  }
  return cells;
}

bool AnyWarningHas(const TmxImport& in, const std::string& text) {
  return std::any_of(in.warnings.begin(), in.warnings.end(),
                     [&](const std::string& w) { return w.find(text) != std::string::npos; });
}

// Tilesets as a level set gives them: most slots with 48 frames, BACK1 with 5 (words name frames it
// lacks), BACK2 without an image, SOLID3 with 50 frames (two that no tile word addresses), laid out
// 8 across with 6 "no tile" cells after them.
class TmxImportTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int slot = 0; slot < TileSetCount; ++slot) images[slot] = ImageOf(48, 1, 48);
    images[1] = ImageOf(5, 1, 5);
    images[2] = nullptr;
    images[7] = ImageOf(50, 1, 50);
    sheet = ImageOf(ObjectSheetFrames, 16, 7);
    // Comes last because the tilesets are made from the images and the sheet set above.
    sets = MakeTmxTilesets("L1.FT1", images, sheet, "objects.png");
  }
  // The index is a tile slot, TmxLowBitsIndex or TmxObjectSheetIndex. The tile number is not
  // checked, which lets a test paint on purpose with a cell that holds no tile, such as Gid(7,
  // 50).
  uint32_t Gid(int index, int tile) const { return sets[index]->first_gid + static_cast<uint32_t>(tile); }
  // Passes no loader for external tilesets, so this fits maps whose tilesets are all written in
  // the document.
  static TmxImport Import(const std::string& xml) { return ImportTmxDocument(xml, nullptr); }

  std::array<ImagePtr, TileSetCount> images;
  ImagePtr sheet;
  TmxTilesets sets;
};

// Each map is imported twice, as written and with its stored words cut out. The first import could
// succeed by copying the stored words; the second shows that layers and points carry the whole
// level by themselves.
TEST_F(TmxImportTest, EveryWordComesBackInEveryEncodingWithOrWithoutTheStoredWords) {
  for (uint32_t seed : {1u, 2u}) {
    const LevelGrid words = RandomWords(seed);
    for (TmxEncoding encoding : TmxEncodings) {
      const std::string xml = TmxDocument(words, sets, encoding);
      const TmxImport in = Import(xml);
      ASSERT_EQ(in.error, "") << TmxEncodingName(encoding);
      EXPECT_TRUE(DifferentCells(in.words, words).empty()) << TmxEncodingName(encoding);
      // The message after << is built only when the check fails, and then the list has a first
      // warning to show.
      EXPECT_TRUE(in.warnings.empty()) << TmxEncodingName(encoding) << ": " << in.warnings.front();
      // From the layers and points alone, as a modder sees them.
      const TmxImport seen = Import(WithoutStoredWords(xml));
      ASSERT_EQ(seen.error, "");
      EXPECT_TRUE(DifferentCells(seen.words, words).empty()) << TmxEncodingName(encoding);
      // The warning proves that the words were really gone, so the match above came from the
      // layers and points.
      EXPECT_TRUE(AnyWarningHas(seen, "no \"level-words\""));
    }
  }
  // Without an object sheet the objects are in no tile layer at all; they come back all the same.
  const TmxTilesets no_sheet = MakeTmxTilesets("L1.FT1", images, nullptr, "objects.png");
  const LevelGrid words = RandomWords(3);
  // The second of the two documents has neither an object tileset nor stored words, which leaves
  // the points as the only source for the object words.
  for (const std::string& xml : {TmxDocument(words, no_sheet), WithoutStoredWords(TmxDocument(words, no_sheet))}) {
    const TmxImport in = Import(xml);
    ASSERT_EQ(in.error, "");
    EXPECT_TRUE(DifferentCells(in.words, words).empty());
  }
}

// Sets up ten cells of one row, edits the map's text as painting in Tiled would, and compares the
// whole grid afterwards. Checking the list of changed cells as well as their words catches an edit
// that spills into a neighbour.
TEST_F(TmxImportTest, AnEditOfNCellsChangesExactlyThoseWords) {
  LevelGrid words = RandomWords(4);
  const int row = 20;
  // All the edited cells lie in row 20, so a cell is named by its column alone; warnings then show
  // it as (column, 20).
  const auto at = [&](int column) { return CellIndex(row, column); };
  // Each edited cell a known word, its neighbours plain tiles, so that no fill reaches it.
  for (int column = 0; column < 40; ++column) words[at(column)] = 0x0021;
  words[at(3)] = 0x0045;                    // BACK0 frame 2, low bits 5
  words[at(6)] = 0x0045;
  words[at(9)] = 0x0045;
  words[at(12)] = 0x0045;
  words[at(15)] = 0x0045;
  words[at(17)] = 0x0063;                   // BACK0 frame 3, low bits 3: the fill of the object right of it
  words[at(18)] = 0x3005;                   // object 5 takes its background from the left
  words[at(21)] = 0x0045;
  words[at(24)] = 0x3105;                   // no object code: kept in the "words" points
  words[at(27)] = 0x3064;                   // object 100: not on the sheet
  words[at(30)] = 0x0600 + 20 * 32 + 3;     // BACK1 frame 20, which its image lacks
  // The points edited below are found by their words: no other cell holds them.
  for (int cell = 0; cell < LevelCells; ++cell) {
    // The random words may hold these two values elsewhere, and Replace changes only the first
    // match, so a second holder could take the edit meant for this row.
    if ((words[cell] == 0x3105 && cell != at(24)) || (words[cell] == 0x3064 && cell != at(27))) words[cell] = 0x0021;
  }
  const std::string xml = TmxDocument(words, sets);

  // One edit by its description, the cell it touches and the word that cell must hold after the
  // import.
  struct Edit {
    const char* what;
    int cell;
    uint16_t expected;
  };
  // Low bits belong to the tile they were stored with: the word 0x0045 painted over with
  // TileWord(3, 7, 0) does not keep its 5. The object at column 18 showed the tile of its left
  // neighbour 0x0063, so erasing it leaves frame 3 without the neighbour's low bits. Frame 0 of
  // BACK0 with low bits 0 would be the word 0, an empty cell, and so becomes 0x0001.
  const Edit edits[] = {
      {"a new tile drops the low bits of the one it covers", at(3), TileWord(3, 7, 0)},
      {"a new tile with low bits the modder set", at(6), TileWord(3, 7, 9)},
      {"only the low bits changed", at(9), 0x0044},
      {"erased", at(12), 0},
      {"an object painted over a tile", at(15), 0x300C},
      {"an object erased: the tile shown under it", at(18), TileWord(0, 3, 0)},
      {"BACK0's frame 0 painted: low bits 1", at(21), 0x0001},
      {"a point's word edited to one that shows the same", at(24), 0x3205},
      {"an invisible object's code edited", at(27), 0x3065},
      {"a tile painted where the image lacked the frame", at(30), TileWord(1, 2, 0)},
  };
  // Column 3 gets a new tile while the low-bits layer still shows the old 5 there. Column 6 gets
  // the same tile and has its low bits set below, so the two cells part only in that layer.
  std::string edited = SetCells(xml, TmxBackgroundLayer, {{at(3), Gid(3, 7)}, {at(6), Gid(3, 7)}, {at(12), 0},
                                                          {at(21), Gid(0, 0)}, {at(30), Gid(1, 2)}});
  edited = SetCells(edited, TmxLowBitsLayer, {{at(6), Gid(TmxLowBitsIndex, 9)}, {at(9), Gid(TmxLowBitsIndex, 4)}});
  edited = SetCells(edited, TmxObjectLayer, {{at(15), Gid(TmxObjectSheetIndex, 12)}, {at(18), 0}});
  // Points store their word as a decimal number. 0x3105 is 12549 and 0x3205 is 12805; 0x3064 is
  // 12388, and one more gives 0x3065.
  edited = Replace(edited, "<property name=\"word\" type=\"int\" value=\"12549\"/>",  // 0x3105
                   "<property name=\"word\" type=\"int\" value=\"12805\"/>");       // 0x3205
  edited = Replace(edited, "<property name=\"word\" type=\"int\" value=\"12388\"/>",  // 0x3064
                   "<property name=\"word\" type=\"int\" value=\"12389\"/>");

  const TmxImport in = Import(edited);
  ASSERT_EQ(in.error, "");
  std::vector<int> expected_cells;
  for (const Edit& edit : edits) {
    EXPECT_EQ(in.words[edit.cell], edit.expected) << edit.what;
    expected_cells.push_back(edit.cell);
  }
  // Sorted to match the ascending order of DifferentCells, so the table of edits may be written in
  // any order.
  std::sort(expected_cells.begin(), expected_cells.end());
  // Equal lists mean that the ten edited cells changed and no other cell of the level did.
  EXPECT_EQ(DifferentCells(in.words, words), expected_cells);
  // Messages give the column first, while CellIndex takes the row first: CellIndex(20, 21) is
  // shown as (21, 20).
  EXPECT_TRUE(AnyWarningHas(in, "given low bits 1 at (21, 20)")) << in.warnings.size();
}

// Puts several oddities into one map, each in a row of its own, and expects the import to succeed
// with a warning for each. The words checked show what the level keeps when a layer says more than
// a word can hold.
TEST_F(TmxImportTest, WarnsOfWhatTheLevelCannotHoldAndOfLayersItLeavesOut) {
  LevelGrid words{};
  words[CellIndex(5, 4)] = 0x0041;
  words[CellIndex(5, 5)] = 0x3005;  // its background comes from the left
  std::string xml = TmxDocument(words, sets);
  // Two different cases: a tile under an object, which the object's word has no room for, and an
  // object-sheet tile in the wrong layer, which still says clearly which object is meant and
  // becomes 0x3007.
  xml = SetCells(xml, TmxBackgroundLayer, {{CellIndex(5, 5), Gid(4, 9)}, {CellIndex(6, 0), Gid(TmxObjectSheetIndex, 7)}});
  xml = SetCells(xml, TmxObjectLayer, {{CellIndex(7, 1), Gid(5, 2)}});
  // Cell (8, 8) has no tile, so low bits 3 have nothing to belong to and the word stays 0.
  xml = SetCells(xml, TmxLowBitsLayer, {{CellIndex(8, 8), Gid(TmxLowBitsIndex, 3)}});
  // The extra layer's data is no valid CSV. The import succeeds only if a layer that is not the
  // level's is left out without decoding it.
  xml = Replace(xml, "</map>", " <layer id=\"9\" name=\"notes\" width=\"128\" height=\"90\">\n  <data encoding=\"csv\">x</data>\n"
                               " </layer>\n <imagelayer id=\"10\" name=\"sketch\"/>\n</map>");
  const TmxImport in = Import(xml);
  ASSERT_EQ(in.error, "");
  EXPECT_EQ(in.words[CellIndex(5, 5)], 0x3005);
  EXPECT_EQ(in.words[CellIndex(6, 0)], 0x3007);
  EXPECT_EQ(in.words[CellIndex(7, 1)], TileWord(5, 2, 0));
  EXPECT_EQ(in.words[CellIndex(8, 8)], 0);
  for (const char* warning : {"layers \"notes\", \"sketch\" are none of the level's; left out",
                              "the tile painted under an object is not stored", "under the object at (5, 5)",
                              "object-sheet tiles in the background layer become objects", "at (0, 6)",
                              "in the objects layer stand in for the cell's tile at (1, 7)",
                              "low bits on cells that hold no tile are left out at (8, 8)"}) {
    EXPECT_TRUE(AnyWarningHas(in, warning)) << warning;
  }
}

// Rewrites a map in two ways the map writer does not use and expects the same words from it. The
// later parts reuse that map with a loader that fails and with one that gives a tileset of the
// wrong tile size.
TEST_F(TmxImportTest, TilesetsInTsxFilesAndTheOldTileElementsAreRead) {
  const LevelGrid words = RandomWords(5);
  std::string xml = TmxDocument(words, sets);
  // BACK0 as an external tileset, as Tiled writes it.
  const size_t start = xml.find("<tileset firstgid=\"1\" name=\"BACK0.FT1\"");
  // 10 is the length of the closing tag, which has to move out together with the rest of the
  // element.
  const size_t end = xml.find("</tileset>", start) + 10;
  std::string tsx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                    Replace(xml.substr(start, end - start), "firstgid=\"1\" ", "version=\"1.8\" ") + "\n";
  // The first gid stays in the map, because it says where this map numbers the tiles; the tileset
  // file itself carries none.
  xml = xml.replace(start, end - start, "<tileset firstgid=\"1\" source=\"tiles/BACK0.tsx\"/>");
  // The objects layer in the old form: one <tile> element per cell.
  const CsvLayer objects = FindCsvLayer(xml, TmxObjectLayer);
  std::string tiles = "\n";
  // An empty cell is an element without a gid. It must still be written, since a cell's position
  // follows from the count of elements before it.
  for (uint32_t id : objects.ids) tiles += id ? "   <tile gid=\"" + std::to_string(id) + "\"/>\n" : "   <tile/>\n";
  // Going back 21 characters takes in the opening CSV tag, so that a plain data element replaces
  // it; the closing tag is kept.
  xml = xml.replace(objects.start - 21, objects.end - objects.start + 21, "<data>" + tiles + "  ");

  std::string asked;
  // The loader is given the source as the map writes it. Recording it shows that the importer does
  // not alter the name before asking.
  const TmxImport in = ImportTmxDocument(xml, [&](const std::string& source, size_t, std::string&) -> std::optional<std::string> {
    asked = source;
    return tsx;
  });
  ASSERT_EQ(in.error, "");
  EXPECT_EQ(asked, "tiles/BACK0.tsx");
  EXPECT_TRUE(DifferentCells(in.words, words).empty());

  // A loader reports failure by returning nothing and filling in the error text. The message puts
  // the source name before that text, because the tileset's own name was never read.
  const TmxImport missing = ImportTmxDocument(xml, [](const std::string&, size_t, std::string& error) -> std::optional<std::string> {
    error = "cannot be opened";
    return std::nullopt;
  });
  EXPECT_NE(missing.error.find("tileset \"tiles/BACK0.tsx\": cannot be opened"), std::string::npos) << missing.error;
  tsx = Replace(tsx, "tilewidth=\"16\"", "tilewidth=\"8\"");
  // This loader returns the tsx text just changed above. The file can be read this time, so the
  // message names the tileset by the name inside it.
  const TmxImport narrow = ImportTmxDocument(xml, [&](const std::string&, size_t, std::string&) -> std::optional<std::string> { return tsx; });
  EXPECT_NE(narrow.error.find("tileset \"BACK0.FT1\": has tiles of 8 by 16 pixels"), std::string::npos) << narrow.error;
}

// Each document is paired with a piece of the message it must cause. The messages name the cell,
// layer, tileset or line, because a user can mend a map only when told where to look.
TEST_F(TmxImportTest, WhatCannotBecomeALevelIsAnErrorNamingThePlace) {
  LevelGrid words{};
  // One tile word in an otherwise empty level gives the background layer a painted cell at column
  // 3 of row 1, which the flipped-tile case overwrites.
  words[CellIndex(1, 3)] = 0x0001;
  const std::string xml = TmxDocument(words, sets);
  // A tileset that the level does not know, put before the first layer. It starts at 9000, so id
  // 9001 in the objects layer belongs to it.
  const std::string foreign = " <tileset firstgid=\"9000\" name=\"notes\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"4\" "
                              "columns=\"2\">\n  <image source=\"n.png\" width=\"32\" height=\"32\"/>\n </tileset>\n <layer";
  std::string deep;
  // 70 nested groups go past the limit of 64 that the message names.
  for (int i = 0; i < 70; ++i) deep += "<group>";
  // 8 MiB of zeros, packed small, stand in for every layer's data below; a layer's ids take only
  // 46080 bytes.
  const std::vector<uint8_t> zeros(size_t{8} << 20);
  const std::vector<uint8_t> bomb = CompressBytes(Compression::Zlib, zeros.data(), zeros.size());

  // Tiled marks flips in the top bits of a gid, so 0x80000001 and 0x20000001 are both tile 1 with
  // a flag set. SOLID3 has 50 frames laid out 8 across, 56 cells in all: frame 49 exists but is
  // past the 47 a word can name, while 50 and 55 are cells without a tile. The document of blanks
  // is one byte over 32 MiB and must be refused for its size.
  const std::pair<std::string, std::string> cases[] = {
      {Replace(xml, "width=\"128\" height=\"90\" tilewidth", "width=\"127\" height=\"90\" tilewidth"),
       "is a map of 127 by 90 cells; a level is 128 by 90"},
      {Replace(xml, "tilewidth=\"16\" tileheight=\"16\" infinite", "tilewidth=\"32\" tileheight=\"16\" infinite"),
       "has tiles of 32 by 16 pixels"},
      {Replace(xml, "orthogonal", "isometric"), "orientation \"isometric\""},
      {Replace(xml, "infinite=\"0\"", "infinite=\"1\""), "is an infinite map"},
      {SetCells(xml, TmxBackgroundLayer, {{CellIndex(1, 3), 0x80000001u}, {CellIndex(2, 0), 0x20000001u}}),
       "at (3, 1), (0, 2) in layer \"background\": a flipped or rotated tile"},
      {SetCells(Replace(xml, " <layer", foreign), TmxObjectLayer, {{CellIndex(4, 4), 9001}}),
       "at (4, 4) in layer \"objects\": a tile of tileset \"notes\", which is none of the level's"},
      {SetCells(xml, TmxBackgroundLayer, {{CellIndex(0, 9), Gid(7, 49)}}),
       "at (9, 0) in layer \"background\": frame 49 of \"SOLID3.FT1\"; a tile word addresses frames 0 to 47"},
      {SetCells(xml, TmxObjectLayer, {{CellIndex(2, 9), Gid(7, 50)}, {CellIndex(3, 9), Gid(7, 55)}}),
       "at (9, 2), (9, 3) in layer \"objects\": a \"no tile\" cell of tileset \"SOLID3.FT1\": its image has 50 "
       "tiles, and the cells after them only fill its last row; paint with one of its tiles (line "},
      {SetCells(xml, TmxBackgroundLayer, {{CellIndex(0, 9), Gid(TmxLowBitsIndex, 1)}}),
       "only the low-bits layer takes"},
      {SetCells(xml, TmxLowBitsLayer, {{CellIndex(0, 9), Gid(0, 1)}}), "takes only the low-bits tiles"},
      {SetCells(xml, TmxBackgroundLayer, {{CellIndex(0, 9), 60000}}), "tile id 60000, beyond the 32 tiles"},
      {Replace(xml, "name=\"background\"", "name=\"back\""), "has no tile layer named \"background\""},
      {Replace(xml, "<objectgroup id=\"3\"", "<layer name=\"objects\"/>\n <objectgroup id=\"3\""),
       "the map has two layers of that name"},
      {Replace(xml, "<objectgroup id=\"3\" name=\"object-codes\"", "<imagelayer name=\"background\"/>\n<objectgroup id=\"3\" name=\"object-codes\""),
       "layer \"background\": is an image layer"},
      {Replace(xml, "name=\"low-bits\" width=\"128\"", "name=\"low-bits\" width=\"100\""), "is 100 by 90 cells"},
      {Replace(xml, "<data encoding=\"csv\">\n0", "<data encoding=\"csv\">\nx"), "layer \"background\": the CSV data"},
      {Replace(xml, "<data encoding=\"csv\">", "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\"/>"), "in chunks"},
      {ReplaceSpan(xml, "value=\"eJ", "\"", "value=\"eJzz\""), "\"level-words\" is damaged"},
      {WithAllData(xml, "<data encoding=\"base64\" compression=\"zlib\">" + EncodeBase64(bomb.data(), bomb.size()) + "</data>"),
       "inflates to more than 46080 bytes"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE map [\n <!ENTITY a \"aaaaaaaaaa\">\n <!ENTITY b \"&a;&a;&a;&a;&a;&a;\">\n]>\n" +
           Replace(xml.substr(xml.find("<map")), "name=\"background\"", "name=\"&b;\""),
       "line 3: declares an entity"},
      {Replace(xml, " <layer", deep + " <layer"), "nests elements more than 64 deep"},
      {Replace(xml, "<map", "<map><map"), "is no well-formed XML"},
      {xml.substr(0, xml.size() / 2), "is no well-formed XML"},
      {"<tileset name=\"x\"/>", "is no Tiled map: its root element is <tileset>"},
      {std::string(TmxMaxDocumentBytes + 1, ' '), "a map and its .tsx files may have at most 33554432 bytes together"},
      {Replace(xml, "tilecount=\"48\"", "tilecount=\"x\""), "tilecount=\"x\", which is no whole number"},
  };
  for (const auto& [document, error] : cases) {
    const TmxImport in = Import(document);
    EXPECT_NE(in.error.find(error), std::string::npos) << error << "\n got: " << in.error;
    // A failed import gives a grid of zeros and not the part rebuilt before the error.
    EXPECT_EQ(in.words, LevelGrid{}) << error;
  }
}

// The XML parser is built with DTD support on Linux and on Windows alike; a map names no DTD, so
// one that it names is never read (nor opened), and an entity declared anywhere, directly or through
// a parameter entity that would fetch a file, is refused before anything expands.
TEST_F(TmxImportTest, ADtdTheMapNamesIsNeverReadAndNoEntityIsDeclared) {
  // Random words make the comparison at the end sensitive: layers that were renamed or left out
  // could not give this level back.
  const LevelGrid words = RandomWords(6);
  const std::string xml = TmxDocument(words, sets);
  // Without an orientation of its own the map takes any default a DTD it read would give.
  const std::string body = Replace(xml.substr(xml.find("<map")), " orientation=\"orthogonal\"", "");
  // The folder holds both the DTD and the map, so a relative name in the map would lead to a real
  // file.
  test::TempDir dir;
  // Were this file read, its entity declaration would be refused, and its defaults would give the
  // map an orientation no level has and rename its layers.
  const std::string dtd = "<!ENTITY e \"entity\">\n<!ATTLIST map orientation CDATA \"isometric\">\n"
                          "<!ATTLIST layer name CDATA #FIXED \"renamed\">\n";
  test::WriteFileBytes(dir.path() / "outside.dtd", std::vector<uint8_t>(dtd.begin(), dtd.end()));
  const std::string folder = dir.path().generic_string();  // "/tmp/..." or "C:/..."
  const std::string url = (folder[0] == '/' ? "file://" : "file:///") + folder + "/outside.dtd";
  struct Case {
    const char* what;
    std::string doctype;
    const char* error;  // "" when the map becomes its level
  };
  const Case cases[] = {
      {"an external DTD by URL", "<!DOCTYPE map SYSTEM \"" + url + "\">\n", ""},
      {"an external DTD by its path", "<!DOCTYPE map SYSTEM \"" + dir.path().generic_string() + "/outside.dtd\">\n", ""},
      {"an external DTD beside the map", "<!DOCTYPE map PUBLIC \"-//fenx//map//EN\" \"outside.dtd\">\n", ""},
      {"an internal subset that only names the DTD", "<!DOCTYPE map SYSTEM \"outside.dtd\" [\n <!-- ']' -->\n]>\n", ""},
      {"a parameter entity naming the DTD", "<!DOCTYPE map [\n <!ENTITY % outside SYSTEM \"" + url + "\">\n %outside;\n]>\n",
       "line 3: declares an entity"},
      {"an internal entity", "<!DOCTYPE map [\n <!ENTITY e \"entity\">\n]>\n", "line 3: declares an entity"},
      // What the DTD says is seen where it is read: in the document itself.
      {"the DTD's default in an internal subset", "<!DOCTYPE map [\n <!ATTLIST map orientation CDATA \"isometric\">\n]>\n",
       "is a map of orientation \"isometric\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string map = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + c.doctype + body;
    test::WriteFileBytes(dir.path() / "map.tmx", std::vector<uint8_t>(map.begin(), map.end()));
    // Reads from disk and not from a string, so that the importer knows the map's folder and could
    // find the DTD beside it.
    const TmxImport in = ImportTmxFile((dir.path() / "map.tmx").string());
    // An empty string means that the map has to import; then both the words and the absence of
    // warnings are checked.
    if (*c.error) {
      EXPECT_NE(in.error.find(c.error), std::string::npos) << in.error;
    } else {
      ASSERT_EQ(in.error, "");
      EXPECT_TRUE(DifferentCells(in.words, words).empty());
      EXPECT_TRUE(in.warnings.empty()) << in.warnings.front();
    }
  }
}

// --- the rebuild's rule, row by row (tiled/tmx_rebuild.h) -----------------------------------------

TEST(RebuildCellTest, EachRowOfTheRuleGivesItsWord) {
  // A cell is a tileset index and a frame. Index 5 is SOLID1, since slots 0 to 3 are the BACK
  // files and 4 to 7 the SOLID files; the empty braces stand for an unpainted cell.
  const TmxCell empty{}, back0_frame0{0, 0}, solid1_frame4{5, 4}, back2_frame7{2, 7}, object9{TmxObjectSheetIndex, 9};
  // Worked out, the word is 2 * 1536 + 7 * 32 + 5 = 3301, or 0x0CE5, where 1536 is the span of one
  // slot, 48 frames of 32 words.
  const uint16_t back2_word = TileWord(2, 7, 5);  // shows back2_frame7, low bits 5
  // One case: the facts known about a cell, and the word, rule and notes that must follow. The
  // facts read in this order: the stored word, whether the layers still show it, the point's word,
  // whether the layers show that one, whether the low bits changed, the low bits, the background
  // cell and the object cell.
  struct Row {
    const char* what;
    RebuildCellFacts facts;
    uint16_t word;
    RebuildRule rule;
    uint32_t notes;
  };
  using R = RebuildRule;
  // While the layers still show the stored word, a point's word that shows the same may replace
  // it, and changed low bits count only if the point brought none of its own. With 5 stored and 12
  // in the layer, a point with low bits 5 ends with 12, but a point with 9 keeps 9. Once the tiles
  // were painted over, the stored word and its point no longer count.
  const Row rows[] = {
      {"stored, layers show it: kept", {back2_word, true, {}, false, false, 5, back2_frame7, empty}, back2_word, R::Kept, 0},
      {"kept, a point that shows other tiles is not taken",
       {back2_word, true, uint16_t{0x3105}, false, false, 5, back2_frame7, empty}, back2_word, R::Kept, 0},
      {"kept, a point of the same word", {back2_word, true, back2_word, true, false, 5, back2_frame7, empty}, back2_word,
       R::Kept, 0},
      {"stored, layers show it, a point's other word that shows the same: the point's",
       {back2_word, true, TileWord(2, 7, 9), true, false, 5, back2_frame7, empty}, TileWord(2, 7, 9), R::PointWord, 0},
      {"stored, layers show it, low bits changed", {back2_word, true, {}, false, true, 12, back2_frame7, empty},
       TileWord(2, 7, 12), R::NewLowBits, 0},
      {"low bits taken away", {back2_word, true, {}, false, true, 0, back2_frame7, empty}, TileWord(2, 7, 0),
       R::NewLowBits, 0},
      // Frames 20 and 30 of a tile file with 5 frames: both words show an empty cell.
      {"new low bits on the point's word that kept the stored ones",
       {TileWord(1, 20, 5), true, TileWord(1, 30, 5), true, true, 12, empty, empty}, TileWord(1, 30, 12), R::NewLowBits, 0},
      {"a point's word with low bits of its own keeps them over the layer's",
       {back2_word, true, TileWord(2, 7, 9), true, true, 12, back2_frame7, empty}, TileWord(2, 7, 9), R::PointWord, 0},
      {"new low bits that make BACK0's frame 0 the empty word: low bits 1",
       {TileWord(0, 0, 3), true, {}, false, true, 0, back0_frame0, empty}, 1, R::NewLowBits, FirstFrameLowBits},
      {"low bits on an object's cell are left out", {uint16_t{0x3009}, true, {}, false, true, 4, empty, object9}, 0x3009,
       R::Kept, StrayLowBits},
      {"stored, painted over, low bits changed", {back2_word, false, {}, false, true, 7, solid1_frame4, empty},
       TileWord(5, 4, 7), R::PaintedLowBits, 0},
      {"stored, painted over, low bits as they were: those of the word painted over go",
       {back2_word, false, {}, false, false, 5, solid1_frame4, empty}, TileWord(5, 4, 0), R::Painted, 0},
      {"stored, erased", {back2_word, false, {}, false, false, 5, empty, empty}, 0, R::Painted, StrayLowBits},
      {"stored, a point's word that shows the new tiles is not taken (the tiles were painted)",
       {back2_word, false, TileWord(5, 4, 2), true, false, 5, solid1_frame4, empty}, TileWord(5, 4, 0), R::Painted, 0},
      {"no stored words, a point's word that shows the layers", {{}, false, uint16_t{0x3209}, true, false, 0, empty, object9},
       0x3209, R::PointWord, 0},
      {"no stored words, a point's word that shows other tiles", {{}, false, uint16_t{0x3209}, false, false, 0, empty, empty},
       0, R::PaintedLowBits, 0},
      {"no stored words: painted with the layer's low bits", {{}, false, {}, false, false, 3, back2_frame7, empty},
       TileWord(2, 7, 3), R::PaintedLowBits, 0},
      // What the tiles say.
      {"an object over a tile", {{}, false, {}, false, false, 0, back2_frame7, object9}, 0x3009, R::PaintedLowBits, 0},
      {"a tile file's tile in the objects layer stands in", {{}, false, {}, false, false, 0, back2_frame7, solid1_frame4},
       TileWord(5, 4, 0), R::PaintedLowBits, TileInObjects},
      {"an object-sheet tile in the background layer", {{}, false, {}, false, false, 0, object9, empty}, 0x3009,
       R::PaintedLowBits, ObjectInBackground},
      {"BACK0's frame 0 painted: low bits 1", {{}, false, {}, false, false, 0, back0_frame0, empty}, 1, R::PaintedLowBits,
       FirstFrameLowBits},
      {"BACK0's frame 0 painted with low bits", {{}, false, {}, false, false, 6, back0_frame0, empty}, 6,
       R::PaintedLowBits, 0},
      {"nothing painted, low bits left out", {{}, false, {}, false, false, 6, empty, empty}, 0, R::PaintedLowBits,
       StrayLowBits},
  };
  for (const Row& row : rows) {
    const RebuildCellWord got = RebuildCell(row.facts);
    EXPECT_EQ(got.word, row.word) << row.what;
    // The rule is checked besides the word, because two rules can give the same word for different
    // reasons.
    EXPECT_EQ(got.rule, row.rule) << row.what;
    // Compares the notes as a whole, so a note too many fails as much as one that is absent.
    EXPECT_EQ(got.notes, row.notes) << row.what;
  }
}

// --- the command ---------------------------------------------------------------------------------

class ImportCommandTest : public testing::Test {
 protected:
  // Prepares a folder with the level L1.FT1 and its eight tile files, as the commands expect to
  // find them. Each test gets a fixture of its own and so starts from a fresh folder.
  void SetUp() override {
#ifdef _WIN32
    // A skip raised in SetUp also keeps the test body from running.
    GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
    words_ = RandomWords(9);
    test::WriteLevelFile(dir_.path() / "L1.FT1", words_);
    for (int slot = 0; slot < TileSetCount; ++slot) {
      // Slot 0 gets 3 tiles and slot 7 gets 38, so every file has fewer than the 48 frames a word
      // can name. Many of the random words therefore name frames that are not there, and they must
      // survive the round trip too.
      const std::vector<uint8_t> colours(slot * 5 + 3, static_cast<uint8_t>(slot));
      test::WriteFileBytes(dir_.path() / TileFileName(slot, "FT1"), test::TileFileOfColours(colours));
    }
  }
  // Returns the exit status and, when asked, hands back what went to standard error; standard
  // output is dropped.
  int Run(const std::string& args, std::string* err = nullptr) {
    const test::CommandRun run = test::RunFenxtool(dir_.path(), args);
    if (err) *err = run.err;
    return run.status;
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_.path() / name); }

  LevelGrid words_;
  test::TempDir dir_;
};

// Runs both commands as a user would and compares the level files byte for byte. The later part
// moves one tileset into a file of its own, to test how the program finds it from the map's
// folder.
TEST_F(ImportCommandTest, TmxThenImportGivesBackTheLevelsBytesInEveryEncoding) {
  for (TmxEncoding encoding : TmxEncodings) {
    const std::string name = TmxEncodingName(encoding);
    std::string err;
    ASSERT_EQ(Run("tmx L1.FT1 -o map-" + name + " --encoding " + name, &err), 0) << err;
    ASSERT_EQ(Run("import map-" + name + "/L1_FT1.tmx -o back-" + name + ".FT1", &err), 0) << err;
    // Silence is expected because the new level is written beside the tile files, so there is
    // nothing to warn about.
    EXPECT_EQ(err, "");
    EXPECT_EQ(test::ReadFileBytes(dir_.path() / ("back-" + name + ".FT1")), LevelBytesFromWords(words_)) << name;
  }
  std::string err;
  // Status 2 is for a command line that cannot be used; a map that cannot be read gives 1, as
  // below.
  EXPECT_EQ(Run("tmx L1.FT1 -o m --encoding base64-lzma", &err), 2);
  EXPECT_NE(err.find("base64-lzma"), std::string::npos) << err;

  // A tileset moved into a .tsx file in a folder of its own, found beside the map.
  const std::vector<uint8_t> bytes = test::ReadFileBytes(dir_.path() / "map-csv/L1_FT1.tmx");
  std::string xml(bytes.begin(), bytes.end());
  const size_t start = xml.find("<tileset firstgid=\"1\" name=\"BACK0.FT1\"");
  const size_t end = xml.find("</tileset>", start) + 10;
  ASSERT_NE(start, std::string::npos);
  // The tileset file lies one folder deeper than the map, so the image path inside it needs a
  // leading "../" to point at the same picture.
  const std::string tsx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                          Replace(Replace(xml.substr(start, end - start), "firstgid=\"1\" ", ""), "source=\"",
                                  "source=\"../") + "\n";
  xml.replace(start, end - start, "<tileset firstgid=\"1\" source=\"sets/BACK0.tsx\"/>");
  std::filesystem::create_directories(dir_.path() / "map-csv/sets");
  test::WriteFileBytes(dir_.path() / "map-csv/sets/BACK0.tsx", std::vector<uint8_t>(tsx.begin(), tsx.end()));
  test::WriteFileBytes(dir_.path() / "map-csv/external.tmx", std::vector<uint8_t>(xml.begin(), xml.end()));
  ASSERT_EQ(Run("import map-csv/external.tmx -o external.FT1", &err), 0) << err;
  EXPECT_EQ(test::ReadFileBytes(dir_.path() / "external.FT1"), LevelBytesFromWords(words_));
  std::filesystem::remove(dir_.path() / "map-csv/sets/BACK0.tsx");
  // The same map without its tileset file has to fail, which also shows that the import before it
  // really read that file.
  EXPECT_EQ(Run("import map-csv/external.tmx -o external2.FT1", &err), 1);
  EXPECT_NE(err.find("tileset \"sets/BACK0.tsx\": cannot be opened"), std::string::npos) << err;
  EXPECT_FALSE(Exists("external2.FT1"));
}

// A map that fenxtool tmx wrote when a tile file's tileset was one column, edited and saved by Tiled
// 1.8.2 (tests/data/tiled/DEMO_FT1-one-column.tmx: the demo level with BACK2 frame 5 painted at
// (3, 3) and (4, 3), SOLID3 frame 19 at (5, 3), BACK0 frame 33 at (100, 80)), reads as it did; the
// same cells painted in today's map of 8 columns give the same words.
TEST_F(ImportCommandTest, MapsWithTilesetsOfOneOrManyColumnsReadToTheSameWords) {
  // Builds the expected level from the demo's own bytes and the painted words, then compares it
  // with two maps: the stored one and one written now and edited here. Agreement shows that a tile
  // is known by its number and not by its place in the picture.
  std::string err;
  ASSERT_EQ(Run("demo demo", &err), 0) << err;
  const std::vector<uint8_t> demo_bytes = test::ReadFileBytes(dir_.path() / "demo/DEMO.FT1");
  LevelGrid expected = LevelWordsFromBytes(demo_bytes);
  // The pairs have the row first, so CellIndex(3, 4) is the cell that the text above calls (4, 3).
  const std::pair<int, uint16_t> painted[] = {{CellIndex(3, 3), TileWord(2, 5)}, {CellIndex(3, 4), TileWord(2, 5)},
                                              {CellIndex(3, 5), TileWord(7, 19)}, {CellIndex(80, 100), TileWord(0, 33)}};
  for (const auto& [cell, word] : painted) expected[cell] = word;

  const std::filesystem::path old_map = std::filesystem::path(FENX_TEST_DATA_DIR) / "tiled" / "DEMO_FT1-one-column.tmx";
  const TmxImport old = ImportTmxFile(old_map.string());
  ASSERT_EQ(old.error, "");
  EXPECT_TRUE(old.warnings.empty()) << old.warnings.front();
  EXPECT_TRUE(DifferentCells(old.words, expected).empty());

  ASSERT_EQ(Run("tmx demo/DEMO.FT1 -o map", &err), 0) << err;
  const std::vector<uint8_t> bytes = test::ReadFileBytes(dir_.path() / "map/DEMO_FT1.tmx");
  std::string xml(bytes.begin(), bytes.end());
  // Makes sure that the map written now has several columns, or both halves would test the same
  // layout. The 34 tiles of BACK0 fill up to 5 rows of 8, which gives the count of 40.
  ASSERT_NE(xml.find("name=\"BACK0.FT1\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"40\" columns=\"8\""),
            std::string::npos);
  const auto first_gid = [&](const std::string& tileset) {
    // Finds the tileset by its name and then looks backwards, because the first gid stands before
    // the name in the same element. The 10 below is the length of the text searched for, and the
    // number ends at the closing quote.
    const size_t at = xml.rfind("firstgid=\"", xml.find("name=\"" + tileset + "\""));
    return static_cast<uint32_t>(std::stoul(xml.substr(at + 10)));
  };
  // The ids are worked out from the map's own first gids, since these depend on how many cells the
  // tilesets before them have.
  xml = SetCells(xml, TmxBackgroundLayer, {{CellIndex(3, 3), first_gid("BACK2.FT1") + 5},
                                           {CellIndex(3, 4), first_gid("BACK2.FT1") + 5},
                                           {CellIndex(3, 5), first_gid("SOLID3.FT1") + 19},
                                           {CellIndex(80, 100), first_gid("BACK0.FT1") + 33}});
  const TmxImport now = ImportTmxDocument(xml, nullptr);
  ASSERT_EQ(now.error, "");
  EXPECT_TRUE(now.warnings.empty()) << now.warnings.front();
  EXPECT_TRUE(DifferentCells(now.words, expected).empty());

  // A cell painted with one of the "no tile" cells after BACK0's 34 tiles is refused in plain words.
  const TmxImport none = ImportTmxDocument(SetCells(xml, TmxBackgroundLayer, {{CellIndex(2, 7), first_gid("BACK0.FT1") + 36}}),
                                           nullptr);
  // Searching backwards from position 0 tests whether the message starts with this text. Tile
  // number 36 lies among the cells 34 to 39 that only fill the last row.
  EXPECT_EQ(none.error.rfind("at (7, 2) in layer \"background\": a \"no tile\" cell of tileset \"BACK0.FT1\": its "
                             "image has 34 tiles", 0), 0u) << none.error;
}

// Tries imports that fail for different reasons and checks after each that no output file
// appeared. One of them aims at a file that already exists, which must keep its contents.
TEST_F(ImportCommandTest, AMapThatCannotBecomeALevelWritesNothing) {
  std::string err;
  ASSERT_EQ(Run("tmx L1.FT1 -o map", &err), 0) << err;
  const std::vector<uint8_t> good = test::ReadFileBytes(dir_.path() / "map/L1_FT1.tmx");
  std::string text(good.begin(), good.end());
  // The first match is the map's own width, not a layer's; 11 is the length of the text replaced.
  text.replace(text.find("width=\"128\""), 11, "width=\"64\"");
  test::WriteFileBytes(dir_.path() / "map/bad.tmx", std::vector<uint8_t>(text.begin(), text.end()));
  test::WriteFileBytes(dir_.path() / "kept.FT1", {1, 2, 3});

  // Expected texts that end in a line break cover the whole first line of the message; the others
  // stop before the wording goes on.
  const std::pair<std::string, std::string> cases[] = {
      {"import map/bad.tmx -o out.FT1", "fenxtool: map/bad.tmx: is a map of 64 by 90 cells; a level is 128 by 90\n"},
      {"import map/bad.tmx -o kept.FT1", "fenxtool: map/bad.tmx: is a map of 64 by 90 cells"},
      {"import map/none.tmx -o out.FT1", "fenxtool: map/none.tmx: cannot be opened: No such file or directory\n"},
      {"import map -o out.FT1", "fenxtool: map: is a directory\n"},
      {"import - -o out.FT1", "fenxtool: stdin: a map must be a file"},
      // A name that would drive the terminal is escaped in the message.
      {"import \"$(printf 'map/esc\\033[2J.tmx')\" -o out.FT1", "fenxtool: map/esc\\x1B[2J.tmx: cannot be opened: No such file or directory\n"},
  };
  for (const auto& [args, message] : cases) {
    EXPECT_EQ(Run(args, &err), 1) << args;
    EXPECT_EQ(err.rfind(message, 0), 0u) << args << ": " << err;
    EXPECT_FALSE(Exists("out.FT1")) << args;
  }
  // The three bytes put there before are still the whole file, so the output was not opened for
  // writing before the map had been checked.
  EXPECT_EQ(test::ReadFileBytes(dir_.path() / "kept.FT1"), (std::vector<uint8_t>{1, 2, 3}));
  // Without -o the command line itself is incomplete: status 2, even though the map is good.
  EXPECT_EQ(Run("import map/L1_FT1.tmx", &err), 2);
  EXPECT_FALSE(Exists("out.FT1"));
}


// A level saved where its tile files are not cannot be shown by the viewer: the import writes it and
// warns, naming the folder and each tile file missing there (looked for in any letter case).
TEST_F(ImportCommandTest, ALevelWrittenAwayFromItsTileFilesIsWarnedAboutByName) {
  // Writes the level beside all its tile files first, which has to be silent, and then to places
  // where some or all of them are absent.
  std::string err;
  ASSERT_EQ(Run("tmx L1.FT1 -o map", &err), 0) << err;
  ASSERT_EQ(Run("import map/L1_FT1.tmx -o L2.FT1", &err), 0) << err;
  EXPECT_EQ(err, "") << "all eight beside it";

  std::filesystem::create_directories(dir_.path() / "some");
  // The copy has a lower-case name on purpose: it counts as BACK0.FT2, which the first warning
  // below does not list.
  std::filesystem::copy_file(dir_.path() / "BACK0.FT1", dir_.path() / "some/back0.ft2");
  std::filesystem::copy_file(dir_.path() / "SOLID2.FT1", dir_.path() / "some/SOLID2.FT2");
  std::filesystem::create_directories(dir_.path() / "some/BACK1.FT2");  // a folder is no tile file
  // In the first case BACK0 and SOLID2 are there, so six names remain. In the second the level
  // goes into the current folder, shown as ".", but no tile file there has the extension FT3, so
  // all eight are named.
  const std::pair<std::string, std::string> cases[] = {
      {"import map/L1_FT1.tmx -o some/L2.FT2",
       "fenxtool: some: warning: the level L2.FT2 was written without its tile files BACK1.FT2, BACK2.FT2, "
       "BACK3.FT2, SOLID0.FT2, SOLID1.FT2, SOLID3.FT2 beside it; the viewer cannot show it until they are there\n"},
      {"import map/L1_FT1.tmx -o L2.FT3",
       "fenxtool: .: warning: the level L2.FT3 was written without its tile files BACK0.FT3, BACK1.FT3, "
       "BACK2.FT3, BACK3.FT3, SOLID0.FT3, SOLID1.FT3, SOLID2.FT3, SOLID3.FT3 beside it; the viewer cannot show it "
       "until they are there\n"},
  };
  for (const auto& [args, warning] : cases) {
    // The absent files cause only a warning: the status is 0 and the level is written.
    EXPECT_EQ(Run(args, &err), 0) << args;
    EXPECT_EQ(err, warning) << args;
  }
  EXPECT_EQ(test::ReadFileBytes(dir_.path() / "some/L2.FT2"), LevelBytesFromWords(words_));
}

}  // namespace
}  // namespace fenx
