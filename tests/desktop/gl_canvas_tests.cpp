// The OpenGL canvas against the software canvas, pixel for pixel, on a table of scenes; its
// batching and its redisplay; the window's canvas, whose first frame is the software canvas's.
// Drawn in a window of SDL's offscreen video driver: no X server.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/gl_canvas.h"
#include "platform/desktop/window_canvas.h"
#include "platform/software_canvas.h"

namespace fenx {
namespace {

// Draws the same scenes through the OpenGL canvas and a software canvas and compares the pixels,
// which makes the software result the reference. The scenes are functions over TCanvas, so one
// table serves both. One window, its canvas and one set of prepared images are shared by the
// tests, so a test that starts a frame has to present it before the next begins. The later tests
// put a TWindowCanvas in front and follow its change from software to OpenGL.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// Texels with distinct colours per position and seed, and alphas around the threshold.
PixmapPtr PatternPixmap(int32_t width, int32_t height, int32_t seed, bool opaque = false) {
  // The index moves by 1 per column and 3 per row, so the alphas do not line up in columns: with
  // seed 1, texel (0, 0) takes index 1, alpha 0, and (0, 1) takes index 4, alpha 200.
  static const uint8_t kAlphas[] = {255, 0, 127, 128, 200, 1, 254};
  PixmapPtr pixmap = CreatePixmap(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // 37 and 53 are odd, so red takes 256 different values over 256 columns and green over 256
      // rows before they repeat; a frame read one texel off shows a different colour.
      const uint32_t r = (x * 37 + seed * 11) & 255;
      const uint32_t g = (y * 53 + seed * 29) & 255;
      const uint32_t b = ((x ^ y) * 17 + seed * 5) & 255;
      const uint32_t a = opaque ? 255 : kAlphas[(x + 3 * y + seed) % 7];
      pixmap->WritePixel(x, y, (a << 24) | (r << 16) | (g << 8) | b);
    }
  return pixmap;
}

// Zero for cells_per_row means as many whole cells as fit: a 17 pixel row of 5 pixel cells gives
// 3. A caller passes another number to describe an image that does not fit its pixmap.
ImagePtr CellImage(PixmapPtr pixels, int32_t cell_width, int32_t cell_height, int32_t first, int32_t count,
                   int32_t cells_per_row = 0) {
  auto image = std::make_shared<TImage>();
  image->cell_width = cell_width;
  image->cell_height = cell_height;
  image->first = first;
  image->count = count;
  // Has to come before the move below, which leaves the parameter null.
  image->cells_per_row = cells_per_row ? cells_per_row : pixels->Width() / cell_width;
  image->pixels = std::move(pixels);
  return image;
}

struct Images {
  ImagePtr tiles;    // 16 by 16, 8 frames, alphas around the threshold
  ImagePtr solid;    // 16 by 16, 12 opaque frames
  ImagePtr glyphs;   // 8 by 16, 10 frames
  ImagePtr odd;      // 5 by 3 cells from the third cell on, in a 17 by 10 pixmap
  ImagePtr overhang; // claims 4 cells a row where the pixmap holds 3: the fourth reads outside
  ImagePtr overlong; // claims 6 cells where the pixmap holds 4
  ImagePtr wide;     // 2100 pixels wide, cells of 20 by 20
  ImagePtr broad;    // cells 2100 pixels wide: a page of their own
  ImagePtr ramp;     // one row: texel x has red x, green 255 - x, blue x / 2, alpha x
  ImagePtr values;   // one row: texel x has the value x in every colour channel, opaque
  std::vector<ImagePtr> large;  // enough 256 by 256 images to make the first page grow
  // A new member has to be added here as well: SetUpTestSuite prepares what this returns, and an
  // image that was not prepared draws nothing.
  std::vector<ImagePtr> All() const {
    std::vector<ImagePtr> all{tiles, solid, glyphs, odd, overhang, overlong, wide, broad, ramp, values};
    all.insert(all.end(), large.begin(), large.end());
    return all;
  }
};

Images MakeImages() {
  Images im;
  im.tiles = CellImage(PatternPixmap(64, 32, 1), 16, 16, 0, 8);
  im.solid = CellImage(PatternPixmap(64, 48, 2, true), 16, 16, 0, 12);
  im.glyphs = CellImage(PatternPixmap(40, 32, 3), 8, 16, 0, 10);
  // Three cells fit a row and three rows fit the height, 9 in all; starting at cell 2 leaves 7
  // frames, the first at (10, 0).
  im.odd = CellImage(PatternPixmap(17, 10, 4), 5, 3, 2, 7);
  // With 4 cells a row, cells 3 and 7 start at x = 15 and need columns up to 19, but the pixmap
  // ends at 16.
  im.overhang = CellImage(PatternPixmap(17, 10, 5, true), 5, 3, 0, 8, 4);
  im.overlong = CellImage(PatternPixmap(10, 6, 21, true), 5, 3, 0, 6);
  im.wide = CellImage(PatternPixmap(2100, 20, 6), 20, 20, 0, 105);
  im.broad = CellImage(PatternPixmap(2100, 8, 20), 2100, 4, 0, 2);
  PixmapPtr ramp = CreatePixmap(256, 1);
  PixmapPtr values = CreatePixmap(256, 1);
  for (uint32_t x = 0; x < 256; ++x) {
    ramp->WritePixel(x, 0, (x << 24) | (x << 16) | ((255 - x) << 8) | (x / 2));
    values->WritePixel(x, 0, 0xFF000000u | (x << 16) | (x << 8) | x);
  }
  im.ramp = CellImage(ramp, 256, 1, 0, 1);
  im.values = CellImage(values, 256, 1, 0, 1);
  // Seeds 7 to 18 differ from the other images' seeds, so a frame taken from the wrong place on a
  // page shows wrong colours.
  for (int32_t i = 0; i < 12; ++i) im.large.push_back(CellImage(PatternPixmap(256, 256, 7 + i), 64, 64, 0, 16));
  return im;
}

using Scene = std::function<void(TCanvas&, const Images&)>;

// A scene must issue the same calls each time, since it is run once per canvas. It begins with a
// Clear: the software canvas is new for each scene, but the OpenGL canvas has already drawn
// others.
struct SceneCase {
  const char* name;
  Scene draw;
};

// Draws a grid of frames, as the map view does, at position (x0 + c * step_x, y0 + r * step_y).
void Grid(TCanvas& c, const TImage& image, int32_t columns, int32_t rows, float x0, float y0, float step_x,
          float step_y, float sx, float sy, Rgb colour = {}) {
  // Frames count on across rows and wrap at image.count, so a grid may have more places than the
  // image has frames.
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t col = 0; col < columns; ++col)
      c.DrawFrame(image, (r * columns + col) % image.count, x0 + col * step_x, y0 + r * step_y, sx, sy, colour);
}

const float kZoom3 = static_cast<float>(640.0 / 213.0);  // 3.0046949

// Tests pick entries by position: 2 and 3 for the window canvas and redisplay, and the last for
// the single draw call. Add new scenes after the fourth and before the last.
const SceneCase kScenes[] = {
    {"whole positions at scale 1",
     [](TCanvas& c, const Images& im) {
       c.Clear({10, 20, 30});
       Grid(c, *im.tiles, 8, 2, 0, 0, 17, 17, 1, 1);
       Grid(c, *im.glyphs, 10, 1, 0, 40, 9, 0, 1, 1);
       Grid(c, *im.odd, 7, 1, 0, 60, 6, 0, 1, 1);
       Grid(c, *im.solid, 12, 1, 0, 70, 16, 0, 1, 1);
     }},
    {"whole scales 2, 3 and 4",
     [](TCanvas& c, const Images& im) {
       c.Clear({128, 0, 128});
       Grid(c, *im.tiles, 8, 1, 0, 0, 32, 0, 2, 2);
       Grid(c, *im.tiles, 6, 1, 0, 40, 48, 0, 3, 3);
       Grid(c, *im.solid, 10, 1, 0, 100, 64, 0, 4, 4);
       Grid(c, *im.odd, 7, 1, 0, 180, 20, 0, 4, 4);
     }},
    {"zoom 3: 640/213 across and 3 down",
     [](TCanvas& c, const Images& im) {
       c.Clear({128, 0, 128});
       for (int32_t r = 0; r < 10; ++r)
         for (int32_t col = 0; col < 14; ++col) {
           // The columns are about 48.075 pixels apart, so the left edge's fraction changes from
           // column to column; the last column starts near 624.98 and is cut at 640.
           const float x = static_cast<float>(col * 16 * (640.0 / 213.0));
           const float y = static_cast<float>(r * 16 * 3.0);
           c.DrawFrame(*im.solid, (r + col) % 12, x, y, kZoom3, 3.0f, {});
           c.DrawFrame(*im.tiles, (r * 3 + col) % 8, x, y, kZoom3, 3.0f, {});
           c.DrawFrame(*im.glyphs, col % 10, x + static_cast<float>(8 * (640.0 / 213.0)), y, kZoom3, 3.0f, {});
         }
     }},
    {"fractional positions",
     [](TCanvas& c, const Images& im) {
       c.Clear({0, 0, 0});
       // The offsets gather round one half, where a frame's edge meets a pixel centre and rounding
       // decides whether that pixel is covered.
       const float offsets[] = {0.0f, 0.25f, 0.5f, 0.49999997f, 0.50000006f, 0.75f, 0.999f, -0.5f, 1.5f};
       int32_t i = 0;
       for (float oy : offsets)
         for (float ox : offsets) {
           const float x = 5 + (i % 9) * 19 + ox;
           const float y = 5 + (i / 9) * 19 + oy;
           c.DrawFrame(*im.tiles, i % 8, x, y, 1, 1, {});
           c.DrawFrame(*im.solid, i % 12, 200 + x * 2, y * 2, 2, 2, {});
           ++i;
         }
     }},
    {"fractional and odd scales",
     [](TCanvas& c, const Images& im) {
       c.Clear({50, 60, 70});
       const float scales[] = {0.5f, 0.75f, 1.5f, 1.0f / 3.0f, 2.71828f, 0.1f, 7.3f, 1.0001f, 0.9999f, 2.5f};
       float x = 0.3f;
       for (float s : scales) {
         c.DrawFrame(*im.solid, 3, x, 1.7f, s, s, {});
         c.DrawFrame(*im.tiles, 5, x, 130.2f, s, 1.25f, {});
         c.DrawFrame(*im.glyphs, 7, x, 160.6f, 1.8f, s, {});
         c.DrawFrame(*im.odd, 4, x, 300.45f, s * 3, s * 5, {});
         // Moves on by the frame's width plus 3.37, so each start has another fraction: 0.3, then
         // 0.3 + 8 + 3.37 = 11.67.
         x += 16 * s + 3.37f;
       }
     }},
    {"colour modulation",
     [](TCanvas& c, const Images& im) {
       c.Clear({255, 255, 255});
       const Rgb colours[] = {{255, 255, 255}, {0, 0, 0}, {128, 64, 200}, {1, 254, 127}, {255, 0, 0}, {17, 34, 51}};
       int32_t i = 0;
       for (const Rgb& colour : colours) {
         Grid(c, *im.tiles, 8, 1, 0, i * 40.0f, 34, 0, 2, 2, colour);
         Grid(c, *im.solid, 4, 1, 300, i * 40.0f, 34, 0, 2, 2, colour);
         c.FillRect(450, i * 40.0f, 30, 30, colour);
         ++i;
       }
     }},
    {"every texel value times every colour value, every alpha",
     [](TCanvas& c, const Images& im) {
       c.Clear({7, 77, 177});
       for (int32_t v = 0; v < 256; ++v) {
         const auto u = static_cast<uint8_t>(v);
         // Row v multiplies texel values 0 to 255 by red v, green 255 - v and blue v * 7 cut to a
         // byte. Each colour passes through 256 values over the 256 rows, so each channel meets
         // its 65536 products and a rounding difference of one shows.
         c.DrawFrame(*im.values, 0, 0, static_cast<float>(v), 1, 1, {u, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v * 7)});
       }
       c.DrawFrame(*im.ramp, 0, 300, 0, 1, 100, {});
       c.DrawFrame(*im.ramp, 0, 300, 110, 1, 100, {201, 99, 255});
     }},
    {"rectangles",
     [](TCanvas& c, const Images& im) {
       c.Clear({1, 2, 3});
       c.FillRect(10, 10, 100, 50, {200, 10, 10});
       // Left and right edges lie exactly on the centres 10.5 and 110.5, so both canvases must
       // give such an edge to the same side.
       c.FillRect(10.5f, 70.5f, 100, 50, {10, 200, 10});
       // The left edge is just before the centre 10.5 and takes column 10; the right edge at
       // 110.48 is just short of 110.5 and leaves column 110 out.
       c.FillRect(10.49f, 130.51f, 99.99f, 49.5f, {10, 10, 200});
       c.FillRect(200.25f, 10.75f, 0.5f, 0.5f, {255, 255, 0});  // covers no centre
       c.FillRect(200.4f, 20.4f, 0.2f, 0.2f, {255, 255, 0});    // covers the centre 200.5, 20.5
       c.FillRect(220, 10, 0, 30, {255, 0, 255});
       c.FillRect(230, 10, -5, 30, {255, 0, 255});
       c.FillRect(-20, -20, 60, 25, {0, 255, 255});
       c.FillRect(600, 450, 100, 100, {128, 128, 128});
       c.FillRect(300.3f, 200.7f, 3 * kZoom3, 3.0f, {90, 80, 70});
       c.DrawFrame(*im.tiles, 2, 12, 12, 3, 3, {});  // a frame over a rectangle
     }},
    {"clipping, far positions and degenerate scales",
     [](TCanvas& c, const Images& im) {
       const float inf = std::numeric_limits<float>::infinity();
       const float nan = std::numeric_limits<float>::quiet_NaN();
       c.Clear({9, 9, 9});
       c.DrawFrame(*im.solid, 1, -8, -8, 1, 1, {});
       c.DrawFrame(*im.solid, 2, 632.5f, 472.5f, 1, 1, {});
       c.DrawFrame(*im.solid, 3, -31.7f, 100, 4, 4, {});
       c.DrawFrame(*im.solid, 4, 630, 200, 4.3f, 4.3f, {});
       c.DrawFrame(*im.solid, 5, 100, 470, 2, 2, {});
       c.DrawFrame(*im.solid, 6, 1e9f, 100, 1, 1, {});
       c.DrawFrame(*im.solid, 7, -1e9f, 100, 1, 1, {});
       // Each texel is 1e8 pixels wide, so the frame spans -1e9 to 6e8 and the canvas lies where
       // texel 10 begins. Clipping has to keep the source position right, not just the edges.
       c.DrawFrame(*im.solid, 8, -1e9f, 100, 1e8f, 1, {});  // reaches into the canvas from far left
       // Zero, negative, NaN, infinite and vanishing sizes or positions follow. What is expected
       // is whatever the software canvas draws; the OpenGL canvas has to match it.
       c.DrawFrame(*im.solid, 9, 50, 50, 0, 1, {});
       c.DrawFrame(*im.solid, 9, 60, 50, -2, 2, {});
       c.DrawFrame(*im.solid, 9, nan, 50, 1, 1, {});
       c.DrawFrame(*im.solid, 9, 70, 50, nan, 1, {});
       c.DrawFrame(*im.solid, 10, 300, 300, inf, 1, {});
       c.DrawFrame(*im.solid, 11, -inf, 320, 1, 1, {});
       c.DrawFrame(*im.solid, 11, 200, 400, 1e-30f, 1, {});
       c.DrawFrame(*im.solid, 0, 200, 410, 1e30f, 0.75f, {});
     }},
    {"missing frames and cells outside the pixmap",
     [](TCanvas& c, const Images& im) {
       c.Clear({40, 40, 40});
       // Runs past every count: the images have 7, 8, 6 and 8 frames and the loop goes to 11.
       // Frames 3 and 7 of overhang and 4 and 5 of overlong are within the count but reach outside
       // the pixmap.
       for (int32_t frame = -2; frame < 12; ++frame) {
         c.DrawFrame(*im.odd, frame, 10 + frame * 30.0f, 10, 4, 4, {});
         c.DrawFrame(*im.overhang, frame, 10 + frame * 30.0f, 40, 4, 4, {});
         c.DrawFrame(*im.overlong, frame, 10 + frame * 30.0f, 60, 4, 4, {});
         c.DrawFrame(*im.tiles, frame, 10 + frame * 30.0f, 80, 1, 1, {});
       }
     }},
    {"several images and pages in one frame",
     [](TCanvas& c, const Images& im) {
       c.Clear({128, 0, 128});
       for (int32_t i = 0; i < 60; ++i) {
         const float x = (i % 10) * 64.0f;
         const float y = (i / 10) * 70.0f;
         c.DrawFrame(*im.large[i % im.large.size()], i % 16, x, y, 1, 1, {});
         c.DrawFrame(*im.wide, (i * 7) % 105, x + 3, y + 3, 1.5f, 1.5f, {});
         c.DrawFrame(*im.tiles, i % 8, x + 20, y + 20, 2, 2, {});
         c.FillRect(x + 50, y + 50, 6, 6, {static_cast<uint8_t>(i * 4), 100, 200});
         c.DrawFrame(*im.glyphs, i % 10, x + 40, y + 10, 1, 1, {200, 200, 255});
         c.DrawFrame(*im.odd, i % 7, x + 45, y + 40, 2, 2, {});
         // At 2100 pixels wide it still crosses the whole canvas at the last step, from -1442.5 to
         // 657.5, and brings in its own page on each turn.
         c.DrawFrame(*im.broad, i % 2, -1000.0f - i * 7.5f, y + 60, 1, 1, {});
       }
     }},
    {"later draws cover earlier ones",
     [](TCanvas& c, const Images& im) {
       c.Clear({0, 128, 0});
       for (int32_t i = 0; i < 30; ++i) {
         c.DrawFrame(*im.solid, i % 12, 100 + i * 3.3f, 100 + i * 2.1f, 3, 3, {});
         c.DrawFrame(*im.tiles, i % 8, 101 + i * 3.3f, 99 + i * 2.1f, 3, 3, {});
         c.FillRect(130 + i * 3.3f, 130 + i * 2.1f, 7, 7, {255, static_cast<uint8_t>(i * 8), 0});
       }
     }},
    {"frames drawn over frames at the same place, and near misses",
     [](TCanvas& c, const Images& im) {
       c.Clear({60, 70, 80});
       // Each column is 50 pixels wide, enough for the widest pair at 48, and the pairs have their
       // own bands down the canvas, so a wrong pixel points to one pair.
       for (int32_t i = 0; i < 12; ++i) {
         const float x = 20 + i * 50.0f, y = 20;
         c.DrawFrame(*im.tiles, i % 8, x, y, 1, 1, {});
         c.DrawFrame(*im.tiles, (i + 3) % 8, x, y, 1, 1, {});          // both with alphas around 128
         c.DrawFrame(*im.solid, i, x, y + 40, 1, 1, {});
         c.DrawFrame(*im.tiles, i % 8, x, y + 40, 1, 1, {});
         c.DrawFrame(*im.tiles, (i + 5) % 8, x, y + 40, 1, 1, {});     // a third at the same place
         c.DrawFrame(*im.solid, i, x + 0.3f, y + 80.6f, 3, 2.5f, {});
         c.DrawFrame(*im.tiles, i % 8, x + 0.3f, y + 80.6f, 3, 2.5f, {});  // fractional, scaled
         c.DrawFrame(*im.solid, i, x, y + 140, 1, 1, {});
         c.DrawFrame(*im.tiles, i % 8, x, y + 140, 1, 1, {200, 100, 50});  // another colour
         c.DrawFrame(*im.solid, i, x, y + 180, 1, 1, {});
         c.DrawFrame(*im.tiles, i % 8, x + 0.5f, y + 180, 1, 1, {});   // half a pixel aside
         c.FillRect(x, y + 220, 16, 16, {9, 8, 7});
         c.DrawFrame(*im.tiles, i % 8, x, y + 220, 1, 1, {});          // over a rectangle
         c.DrawFrame(*im.solid, i, x, y + 260, 1, 1, {});
         c.DrawFrame(*im.glyphs, i % 10, x, y + 260, 2, 1, {});        // the same pixels, another frame size
         c.DrawFrame(*im.solid, i, x, y + 300, 1, 1, {});
         c.DrawFrame(*im.broad, i % 2, x - 2000, y + 300, 1, 1, {});   // another page in between
         c.DrawFrame(*im.tiles, i % 8, x, y + 300, 1, 1, {});
       }
     }},
    {"frames and rectangles larger than the largest point, and long thin ones",
     [](TCanvas& c, const Images& im) {
       c.Clear({20, 30, 40});
       c.DrawFrame(*im.large[0], 3, -10.5f, -20.25f, 7.3f, 7.9f, {});      // 467 by 505 pixels
       c.DrawFrame(*im.ramp, 0, 300.2f, 10, 1.3f, 290, {250, 128, 7});  // the alpha test over 333 by 290
       c.FillRect(0.3f, 470.6f, 639.5f, 1, {1, 2, 3});                   // 640 by 1
       c.FillRect(620.5f, 0, 1, 480, {4, 5, 6});                         // 1 by 480
       c.FillRect(100, 100, 258, 257, {7, 8, 9});
     }},
    {"2400 cells: a full map of two layers",
     [](TCanvas& c, const Images& im) {
       c.Clear({128, 0, 128});
       // 40 by 30 cells of 16 pixels fill 640 by 480 exactly. Solid and tiles share a page, which
       // the one-draw-call test relies on.
       for (int32_t r = 0; r < 30; ++r)
         for (int32_t col = 0; col < 40; ++col) {
           c.DrawFrame(*im.solid, (r * 40 + col) % 12, col * 16.0f, r * 16.0f, 1, 1, {});
           c.DrawFrame(*im.tiles, (r + col) % 8, col * 16.0f, r * 16.0f, 1, 1, {});
         }
     }},
};

