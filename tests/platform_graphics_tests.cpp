// The drawing layer: the pixel rule on the software canvas, cutting images into cells, text in the
// default and in hand-made fonts, and the paced flip on the scripted clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "export/png_write.h"
#include "platform/graphics.h"
#include "scripted_system.h"
#include "platform/software_canvas.h"
#include "platform/system.h"

namespace fenx {
namespace {

constexpr uint32_t kBackground = 0xFF102030;

// A pixmap from rows of ARGB values.
PixmapPtr PixmapOf(const std::vector<std::vector<uint32_t>>& rows) {
  PixmapPtr p = CreatePixmap(rows[0].size(), rows.size());
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) p->WritePixel(x, y, rows[y][x]);
  return p;
}

// An opaque texel colour that tells which texel (column tx, row ty) of which frame it is.
uint32_t TexelColour(int frame, int tx, int ty) { return 0xFF000000u | (frame + 1) << 16 | (tx * 8 + 1) << 8 | (ty * 8 + 1); }

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ResetGraphics();
    SetSystemBackend(nullptr);
  }

  // A software canvas of w by h, made current and cleared to kBackground.
  std::shared_ptr<TSoftwareCanvas> Canvas(int32_t w, int32_t h) {
    auto canvas = CreateSoftwareCanvas(w, h);
    UseCanvas(canvas);
    SetClearColor(Rgb{0x10, 0x20, 0x30});
    ClearScreen();
    return canvas;
  }
  static uint32_t At(const std::shared_ptr<TSoftwareCanvas>& c, int x, int y) { return c->Pixels()->ReadPixel(x, y); }

  // An image of `frames` frames of w by h texels in one row, each texel coloured by TexelColour.
  static ImagePtr TexelImage(int frames, int w, int h) {
    PixmapPtr p = CreatePixmap(frames * w, h);
    for (int f = 0; f < frames; ++f)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->WritePixel(f * w + x, y, TexelColour(f, x, y));
    return LoadCellImage(p, w, h, 0, frames, 0);
  }
};

// Each case: a 4 by 3 frame drawn at (x, y) with scale (sx, sy); the pixel that is expected to take
// texel (0, 0), the pixel expected to take the last texel (3, 2), and the covered size.
struct PlacementCase {
  float x, y, sx, sy;
  int first_x, first_y;  // pixel of texel (0, 0)
  int last_x, last_y;    // last covered pixel (takes texel (3, 2))
};

TEST_F(GraphicsTest, FramesCoverThePixelsWhoseCentresTheyContain) {
  const PlacementCase cases[] = {
      {2.0f, 3.0f, 1, 1, 2, 3, 5, 5},      // whole position, scale 1
      {2.5f, 3.5f, 1, 1, 2, 3, 5, 5},      // a centre on the left edge is covered
      {2.4f, 3.4f, 1, 1, 2, 3, 5, 5},      // the right edge 6.4 still covers pixel 5 (centre 5.5)
      {2.6f, 3.6f, 1, 1, 3, 4, 6, 6},      // pixel 2's centre lies left of the frame
      {1.0f, 1.0f, 2, 2, 1, 1, 8, 6},      // each texel 2 by 2
      {1.0f, 1.0f, 2, 3, 1, 1, 8, 9},      // 2 across, 3 down
      {0.75f, 1.0f, 1.5f, 1, 1, 1, 6, 3},  // [0.75, 6.75): pixels 1..6
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y << " scale " << c.sx << "," << c.sy);
    auto canvas = Canvas(12, 12);
    SetDrawScale(c.sx, c.sy);
    DrawImageFrame(TexelImage(1, 4, 3), c.x, c.y, 0);
    EXPECT_EQ(At(canvas, c.first_x, c.first_y), TexelColour(0, 0, 0));
    EXPECT_EQ(At(canvas, c.last_x, c.last_y), TexelColour(0, 3, 2));
    // Just outside the covered rectangle, nothing changed.
    EXPECT_EQ(At(canvas, c.first_x - 1, c.first_y), kBackground);
    EXPECT_EQ(At(canvas, c.first_x, c.first_y - 1), kBackground);
    EXPECT_EQ(At(canvas, c.last_x + 1, c.last_y), kBackground);
    EXPECT_EQ(At(canvas, c.last_x, c.last_y + 1), kBackground);
  }
}

