// The Tiled map export: file names, tilesets and tile ids, the TMX document and its images; and the
// fenxtool command tmx run as a program.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export/png_write.h"
#include "platform/graphics.h"
#include "platform/png.h"
#include "test_support.h"
#include "level/level_report.h"
#include "tiled/tmx_export.h"
#include "viewer_fixture.h"

namespace fenx {
namespace {

using test::CellIndex;
using test::WriteLevelFile;
using test::TileFileOfColours;
using test::WriteFileBytes;


// --- names, tilesets and tile ids ----------------------------------------------------------------

TEST(TmxNamesTest, DotsAndCharactersXmlCannotHoldBecomeUnderscores) {
  // Folders are cut off at either kind of slash on every platform, and each remaining dot becomes
  // an underscore, so that adding .png or .tmx leaves a single extension. The literal "a\x01" "b"
  // is split because the b would otherwise be read as another hex digit.
  const std::pair<std::string, std::string> cases[] = {
      {"DEMO.FT1", "DEMO_FT1"},
      {"levels/sub/x.y.z", "x_y_z"},
      {"C:\\games\\L2.FT2", "L2_FT2"},
      {"LEVEL", "LEVEL"},
      {"BACK0.", "BACK0_"},
      {"a\x01" "b\tc.FT1", "a_b\tc_FT1"},
      {"\xFF\xC3(.FT1", "__(_FT1"},           // bytes that are no UTF-8
      {"\xC3\xA9t\xC3\xA9.FT1", "\xC3\xA9t\xC3\xA9_FT1"},  // UTF-8 kept
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(TmxFileStem(name), stem) << name;
}

// A viewer image of `frames` 16 by 16 frames cut from a pixmap `columns` cells wide.
ImagePtr ImageOf(int32_t frames, int32_t columns, int32_t rows) {
  return LoadCellImage(CreatePixmap(columns * 16, rows * 16), 16, 16, 0, frames, 0);
}

class TmxTilesetsTest : public testing::Test {
 protected:
  void SetUp() override {
    images[0] = ImageOf(3, 2, 2);  // four cells, three frames
    images[1] = nullptr;           // a file whose tiles make no whole cells
    images[2] = ImageOf(0, 1, 0);  // no frames
    // Each later slot has as many frames as its number. With the four cells of slot 0 and nothing
    // for slots 1 and 2, the first ids are 1, 5, 8, 12, 17 and 23, and the sheet follows at 30. A
    // mistake in any slot therefore moves the ids after it.
    for (int slot = 3; slot < TileSetCount; ++slot) images[slot] = ImageOf(slot, 1, slot);
    sheet = ImageOf(ObjectSheetFrames, 16, 7);  // a sheet with one row more than it needs
  }
  std::array<ImagePtr, TileSetCount> images;
  ImagePtr sheet;
};

TEST_F(TmxTilesetsTest, OnlyImagesWithFramesGetTilesetsNumberedInSlotOrder) {
  const TmxTilesets sets = MakeTmxTilesets("dir/L1.FT1", images, sheet, "my.sheet");
  ASSERT_TRUE(sets[0]);
  EXPECT_FALSE(sets[1]);
  EXPECT_FALSE(sets[2]);
  EXPECT_EQ(sets[0]->name, "BACK0.FT1");
  EXPECT_EQ(sets[0]->image, "BACK0_FT1.png");
  EXPECT_EQ(sets[0]->first_gid, 1u);
  // The frames in a row of their own, whatever the cells of the viewer's image: 3 frames, 3 across.
  EXPECT_EQ(sets[0]->columns, 3);
  EXPECT_EQ(sets[0]->tiles, 3);
  EXPECT_EQ(sets[0]->frames, 3);
  EXPECT_EQ(sets[0]->image_width, 48);
  EXPECT_EQ(sets[0]->image_height, 16);
  EXPECT_EQ(sets[3]->first_gid, 4u);
  EXPECT_EQ(sets[4]->first_gid, 7u);
  EXPECT_EQ(sets[4]->name, "SOLID0.FT1");
  EXPECT_EQ(sets[7]->image, "SOLID3_FT1.png");
  EXPECT_EQ(sets[7]->first_gid, 7u + 4 + 5 + 6);
  ASSERT_TRUE(sets[TmxObjectSheetIndex]);
  EXPECT_EQ(sets[TmxObjectSheetIndex]->name, "objects");
  EXPECT_EQ(sets[TmxObjectSheetIndex]->image, "my.sheet.png");
  EXPECT_EQ(sets[TmxObjectSheetIndex]->first_gid, 7u + 4 + 5 + 6 + 7);
  EXPECT_EQ(sets[TmxObjectSheetIndex]->tiles, 16 * 7);
  EXPECT_EQ(sets[TmxObjectSheetIndex]->frames, ObjectSheetFrames);

  // In 2 columns, a tile file's tileset has a last row with "no tile" cells: Tiled makes a tile of
  // each, and frame f stays tile f.
  const TmxTilesets two = MakeTmxTilesets("L1.FT1", images, sheet, "objects.png", 2);
  const std::pair<int, std::array<int, 3>> shapes[] = {{0, {2, 4, 3}}, {3, {2, 4, 3}}, {6, {2, 6, 6}}, {7, {2, 8, 7}}};
  for (const auto& [slot, shape] : shapes) {
    EXPECT_EQ(two[slot]->columns, shape[0]) << slot;
    EXPECT_EQ(two[slot]->tiles, shape[1]) << slot;
    EXPECT_EQ(two[slot]->frames, shape[2]) << slot;
    EXPECT_EQ(two[slot]->image_height, shape[1] / 2 * 16) << slot;
  }
  EXPECT_EQ(two[TmxObjectSheetIndex]->columns, 16);  // the sheet keeps its own layout
  for (const uint16_t word : {0x0001, 0x0040, 0x2AC0, 0x3005}) {
    const uint32_t gid = TmxTileId(word, two);
    const int32_t index = word >= 0x3000 ? TmxObjectSheetIndex : TileSlotOf(word);
    EXPECT_EQ(gid - two[index]->first_gid, static_cast<uint32_t>(word >= 0x3000 ? 5 : TileFrameOf(word))) << word;
  }
}

TEST_F(TmxTilesetsTest, TileIdsFollowSlotFrameAndObjectNumber) {
  const TmxTilesets sets = MakeTmxTilesets("L1.FT1", images, sheet, "objects.png");
  const uint32_t sheet_gid = sets[TmxObjectSheetIndex]->first_gid;
  // 0x2AC0 lies 0xC0 above the start of SOLID3 at 0x2A00, and 0xC0 / 32 is frame 6, so its id is
  // 23 + 6 = 29, the last one before the sheet. A word whose frame is not there gets 0, which
  // Tiled reads as an empty cell.
  const std::pair<uint16_t, uint32_t> cases[] = {
      {0x0000, 0},
      {0x0001, 1},                // BACK0 frame 0
      {0x0040, 3},                // frame 2
      {0x0060, 0},                // frame 3: a cell of the image, but no frame of the viewer's
      {0x0600, 0},                // BACK1 has no image
      {0x0C00, 0},                // BACK2 has no frames
      {0x1220, sets[3]->first_gid + 1},
      {0x1240, sets[3]->first_gid + 2},
      {0x1260, 0},                // BACK3 has three frames
      {0x2FE0, 0},                // SOLID3 frame 47
      {0x2AC0, sets[7]->first_gid + 6},   // SOLID3 frame 6
      {0x3000, sheet_gid},
      {0x3005, sheet_gid + 5},
      {0x305F, sheet_gid + 95},
      {0x3060, 0},                // object 96: the sheet's frames are 0 to 95
      {0x3105, sheet_gid + 5},    // drawn like object 5
      {0xFF5F, sheet_gid + 95},
  };
  for (const auto& [word, gid] : cases) EXPECT_EQ(TmxTileId(word, sets), gid) << std::hex << word;

  // Dropping the sheet must not move the tile strips: its ids come after theirs, so BACK0 frame 2
  // is still 3.
  const TmxTilesets without_sheet = MakeTmxTilesets("L1.FT1", images, nullptr, "objects.png");
  EXPECT_FALSE(without_sheet[TmxObjectSheetIndex]);
  EXPECT_EQ(TmxTileId(0x3005, without_sheet), 0u);
  EXPECT_EQ(TmxTileId(0x0040, without_sheet), 3u);
}

// --- the document --------------------------------------------------------------------------------

// The numbers of a layer's CSV data.
std::vector<uint32_t> LayerIds(const std::string& xml, const std::string& layer) {
  // Starts at the first layer, because the object sheet's tileset has the name "objects" too and
  // stands further up in the document.
  const size_t at = xml.find("<layer id=\"");
  size_t start = xml.find("name=\"" + layer + "\"", at);
  // An absent layer gives an empty list, which the callers notice when they check the number of
  // cells.
  if (start == std::string::npos) return {};
  start = xml.find("<data encoding=\"csv\">", start);
  const size_t end = xml.find("</data>", start);
  // 21 is the length of the opening data tag, which has to be skipped at the front and taken off
  // the length as well.
  std::string csv = xml.substr(start + 21, end - start - 21);
  std::replace(csv.begin(), csv.end(), ',', ' ');
  std::istringstream numbers(csv);
  std::vector<uint32_t> ids;
  for (uint32_t id; numbers >> id;) ids.push_back(id);
  return ids;
}

TEST_F(TmxTilesetsTest, DocumentHoldsBothLayersAndEveryObjectCell) {
  // Object 9 fills from the right: its raw code lands in the background of cell (2, 4).
  const LevelGrid words = test::LevelWith({
      {CellIndex(2, 3), 0x0040},
      {CellIndex(2, 4), 0x3009},
      {CellIndex(2, 5), 0x3009},
      {CellIndex(2, 6), 0x0001},
      {CellIndex(89, 127), 0x3060},
  });
  LevelGrid background{}, objects{};
  SplitLevelLayers(words, background, objects);
  const TmxTilesets sets = MakeTmxTilesets("L1.FT1", images, sheet, "objects.png");
  const std::string xml = TmxDocument(words, sets);
  const uint32_t sheet_gid = sets[TmxObjectSheetIndex]->first_gid;

  // No background colour: Tiled shows the map's edge; the clear colour is an image layer under the
  // tiles, locked as the hidden layers are.
  EXPECT_NE(xml.find("orientation=\"orthogonal\" renderorder=\"right-down\" width=\"128\" height=\"90\" "
                     "tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"7\""),
            std::string::npos);
  EXPECT_EQ(xml.find("backgroundcolor"), std::string::npos);
  EXPECT_NE(xml.find(" <imagelayer id=\"6\" name=\"clear-colour\" locked=\"1\">\n"
                     "  <image source=\"clear-colour.png\" width=\"2048\" height=\"1440\"/>\n </imagelayer>\n"
                     " <layer id=\"1\" name=\"background\""),
            std::string::npos);
  EXPECT_NE(xml.find("<layer id=\"4\" name=\"low-bits\" width=\"128\" height=\"90\" visible=\"0\" locked=\"1\">"),
            std::string::npos);
  EXPECT_NE(xml.find("<objectgroup id=\"5\" name=\"words\" visible=\"0\" locked=\"1\">"), std::string::npos);
  EXPECT_NE(xml.find("<tileset firstgid=\"1\" name=\"BACK0.FT1\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"3\" "
                     "columns=\"3\">\n  <image source=\"BACK0_FT1.png\" width=\"48\" height=\"16\"/>"),
            std::string::npos);
  const std::string two_across = TmxDocument(words, MakeTmxTilesets("L1.FT1", images, sheet, "objects.png", 2));
  EXPECT_NE(two_across.find("<tileset firstgid=\"1\" name=\"BACK0.FT1\" tilewidth=\"16\" tileheight=\"16\" "
                            "tilecount=\"4\" columns=\"2\">\n  <properties>\n   <property name=\"frames\" type=\"int\" "
                            "value=\"3\"/>\n  </properties>\n  <image source=\"BACK0_FT1.png\" width=\"32\" height=\"32\"/>"),
            std::string::npos);

  const std::vector<uint32_t> back = LayerIds(xml, "background");
  const std::vector<uint32_t> front = LayerIds(xml, "objects");
  ASSERT_EQ(back.size(), size_t{LevelCells});
  ASSERT_EQ(front.size(), size_t{LevelCells});
  for (int cell = 0; cell < LevelCells; ++cell) {
    ASSERT_EQ(back[cell], TmxTileId(background[cell], sets)) << cell;
    ASSERT_EQ(front[cell], TmxTileId(objects[cell], sets)) << cell;
  }
  EXPECT_EQ(back[CellIndex(2, 4)], sheet_gid + 9);
  EXPECT_EQ(back[CellIndex(2, 5)], 1u);
  EXPECT_EQ(front[CellIndex(2, 4)], sheet_gid + 9);
  EXPECT_EQ(front[CellIndex(89, 127)], 0u);  // object 96 is not on the sheet

  // One point per object cell, at its centre, in cell order, whatever the sheet has.
  EXPECT_NE(xml.find("<objectgroup id=\"3\" name=\"object-codes\" visible=\"0\" locked=\"1\">"), std::string::npos);
  EXPECT_NE(xml.find("nextobjectid=\"4\""), std::string::npos);
  const std::regex object(
      "<object id=\"(\\d+)\" x=\"(\\d+)\" y=\"(\\d+)\">\\s*<properties>\\s*"
      "<property name=\"word\" type=\"int\" value=\"(\\d+)\"/>\\s*"
      "<property name=\"object\" type=\"int\" value=\"(\\d+)\"/>\\s*</properties>\\s*<point/>\\s*</object>");
  std::vector<std::vector<int>> found;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), object); it != std::sregex_iterator(); ++it) {
    std::vector<int> fields;
    for (size_t k = 1; k <= 5; ++k) fields.push_back(std::stoi((*it)[k].str()));
    found.push_back(fields);
  }
  EXPECT_EQ(found, (std::vector<std::vector<int>>{{1, 4 * 16 + 8, 2 * 16 + 8, 0x3009, 9},
                                                  {2, 5 * 16 + 8, 2 * 16 + 8, 0x3009, 9},
                                                  {3, 127 * 16 + 8, 89 * 16 + 8, 0x3060, 0x60}}));
}