// Alpha is left out, though the comparison covers it: two equal colours in a message mean the
// alphas differ.
std::string Describe(uint32_t argb) {
  std::ostringstream out;
  out << ((argb >> 16) & 255) << "," << ((argb >> 8) & 255) << "," << (argb & 255);
  return out.str();
}

// SetUpTestSuite and TearDownTestSuite run once for this suite and once more for WindowCanvasTest,
// which inherits them, so teardown has to leave things ready to be built again.
class GlCanvasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_setenv("SDL_VIDEODRIVER", FENX_TEST_VIDEO_DRIVER, 0);  // ctest sets it too; for a hand-run binary
    backend_ = new TDesktopBackend();
    // The window's OpenGL canvas itself, without the window canvas's first frame in software.
    const auto window = std::dynamic_pointer_cast<TWindowCanvas>(backend_->OpenWindow(kWidth, kHeight, "fenx desktop tests"));
    // A failed opening or another kind of canvas gives a null here; canvas_ then stays empty and
    // SetUp reports it for each test.
    if (window) canvas_ = window->GlCanvas();
    images_ = new Images(MakeImages());
    if (canvas_)
      for (const ImagePtr& image : images_->All()) canvas_->PrepareImage(*image);
  }
  static void TearDownTestSuite() {
    delete images_;
    canvas_.reset();
    delete backend_;
  }
  void SetUp() override { ASSERT_TRUE(canvas_) << "no OpenGL window through SDL's offscreen driver"; }

  // Draws the scene on both canvases and compares every pixel.
  static void ExpectSamePixels(const SceneCase& scene) {
    auto software = CreateSoftwareCanvas(kWidth, kHeight);
    scene.draw(*software, *images_);
    scene.draw(*canvas_, *images_);
    // Read while the frame is still being drawn; Present then ends it so the next scene starts a
    // new one.
    const PixmapPtr gl = canvas_->ReadPixels();
    canvas_->Present();
    ASSERT_TRUE(gl);
    const TPixmap& expected = *software->Pixels();
    int32_t differences = 0;
    std::ostringstream first;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        if (gl->ReadPixel(x, y) != expected.ReadPixel(x, y)) {
          if (differences < 5)
            first << " (" << x << "," << y << "): GL " << Describe(gl->ReadPixel(x, y)) << ", software "
                  << Describe(expected.ReadPixel(x, y)) << ";";
          ++differences;
        }
    EXPECT_EQ(differences, 0) << scene.name << ":" << first.str();
  }

  static TDesktopBackend* backend_;
  static std::shared_ptr<TGlCanvas> canvas_;
  static Images* images_;
};