TEST_F(GraphicsTest, ScaleTwoRepeatsEachTexelOverTwoByTwoPixels) {
  auto canvas = Canvas(10, 8);
  SetDrawScale(2, 2);
  DrawImageFrame(TexelImage(1, 4, 3), 1, 1, 0);
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 9; ++x) EXPECT_EQ(At(canvas, x, y), TexelColour(0, (x - 1) / 2, (y - 1) / 2)) << x << "," << y;
}

// The zoom-3 case: fourteen 16-texel frames side by side at positions c * 16 * 640/213 with the
// single-precision scale 3.0046949. They tile the row with no gap and no overlap; most frames are
// 48 pixels wide with three pixels per texel, frame 6 is 49 wide with texel 10 four pixels wide,
// and frame 13 is cut at the canvas edge after 15 pixels.
TEST_F(GraphicsTest, NonWholeScaleTilesFramesWithoutGapsOrOverlaps) {
  const double scale = 640.0 / 213.0;
  const int starts[] = {0, 48, 96, 144, 192, 240, 288, 337, 385, 433, 481, 529, 577, 625, 640};
  auto canvas = Canvas(640, 3);
  ImagePtr image = TexelImage(14, 16, 1);
  SetDrawScale(static_cast<float>(scale), 3.0f);
  EXPECT_FLOAT_EQ(DrawScaleX(), 3.0046949f);
  for (int c = 0; c < 14; ++c) DrawImageFrame(image, static_cast<float>(c * 16 * scale), 0, c);
  for (int c = 0; c < 14; ++c) {
    for (int x = starts[c]; x < starts[c + 1]; ++x) {
      int texel = (x - starts[c]) / 3;
      if (c == 6 && x - starts[c] >= 30) texel = x - starts[c] < 34 ? 10 : (x - starts[c] - 1) / 3;
      ASSERT_EQ(At(canvas, x, 2), TexelColour(c, texel, 0)) << "pixel " << x << " frame " << c;
    }
  }
}

TEST_F(GraphicsTest, ClipsAtTheCanvasEdgesKeepingTheTexelMapping) {
  auto canvas = Canvas(6, 5);
  ImagePtr image = TexelImage(1, 4, 3);
  DrawImageFrame(image, -1.5f, -2.0f, 0);  // pixel 0's centre 0.5 is 2 texels in: texel 2
  EXPECT_EQ(At(canvas, 0, 0), TexelColour(0, 2, 2));
  EXPECT_EQ(At(canvas, 1, 0), TexelColour(0, 3, 2));
  EXPECT_EQ(At(canvas, 2, 0), kBackground);
  EXPECT_EQ(At(canvas, 0, 1), kBackground);

  SetDrawScale(2, 2);
  DrawImageFrame(image, -3.0f, 3.0f, 0);  // [-3, 5) across: pixel 0 takes floor(3.5 / 2) = 1
  EXPECT_EQ(At(canvas, 0, 3), TexelColour(0, 1, 0));
  EXPECT_EQ(At(canvas, 1, 4), TexelColour(0, 2, 0));
  EXPECT_EQ(At(canvas, 4, 4), TexelColour(0, 3, 0));
  EXPECT_EQ(At(canvas, 5, 4), kBackground);

  DrawImageFrame(image, 4.5f, 4.5f, 0);  // from the centre of the last pixel on
  EXPECT_EQ(At(canvas, 5, 4), TexelColour(0, 0, 0));

  // Far outside, and with NaN or empty sizes, nothing is drawn and nothing breaks.
  const auto before = *canvas->Pixels();
  DrawImageFrame(image, 1e30f, 0, 0);
  DrawImageFrame(image, -1e30f, -1e30f, 0);
  DrawImageFrame(image, NAN, 0, 0);
  SetDrawScale(0, 1);
  DrawImageFrame(image, 1, 1, 0);
  SetDrawScale(-1, 1);
  DrawImageFrame(image, 3, 1, 0);
  EXPECT_EQ(PixmapHash(*canvas->Pixels()), PixmapHash(before));
}

