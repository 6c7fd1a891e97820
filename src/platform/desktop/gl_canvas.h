// The OpenGL canvas: the window's drawing area, giving exactly the pixels of the software canvas.
//
// Pipeline: PrepareImage packs each image's cells into an atlas page (an integer RGBA texture,
// one for all images as long as they fit); every DrawFrame and FillRect appends one record to the
// frame's batch: the covered pixels computed on the CPU with pixel_rule.h, the drawing position,
// the reciprocal scales, the frame's texels and the colour. A frame drawn exactly over the last
// record (a map cell's object over its tile) becomes that record's overlay instead. Present (or a
// change of atlas page) draws the batch as square points that cover each record's pixels, one draw
// call per page run; the fragment shader takes the texel from gl_FragCoord (the pixel centre) as
// the rule says, lets the overlay's texel win where it is drawn, drops alpha below 128 and
// modulates the colour in integers. Points carry few values, packed: a software rasteriser sets
// up every one of them for every point, and that, not the pixels, is most of a map frame's cost.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/canvas.h"
#include "platform/pixmap.h"

namespace fenx {

class TGlCanvas : public TCanvas {
 public:
  // A canvas on the OpenGL context current on this thread (3.3 core or later), drawing a width
  // by height area of its default framebuffer. swap_buffers shows the back buffer; context keeps
  // the context alive as long as the canvas. Null when the context lacks what the canvas needs
  // (its version, its limits); the shaders are built later (WarmUp).
  static std::shared_ptr<TGlCanvas> Create(int32_t width, int32_t height, std::function<void()> swap_buffers,
                                           std::shared_ptr<void> context);
  ~TGlCanvas() override;

  int32_t Width() const override;
  int32_t Height() const override;
  void PrepareImage(TImage& image) override;
  void Clear(Rgb colour) override;
  void DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) override;
  void FillRect(float x, float y, float w, float h, Rgb colour) override;
  void Present() override;

  void Resize(int32_t width, int32_t height);
  // Draws the last presented frame again and shows it (the window was uncovered); false when no
  // complete frame is kept or a new one is being drawn.
  bool Redisplay();
  // Redisplay's drawing alone: the last presented frame drawn again into the back buffer.
  bool DrawLastFrame();
  // What has been drawn since the last Present, top row first, opaque.
  PixmapPtr ReadPixels();
  // Compiles the shaders and readies the driver's drawing pipeline with a draw that covers no
  // pixel (once), so that the next frame does not wait for it; otherwise the first draw does.
  // False when the shaders cannot be built: then the canvas draws nothing.
  bool WarmUp();
  // Draw calls issued since the canvas was made.
  uint64_t DrawCalls() const;

  struct Impl;
  explicit TGlCanvas(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace fenx
