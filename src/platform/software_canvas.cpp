// The software canvas: every call drawn at once into the pixmap by the rasteriser.
#include "platform/software_canvas.h"

#include <utility>
#include <vector>

namespace fenx {

// Each drawing call works out a clipped shape first and returns when nothing is covered; otherwise
// it grows the rasteriser's buffers and draws all the shape's rows at once into the one pixmap.
// The rasteriser keeps its buffers between calls, so a canvas is not for several threads at once.
TSoftwareCanvas::TSoftwareCanvas(PixmapPtr target) : target_(std::move(target)) {}

RasterTarget TSoftwareCanvas::Target() const {
  // The first row is 0 because the target is the whole pixmap: row y starts at y * pitch.
  return RasterTarget{target_->Pixels(), static_cast<size_t>(target_->Pitch()), 0};
}

std::shared_ptr<TSoftwareCanvas> CreateSoftwareCanvas(int32_t width, int32_t height) {
  if (width > kMaxCanvasSide || height > kMaxCanvasSide) return nullptr;
  PixmapPtr pixmap = CreateUninitialisedPixmap(width, height);
  if (!pixmap) return nullptr;
  auto canvas = std::make_shared<TSoftwareCanvas>(pixmap);
  // The pixmap comes uninitialised, so this fill is what gives every pixel a defined value.
  canvas->Clear(Rgb{0, 0, 0});
  return canvas;
}

void TSoftwareCanvas::Clear(Rgb colour) {
  if (Width() <= 0 || Height() <= 0) return;
  const std::vector<uint32_t> row(Width(), OpaquePixel(colour));
  FillRows(Target(), PixelSpan{0, Height()}, PixelSpan{0, Width()}, row.data());
}

void TSoftwareCanvas::DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy,
                                Rgb colour) {
  RasterBrush brush;
  RasterShape shape;
  if (!FrameShape(image, frame, x, y, sx, sy, colour, Width(), Height(), &brush, &shape)) return;
  // FrameShape leaves the source out, and Draw takes a brush without one for a rectangle.
  brush.source = image.pixels;
  rasteriser_.Reserve(shape.across.Size(), image.cell_width, shape.down.Size());
  rasteriser_.Draw(Target(), brush, shape, shape.down);
}

void TSoftwareCanvas::FillRect(float x, float y, float w, float h, Rgb colour) {
  RasterShape shape;
  if (!RectShape(x, y, w, h, Width(), Height(), &shape)) return;
  RasterBrush brush;
  brush.colour = colour;
  rasteriser_.Reserve(shape.across.Size(), 0, 0);
  rasteriser_.Draw(Target(), brush, shape, shape.down);
}

}  // namespace fenx