TEST_F(GraphicsTest, AlphaBelowOneHalfIsNotDrawnAndDrawnPixelsAreOpaque) {
  auto canvas = Canvas(4, 1);
  ImagePtr image = LoadCellImage(PixmapOf({{0x7FFF0000, 0x80FF0000, 0x00FFFFFF, 0x01000000}}), 4, 1, 0, 1, 0);
  DrawImageFrame(image, 0, 0, 0);
  EXPECT_EQ(At(canvas, 0, 0), kBackground);  // alpha 127
  EXPECT_EQ(At(canvas, 1, 0), 0xFFFF0000u);  // alpha 128, drawn opaque
  EXPECT_EQ(At(canvas, 2, 0), kBackground);
  EXPECT_EQ(At(canvas, 3, 0), kBackground);
}

TEST_F(GraphicsTest, DrawColourModulatesEachChannelRounded) {
  auto canvas = Canvas(4, 1);
  ImagePtr image = LoadCellImage(PixmapOf({{0xFFC864FF, 0xFFFF0101, 0xFF010101, 0xFFFFFFFF}}), 4, 1, 0, 1, 0);
  SetDrawColor(Rgb{128, 127, 1});
  DrawImageFrame(image, 0, 0, 0);
  // 200*128/255 = 100.4 -> 100, 100*127/255 = 49.8 -> 50, 255*1/255 = 1
  EXPECT_EQ(At(canvas, 0, 0), 0xFF643201u);
  // 255*128/255 = 128; 1*127/255 = 0.498 -> 0; 1*1/255 -> 0
  EXPECT_EQ(At(canvas, 1, 0), 0xFF800000u);
  // 1*128/255 = 0.502 -> 1
  EXPECT_EQ(At(canvas, 2, 0), 0xFF010000u);
  EXPECT_EQ(At(canvas, 3, 0), 0xFF807F01u);
}

TEST_F(GraphicsTest, FilledRectanglesCoverCentresAndScaleTheirSize) {
  auto canvas = Canvas(10, 10);
  SetDrawColor(Rgb{1, 2, 3});
  DrawFilledRect(1.5f, 2.25f, 3, 2);  // [1.5, 4.5) by [2.25, 4.25): pixels 1..3 by 2..3
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 1 && x <= 3 && y >= 2 && y <= 3;
      EXPECT_EQ(At(canvas, x, y), inside ? 0xFF010203u : kBackground) << x << "," << y;
    }

  auto scaled = Canvas(10, 10);
  SetDrawScale(2, 3);
  DrawFilledRect(-1, 8, 2, 1);  // [-1, 3) by [8, 11): pixels 0..2 by 8..9; the position is not scaled
  EXPECT_EQ(At(scaled, 0, 8), 0xFF010203u);
  EXPECT_EQ(At(scaled, 2, 9), 0xFF010203u);
  EXPECT_EQ(At(scaled, 3, 9), kBackground);
  EXPECT_EQ(At(scaled, 2, 7), kBackground);
}