TEST_F(TmxTilesetsTest, NamesAreEscapedInTheDocument) {
  // The level's extension is passed on to the names of the tilesets and their pictures, which is
  // how the "<" and the quote get into attributes. The apostrophe may stay as it is, since the
  // attributes are in double quotes.
  const TmxTilesets sets = MakeTmxTilesets("A&B.F<\"1", images, sheet, "o'b>j.png");
  const std::string xml = TmxDocument(LevelGrid{}, sets);
  EXPECT_NE(xml.find("name=\"BACK0.F&lt;&quot;1\""), std::string::npos);
  EXPECT_NE(xml.find("source=\"BACK0_F&lt;&quot;1.png\""), std::string::npos);
  EXPECT_NE(xml.find("source=\"o'b&gt;j.png\""), std::string::npos);
  EXPECT_EQ(xml.find("<\""), std::string::npos);
}

// --- the images ----------------------------------------------------------------------------------

TEST(ViewerAlphaCopyTest, AlphaBecomesWhatTheViewerDraws) {
  // The four alpha values lie at the ends and on either side of the middle. Up to 0x7F a pixel
  // becomes fully transparent and from 0x80 on fully opaque, and its colour is kept in both cases.
  PixmapPtr picture = CreatePixmap(4, 1);
  picture->WritePixel(0, 0, 0x00123456);
  picture->WritePixel(1, 0, 0x7F654321);
  picture->WritePixel(2, 0, 0x80ABCDEF);
  picture->WritePixel(3, 0, 0xFF0A0B0C);
  const PixmapPtr copy = ViewerAlphaCopy(*picture);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->ReadPixel(0, 0), 0x00123456u);
  EXPECT_EQ(copy->ReadPixel(1, 0), 0x00654321u);
  EXPECT_EQ(copy->ReadPixel(2, 0), 0xFFABCDEFu);
  EXPECT_EQ(copy->ReadPixel(3, 0), 0xFF0A0B0Cu);
}

