// The software canvas: image frames and rectangles drawn into a pixmap under the pixel rule.
#include "platform/software_canvas.h"

#include "platform/pixel_rule.h"

namespace fenx {
namespace {

// Pixmap bytes are red, green, blue, alpha.
inline void PutOpaque(uint8_t* p, uint8_t r, uint8_t g, uint8_t b) {
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = 255;
}

}  // namespace

TSoftwareCanvas::TSoftwareCanvas(PixmapPtr target) : target_(std::move(target)) {}

std::shared_ptr<TSoftwareCanvas> CreateSoftwareCanvas(int32_t width, int32_t height) {
  if (width > kMaxCanvasSide || height > kMaxCanvasSide) return nullptr;
  PixmapPtr pixmap = CreatePixmap(width, height);
  if (!pixmap) return nullptr;
  auto canvas = std::make_shared<TSoftwareCanvas>(pixmap);
  canvas->Clear(Rgb{0, 0, 0});
  return canvas;
}

void TSoftwareCanvas::Clear(Rgb colour) {
  const int32_t count = Width() * Height();
  uint8_t* p = target_->Pixels();
  for (int32_t i = 0; i < count; ++i, p += 4) PutOpaque(p, colour.r, colour.g, colour.b);
}

void TSoftwareCanvas::DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy,
                                Rgb colour) {
  if (!image.pixels || !image.HasFrame(frame) || image.cell_width <= 0 || image.cell_height <= 0 ||
      image.cells_per_row <= 0)
    return;
  const TPixmap& source = *image.pixels;
  const int32_t cw = image.cell_width;
  const int32_t ch = image.cell_height;
  const int32_t fx = image.FrameX(frame);
  const int32_t fy = image.FrameY(frame);
  // A hand-made image whose cells reach outside its pixmap draws nothing rather than read outside.
  if (fx < 0 || fy < 0 || fx > source.Width() - cw || fy > source.Height() - ch) return;

  const PixelSpan across = CoveredPixels(x, FrameEnd(x, cw, sx), Width());
  const PixelSpan down = CoveredPixels(y, FrameEnd(y, ch, sy), Height());
  if (across.Empty() || down.Empty()) return;
  const float inverse_x = InverseScale(sx);
  const float inverse_y = InverseScale(sy);

  column_texels_.resize(across.Size());
  for (int32_t px = across.begin; px < across.end; ++px)
    column_texels_[px - across.begin] = (fx + TexelAt(px, x, inverse_x, cw)) * 4;

  const bool white = colour == Rgb{};
  const int32_t* columns = column_texels_.data();
  const int32_t width = across.Size();
  for (int32_t py = down.begin; py < down.end; ++py) {
    const uint8_t* src_row = source.Pixels() + static_cast<size_t>(fy + TexelAt(py, y, inverse_y, ch)) * source.Pitch();
    uint8_t* dst = target_->Pixels() + static_cast<size_t>(py) * target_->Pitch() + static_cast<size_t>(across.begin) * 4;
    if (white) {
      for (int32_t i = 0; i < width; ++i, dst += 4) {
        const uint8_t* t = src_row + columns[i];
        if (TexelDrawn(t[3])) PutOpaque(dst, t[0], t[1], t[2]);
      }
    } else {
      for (int32_t i = 0; i < width; ++i, dst += 4) {
        const uint8_t* t = src_row + columns[i];
        if (TexelDrawn(t[3]))
          PutOpaque(dst, ModulateChannel(t[0], colour.r), ModulateChannel(t[1], colour.g),
                    ModulateChannel(t[2], colour.b));
      }
    }
  }
}

void TSoftwareCanvas::FillRect(float x, float y, float w, float h, Rgb colour) {
  const PixelSpan across = CoveredPixels(x, x + w, Width());
  const PixelSpan down = CoveredPixels(y, y + h, Height());
  if (across.Empty() || down.Empty()) return;
  for (int32_t py = down.begin; py < down.end; ++py) {
    uint8_t* dst = target_->Pixels() + static_cast<size_t>(py) * target_->Pitch() + static_cast<size_t>(across.begin) * 4;
    for (int32_t px = across.begin; px < across.end; ++px, dst += 4) PutOpaque(dst, colour.r, colour.g, colour.b);
  }
}

}  // namespace fenx