TDesktopBackend* GlCanvasTest::backend_ = nullptr;
std::shared_ptr<TGlCanvas> GlCanvasTest::canvas_;
Images* GlCanvasTest::images_ = nullptr;

TEST_F(GlCanvasTest, GivesTheSoftwareCanvasPixelsOnEveryScene) {
  for (const SceneCase& scene : kScenes) ExpectSamePixels(scene);
}

TEST_F(GlCanvasTest, ImagesPreparedLaterAndAgainDrawTheSame) {
  // Images made after others, some prepared twice: the pages grow and are uploaded again.
  Images more = MakeImages();
  // These are new objects with the same contents as images_, so the pages take in a second set;
  // the second pass and the old images then test preparing again.
  for (const ImagePtr& image : more.All()) canvas_->PrepareImage(*image);
  for (const ImagePtr& image : more.All()) canvas_->PrepareImage(*image);
  for (const ImagePtr& image : images_->All()) canvas_->PrepareImage(*image);
  for (const SceneCase& scene : kScenes) ExpectSamePixels(scene);
  for (const SceneCase& scene : kScenes) {
    auto software = CreateSoftwareCanvas(kWidth, kHeight);
    scene.draw(*software, more);
    scene.draw(*canvas_, more);
    const PixmapPtr gl = canvas_->ReadPixels();
    canvas_->Present();
    int32_t differences = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) differences += gl->ReadPixel(x, y) != software->Pixels()->ReadPixel(x, y);
    EXPECT_EQ(differences, 0) << scene.name;
  }
}