TEST(ExportTmxTest, WritesTheImagesThenTheMap) {
  std::array<ImagePtr, TileSetCount> images;
  for (int slot = 0; slot < TileSetCount; ++slot) {
    PixmapPtr strip = CreatePixmap(16, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 16; ++x) strip->WritePixel(x, y, 0xFF000000u | static_cast<uint32_t>(slot * 16 + y));
    images[slot] = LoadCellImage(strip, 16, 16, 0, 2, 0);
  }
  PixmapPtr long_strip = CreatePixmap(16, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 16; ++x) long_strip->WritePixel(x, y, 0xFF000000u | static_cast<uint32_t>(y));
  images[0] = LoadCellImage(long_strip, 16, 16, 0, 10, 0);
  images[6] = nullptr;
  PixmapPtr sheet_pixels = test::ObjectSheetPixmap();
  sheet_pixels->WritePixel(0, 0, 0x90102030);  // half transparent: the viewer draws it opaque
  const ImagePtr sheet = LoadCellImage(sheet_pixels, 16, 16, 0, ObjectSheetFrames, 0);

  const TmxExport out = ExportTmx("L7.FT3", LevelGrid{}, images, sheet, "objects.png");
  ASSERT_EQ(out.error, "");
  std::vector<std::string> names;
  for (const ExportFile& file : out.files) names.push_back(file.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BACK0_FT3.png", "BACK1_FT3.png", "BACK2_FT3.png", "BACK3_FT3.png",
                                             "SOLID0_FT3.png", "SOLID1_FT3.png", "SOLID3_FT3.png", "objects.png",
                                             "low-bits.png", "clear-colour.png", "L7_FT3.tmx"}));
  // A strip's two frames side by side.
  const PixmapPtr solid1 = DecodePng(out.files[5].bytes.data(), out.files[5].bytes.size());
  ASSERT_TRUE(solid1);
  EXPECT_EQ(solid1->Width(), 32);
  EXPECT_EQ(solid1->Height(), 16);
  EXPECT_EQ(solid1->ReadPixel(16 + 3, 1), 0xFF000000u | (5 * 16 + 17));
  // BACK0's ten frames 8 across: the second row's cells past frame 9 show the "no tile" pattern.
  const PixmapPtr back0 = DecodePng(out.files[0].bytes.data(), out.files[0].bytes.size());
  ASSERT_TRUE(back0);
  EXPECT_EQ(back0->Width(), 128);
  EXPECT_EQ(back0->Height(), 32);
  EXPECT_EQ(back0->ReadPixel(16 + 2, 16 + 5), 0xFF000000u | (9 * 16 + 5));
  for (int cell = 10; cell < 16; ++cell) {
    EXPECT_TRUE(ShowsNoTile(*back0, cell % 8 * 16, 16, 16, 16)) << cell;
  }
  EXPECT_FALSE(ShowsNoTile(*back0, 16, 16, 16, 16));
  const PixmapPtr clear = DecodePng(out.files[9].bytes.data(), out.files[9].bytes.size());
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->Width(), 2048);
  EXPECT_EQ(clear->Height(), 1440);
  EXPECT_EQ(clear->ReadPixel(0, 0), 0xFF800080u);
  EXPECT_EQ(clear->ReadPixel(2047, 1439), 0xFF800080u);
  const PixmapPtr objects = DecodePng(out.files[7].bytes.data(), out.files[7].bytes.size());
  ASSERT_TRUE(objects);
  EXPECT_EQ(objects->ReadPixel(0, 0), 0xFF102030u);
  EXPECT_EQ(objects->ReadPixel(1, 0), sheet_pixels->ReadPixel(1, 0));
  EXPECT_EQ(objects->ReadPixel(12, 0), 0x00FFFFFFu);
  const std::string xml(out.files.back().bytes.begin(), out.files.back().bytes.end());
  EXPECT_EQ(xml.find("SOLID2"), std::string::npos);
}

