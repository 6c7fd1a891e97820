// The rasteriser's shared work (each texel row sampled once and copied to the rows that take it,
// opaque rows in one copy, consecutive columns straight from the texels) against the pixel rule
// applied pixel by pixel, through the software canvas; a new canvas's black and large clears; the
// export's banded canvas, its record drawn in bands a few rows at a time on several threads, against
// drawing the same scene one operation after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "export/banded_canvas.h"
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

// Large clears reach every pixel, opaque.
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

// --- scenes: the software canvas and the banded canvas against the rule ----------------------

// One step of a hand-made scene: a clear, a frame or a filled rectangle.
struct Step {
  enum Kind { kClear, kFrame, kFill } kind;
  const TImage* image = nullptr;
  int frame = 0;
  float x = 0, y = 0, sx = 1, sy = 1;  // a rectangle's w and h are sx and sy
  Rgb colour;
};

Step Clear(Rgb colour) { return Step{Step::kClear, nullptr, 0, 0, 0, 0, 0, colour}; }
Step Frame(const TImage& image, int frame, float x, float y, float sx, float sy, Rgb colour = Rgb{}) {
  return Step{Step::kFrame, &image, frame, x, y, sx, sy, colour};
}
Step Fill(float x, float y, float w, float h, Rgb colour) { return Step{Step::kFill, nullptr, 0, x, y, w, h, colour}; }

// The scene drawn step by step into a copy of the backdrop, each pixel by the rule on its own.
PixmapPtr ByTheRule(const TPixmap& backdrop, const std::vector<Step>& steps) {
  auto target = std::make_shared<TPixmap>(backdrop);
  const int w = target->Width(), h = target->Height();
  for (const Step& step : steps) {
    const uint32_t colour = 0xFF000000u | uint32_t{step.colour.r} << 16 | uint32_t{step.colour.g} << 8 | step.colour.b;
    if (step.kind == Step::kClear) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) target->WritePixel(x, y, colour);
    } else if (step.kind == Step::kFill) {
      const PixelSpan across = CoveredPixels(step.x, step.x + step.sx, w);
      const PixelSpan down = CoveredPixels(step.y, step.y + step.sy, h);
      for (int y = down.begin; y < down.end; ++y)
        for (int x = across.begin; x < across.end; ++x) target->WritePixel(x, y, colour);
    } else if (step.image->HasFrame(step.frame)) {
      DrawByTheRule(*target, *step.image, step.frame, step.x, step.y, step.sx, step.sy, step.colour);
    }
  }
  return target;
}

void Draw(TCanvas& canvas, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (step.kind == Step::kClear) canvas.Clear(step.colour);
    if (step.kind == Step::kFill) canvas.FillRect(step.x, step.y, step.sx, step.sy, step.colour);
    if (step.kind == Step::kFrame)
      canvas.DrawFrame(*step.image, step.frame, step.x, step.y, step.sx, step.sy, step.colour);
  }
}

PixmapPtr Black(int w, int h) {
  PixmapPtr p = CreatePixmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->WritePixel(x, y, 0xFF000000u);
  return p;
}

// Where two pictures first differ, or "" when they are the same.
std::string FirstDifference(const TPixmap& drawn, const TPixmap& expected) {
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x)
      if (drawn.ReadPixel(x, y) != expected.ReadPixel(x, y))
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

// The rows asked of a row drawer: all at once, one at a time, and uneven pieces from the bottom up.
std::vector<std::vector<std::pair<int, int>>> RowRequests(int h) {
  std::vector<std::vector<std::pair<int, int>>> requests{{{0, h}}, {}, {}};
  for (int y = 0; y < h; ++y) requests[1].push_back({y, y + 1});
  for (int end = h; end > 0;) {
    const int first = std::max(0, end - 1 - (end * 7) % 5);
    requests[2].push_back({first, end});
    end = first;
  }
  return requests;
}

struct SceneCase {
  const char* name;
  int w, h;
  std::vector<Step> steps;
};

const float kZoom3 = static_cast<float>(640.0 / 213.0);