TEST_F(GlCanvasTest, AnImageItWasNotGivenDrawsNothing) {
  ImagePtr stranger = CellImage(PatternPixmap(16, 16, 9, true), 16, 16, 0, 1);
  // DrawFrame must find that this is not its own data instead of reading the int as if it were.
  stranger->canvas_data = std::make_shared<int>(7);  // what another canvas might leave there
  canvas_->Clear({1, 2, 3});
  canvas_->DrawFrame(*stranger, 0, 0, 0, 4, 4, {});
  const PixmapPtr gl = canvas_->ReadPixels();
  canvas_->Present();
  // The frame would have covered 64 by 64 pixels, so the clear colour at (5, 5) shows that it was
  // skipped.
  EXPECT_EQ(gl->ReadPixel(5, 5), 0xFF010203u);
}

TEST_F(GlCanvasTest, AFullMapOfOnePageIsOneDrawCall) {
  // The counter runs on from earlier tests, so the checks compare it with its value at the start.
  const uint64_t before = canvas_->DrawCalls();
  kScenes[std::size(kScenes) - 1].draw(*canvas_, *images_);
  EXPECT_EQ(canvas_->DrawCalls(), before) << "nothing is drawn before the frame is presented";
  canvas_->Present();
  EXPECT_EQ(canvas_->DrawCalls() - before, 1u);
}