TEST_F(GraphicsTest, FramesTheImageLacksDrawNothing) {
  auto canvas = Canvas(8, 8);
  ImagePtr image = TexelImage(2, 4, 4);
  for (int frame : {-1, 2, 1000}) DrawImageFrame(image, 0, 0, frame);
  DrawImageFrame(nullptr, 0, 0, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(At(canvas, x, y), kBackground);
  // Nor does a hand-made image whose cells lie outside its pixmap.
  auto broken = std::make_shared<TImage>(*image);
  broken->count = 5;
  DrawImageFrame(broken, 0, 0, 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(At(canvas, x, y), kBackground);
}

TEST_F(GraphicsTest, DrawingWithoutACanvasDoesNothing) {
  ImagePtr image = TexelImage(1, 2, 2);
  DrawImageFrame(image, 0, 0, 0);
  DrawString("A", 0, 0);
  DrawFilledRect(0, 0, 4, 4);
  ClearScreen();
  Flip();
  EXPECT_EQ(GraphicsWidth(), 0);
  EXPECT_EQ(GraphicsHeight(), 0);
}

TEST_F(GraphicsTest, SoftwareCanvasesRefuseSizesTheRuleCannotAddress) {
  EXPECT_EQ(CreateSoftwareCanvas(-1, 4), nullptr);
  EXPECT_EQ(CreateSoftwareCanvas((1 << 22) + 1, 1), nullptr);
  EXPECT_EQ(CreateSoftwareCanvas(1, (1 << 22) + 1), nullptr);
  auto canvas = CreateSoftwareCanvas(3, 2);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->Pixels()->ReadPixel(2, 1), 0xFF000000u);  // starts opaque black
}

// Cells: a pixmap of 16 by 16 cells whose top-left pixels say which cell they are.
PixmapPtr CellSheet(int width, int height) {
  PixmapPtr p = CreatePixmap(width, height);
  for (int y = 0; y + 16 <= height; y += 16)
    for (int x = 0; x + 16 <= width; x += 16) p->WritePixel(x, y, 0xFF000000u | ((y / 16) * (width / 16) + (x / 16) + 1));
  return p;
}

struct CellCase {
  int width, height, first, count;
  bool loads;
};

TEST_F(GraphicsTest, CellImagesCountOnlyWholeCells) {
  const CellCase cases[] = {
      {256, 96, 0, 96, true},   // 16 across, 6 down
      {256, 96, 0, 97, false},  // one too many
      {256, 96, 1, 95, true},
      {256, 96, 1, 96, false},  // first + count too many
      {256, 96, 96, 0, true},   // no frames at all, but within the sheet
      {255, 96, 0, 90, true},   // 15 whole cells across
      {255, 96, 0, 91, false},
      {256, 95, 0, 80, true},   // 5 whole rows
      {256, 95, 0, 81, false},
      {15, 96, 0, 1, false},    // no whole cell
      {256, 96, -1, 2, false},
      {256, 96, 0, -1, false},
      {256, 96, 2147483647, 1, false},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " first " << c.first << " count " << c.count);
    ImagePtr image = LoadCellImage(CellSheet(c.width, c.height), 16, 16, c.first, c.count, 0);
    EXPECT_EQ(image != nullptr, c.loads);
    if (image) {
      EXPECT_EQ(image->count, c.count);
    }
  }
  for (auto [cw, ch] : {std::pair{0, 16}, {16, 0}, {-16, 16}})
    EXPECT_EQ(LoadCellImage(CellSheet(256, 96), cw, ch, 0, 1, 0), nullptr);
  EXPECT_EQ(LoadCellImage(PixmapPtr(), 16, 16, 0, 1, 0), nullptr);
}

TEST_F(GraphicsTest, FramesAreNumberedFromTheFirstCellAcrossThenDown) {
  auto canvas = Canvas(16, 16);
  ImagePtr image = LoadCellImage(CellSheet(255, 96), 16, 16, 3, 80, 0);  // 15 cells a row
  for (int frame : {0, 11, 12, 79}) {
    DrawImageFrame(image, 0, 0, frame);
    EXPECT_EQ(At(canvas, 0, 0), 0xFF000000u | (3 + frame + 1)) << frame;
  }
}

