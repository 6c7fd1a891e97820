// The software canvas: a TCanvas that draws into a pixmap under the pixel rule of canvas.h, for
// the headless renderer and the tests. Its pixels are those that the OpenGL canvas shows.
//
// The drawing calls only record what they draw, on the calling thread; whatever reads the pixels
// (Pixels(), and through it a scripted window's Present) first draws the record into the pixmap.
// A large canvas draws its record in bands of rows on several threads (parallel.h): each band
// applies, clipped to its rows and in the order they were made, the operations that reach it. A
// pixel lies in one band only, so it gets exactly the value of drawing the operations one by one,
// whatever the bands and the thread count. The bands work on plain data alone (no state of the
// drawing layer), so any thread may draw them.
//
// As on the OpenGL canvas, which makes a texture of an image when it is prepared, an image's pixels
// must not change once it has been drawn: the record reads them when the pixels are next read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "platform/pixel_rule.h"
#include "platform/pixmap.h"

namespace fenx {

struct SoftwareCanvasRecord;  // software_canvas.cpp

class TSoftwareCanvas : public TCanvas {
 public:
  explicit TSoftwareCanvas(PixmapPtr target);  // target must not be null
  // Draws the record when someone else holds the pixmap, so that they see it.
  ~TSoftwareCanvas() override;

  int32_t Width() const override { return target_->Width(); }
  int32_t Height() const override { return target_->Height(); }
  void PrepareImage(TImage& image) override {}  // draws straight from the image's pixmap
  void Clear(Rgb colour) override;
  void DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) override;
  void FillRect(float x, float y, float w, float h, Rgb colour) override;
  void Present() override {}

  // The pixels drawn so far, the record drawn into them first. Like the drawing calls, not for
  // several threads at once.
  const PixmapPtr& Pixels() const;

  // The record drawn into memory of the caller's instead of the pixmap, for a consumer that takes
  // the picture a band at a time (the PNG writer of png.h): the whole picture is then never in
  // memory, and the pixmap's memory is never touched. draw writes rows [first_row, end_row) of the
  // picture that Pixels() would give into pixels (width * 4 bytes a row). colours puts into its
  // vector every colour those rows may hold (each as a pixel's four bytes in memory): those of the
  // texels of the frames drawn there that pass the alpha test, coloured, of the rectangles and of
  // the clear; false when it cannot tell (there are more than 256, or the rows start from the
  // pixmap's own). Any number of threads may call both at once; they change nothing. They serve
  // until the canvas is next drawn on, cleared or read, and must not outlive it.
  //
  // indexed(palette), for a palette (colours as above) of at most 254 that holds every colour of
  // the picture, gives a drawer of the same rows as palette indices, one byte a pixel (width bytes
  // a row): the index of each pixel's colour, or palette.size() where the palette lacks it (which
  // a right palette never lets show). It gives nothing when it cannot, or it would not pay: a
  // longer palette, rows that start from the pixmap's own, or images to turn into indices that
  // are larger than the picture. indexed is for one thread at a time; its drawer, like draw, for
  // any number at once.
  using IndexDrawer = std::function<void(int32_t first_row, int32_t end_row, uint8_t* indices)>;
  struct RowDrawing {
    std::function<void(int32_t first_row, int32_t end_row, uint8_t* pixels)> draw;
    std::function<bool(int32_t first_row, int32_t end_row, std::vector<uint32_t>& colours)> colours;
    std::function<IndexDrawer(const std::vector<uint32_t>& palette)> indexed;
  };
  RowDrawing DrawRows() const;

  // How the record is drawn into the pixmap: in bands of band_rows rows, on up to `workers`
  // threads. 0 for either chooses by the canvas's size: a canvas under a million pixels is one band
  // on the calling thread; a larger one has bands of about 64 thousand pixels on every core that
  // the calling thread may use (parallel.h's limit). The row drawing uses the same bands. For the
  // tests, which must reach the bands' edges.
  void SetRasterBands(int32_t band_rows, int32_t workers);

 private:
  friend std::shared_ptr<TSoftwareCanvas> CreateSoftwareCanvas(int32_t width, int32_t height);
  void DrawRecord() const;
  int32_t BandRows() const;

  PixmapPtr target_;
  std::unique_ptr<SoftwareCanvasRecord> record_;  // what is drawn but not yet in the pixmap
  int32_t band_rows_ = 0;
  int32_t workers_ = 0;
};

// A canvas over a new pixmap of that size (opaque black); null when the pixmap cannot be had or a
// side exceeds kMaxCanvasSide (pixel_rule.h).
std::shared_ptr<TSoftwareCanvas> CreateSoftwareCanvas(int32_t width, int32_t height);

}  // namespace fenx