// --- the commands --------------------------------------------------------------------------------

using RunResult = test::CommandRun;

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// fenxtool run in a fresh folder that holds a level set: L1.FT1, its eight tile files (slot s has
// s + 2 tiles, so frame counts differ) and a sheet "sheet.png".
class TmxCommandTest : public testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
    words_ = test::LevelWith({
        {CellIndex(0, 0), 0x0001},
        {CellIndex(0, 1), 0x3005},
        {CellIndex(0, 2), 0x3037},
        {CellIndex(1, 0), 0x0040},   // BACK0 frame 2 of 2: lacking
        {CellIndex(1, 1), 0x3060},   // object 96: lacking
        {CellIndex(3, 7), 0x1800},
    });
    // Slot s's file has s + 2 tiles, so the frame counts differ.
    test::WriteLevelSet(dir_.path(), "L1.FT1", words_, [](int slot) { return test::SlotTileFile(slot, slot + 2); });
    WriteFileBytes(dir_.path() / "sheet.png", EncodePng(*test::ObjectSheetPixmap()));
  }

  RunResult Run(const std::string& args) { return test::RunFenxtool(dir_.path(), args); }
  std::string ReadText(const std::string& name) { return AsText(test::ReadFileBytes(dir_.path() / name)); }
  std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that does not exist counts as empty, so a test for nothing written passes whether
    // the folder was never made or was left empty.
    if (!std::filesystem::exists(dir_.path() / folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / folder)) {
      names.push_back(entry.path().filename().string());
    }
    // The order in which a directory is listed is not specified, so the names are sorted. Capital
    // letters come before small ones, hence L1_FT1.tmx before SOLID0_FT1.png and low-bits.png near
    // the end.
    std::sort(names.begin(), names.end());
    return names;
  }

  void ExpectTheSecondMapRefused(const std::string& first, const std::string& second);

  LevelGrid words_;
  test::TempDir dir_;
};

