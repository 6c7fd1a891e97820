// The map view on a software canvas: SetZoom's derived values, and the pixels DrawMap gives for
// small scenes (tiles, sprites over tiles, object numbers with and without the sheet, numbers that
// reach into the next cell, words that name nothing) and for the whole map.
#include "platform/pixel_rule.h"
#include "platform/software_canvas.h"
#include "planar/planar_tiles.h"
#include "viewer/map_view.h"
#include "viewer_fixture.h"

namespace fenx::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool GlyphTexelSet(char c, int tx, int ty) {
  const FontPtr font = DefaultFont();
  const TImage& glyphs = *font->glyphs;
  const int frame = c - font->first_code;
  return TexelDrawn(static_cast<uint8_t>(glyphs.pixels->ReadPixel(glyphs.FrameX(frame) + tx, glyphs.FrameY(frame) + ty) >> 24));
}

ImagePtr TileSetImage(int slot, int tiles) {
  uint8_t count = 0, width = 0, height = 0;
  PixmapPtr strip = LoadPlanarTiles(MemoryStream(SlotTileFile(slot, tiles)), count, width, height, true);
  return LoadCellImage(strip, TileSize, TileSize, 0, count);
}

// A word of tile set slot, frame; the five lowest bits play no part, so some are set.
uint16_t TileWord(int slot, int frame) { return fenx::TileWord(slot, frame, 17); }

class MapViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetViewerAndSystem();
    UseWindowSizedCanvas(640, 480);
    SetAutoImageFlags(0);
    SetPackedClearColor(0x800080);
    for (int slot = 0; slot < TileSetCount; ++slot) Viewer().TileSets[slot] = TileSetImage(slot, 2);
    Viewer().ObjectSheet = LoadCellImage(ObjectSheetPixmap(), TileSize, TileSize, 0, ObjectSheetFrames);
    SetZoom(1);
  }
  void TearDown() override { ResetViewerAndSystem(); }

  void UseWindowSizedCanvas(int32_t width, int32_t height) {
    canvas = CreateSoftwareCanvas(width, height);
    UseCanvas(canvas);
  }
  uint32_t Pixel(int x, int y) const { return canvas->Pixels()->ReadPixel(x, y); }
  // Every pixel of the 16 by 16 area at (x0, y0) against a rule.
  template <class Rule>
  void ExpectArea(int x0, int y0, Rule expected) const {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        SCOPED_TRACE(std::to_string(x0 + x) + "," + std::to_string(y0 + y));
        ASSERT_EQ(Pixel(x0 + x, y0 + y), expected(x, y));
      }
  }
  void Place(int column, int row, uint16_t background, uint16_t object = 0) {
    BackgroundLayer[CellIndex(row, column)] = background;
    ObjectLayer[CellIndex(row, column)] = object;
  }

  std::shared_ptr<TSoftwareCanvas> canvas;
};

TEST_F(MapViewTest, ZoomDerivesResolutionVisibleCellsAndLimits) {
  struct Case {
    int z;
    double scale_x, scale_y;
    int32_t columns, rows, max_column, max_row;
  };
  const Case cases[] = {
      {1, 1.0, 1.0, 40, 30, 88, 60},
      {2, 2.0, 2.0, 20, 15, 108, 75},
      {3, 640.0 / 213.0, 3.0, 14, 10, 114, 80},
      {4, 4.0, 4.0, 10, 8, 118, 82},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("zoom " + std::to_string(c.z));
    Viewer().ScrollColumn = 7;
    SetZoom(static_cast<uint8_t>(c.z));
    EXPECT_EQ(VirtualScaleX(), c.scale_x);
    EXPECT_EQ(VirtualScaleY(), c.scale_y);
    EXPECT_EQ(Viewer().VisibleColumns, c.columns);
    EXPECT_EQ(Viewer().VisibleRows, c.rows);
    EXPECT_EQ(Viewer().MaxScrollColumn, c.max_column);
    EXPECT_EQ(Viewer().MaxScrollRow, c.max_row);
    EXPECT_EQ(Viewer().ScrollColumn, 7);  // the scroll position is the loop's to clamp
  }
}

TEST_F(MapViewTest, ZoomOutsideOneToFourChangesNothing) {
  SetZoom(2);
  for (int z : {0, 5, 255}) {
    SCOPED_TRACE(z);
    SetZoom(static_cast<uint8_t>(z));
    EXPECT_EQ(VirtualScaleX(), 2.0);
    EXPECT_EQ(Viewer().VisibleColumns, 20);
    EXPECT_EQ(Viewer().MaxScrollRow, 75);
  }
}

TEST_F(MapViewTest, EmptyCellsShowTheClearColourAndTilesCoverTheirCell) {
  Place(1, 0, TileWord(2, 1));
  Place(0, 1, TileWord(7, 0));
  DrawMap();
  ExpectArea(0, 0, [](int, int) { return ClearArgb; });
  ExpectArea(16, 0, [](int, int) { return EgaColour(SlotColourIndex(2, 1)); });
  ExpectArea(0, 16, [](int, int) { return EgaColour(SlotColourIndex(7, 0)); });
  EXPECT_EQ(Pixel(639, 479), ClearArgb);
}