TEST_F(GlCanvasTest, EachChangeOfPageIsOneMoreDrawCall) {
  const uint64_t before = canvas_->DrawCalls();
  canvas_->Clear({0, 0, 0});
  for (int32_t i = 0; i < 100; ++i) canvas_->DrawFrame(*images_->tiles, i % 8, i * 6.0f, 0, 1, 1, {});
  canvas_->DrawFrame(*images_->broad, 0, -100, 20, 1, 1, {});
  canvas_->DrawFrame(*images_->broad, 1, -200, 30, 1, 1, {});
  canvas_->FillRect(0, 40, 10, 10, {1, 2, 3});
  for (int32_t i = 0; i < 100; ++i) canvas_->DrawFrame(*images_->solid, i % 12, i * 6.0f, 50, 1, 1, {});
  canvas_->Present();
  // One call for the tiles, one for the two broad frames and one for solid, back on the first
  // page; the rectangle joins a neighbour's call and adds none.
  EXPECT_EQ(canvas_->DrawCalls() - before, 3u);
}

TEST_F(GlCanvasTest, ShowsTheLastFrameAgainOnlyWhenNoOtherIsBeingDrawn) {
  const SceneCase& scene = kScenes[2];
  auto software = CreateSoftwareCanvas(kWidth, kHeight);
  scene.draw(*software, *images_);
  scene.draw(*canvas_, *images_);
  canvas_->Present();
  ASSERT_TRUE(canvas_->DrawLastFrame());
  const PixmapPtr again = canvas_->ReadPixels();
  int32_t differences = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) differences += again->ReadPixel(x, y) != software->Pixels()->ReadPixel(x, y);
  EXPECT_EQ(differences, 0);

  // From the first call of a new frame the old one is no longer offered; Present makes this
  // cleared frame the one to redisplay.
  canvas_->Clear({0, 0, 0});
  EXPECT_FALSE(canvas_->DrawLastFrame()) << "a new frame is being drawn";
  canvas_->Present();
  EXPECT_TRUE(canvas_->Redisplay());
  // A frame that did not begin with a clear cannot be drawn again by itself.
  canvas_->FillRect(0, 0, 10, 10, {});
  canvas_->Present();
  EXPECT_FALSE(canvas_->Redisplay());
}