TEST_F(TmxCommandTest, TmxWritesTheMapAndItsImagesIntoANewFolder) {
  const RunResult r = Run("tmx L1.FT1 -o out/maps --objects sheet.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Files("out/maps"), (std::vector<std::string>{"BACK0_FT1.png", "BACK1_FT1.png", "BACK2_FT1.png",
                                                         "BACK3_FT1.png", "L1_FT1.tmx", "SOLID0_FT1.png",
                                                         "SOLID1_FT1.png", "SOLID2_FT1.png", "SOLID3_FT1.png",
                                                         "clear-colour.png", "low-bits.png", "sheet.png"}));
  const std::string xml = ReadText("out/maps/L1_FT1.tmx");
  const std::vector<uint32_t> back = LayerIds(xml, "background");
  const std::vector<uint32_t> front = LayerIds(xml, "objects");
  ASSERT_EQ(back.size(), size_t{LevelCells});
  // Slot s has s + 2 frames: BACK0 starts at 1, SOLID0 at 1 + 2 + 3 + 4 + 5, the sheet after SOLID3,
  // whose 9 frames in 8 columns make 16 tiles.
  const uint32_t sheet_gid = 1 + (2 + 3 + 4 + 5 + 6 + 7 + 8 + 16);
  EXPECT_EQ(back[CellIndex(0, 0)], 1u);
  EXPECT_EQ(back[CellIndex(0, 1)], 1u);  // left fill
  EXPECT_EQ(front[CellIndex(0, 1)], sheet_gid + 5);
  EXPECT_EQ(front[CellIndex(0, 2)], sheet_gid + 0x37);
  EXPECT_EQ(back[CellIndex(1, 0)], 0u);
  EXPECT_EQ(front[CellIndex(1, 1)], 0u);
  EXPECT_EQ(back[CellIndex(3, 7)], 1u + 2 + 3 + 4 + 5);
  EXPECT_NE(xml.find("<image source=\"sheet.png\" width=\"256\" height=\"96\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<property name=\"word\" type=\"int\" value=\"12384\"/>"), std::string::npos);  // 0x3060

  const std::vector<uint8_t> png = test::ReadFileBytes(dir_.path() / "out/maps/SOLID2_FT1.png");
  const PixmapPtr row = DecodePng(png.data(), png.size());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Width(), 16 * 8);
  EXPECT_EQ(row->Height(), 16);
  EXPECT_EQ(row->ReadPixel(16 * 3 + 5, 2), test::EgaColour(test::SlotColourIndex(6, 3)));

  // Any column count reads back to the same words.
  for (const char* columns : {"1", "3", "255"}) {
    const std::string folder = std::string("out/c") + columns;
    const RunResult c = Run("tmx L1.FT1 -o " + folder + " --objects sheet.png --columns " + columns);
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_NE(ReadText(folder + "/L1_FT1.tmx").find(std::string("name=\"SOLID3.FT1\" tilewidth=\"16\" tileheight=\"16\" ") +
                                                   (columns[0] == '3' ? "tilecount=\"9\" columns=\"3\""
                                                    : columns[0] == '1' ? "tilecount=\"9\" columns=\"1\""
                                                                        : "tilecount=\"9\" columns=\"9\"")),
              std::string::npos)
        << columns;
    // Beside the tile files, so without a warning.
    const std::string level = std::string("c") + columns + ".FT1";
    const RunResult back = Run("import " + folder + "/L1_FT1.tmx -o " + level);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.err, "");
    EXPECT_EQ(test::ReadFileBytes(dir_.path() / level), test::ReadFileBytes(dir_.path() / "L1.FT1")) << columns;
  }
}

