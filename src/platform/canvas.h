// Images cut into cells, fonts, and the canvas interface: where the drawing layer's pixels go (the
// OpenGL window, or a pixmap in memory for the headless renderer and the tests).
//
// The pixel rule, shared by every canvas so that they all give the same pixels:
//   A frame of W by H texels drawn at screen position (x, y) with scale (sx, sy) covers the
//   rectangle [x, x + W*sx) by [y, y + H*sy), computed in single precision. A window pixel
//   (px, py) is drawn exactly when its centre (px + 0.5, py + 0.5) lies in that rectangle. It
//   takes the texel (floor((px + 0.5 - x) * (1/sx)), floor((py + 0.5 - y) * (1/sy))), each clamped
//   to the frame, where 1/sx and 1/sy are single-precision reciprocals and every operation is a
//   single-precision IEEE operation. A texel whose alpha is below 128 is not drawn (no blending);
//   otherwise the pixel becomes its colour times the drawing colour, per channel
//   round(texel * colour / 255) (unchanged when the colour is white), opaque.
//   A filled rectangle (x, y, w, h) covers [x, x + w) by [y, y + h) under the same centre rule.
// platform/pixel_rule.h holds the rule's arithmetic for every canvas. Every canvas samples by
// nearest neighbour as above: the filtered and mipmapped image flags are kept with the image but
// do not change its pixels, so that all canvases agree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pixmap.h"

namespace fenx {

struct Rgb {
  uint8_t r = 255, g = 255, b = 255;
  bool operator==(const Rgb&) const = default;
};

// Automatic image flags: what an image loaded with the automatic flags gets. A masked image has
// the pixels of the mask colour (black, whatever their alpha) made transparent when it is loaded.
inline constexpr int kImageMasked = 1;
inline constexpr int kImageFiltered = 2;
inline constexpr int kImageMipmapped = 4;

// An image: a pixmap cut into equal cells. Frame n is cell first + n, cells numbered from the
// top-left corner, left to right, then row by row.
struct TImage {
  PixmapPtr pixels;
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  int32_t first = 0;
  int32_t count = 0;          // frames
  int32_t cells_per_row = 0;  // whole cells across the pixmap
  int32_t flags = 0;
  std::shared_ptr<void> canvas_data;  // what a canvas keeps for the image (its texture)
  uint64_t prepared_canvas = 0;       // the canvas (graphics.h's id) PrepareImage last ran for

  bool HasFrame(int32_t frame) const { return frame >= 0 && frame < count; }
  // Top-left texel of a frame in the pixmap.
  int32_t FrameX(int32_t frame) const { return ((first + frame) % cells_per_row) * cell_width; }
  int32_t FrameY(int32_t frame) const { return ((first + frame) / cells_per_row) * cell_height; }
};
using ImagePtr = std::shared_ptr<TImage>;

// A bitmap font: glyphs for the codes first_code to first_code + glyphs->count - 1, one frame each,
// every glyph the same advance. Codes without a glyph measure 0 and draw nothing.
struct TFont {
  ImagePtr glyphs;
  int32_t first_code = 32;
  int32_t advance = 8;
  int32_t height = 16;
};
using FontPtr = std::shared_ptr<TFont>;

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // Called once for every image before it is drawn on this canvas (a GL canvas uploads it).
  virtual void PrepareImage(TImage& image) = 0;
  virtual void Clear(Rgb colour) = 0;
  virtual void DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) = 0;
  virtual void FillRect(float x, float y, float w, float h, Rgb colour) = 0;
  // Shows what was drawn (a window swaps its buffers; a pixmap canvas has nothing to do).
  virtual void Present() = 0;
};
using CanvasPtr = std::shared_ptr<TCanvas>;

}  // namespace fenx