int32_t CountDifferences(const TPixmap& a, const TPixmap& b) {
  int32_t differences = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) differences += a.ReadPixel(x, y) != b.ReadPixel(x, y);
  return differences;
}

PixmapPtr SoftwarePicture(const SceneCase& scene, const Images& images) {
  auto software = CreateSoftwareCanvas(kWidth, kHeight);
  scene.draw(*software, images);
  return software->Pixels();
}

// A window canvas over the window's OpenGL canvas, whose pictures are kept here rather than shown.
class WindowCanvasTest : public GlCanvasTest {
 protected:
  std::shared_ptr<TWindowCanvas> MakeWindowCanvas(bool can_show) {
    // The callback's result tells the window canvas whether the picture was shown. It captures
    // this, so the window canvas must not outlive the test.
    return std::make_shared<TWindowCanvas>(canvas_, [this, can_show](const TPixmap& picture) {
      if (!can_show) return false;
      PixmapPtr copy = CreatePixmap(picture.Width(), picture.Height());
      // Copies the buffer in one piece, which needs both pixmaps to have the same pitch; they have
      // the same width. The copy is kept because a later frame may draw over the picture.
      std::copy_n(picture.Pixels(), static_cast<size_t>(picture.Pitch()) * picture.Height(), copy->Pixels());
      shown_.push_back(copy);
      return true;
    });
  }
  std::vector<PixmapPtr> shown_;
};