TEST_F(GraphicsTest, MaskedImagesMakeBlackTransparent) {
  PixmapPtr pixmap = PixmapOf({{0xFF000000, 0xFF000001, 0x80000000, 0xFFFFFFFF}});
  EXPECT_EQ(AutoImageFlags(), kImageMasked | kImageFiltered);
  ImagePtr masked = LoadCellImage(pixmap, 4, 1, 0, 1);  // the automatic flags: masked
  SetAutoImageFlags(0);
  ImagePtr plain = LoadCellImage(pixmap, 4, 1, 0, 1);

  auto canvas = Canvas(4, 2);
  DrawImageFrame(masked, 0, 0, 0);
  DrawImageFrame(plain, 0, 1, 0);
  EXPECT_EQ(At(canvas, 0, 0), kBackground);
  EXPECT_EQ(At(canvas, 1, 0), 0xFF000001u);
  EXPECT_EQ(At(canvas, 2, 0), kBackground);
  EXPECT_EQ(At(canvas, 3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(At(canvas, 0, 1), 0xFF000000u);
  EXPECT_EQ(At(canvas, 2, 1), 0xFF000000u);
  EXPECT_EQ(pixmap->ReadPixel(0, 0), 0xFF000000u);  // the caller's pixmap is left alone
}

TEST_F(GraphicsTest, CellImagesLoadFromPng) {
  PixmapPtr sheet = CellSheet(32, 16);
  sheet->WritePixel(20, 5, 0x00ABCDEF);
  std::vector<uint8_t> png = EncodePng(*sheet);
  ImagePtr image = LoadCellImage(MemoryStream(png), 16, 16, 1, 1, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixels->ReadPixel(16, 0), 0xFF000002u);
  EXPECT_EQ(image->pixels->ReadPixel(20, 5), 0x00ABCDEFu);
  EXPECT_EQ(LoadCellImage(MemoryStream(png), 16, 16, 0, 3, 0), nullptr);
  png.resize(png.size() / 2);
  EXPECT_EQ(LoadCellImage(MemoryStream(png), 16, 16, 0, 1, 0), nullptr);
  EXPECT_EQ(LoadCellImage(StreamSource("/nonexistent/objects.png"), 16, 16, 0, 1, 0), nullptr);
}

// A canvas that counts PrepareImage calls.
class TCountingCanvas : public TSoftwareCanvas {
 public:
  TCountingCanvas() : TSoftwareCanvas(CreatePixmap(8, 8)) {}
  void PrepareImage(TImage& image) override { ++prepared; }
  int prepared = 0;
};

TEST_F(GraphicsTest, EachImageIsPreparedOncePerCanvas) {
  auto first = std::make_shared<TCountingCanvas>();
  UseCanvas(first);
  ImagePtr image = TexelImage(2, 2, 2);  // loaded while the canvas is current
  DrawImageFrame(image, 0, 0, 0);
  DrawImageFrame(image, 1, 0, 1);
  DrawString("AB", 0, 0);
  DrawString("C", 0, 0);
  EXPECT_EQ(first->prepared, 2);  // the image and the font

  auto second = std::make_shared<TCountingCanvas>();
  UseCanvas(second);
  DrawImageFrame(image, 0, 0, 0);
  DrawImageFrame(image, 0, 0, 0);
  EXPECT_EQ(second->prepared, 1);
  UseCanvas(first);  // back on the first canvas: prepared again, since the second replaced it
  DrawImageFrame(image, 0, 0, 0);
  EXPECT_EQ(first->prepared, 3);
}

// A hand-made font: glyph 'a' is 2 by 2 red, 'b' 2 by 2 green, advance 3.
FontPtr TinyFont() {
  auto font = std::make_shared<TFont>();
  font->glyphs = LoadCellImage(PixmapOf({{0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00},
                                         {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00}}),
                               2, 2, 0, 2, 0);
  font->first_code = 'a';
  font->advance = 3;
  font->height = 5;
  return font;
}

TEST_F(GraphicsTest, TextPlacesGlyphsByTheirAdvanceTimesTheScale) {
  auto canvas = Canvas(24, 6);
  SetCurrentFont(TinyFont());
  SetDrawScale(2, 2);
  DrawString("a?b\xE1" "a", 1, 1);  // '?' and 0xE1 have no glyph: they draw and advance nothing
  const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
  const uint32_t expected[] = {kBackground, red, red, red, red, kBackground, kBackground,
                               green, green, green, green, kBackground, kBackground,
                               red, red, red, red, kBackground};
  for (int x = 0; x < 18; ++x) EXPECT_EQ(At(canvas, x, 4), expected[x]) << x;
  EXPECT_EQ(At(canvas, 1, 5), kBackground);
  EXPECT_EQ(TextWidth("a?b\xE1" "a"), 9);  // at scale 1, whatever the drawing scale
  EXPECT_EQ(TextHeight("ab"), 5);
  SetCurrentFont(nullptr);
  EXPECT_EQ(CurrentFont(), DefaultFont());
}

TEST_F(GraphicsTest, DefaultFontHasGlyphsFor32To127) {
  FontPtr font = DefaultFont();
  EXPECT_EQ(font->first_code, 32);
  EXPECT_EQ(font->advance, 8);
  EXPECT_EQ(font->height, 16);
  EXPECT_EQ(font->glyphs->count, 96);
  EXPECT_EQ(font->glyphs->cell_width, 8);
  EXPECT_EQ(font->glyphs->cell_height, 16);
  EXPECT_EQ(TextWidth("Hello, 127"), 80);
  EXPECT_EQ(TextWidth(std::string("\x1F\x7F\x80\xFF", 4)), 8);  // only 127 has a glyph
  EXPECT_EQ(TextHeight(""), 16);
}

TEST_F(GraphicsTest, DefaultFontDrawsWhiteGlyphsTimesTheColour) {
  // 'A' rows 4 to 13: 18 24 24 42 42 7E 42 42 42 42 (leftmost pixel in the high bit).
  const uint8_t rows[16] = {0, 0, 0, 0, 0x18, 0x24, 0x24, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x42, 0, 0};
  auto canvas = Canvas(24, 16);
  DrawString(" A", 0, 0);  // the space draws nothing and advances 8
  SetDrawColor(Rgb{255, 0, 128});
  DrawString("A", 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool set = (rows[y] >> (7 - x)) & 1;
      EXPECT_EQ(At(canvas, x, y), kBackground);
      EXPECT_EQ(At(canvas, 8 + x, y), set ? 0xFFFFFFFFu : kBackground) << x << "," << y;
      EXPECT_EQ(At(canvas, 16 + x, y), set ? 0xFFFF0080u : kBackground) << x << "," << y;
    }
}

class FlipTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    system_ = std::make_shared<TScriptedSystem>();
    SetSystemBackend(system_);
  }
  std::vector<uint64_t> PresentTimes() const {
    std::vector<uint64_t> times;
    for (const ScriptedFrame& f : system_->Frames()) times.push_back(f.time_ms);
    return times;
  }
  std::shared_ptr<TScriptedSystem> system_;
};

