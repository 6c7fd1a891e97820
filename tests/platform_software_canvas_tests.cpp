// The software canvas's shared work (each texel row sampled once and copied to the rows that take
// it, opaque rows in one copy, consecutive columns straight from the texels) against the pixel
// rule applied pixel by pixel; its deferred black and its clears over several threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/pixel_rule.h"
#include "platform/software_canvas.h"

namespace fenx {
namespace {

// The rule of canvas.h, one pixel at a time, with nothing shared between pixels.
void DrawByTheRule(TPixmap& target, const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) {
  const int32_t cw = image.cell_width, ch = image.cell_height;
  const PixelSpan across = CoveredPixels(x, FrameEnd(x, cw, sx), target.Width());
  const PixelSpan down = CoveredPixels(y, FrameEnd(y, ch, sy), target.Height());
  for (int32_t py = down.begin; py < down.end; ++py) {
    for (int32_t px = across.begin; px < across.end; ++px) {
      const int32_t tx = TexelAt(px, x, InverseScale(sx), cw);
      const int32_t ty = TexelAt(py, y, InverseScale(sy), ch);
      const uint32_t texel = image.pixels->ReadPixel(image.FrameX(frame) + tx, image.FrameY(frame) + ty);
      if (!TexelDrawn(static_cast<uint8_t>(texel >> 24))) continue;
      const uint32_t r = ModulateChannel(static_cast<uint8_t>(texel >> 16), colour.r);
      const uint32_t g = ModulateChannel(static_cast<uint8_t>(texel >> 8), colour.g);
      const uint32_t b = ModulateChannel(static_cast<uint8_t>(texel), colour.b);
      target.WritePixel(px, py, 0xFF000000u | r << 16 | g << 8 | b);
    }
  }
}

// A pixmap whose every pixel differs from its neighbours, so that a pixel drawn or left alone by
// mistake shows.
PixmapPtr Backdrop(int w, int h) {
  PixmapPtr p = CreatePixmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->WritePixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 0x0301 + y * 0x050007));
  return p;
}

enum class Opacity { Opaque, Mixed, Transparent };

// Three frames of 5 by 4 texels in a sheet of 2 cells per row (frame 2 on the second row), texels
// of distinct colours. Mixed: in each frame a row wholly opaque, one wholly transparent, one of
// alphas 0, 127, 128, 200 and 255, and one opaque but for a single texel.
TImage Sheet(Opacity opacity) {
  TImage image;
  image.pixels = CreatePixmap(10, 8);
  image.cell_width = 5;
  image.cell_height = 4;
  image.count = 3;
  image.cells_per_row = 2;
  const uint8_t mixed_alphas[5] = {0, 127, 128, 200, 255};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      uint32_t alpha = 255;
      if (opacity == Opacity::Transparent) alpha = 100;
      if (opacity == Opacity::Mixed) {
        const int row = y % 4;
        if (row == 1) alpha = 40;
        if (row == 2) alpha = mixed_alphas[(x + y) % 5];
        if (row == 3 && x % 5 == 2) alpha = 127;  // one texel short of opaque
      }
      image.pixels->WritePixel(x, y, alpha << 24 | static_cast<uint32_t>(0x402010 + x * 0x111 + y * 0x170000));
    }
  }
  return image;
}

struct DrawCase {
  float x, y, sx, sy;
};

TEST(SoftwareCanvasTest, SharedRowWorkGivesThePixelsOfThePixelByPixelRule) {
  const float zoom3 = static_cast<float>(640.0 / 213.0);  // 3.0046949
  const DrawCase cases[] = {
      {3, 2, 1, 1},          {3.5f, 2.5f, 1, 1},       {3.49f, 2.51f, 1, 1},   {0, 0, 2, 2},
      {1.25f, 0.75f, 3, 3},  {6, 5, 4, 4},             {2.2f, 1.7f, zoom3, zoom3}, {10.4f, 3.6f, zoom3, 3},
      {1, 1, 2.5f, 1.75f},   {4.3f, 2.9f, 0.5f, 0.5f}, {0, 0, 0.3f, 0.7f},     {1, 1, 1.5f, 4},
      {-7.5f, -3.2f, 3, 2},  {22.6f, 14.3f, 4, 4},     {-30, 5, zoom3, zoom3}, {25.1f, -9.9f, 2, 3},
      {-2.5f, -1.5f, 1, 1},  {29.5f, 18.5f, 1, 1},     {-0.6f, 17.2f, 1, 2},
  };
  const Rgb colours[] = {Rgb{}, Rgb{200, 100, 50}};
  for (Opacity opacity : {Opacity::Opaque, Opacity::Mixed, Opacity::Transparent}) {
    const TImage image = Sheet(opacity);
    for (const DrawCase& c : cases) {
      for (int frame = 0; frame < 3; ++frame) {
        for (const Rgb& colour : colours) {
          SCOPED_TRACE(::testing::Message() << "opacity " << static_cast<int>(opacity) << " at " << c.x << "," << c.y
                                            << " scale " << c.sx << "," << c.sy << " frame " << frame << " colour "
                                            << int{colour.r});
          PixmapPtr expected = Backdrop(32, 20);
          DrawByTheRule(*expected, image, frame, c.x, c.y, c.sx, c.sy, colour);
          TSoftwareCanvas canvas(Backdrop(32, 20));
          canvas.DrawFrame(image, frame, c.x, c.y, c.sx, c.sy, colour);
          const TPixmap& drawn = *canvas.Pixels();
          for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 32; ++x) ASSERT_EQ(drawn.ReadPixel(x, y), expected->ReadPixel(x, y)) << "pixel " << x << "," << y;
        }
      }
    }
  }
}