TEST_F(TmxCommandTest, WithoutASheetObjectCellsAreEmptyButKeepTheirCodes) {
  const RunResult r = Run("tmx L1.FT1 -o out --objects none");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string xml = ReadText("out/L1_FT1.tmx");
  EXPECT_EQ(xml.find("name=\"objects\" tilewidth"), std::string::npos);
  const std::vector<uint32_t> front = LayerIds(xml, "objects");
  ASSERT_EQ(front.size(), size_t{LevelCells});
  EXPECT_TRUE(std::all_of(front.begin(), front.end(), [](uint32_t id) { return id == 0; }));
  EXPECT_NE(xml.find("<property name=\"word\" type=\"int\" value=\"12293\"/>"), std::string::npos);  // 0x3005
  const std::vector<std::string> files = Files("out");
  EXPECT_EQ(std::find(files.begin(), files.end(), "sheet.png"), files.end());
  EXPECT_EQ(files.size(), 11u);
}

TEST_F(TmxCommandTest, AMissingTileFileStopsWithTheViewersMessageAndWhereItWasLookedFor) {
  std::filesystem::remove(dir_.path() / "BACK2.FT1");
  std::filesystem::remove(dir_.path() / "SOLID1.FT1");
  const RunResult r = Run("tmx L1.FT1 -o out --objects sheet.png");
  EXPECT_EQ(r.status, 1);
  const std::string before = "fenxtool: L1.FT1: Error loading BACK2.FT1: ";
  const std::string after = " not found (a level's tile files are looked for beside it, in any letter case)\n";
  EXPECT_EQ(r.err.rfind(before, 0), 0u) << r.err;
  EXPECT_EQ(test::PathShownBetween(r.err, before, after), (std::filesystem::canonical(dir_.path()) / "BACK2.FT1").string())
      << r.err;
  EXPECT_EQ(r.err.size() - r.err.rfind(after), after.size()) << "one line: " << r.err;
  EXPECT_TRUE(Files("out").empty());
}