TEST_F(FlipTest, FlipsFollowTicksSixteenOrSeventeenMillisecondsApart) {
  SetAppTitle("Title - LEVEL.FT1");
  ASSERT_TRUE(OpenGraphics(64, 48, 60));
  EXPECT_EQ(system_->Window().caption, "Title - LEVEL.FT1");
  EXPECT_EQ(system_->Window().width, 64);
  EXPECT_EQ(system_->Window().height, 48);
  EXPECT_EQ(GraphicsWidth(), 64);
  system_->AdvanceClock(5);  // drawing the first frame: its flip presents at once and starts the schedule
  for (int i = 0; i < 7; ++i) Flip();
  EXPECT_EQ(PresentTimes(), (std::vector<uint64_t>{5, 21, 38, 55, 71, 88, 105}));
}

TEST_F(FlipTest, AFlipOnItsTickPresentsAtOnceAndKeepsTheSchedule) {
  ASSERT_TRUE(OpenGraphics(8, 8, 60));
  Flip();                       // 0: the first frame, at once
  Flip();                       // 16
  system_->AdvanceClock(17);    // exactly tick 2 (33)
  Flip();
  system_->AdvanceClock(10);    // 43: waits for tick 3 (50)
  Flip();
  EXPECT_EQ(PresentTimes(), (std::vector<uint64_t>{0, 16, 33, 50}));
}