std::vector<SceneCase> Scenes(const TImage& mixed, const TImage& opaque, const TImage& faint) {
  return {
      // Frames of 4 texel rows at zoom 3 span 12 rows: every band height below cuts through some.
      {"frames at zoom 3 cut by the bands' edges", 40, 29,
       {Frame(opaque, 0, 1, 0, kZoom3, 3), Frame(mixed, 1, 15.2f, 2.5f, kZoom3, 3), Frame(mixed, 2, 3.7f, 13, 3, 3),
        Frame(opaque, 2, 24.6f, 16.4f, kZoom3, kZoom3, Rgb{90, 200, 30})}},
      {"frames overlapping one another across bands", 32, 24,
       {Frame(opaque, 0, 2, 2, 4, 4), Frame(mixed, 1, 6, 5, 3, 3), Frame(mixed, 0, 4.5f, 9.5f, 2, 2),
        Frame(faint, 2, 0, 0, 6, 5), Frame(mixed, 2, 10, 1, 4, 5, Rgb{255, 128, 0})}},
      {"fills and frames interleaved", 30, 20,
       {Fill(0, 0, 30, 20, Rgb{1, 2, 3}), Frame(mixed, 0, 3, 3, 2, 3), Fill(5.5f, 4, 9, 7.5f, Rgb{40, 50, 60}),
        Frame(mixed, 1, 6, 5, 2, 2), Fill(-4, 12.5f, 40, 2, Rgb{7, 8, 9}), Frame(opaque, 2, 20, 9, 1.5f, 2.5f),
        Fill(21, 10, 3, 3, Rgb{200, 0, 200})}},
      {"a clear in the middle covers what came before", 26, 17,
       {Frame(opaque, 0, 0, 0, 5, 5), Fill(2, 2, 20, 10, Rgb{9, 9, 9}), Clear(Rgb{10, 20, 30}),
        Frame(mixed, 1, 4, 4, 3, 2), Fill(0, 15, 26, 1, Rgb{77, 66, 55})}},
      {"frames half off the canvas on every side", 24, 18,
       {Frame(mixed, 0, -7.5f, -3.2f, 3, 2), Frame(opaque, 1, 20.4f, 15.3f, 2, 2), Frame(mixed, 2, -30, 5, kZoom3, 3),
        Frame(opaque, 0, 5, -10, 1, 4), Frame(mixed, 1, 22, -1, 0.5f, 6),
        // Whole positions off the left edge: the first column starts inside a texel's run.
        Frame(mixed, 0, -7, 9, 3, 2), Frame(opaque, 1, -1, 12, 2, 1), Frame(mixed, 2, -5, 3, 4, 1)}},
      {"a canvas of one row", 37, 1,
       {Frame(mixed, 0, 1, -1.5f, 3, 1), Fill(10, 0, 5, 1, Rgb{3, 3, 3}), Frame(opaque, 2, 14, -2, 2, 4),
        Frame(mixed, 1, 30, 0.2f, 1, 1)}},
      {"a canvas of one column", 1, 31,
       {Frame(opaque, 0, -2, 1, 1, 3), Fill(0, 20, 1, 4, Rgb{6, 5, 4}), Frame(mixed, 2, -0.7f, 18.5f, 2, 1.5f)}},
  };
}