TEST_F(WindowCanvasTest, ShowsTheFirstFrameInSoftwareAndDrawsTheNextWithOpenGl) {
  const std::shared_ptr<TWindowCanvas> window = MakeWindowCanvas(true);
  const uint64_t calls = canvas_->DrawCalls();
  ASSERT_TRUE(window->DrawsInSoftware());
  kScenes[2].draw(*window, *images_);
  window->Present();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(CountDifferences(*shown_[0], *SoftwarePicture(kScenes[2], *images_)), 0);
  EXPECT_EQ(canvas_->DrawCalls(), calls) << "OpenGL drew nothing of the first frame";
  EXPECT_FALSE(window->DrawsInSoftware());

  kScenes[3].draw(*window, *images_);
  // Read from canvas_ directly: after the first Present the window canvas passes its drawing on to
  // it.
  const PixmapPtr second = canvas_->ReadPixels();
  window->Present();
  EXPECT_EQ(CountDifferences(*second, *SoftwarePicture(kScenes[3], *images_)), 0);
  EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(WindowCanvasTest, ShowsTheFirstFrameAgainUntilOpenGlPresentsOne) {
  const std::shared_ptr<TWindowCanvas> window = MakeWindowCanvas(true);
  EXPECT_FALSE(window->Redisplay()) << "nothing shown yet";
  kScenes[2].draw(*window, *images_);
  EXPECT_FALSE(window->Redisplay()) << "the first frame is being drawn";
  window->Present();
  ASSERT_TRUE(window->Redisplay());
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(CountDifferences(*shown_[1], *shown_[0]), 0);

  window->Clear({0, 0, 0});
  EXPECT_FALSE(window->Redisplay()) << "a new frame is being drawn";
  kScenes[3].draw(*window, *images_);
  window->Present();
  EXPECT_TRUE(window->Redisplay());
  EXPECT_EQ(shown_.size(), 2u) << "OpenGL shows its own frame again";
}

TEST_F(WindowCanvasTest, AWindowThatCannotShowAPictureGetsTheFirstFrameThroughOpenGl) {
  const std::shared_ptr<TWindowCanvas> window = MakeWindowCanvas(false);
  kScenes[2].draw(*window, *images_);
  // Present finds that the picture cannot be shown, draws the frame with OpenGL instead and ends
  // the software stage.
  window->Present();
  EXPECT_FALSE(window->DrawsInSoftware());
  ASSERT_TRUE(canvas_->DrawLastFrame());
  EXPECT_EQ(CountDifferences(*canvas_->ReadPixels(), *SoftwarePicture(kScenes[2], *images_)), 0);
  // DrawLastFrame left a frame unpresented on the shared canvas; this ends it for the next test.
  canvas_->Present();
}

TEST_F(WindowCanvasTest, ANewSizeEndsTheSoftwareFrames) {
  const std::shared_ptr<TWindowCanvas> window = MakeWindowCanvas(true);
  // The size is the same as before, which still ends the software stage, so the callback is not
  // called at all.
  window->Resize(kWidth, kHeight);
  EXPECT_FALSE(window->DrawsInSoftware());
  kScenes[2].draw(*window, *images_);
  window->Present();
  EXPECT_TRUE(shown_.empty());
}

}  // namespace
}  // namespace fenx