TEST_F(TmxCommandTest, BadInputsAreReportedWithExitStatus1) {
  test::WriteFileBytes(dir_.path() / "short.FT1", std::vector<uint8_t>(100));
  test::WriteFileBytes(dir_.path() / "bad.png", {1, 2, 3});
  // An ordinary file under the name given as the output folder, which must be refused and not
  // replaced.
  test::WriteFileBytes(dir_.path() / "file", {1});
  // A level is 11520 cells of two bytes each, which makes the 23040 in the first message. Some
  // messages are given only as far as they matter, since the check below compares the beginning.
  const std::pair<std::string, std::string> cases[] = {
      {"tmx short.FT1 -o out", "fenxtool: short.FT1: is 100 bytes; a level file is exactly 23040 bytes\n"},
      {"tmx L1.FT1 -o out --objects bad.png", "fenxtool: bad.png: is no object sheet"},
      {"tmx L1.FT1 -o out --objects nothing.png", "fenxtool: nothing.png: not found\n"},
      {"tmx L1.FT1 -o file --objects none", "fenxtool: file: is not a directory\n"},
      {"tmx - -o out", "fenxtool: stdin: a level must be a file"},
      {"info nothing.FT1", "fenxtool: nothing.FT1: cannot be opened"},
  };
  for (const auto& [args, message] : cases) {
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err.rfind(message, 0), 0u) << args << ": " << r.err;
    EXPECT_TRUE(Files("out").empty()) << args;
  }
}

// The output folder: a file of other content is replaced only with --force; the same map written
// again needs none.
TEST_F(TmxCommandTest, AFileOfOtherContentInTheFolderIsReplacedOnlyWithForce) {
  ASSERT_EQ(Run("tmx L1.FT1 -o out --objects sheet.png").status, 0);
  const RunResult again = Run("tmx L1.FT1 -o out --objects sheet.png");
  EXPECT_EQ(again.status, 0) << again.err;
  const std::string map = ReadText("out/L1_FT1.tmx");

  // Edited in Tiled and not yet imported.
  WriteFileBytes(dir_.path() / "out/L1_FT1.tmx", {'e', 'd', 'i', 't', 'e', 'd'});
  const RunResult refused = Run("tmx L1.FT1 -o out --objects sheet.png");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "fenxtool: out: writing the map would replace L1_FT1.tmx; nothing was written "
                         "(--force replaces them)\n");
  EXPECT_EQ(ReadText("out/L1_FT1.tmx"), "edited");
  const RunResult forced = Run("tmx L1.FT1 -o out --objects sheet.png --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(ReadText("out/L1_FT1.tmx"), map);
}

// A link (to a file outside the folder) or a FIFO under an output's name: named, never written
// through or opened, and replaced by a file with --force.
TEST_F(TmxCommandTest, ALinkOrFifoInTheFolderIsReplacedByAFileOnlyWithForce) {
  ASSERT_EQ(Run("tmx L1.FT1 -o out --objects sheet.png").status, 0);
  WriteFileBytes(dir_.path() / "theirs.png", {'t', 'h', 'e', 'i', 'r', 's'});
  std::filesystem::remove(dir_.path() / "out/low-bits.png");
  std::filesystem::create_symlink(dir_.path() / "theirs.png", dir_.path() / "out/low-bits.png");
  std::filesystem::remove(dir_.path() / "out/BACK1_FT1.png");
  ASSERT_EQ(test::RunInFolder(dir_.path(), "mkfifo out/BACK1_FT1.png").status, 0);
  const RunResult refused = Run("tmx L1.FT1 -o out --objects sheet.png");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "fenxtool: out: writing the map would replace BACK1_FT1.png, low-bits.png; nothing was "
                         "written (--force replaces them)\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "out/low-bits.png"));

  const RunResult forced = Run("tmx L1.FT1 -o out --objects sheet.png --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_FALSE(std::filesystem::is_symlink(dir_.path() / "out/low-bits.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_.path() / "out/BACK1_FT1.png"));
  EXPECT_EQ(ReadText("theirs.png"), "theirs");
}

// Two levels whose map names come out the same (dots, and bytes that are not UTF-8, become
// underscores): the second does not replace the first's map without --force.
void TmxCommandTest::ExpectTheSecondMapRefused(const std::string& first, const std::string& second) {
  std::filesystem::remove_all(dir_.path() / "out");
  LevelGrid other = words_;
  other[CellIndex(5, 5)] = 0x0001;
  WriteFileBytes(dir_.path() / first, LevelBytesFromWords(words_));
  WriteFileBytes(dir_.path() / second, LevelBytesFromWords(other));
  ASSERT_EQ(Run("tmx '" + first + "' -o out --objects none").status, 0);
  const std::string map_name = TmxFileStem(first) + ".tmx";
  ASSERT_EQ(map_name, TmxFileStem(second) + ".tmx");
  const std::string map = ReadText("out/" + map_name);
  const RunResult r = Run("tmx '" + second + "' -o out --objects none");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("would replace " + map_name + ";"), std::string::npos) << r.err;
  EXPECT_EQ(ReadText("out/" + map_name), map);
}

