// The software canvas: a TCanvas that draws straight into a pixmap under the pixel rule of
// canvas.h (platform/rasteriser.h), for the window's first frame and the tests. Its pixels are
// those that the OpenGL canvas shows.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/canvas.h"
#include "platform/pixmap.h"
#include "platform/rasteriser.h"

namespace fenx {

class TSoftwareCanvas : public TCanvas {
 public:
  explicit TSoftwareCanvas(PixmapPtr target);  // target must not be null

  int32_t Width() const override { return target_->Width(); }
  int32_t Height() const override { return target_->Height(); }
  void PrepareImage(TImage& image) override {}  // draws straight from the image's pixmap
  void Clear(Rgb colour) override;
  void DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) override;
  void FillRect(float x, float y, float w, float h, Rgb colour) override;
  void Present() override {}

  // The pixels drawn so far.
  const PixmapPtr& Pixels() const { return target_; }

 private:
  RasterTarget Target() const;

  PixmapPtr target_;
  TRasteriser rasteriser_;
};

// A canvas over a new pixmap of that size, opaque black; null when the pixmap cannot be had or a
// side exceeds kMaxCanvasSide (pixel_rule.h).
std::shared_ptr<TSoftwareCanvas> CreateSoftwareCanvas(int32_t width, int32_t height);

}  // namespace fenx
