// The rasteriser: image frames and filled rectangles drawn into rows of pixels under the pixel rule
// of canvas.h, each clipped to the rows asked for. The software canvas draws with it at once into
// its pixmap; the export's banded canvas draws with it a band of rows at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "platform/pixel_rule.h"
#include "platform/pixmap.h"

namespace fenx {

// One opaque pixel of that colour as the four bytes it has in a pixmap's memory.
uint32_t OpaquePixel(Rgb colour);

// Where pixels go: row y at pixels + (y - first_row) * pitch, four bytes a pixel.
struct RasterTarget {
  uint8_t* pixels;
  size_t pitch;
  int32_t first_row;

  uint8_t* Row(int32_t y) const { return pixels + static_cast<size_t>(y - first_row) * pitch; }
};

// What frames drawn alike share: their image at one scale and colour; or a rectangle's colour,
// with no source.
struct RasterBrush {
  PixmapPtr source;
  int32_t pitch = 0;
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  float inverse_x = 0, inverse_y = 0;
  Rgb colour;

  // Alike but for the source, which the caller compares.
  bool SameAs(const RasterBrush& other) const {
    return pitch == other.pitch && cell_width == other.cell_width && cell_height == other.cell_height &&
           inverse_x == other.inverse_x && inverse_y == other.inverse_y && colour == other.colour;
  }
};

// One frame or rectangle: where it lies and the pixels it covers.
struct RasterShape {
  uint32_t texel_offset = 0;  // a frame's top-left texel in its brush's pixmap (which holds at most 2 GiB)
  float x = 0, y = 0;
  PixelSpan across, down;
};

// A frame drawn on a canvas of width by height: its brush (without the source, which is
// image.pixels) and its shape; false when it draws nothing (a frame the image lacks, a cell outside
// its pixmap, no covered pixel).
bool FrameShape(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour, int32_t width,
                int32_t height, RasterBrush* brush, RasterShape* shape);
// A filled rectangle, likewise.
bool RectShape(float x, float y, float w, float h, int32_t width, int32_t height, RasterShape* shape);

// Copies a row of pixels (pattern, as many as the columns) into the columns of rows `down`.
void FillRows(const RasterTarget& target, PixelSpan down, PixelSpan across, const uint32_t* pattern);

// One thread's drawing: what it keeps from shape to shape (the texels each distance from a whole
// position takes, for the last scale) and its buffers. Not for several threads at once.
class TRasteriser {
 public:
  // Grows the buffers for shapes up to widest_span columns, frames up to widest_frame texels across
  // and runs of up to rows rows. Drawing allocates only to keep texels for distances farther than
  // any frame before reached.
  void Reserve(int32_t widest_span, int32_t widest_frame, int32_t rows);
  // Rows `down` (a part of the shape's own) of the shape drawn with the brush: a frame, or a
  // rectangle when the brush has no source.
  void Draw(const RasterTarget& target, const RasterBrush& brush, const RasterShape& shape, PixelSpan down);

  // What one axis keeps: the texel at each distance from a whole position, for the last scale and
  // frame size seen, and room for a span's own texels elsewhere.
  struct AxisTexels {
    std::vector<int32_t, DefaultInitAllocator<int32_t>> by_distance, span;
    int32_t known = 0;  // distances worked out
    float inverse = 0;
    int32_t frame_texels = -1;
    bool consecutive = true;  // by_distance[d] == d throughout
    int32_t repeat = 0;       // when not 0: by_distance[d] == d / repeat throughout
  };

 private:
  void DrawFrame(const RasterTarget& target, const RasterBrush& brush, const RasterShape& shape, PixelSpan down);

  AxisTexels columns_, rows_;
  std::vector<uint32_t> texel_pixels_;  // one texel row of the frame, coloured, opaque
  std::vector<uint8_t> texel_drawn_;    // per texel of that row, whether it passes the alpha test
  std::vector<uint32_t> row_pixels_;    // that row spread over the covered columns
  std::vector<uint8_t> row_drawn_;
};

}  // namespace fenx