TEST_F(FlipTest, ALateFlipPresentsAtOnceAndRestartsTheSchedule) {
  ASSERT_TRUE(OpenGraphics(8, 8, 60));
  Flip();                     // 0
  Flip();                     // 16
  Flip();                     // 33
  system_->AdvanceClock(40);  // 73, past tick 3 (50)
  Flip();                     // at once; the schedule starts again at 73
  Flip();                     // 73 + 16
  Flip();                     // 73 + 33
  EXPECT_EQ(PresentTimes(), (std::vector<uint64_t>{0, 16, 33, 73, 89, 106}));
}

TEST_F(FlipTest, WithoutARefreshRateFlipsPresentAtOnce) {
  auto canvas = std::make_shared<TScriptedCanvas>(CreatePixmap(4, 4), std::make_shared<ScriptedLog>());
  UseCanvas(canvas, 0);
  Flip();
  Flip();
  EXPECT_EQ(system_->Now(), 0u);
}

TEST_F(FlipTest, PresentedFramesAreRecordedWithTheirPixels) {
  ASSERT_TRUE(OpenGraphics(4, 2, 60));
  SetClearColor(Rgb{128, 0, 128});
  ClearScreen();
  Flip();
  SetDrawColor(Rgb{1, 2, 3});
  DrawFilledRect(0, 0, 1, 1);
  Flip();
  ASSERT_EQ(system_->Frames().size(), 2u);
  EXPECT_EQ(system_->Frames()[0].pixels->ReadPixel(0, 0), 0xFF800080u);
  EXPECT_EQ(system_->Frames()[1].pixels->ReadPixel(0, 0), 0xFF010203u);
  EXPECT_EQ(system_->Frames()[1].pixels->ReadPixel(1, 0), 0xFF800080u);
  EXPECT_NE(system_->Frames()[0].hash, system_->Frames()[1].hash);
  EXPECT_EQ(system_->Frames()[1].hash, PixmapHash(*system_->Canvas()->Pixels()));
}

TEST_F(FlipTest, OpeningFailsWithoutABackendOrWhenTheWindowCannotBeOpened) {
  system_->FailWindow(true);
  EXPECT_FALSE(OpenGraphics(640, 480, 60));
  EXPECT_EQ(system_->Window().open_calls, 1);
  EXPECT_EQ(CurrentCanvas(), nullptr);
  SetSystemBackend(nullptr);
  EXPECT_FALSE(OpenGraphics(640, 480, 60));
}

TEST_F(GraphicsTest, ResetRestoresTheStartUpState) {
  SetAppTitle("x");
  SetDrawColor(Rgb{1, 2, 3});
  SetClearColor(Rgb{4, 5, 6});
  SetDrawScale(2, 3);
  SetAutoImageFlags(0);
  SetCurrentFont(TinyFont());
  Canvas(2, 2);
  ResetGraphics();
  EXPECT_EQ(AppTitle(), "");
  EXPECT_EQ(DrawColor(), (Rgb{255, 255, 255}));
  EXPECT_EQ(ClearColor(), (Rgb{0, 0, 0}));
  EXPECT_EQ(DrawScaleX(), 1.0f);
  EXPECT_EQ(DrawScaleY(), 1.0f);
  EXPECT_EQ(AutoImageFlags(), 3);
  EXPECT_EQ(CurrentFont(), DefaultFont());
  EXPECT_EQ(CurrentCanvas(), nullptr);
}

}  // namespace
}  // namespace fenx