// The banded canvas's rows, asked for as `requests` says, on `threads` threads at once (each
// taking every threads-th request).
PixmapPtr DrawnRows(const TBandedCanvas& canvas, const std::vector<std::pair<int, int>>& requests, int threads) {
  PixmapPtr drawn = CreatePixmap(canvas.Width(), canvas.Height());
  const RowDrawer rows = canvas.Rows();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (size_t i = t; i < requests.size(); i += threads) {
        const auto [first, end] = requests[i];
        rows(first, end, drawn->Pixels() + static_cast<size_t>(first) * drawn->Pitch());
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return drawn;
}

// Band heights for the banded canvas: automatic, bands of one row, heights that cut frames
// anywhere, one band for all; and thread counts asking for rows at once.
const int kBandRows[] = {0, 1, 2, 3, 7, 1000};
const int kThreads[] = {1, 3};

TEST(SoftwareCanvasRecordTest, BandsGiveThePixelsOfDrawingOneOperationAfterAnother) {
  const TImage mixed = Sheet(Opacity::Mixed), opaque = Sheet(Opacity::Opaque), faint = Sheet(Opacity::Transparent);
  for (const SceneCase& scene : Scenes(mixed, opaque, faint)) {
    // The software canvas: a new one starts black; one over a pixmap draws over what it holds.
    for (bool over_backdrop : {false, true}) {
      SCOPED_TRACE(::testing::Message() << scene.name << (over_backdrop ? ", over a backdrop" : ", new"));
      const PixmapPtr start = over_backdrop ? Backdrop(scene.w, scene.h) : Black(scene.w, scene.h);
      auto canvas = over_backdrop ? std::make_shared<TSoftwareCanvas>(std::make_shared<TPixmap>(*start))
                                  : CreateSoftwareCanvas(scene.w, scene.h);
      Draw(*canvas, scene.steps);
      ASSERT_EQ(FirstDifference(*canvas->Pixels(), *ByTheRule(*start, scene.steps)), "");
    }
    // The banded canvas starts black; its rows a few at a time, in any order, as often as asked.
    const PixmapPtr expected = ByTheRule(*Black(scene.w, scene.h), scene.steps);
    for (int band_rows : kBandRows) {
      auto canvas = CreateBandedCanvas(scene.w, scene.h);
      canvas->SetBandRows(band_rows);
      Draw(*canvas, scene.steps);
      for (int threads : kThreads) {
        for (const auto& requests : RowRequests(scene.h)) {
          SCOPED_TRACE(::testing::Message() << scene.name << ", bands of " << band_rows << " rows, " << requests.size()
                                            << " requests on " << threads << " threads");
          ASSERT_EQ(FirstDifference(*DrawnRows(*canvas, requests, threads), *expected), "");
        }
      }
    }
  }
}

TEST(SoftwareCanvasRecordTest, ALargeCanvasGivesThePixelsOfTheRuleWithRowsAskedForOnManyThreads) {
  const TImage mixed = Sheet(Opacity::Mixed), opaque = Sheet(Opacity::Opaque);
  std::vector<Step> steps{Clear(Rgb{128, 0, 128})};
  for (int i = 0; i < 60; ++i) {
    const float x = static_cast<float>((i * 131) % 1000) + (i % 3) * 0.3f;
    const float y = static_cast<float>((i * 577) % 1100);
    steps.push_back(Frame(i % 2 ? mixed : opaque, i % 3, x, y, i % 4 ? 3 : kZoom3, 3 + i % 5));
    if (i % 7 == 0) steps.push_back(Fill(x - 3, y + 5, 40, 6.5f, Rgb{static_cast<uint8_t>(i), 1, 2}));
  }
  const PixmapPtr expected = ByTheRule(*Black(1024, 1100), steps);
  auto software = CreateSoftwareCanvas(1024, 1100);
  Draw(*software, steps);
  EXPECT_EQ(FirstDifference(*software->Pixels(), *expected), "");
  // Bands chosen by the size (of 64 rows here), rows asked for two at a time, as the PNG writer does.
  auto banded = CreateBandedCanvas(1024, 1100);
  Draw(*banded, steps);
  std::vector<std::pair<int, int>> requests;
  for (int y = 0; y < 1100; y += 2) requests.push_back({y, y + 2});
  EXPECT_EQ(FirstDifference(*DrawnRows(*banded, requests, 8), *expected), "");
}

TEST(SoftwareCanvasRecordTest, AVeryLongRecordIsDrawnEarlyWithoutChangingAPixel) {
  // More operations than a record held, drawn one after another.
  std::vector<Step> steps;
  for (int i = 0; i < (1 << 17) + 300; ++i)
    steps.push_back(Fill(static_cast<float>(i * 7 % 13), static_cast<float>(i * 5 % 11), 1 + i % 3, 1,
                         Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16)}));
  auto canvas = CreateSoftwareCanvas(14, 12);
  Draw(*canvas, steps);
  EXPECT_EQ(FirstDifference(*canvas->Pixels(), *ByTheRule(*Black(14, 12), steps)), "");
}

TEST(SoftwareCanvasRecordTest, TheRecordKeepsItsImagesAndSomeoneHoldingThePixmapSeesTheDrawing) {
  const TImage sheet = Sheet(Opacity::Mixed);
  const std::vector<Step> steps{Frame(sheet, 1, 2, 1, 2, 3), Fill(0, 9, 5, 2, Rgb{4, 5, 6})};
  const PixmapPtr expected = ByTheRule(*Backdrop(20, 12), steps);
  {
    // The image goes away before the pixels are read; the record still has its pixmap.
    auto image = std::make_shared<TImage>(Sheet(Opacity::Mixed));
    auto canvas = std::make_shared<TSoftwareCanvas>(Backdrop(20, 12));
    canvas->DrawFrame(*image, 1, 2, 1, 2, 3, Rgb{});
    image.reset();
    canvas->FillRect(0, 9, 5, 2, Rgb{4, 5, 6});
    EXPECT_EQ(FirstDifference(*canvas->Pixels(), *expected), "");
  }
  {
    // The banded canvas keeps the image's pixmap for the rows drawn after the image went away.
    auto image = std::make_shared<TImage>(Sheet(Opacity::Mixed));
    auto canvas = CreateBandedCanvas(20, 12);
    canvas->DrawFrame(*image, 1, 2, 1, 2, 3, Rgb{});
    image.reset();
    canvas->FillRect(0, 9, 5, 2, Rgb{4, 5, 6});
    EXPECT_EQ(FirstDifference(*DrawnRows(*canvas, {{0, 12}}, 1), *ByTheRule(*Black(20, 12), steps)), "");
  }
  {
    // A canvas that goes away without being read draws its record for whoever holds its pixmap.
    PixmapPtr target = Backdrop(20, 12);
    {
      TSoftwareCanvas canvas(target);
      Draw(canvas, steps);
    }
    EXPECT_EQ(FirstDifference(*target, *expected), "");
  }
}

}  // namespace
}  // namespace fenx