// One canvas drawing frame after frame, as a map is drawn: texels kept from one frame for the next
// must be the ones the rule gives the next frame, whatever changed between them (whole or
// fractional position, distance to the canvas edge, scale, frame size).
TEST(SoftwareCanvasTest, FramesDrawnOneAfterAnotherEachGetThePixelsOfTheRule) {
  const float zoom3 = static_cast<float>(640.0 / 213.0);
  const DrawCase sequence[] = {
      {0, 0, 2, 2},     {10, 0, 2, 2},     {20, 4, 2, 2},      {28, 4, 2, 2},  // clipped: fewer columns
      {0, 4, 2, 2},     // then more columns again, at the same distance
      {-4, 16, 2, 2},   {26, 16, 2, 2},    {-4, 10, 2, 2},     // same size of span, other distance
      {6, 6, 2, 2},     {6.5f, 6, 2, 2},   {7, 6.5f, 2, 2},    {7, 7, 2, 2},
      {6, 6, 1.5f, 1.5f}, {6.4f, 6.4f, 1.5f, 1.5f},  // a fractional position after a whole one
      {8, 8, 3, 3},     {12, 8, zoom3, 3}, {15, 8, zoom3, 3},  {15, 8, 3, zoom3},
      {3, 3, 1, 1},     {4, 3, 1, 1},      {4, 4, 1.5f, 1.5f}, {-1, -1, 1, 1},
      {5e6f, 2, 1, 1},  {-5e6f, 2, 1, 1},  {2, 2, 0.5f, 4},    {3, 3, 0.5f, 4},
  };
  const TImage image = Sheet(Opacity::Mixed);
  TImage wide = Sheet(Opacity::Opaque);
  wide.cell_width = 10;  // one frame as wide as the sheet: another frame size at the same distances
  wide.cells_per_row = 1;
  wide.count = 2;
  PixmapPtr expected = Backdrop(32, 20);
  TSoftwareCanvas canvas(Backdrop(32, 20));
  const TImage* images[] = {&image, &wide};
  int step = 0;
  for (const TImage* drawn : images) {
    for (const DrawCase& c : sequence) {
      SCOPED_TRACE(::testing::Message() << "step " << step++ << " at " << c.x << "," << c.y << " scale " << c.sx << ","
                                        << c.sy);
      DrawByTheRule(*expected, *drawn, 1, c.x, c.y, c.sx, c.sy, Rgb{});
      canvas.DrawFrame(*drawn, 1, c.x, c.y, c.sx, c.sy, Rgb{});
      ASSERT_EQ(std::memcmp(canvas.Pixels()->Pixels(), expected->Pixels(), 32 * 20 * 4), 0);
    }
  }
}

// A new canvas is opaque black when first looked at, drawn on, or filled, whichever comes first;
// a clear before any of them leaves no black behind.
TEST(SoftwareCanvasTest, ANewCanvasIsBlackUntilClearedWhateverTouchesItFirst) {
  const TImage image = Sheet(Opacity::Mixed);
  {
    auto canvas = CreateSoftwareCanvas(12, 9);
    canvas->DrawFrame(image, 0, 2, 2, 1, 1, Rgb{});
    PixmapPtr expected = CreatePixmap(12, 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) expected->WritePixel(x, y, 0xFF000000u);
    DrawByTheRule(*expected, image, 0, 2, 2, 1, 1, Rgb{});
    EXPECT_EQ(std::memcmp(canvas->Pixels()->Pixels(), expected->Pixels(), 12 * 9 * 4), 0);
  }
  {
    auto canvas = CreateSoftwareCanvas(6, 4);
    canvas->FillRect(1, 1, 2, 2, Rgb{9, 8, 7});
    EXPECT_EQ(canvas->Pixels()->ReadPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(canvas->Pixels()->ReadPixel(1, 1), 0xFF090807u);
    EXPECT_EQ(canvas->Pixels()->ReadPixel(3, 3), 0xFF000000u);
  }
  {
    auto canvas = CreateSoftwareCanvas(5, 3);
    canvas->Clear(Rgb{1, 2, 3});
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(canvas->Pixels()->ReadPixel(x, y), 0xFF010203u);
    // Drawing nothing (a frame the image lacks, a frame off the canvas) does not bring black back.
    canvas->DrawFrame(image, 7, 0, 0, 1, 1, Rgb{});
    canvas->DrawFrame(image, 0, 100, 0, 1, 1, Rgb{});
    EXPECT_EQ(canvas->Pixels()->ReadPixel(4, 2), 0xFF010203u);
  }
}

// Large clears are split into bands over several threads: every pixel of every band, the last
// band short, gets the colour, opaque.
TEST(SoftwareCanvasTest, LargeClearsReachEveryPixel) {
  for (const auto& [w, h] : {std::pair{1024, 1100}, std::pair{3001, 777}}) {
    SCOPED_TRACE(::testing::Message() << w << " by " << h);
    auto canvas = CreateSoftwareCanvas(w, h);
    ASSERT_NE(canvas, nullptr);
    canvas->Clear(Rgb{0x80, 0, 0x80});
    const uint8_t expected[4] = {0x80, 0, 0x80, 0xFF};
    const uint8_t* p = canvas->Pixels()->Pixels();
    size_t wrong = 0;
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) wrong += std::memcmp(p + i * 4, expected, 4) != 0;
    EXPECT_EQ(wrong, 0u);
  }
}

}  // namespace
}  // namespace fenx