TEST_F(TmxCommandTest, LevelsOfTheSameMapNameDoNotReplaceEachOthersMap) {
  ExpectTheSecondMapRefused("A.B.FT1", "A_B.FT1");
}

// POSIX names are bytes; Windows names are UTF-16 and have no such pair.
TEST_F(TmxCommandTest, LevelsWhoseNamesDifferInBytesThatAreNotUtf8DoNotReplaceEachOthersMap) {
  ExpectTheSecondMapRefused("\xff.FT1", "\xfe.FT1");
}

// No two outputs share a name, in any letter case: the sheet's image gives way.
TEST_F(TmxCommandTest, TheSheetsImageNeverTakesAnotherImagesName) {
  for (const std::string sheet : {"BACK0_FT1.png", "back0_ft1.png", "low-bits.png", "LOW-BITS.PNG", "clear-colour.png",
                                  "Clear-Colour.png"}) {
    SCOPED_TRACE(sheet);
    std::filesystem::remove_all(dir_.path() / "out");
    std::filesystem::copy_file(dir_.path() / "sheet.png", dir_.path() / sheet,
                               std::filesystem::copy_options::overwrite_existing);
    const RunResult r = Run("tmx L1.FT1 -o out --objects " + sheet);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string xml = ReadText("out/L1_FT1.tmx");
    EXPECT_NE(xml.find("<image source=\"objects-" + sheet + "\" width=\"256\" height=\"96\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<image source=\"BACK0_FT1.png\""), std::string::npos);
    EXPECT_NE(xml.find("<image source=\"low-bits.png\""), std::string::npos);
    const std::vector<uint8_t> png = test::ReadFileBytes(dir_.path() / "out/BACK0_FT1.png");
    const PixmapPtr back0 = DecodePng(png.data(), png.size());
    ASSERT_TRUE(back0);
    EXPECT_EQ(back0->Width(), 32);  // the tile file's two tiles, not the sheet
    std::filesystem::remove(dir_.path() / sheet);
  }
}

// An output that is an input of the run (the sheet in the folder written to) is refused, and
// nothing is written; so is a name longer than the folder takes, before the folder is made; and
// a write that fails part way (a file-size limit) leaves no output of the run in the folder.
TEST_F(TmxCommandTest, NothingIsWrittenWhenAnyOutputCannotBe) {
  std::filesystem::create_directory(dir_.path() / "maps");
  std::filesystem::copy_file(dir_.path() / "sheet.png", dir_.path() / "maps/sheet.png");
  const RunResult input = Run("tmx L1.FT1 -o maps --objects maps/sheet.png");
  EXPECT_EQ(input.status, 1);
  EXPECT_EQ(input.err, "fenxtool: maps/sheet.png: is the object sheet this map is made from; nothing was written "
                       "(write the map into another folder)\n");
  EXPECT_EQ(Files("maps"), std::vector<std::string>{"sheet.png"});
  EXPECT_EQ(test::ReadFileBytes(dir_.path() / "maps/sheet.png"), test::ReadFileBytes(dir_.path() / "sheet.png"));

  const std::string longest = std::string(247, 'L') + ".FT1";  // its map: 247 + 8 = 255 bytes
  WriteFileBytes(dir_.path() / longest, LevelBytesFromWords(words_));
  const RunResult fits = Run("tmx " + longest + " -o out --objects none");
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(Files("out").size(), 11u);
  const std::string longer = std::string(248, 'L') + ".FT1";
  WriteFileBytes(dir_.path() / longer, LevelBytesFromWords(words_));
  const RunResult too_long = Run("tmx " + longer + " -o new --objects none");
  EXPECT_EQ(too_long.status, 1);
  EXPECT_NE(too_long.err.find("_FT1.tmx: cannot be written: File name too long; nothing was written"),
            std::string::npos) << too_long.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "new"));

  // The map is the largest file: a file-size limit (its signal ignored, so that the write fails as
  // on a full disk) lets the images through and stops the map.
  const RunResult limited = test::RunInFolder(
      dir_.path(), "trap '' XFSZ; ulimit -f 16; '" FENX_BIN_DIR "/fenxtool' tmx L1.FT1 -o limited --objects none");
  EXPECT_EQ(limited.status, 1);
  EXPECT_NE(limited.err.find("L1_FT1.tmx: cannot be written"), std::string::npos) << limited.err;
  EXPECT_TRUE(Files("limited").empty());
}

}  // namespace
}  // namespace fenx