TEST_F(MapViewTest, SpriteLiesOverTheTileWhereItIsOpaque) {
  Place(3, 2, TileWord(1, 0), 0x3014);
  DrawMap();
  ExpectArea(48, 32, [](int x, int) { return x < 8 ? ObjectColour(20) : EgaColour(SlotColourIndex(1, 0)); });
}

TEST_F(MapViewTest, WithNumbersShownABackgroundObjectIsStillASprite) {
  Place(0, 0, 0x3009, 0x3007);
  Viewer().ShowObjectNumbers = true;
  DrawMap();
  // The background's sprite 9, then the object layer's number 7 written over it.
  ExpectArea(0, 0, [](int x, int y) {
    if (x < 8 && GlyphTexelSet('7', x, y)) return kWhite;
    return x < 8 ? ObjectColour(9) : ClearArgb;
  });
}

TEST_F(MapViewTest, WithoutTheSheetBothLayersAreWrittenAsNumbers) {
  Viewer().ObjectSheet = nullptr;
  Place(0, 0, 0x3009, 0x3007);
  Place(1, 0, TileWord(0, 0), 0x3004);
  DrawMap();
  ExpectArea(0, 0, [](int x, int y) {
    return x < 8 && (GlyphTexelSet('9', x, y) || GlyphTexelSet('7', x, y)) ? kWhite : ClearArgb;
  });
  ExpectArea(16, 0, [](int x, int y) {
    return x < 8 && GlyphTexelSet('4', x, y) ? kWhite : EgaColour(SlotColourIndex(0, 0));
  });
}

TEST_F(MapViewTest, ThreeDigitNumberReachesIntoTheNextCellUnlessATileIsDrawnThere) {
  Viewer().ShowObjectNumbers = true;
  Place(0, 0, 0, 0x30C8);  // 200, followed by a tile
  Place(1, 0, TileWord(3, 1));
  Place(0, 1, 0, 0x30D2);  // 210, followed by an empty cell
  DrawMap();
  const uint32_t tile = EgaColour(SlotColourIndex(3, 1));
  ExpectArea(0, 0, [](int x, int y) {
    return GlyphTexelSet(x < 8 ? '2' : '0', x % 8, y) ? kWhite : ClearArgb;
  });
  ExpectArea(16, 0, [tile](int, int) { return tile; });  // the tile, drawn later, covers the last digit
  ExpectArea(0, 16, [](int x, int y) {
    return GlyphTexelSet(x < 8 ? '2' : '1', x % 8, y) ? kWhite : ClearArgb;
  });
  ExpectArea(16, 16, [](int x, int y) { return x < 8 && GlyphTexelSet('0', x, y) ? kWhite : ClearArgb; });
}

TEST_F(MapViewTest, NumbersAreDecimalWithoutLeadingZeros) {
  Viewer().ObjectSheet = nullptr;
  Place(0, 0, 0, 0x3000);  // 0
  Place(2, 0, 0, 0x30FF);  // 255
  DrawMap();
  ExpectArea(0, 0, [](int x, int y) { return x < 8 && GlyphTexelSet('0', x, y) ? kWhite : ClearArgb; });
  ExpectArea(32, 0, [](int x, int y) { return GlyphTexelSet(x < 8 ? '2' : '5', x % 8, y) ? kWhite : ClearArgb; });
  ExpectArea(48, 0, [](int x, int y) { return x < 8 && GlyphTexelSet('5', x, y) ? kWhite : ClearArgb; });
}

TEST_F(MapViewTest, BackgroundWordsAboveTheObjectCodesDrawLikeObjects) {
  Place(0, 0, 0x3105);
  Place(1, 0, 0xFF0A);
  DrawMap();
  ExpectArea(0, 0, [](int x, int) { return x < 8 ? ObjectColour(5) : ClearArgb; });
  ExpectArea(16, 0, [](int x, int) { return x < 8 ? ObjectColour(10) : ClearArgb; });
}

TEST_F(MapViewTest, WordsThatNameNothingDrawNothing) {
  Viewer().TileSets[5] = nullptr;
  Place(0, 0, TileWord(5, 0));  // a slot without image
  Place(1, 0, TileWord(0, 2));  // a frame beyond the two of slot 0
  Place(2, 0, TileWord(1, 47));
  Place(3, 0, 0x3060);          // object number 96: the sheet has 0 to 95
  Place(4, 0, 0, 0x30FF);
  Place(5, 0, 0xFFFF, 0x3061);
  DrawMap();
  for (int column = 0; column < 6; ++column) {
    SCOPED_TRACE(column);
    ExpectArea(column * 16, 0, [](int, int) { return ClearArgb; });
  }
}

