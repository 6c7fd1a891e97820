// The banded canvas: a TCanvas that keeps what is drawn on it and draws it a few rows at a time on
// request, for a picture too large to hold (a whole map at zoom 4 would be 188 MB): the PNG writer
// takes it row by row (png_write.h), and the whole picture is never in memory. Its pixels are those
// of the software canvas (platform/software_canvas.h) drawn with the same calls.
//
// As on the OpenGL canvas, which makes a texture of an image when it is prepared, an image's pixels
// must not change once it has been drawn: the canvas keeps the image's pixmap and reads it when the
// rows are drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/canvas.h"

namespace fenx {

struct BandedRecord;  // banded_canvas.cpp

// Writes rows [first_row, end_row) of a picture into pixels, in a pixmap's layout (width * 4 bytes a
// row).
using RowDrawer = std::function<void(int32_t first_row, int32_t end_row, uint8_t* pixels)>;

class TBandedCanvas : public TCanvas {
 public:
  // Starts opaque black. Use CreateBandedCanvas, which checks the size.
  TBandedCanvas(int32_t width, int32_t height);
  ~TBandedCanvas() override;

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void PrepareImage(TImage& image) override {}  // draws straight from the image's pixmap
  void Clear(Rgb colour) override;
  void DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) override;
  void FillRect(float x, float y, float w, float h, Rgb colour) override;
  void Present() override {}

  // The picture drawn so far, rows on request. Any number of threads may call the drawer at once,
  // for any rows, as often as they like: it gives the same bytes every time. It serves until the
  // canvas is next drawn on or cleared, and must not outlive it.
  RowDrawer Rows() const;

  // Bands of band_rows rows (0: chosen by the canvas's size). For the tests, which must reach the
  // bands' edges.
  void SetBandRows(int32_t band_rows);

 private:
  int32_t BandRows() const;

  int32_t width_, height_;
  std::unique_ptr<BandedRecord> record_;
  int32_t band_rows_ = 0;
};

// A banded canvas of that size; null when a side is below 1 or exceeds kMaxCanvasSide
// (pixel_rule.h).
std::shared_ptr<TBandedCanvas> CreateBandedCanvas(int32_t width, int32_t height);

}  // namespace fenx
