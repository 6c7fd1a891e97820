// The software canvas: a TCanvas that draws into a pixmap under the pixel rule of canvas.h, for
// the headless renderer and the tests. Its pixels are those that the OpenGL canvas shows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "platform/pixel_rule.h"
#include "platform/pixmap.h"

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

  // The pixels drawn so far. Like the drawing calls, not for several threads at once (a new
  // canvas's black may be written here).
  const PixmapPtr& Pixels() const {
    if (black_pending_) FillPendingBlack();
    return target_;
  }

 private:
  friend std::shared_ptr<TSoftwareCanvas> CreateSoftwareCanvas(int32_t width, int32_t height);
  void FillPendingBlack() const;
  void FillRows(int32_t first_row, int32_t end_row, int32_t first_column, int32_t end_column, const uint32_t* pattern);

  // The texels that the pixels of a span take along one axis, kept for the next frame drawn.
  struct AxisTexels {
    std::vector<int32_t> texel;
    bool whole = false;  // computed for a frame at a whole position, offset pixels from it
    float inverse = 0;
    int32_t frame_texels = 0;
    int32_t offset = 0;
    bool consecutive = false;  // texel[i] == texel[0] + i
  };
  static const std::vector<int32_t>& TexelsOf(AxisTexels& axis, PixelSpan span, float pos, float inverse, int32_t texels);

  PixmapPtr target_;
  // A canvas made by CreateSoftwareCanvas owns a pixmap that nobody else has seen: its opaque black
  // is written when something first needs it, and never when a Clear comes first and covers it.
  mutable bool black_pending_ = false;
  // Scratch of DrawFrame, kept to spare allocations: pixels as their four bytes in memory.
  AxisTexels columns_, rows_;
  std::vector<uint32_t> texel_pixels_;  // one texel row of the frame, coloured, opaque
  std::vector<uint8_t> texel_drawn_;    // per texel of that row, whether it passes the alpha test
  std::vector<uint32_t> row_pixels_;    // that row spread over the covered columns
  std::vector<uint8_t> row_drawn_;
  std::vector<uint32_t> fill_pattern_;  // one row of a clear or a filled rectangle
};

// A canvas over a new pixmap of that size (opaque black); null when the pixmap cannot be had or a
// side exceeds kMaxCanvasSide (pixel_rule.h).
std::shared_ptr<TSoftwareCanvas> CreateSoftwareCanvas(int32_t width, int32_t height);

}  // namespace fenx