TEST_F(MapViewTest, ScrollPutsItsCellAtTheTopLeftCorner) {
  Place(3, 2, TileWord(6, 0));
  Place(42, 2, TileWord(4, 0));   // the last visible column
  Place(42, 31, TileWord(4, 1));  // the last visible row
  Place(2, 2, TileWord(5, 0));    // left of the view
  Viewer().ScrollColumn = 3;
  Viewer().ScrollRow = 2;
  DrawMap();
  ExpectArea(0, 0, [](int, int) { return EgaColour(SlotColourIndex(6, 0)); });
  ExpectArea(624, 0, [](int, int) { return EgaColour(SlotColourIndex(4, 0)); });
  ExpectArea(624, 464, [](int, int) { return EgaColour(SlotColourIndex(4, 1)); });
}

TEST_F(MapViewTest, CellsGrowWithTheZoom) {
  Place(1, 1, TileWord(2, 0));
  SetZoom(2);
  DrawMap();
  const uint32_t tile = EgaColour(SlotColourIndex(2, 0));
  EXPECT_EQ(Pixel(31, 31), ClearArgb);
  EXPECT_EQ(Pixel(32, 32), tile);
  EXPECT_EQ(Pixel(63, 63), tile);
  EXPECT_EQ(Pixel(64, 64), ClearArgb);

  // At zoom 3 a virtual pixel is 640 / 213 window pixels across: the fourteenth column is cut.
  Place(13, 0, TileWord(3, 0));
  SetZoom(3);
  DrawMap();
  EXPECT_EQ(Pixel(639, 0), EgaColour(SlotColourIndex(3, 0)));
  EXPECT_EQ(Pixel(624, 0), ClearArgb);  // column 13 starts at 208 * 640 / 213, about 624.98
  EXPECT_EQ(Pixel(625, 0), EgaColour(SlotColourIndex(3, 0)));
  // Cell (1, 1): x from 48.08 to 96.15, y from 48 to 96.
  EXPECT_EQ(Pixel(48, 48), EgaColour(SlotColourIndex(2, 0)));
  EXPECT_EQ(Pixel(95, 95), EgaColour(SlotColourIndex(2, 0)));
  EXPECT_EQ(Pixel(47, 48), ClearArgb);
  EXPECT_EQ(Pixel(48, 47), ClearArgb);
  EXPECT_EQ(Pixel(96, 95), ClearArgb);
}

TEST_F(MapViewTest, DrawMapClearsAndPresentsOneFrame) {
  Place(0, 0, TileWord(1, 0));
  DrawMap();
  Place(0, 0, 0);
  DrawMap();
  EXPECT_EQ(Pixel(0, 0), ClearArgb);  // the old tile is cleared away
}

TEST_F(MapViewTest, WholeMapDrawsEveryCellOnALargeCanvas) {
  UseWindowSizedCanvas(LevelColumns * TileSize, LevelRows * TileSize);
  SetVirtualResolution(LevelColumns * TileSize, LevelRows * TileSize);
  Place(0, 0, TileWord(1, 0));
  Place(127, 0, TileWord(2, 0), 0x3003);
  Place(127, 89, TileWord(3, 1));
  ClearScreen();
  DrawMapCells(0, 0, LevelColumns, LevelRows);
  EXPECT_EQ(Pixel(0, 0), EgaColour(SlotColourIndex(1, 0)));
  EXPECT_EQ(Pixel(2032, 0), ObjectColour(3));
  EXPECT_EQ(Pixel(2047, 0), EgaColour(SlotColourIndex(2, 0)));
  EXPECT_EQ(Pixel(2032, 1424), EgaColour(SlotColourIndex(3, 1)));
  EXPECT_EQ(Pixel(2047, 1439), EgaColour(SlotColourIndex(3, 1)));
  EXPECT_EQ(Pixel(1000, 700), ClearArgb);
}

TEST_F(MapViewTest, CellRangeBeyondTheGridDrawsOnlyTheGridsCells) {
  Place(127, 89, TileWord(3, 0));
  Place(0, 0, TileWord(1, 0));
  ClearScreen();
  DrawMapCells(120, 85, 40, 30);  // cells 120..159 by 85..114: only 120..127 by 85..89 exist
  EXPECT_EQ(Pixel(7 * 16, 4 * 16), EgaColour(SlotColourIndex(3, 0)));
  EXPECT_EQ(Pixel(8 * 16, 4 * 16), ClearArgb);
  ClearScreen();
  DrawMapCells(-2, -1, 4, 4);  // cell (0, 0) lands at virtual (32, 16)
  EXPECT_EQ(Pixel(32, 16), EgaColour(SlotColourIndex(1, 0)));
  EXPECT_EQ(Pixel(0, 0), ClearArgb);
  DrawMapCells(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);  // nothing, and no overflow
  DrawMapCells(0, 0, -5, -5);
}

}  // namespace
}  // namespace fenx::test
