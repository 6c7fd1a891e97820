// The software canvas: image frames and rectangles drawn into a pixmap under the pixel rule.
//
// Drawing a frame, each covered row takes one texel row (pixel_rule.h's TexelAt); at a scale
// above 1 several consecutive rows take the same one. So each texel row is sampled and coloured
// once, into row_pixels_, and written to every row that takes it: with one copy when all its
// texels pass the alpha test (an opaque frame), else pixel by pixel where they pass. Every pixel
// gets the value the rule gives it; only the work is shared.
#include "platform/software_canvas.h"

#include <algorithm>
#include <cstring>

#include "platform/parallel.h"
#include "platform/pixel_rule.h"

namespace fenx {
namespace {

// Pixmap bytes are red, green, blue, alpha: one opaque pixel as the four bytes in memory.
inline uint32_t OpaquePixel(uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t bytes[4] = {r, g, b, 255};
  uint32_t pixel;
  std::memcpy(&pixel, bytes, 4);
  return pixel;
}

// Clears of at least this many pixels are split over the cores (a whole map at zoom 4 is 47
// million); a window-sized one is not worth starting threads for.
constexpr int64_t kParallelFillPixels = int64_t{1} << 22;
constexpr int32_t kFillBandRows = 64;

}  // namespace

TSoftwareCanvas::TSoftwareCanvas(PixmapPtr target) : target_(std::move(target)) {}

std::shared_ptr<TSoftwareCanvas> CreateSoftwareCanvas(int32_t width, int32_t height) {
  if (width > kMaxCanvasSide || height > kMaxCanvasSide) return nullptr;
  PixmapPtr pixmap = CreateUninitialisedPixmap(width, height);
  if (!pixmap) return nullptr;
  auto canvas = std::make_shared<TSoftwareCanvas>(pixmap);
  canvas->black_pending_ = true;
  return canvas;
}

void TSoftwareCanvas::FillPendingBlack() const {
  black_pending_ = false;
  const_cast<TSoftwareCanvas*>(this)->Clear(Rgb{0, 0, 0});
}

// Writes colour, opaque, into columns [first_column, end_column) of rows [first_row, end_row).
void TSoftwareCanvas::FillRows(int32_t first_row, int32_t end_row, int32_t first_column, int32_t end_column,
                               Rgb colour) {
  const int32_t width = end_column - first_column;
  if (width <= 0 || end_row <= first_row) return;
  std::vector<uint32_t> pattern(width, OpaquePixel(colour.r, colour.g, colour.b));
  uint8_t* pixels = target_->Pixels();
  const size_t pitch = target_->Pitch();
  for (int32_t y = first_row; y < end_row; ++y)
    std::memcpy(pixels + y * pitch + static_cast<size_t>(first_column) * 4, pattern.data(), static_cast<size_t>(width) * 4);
}

void TSoftwareCanvas::Clear(Rgb colour) {
  black_pending_ = false;
  const int32_t width = Width();
  const int32_t height = Height();
  if (int64_t{width} * height < kParallelFillPixels) {
    FillRows(0, height, 0, width, colour);
    return;
  }
  // A first clear of a new pixmap is also where its memory is first touched: spread over the
  // cores, so is the kernel's work of handing out its pages.
  RunTasks((height + kFillBandRows - 1) / kFillBandRows, 0, [&](int32_t band) {
    const int32_t y0 = band * kFillBandRows;
    FillRows(y0, std::min(height, y0 + kFillBandRows), 0, width, colour);
  });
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
  if (black_pending_) FillPendingBlack();
  const float inverse_x = InverseScale(sx);
  const float inverse_y = InverseScale(sy);

  const int32_t width = across.Size();
  column_texels_.resize(width);
  row_pixels_.resize(width);
  row_drawn_.resize(width);
  for (int32_t px = across.begin; px < across.end; ++px)
    column_texels_[px - across.begin] = (fx + TexelAt(px, x, inverse_x, cw)) * 4;

  const bool white = colour == Rgb{};
  const int32_t* columns = column_texels_.data();
  uint32_t* row_pixels = row_pixels_.data();
  uint8_t* row_drawn = row_drawn_.data();
  int32_t sampled_row = -1;  // the texel row in row_pixels_
  int32_t drawn = 0;         // how many of its texels pass the alpha test
  for (int32_t py = down.begin; py < down.end; ++py) {
    const int32_t texel_row = TexelAt(py, y, inverse_y, ch);
    if (texel_row != sampled_row) {
      sampled_row = texel_row;
      drawn = 0;
      const uint8_t* src_row = source.Pixels() + static_cast<size_t>(fy + texel_row) * source.Pitch();
      for (int32_t i = 0; i < width; ++i) {
        const uint8_t* t = src_row + columns[i];
        const bool passes = TexelDrawn(t[3]);
        row_drawn[i] = passes;
        drawn += passes;
        row_pixels[i] = white ? OpaquePixel(t[0], t[1], t[2])
                              : OpaquePixel(ModulateChannel(t[0], colour.r), ModulateChannel(t[1], colour.g),
                                            ModulateChannel(t[2], colour.b));
      }
    }
    if (drawn == 0) continue;
    uint8_t* dst = target_->Pixels() + static_cast<size_t>(py) * target_->Pitch() + static_cast<size_t>(across.begin) * 4;
    if (drawn == width) {
      std::memcpy(dst, row_pixels, static_cast<size_t>(width) * 4);
    } else {
      for (int32_t i = 0; i < width; ++i)
        if (row_drawn[i]) std::memcpy(dst + static_cast<size_t>(i) * 4, row_pixels + i, 4);
    }
  }
}

void TSoftwareCanvas::FillRect(float x, float y, float w, float h, Rgb colour) {
  const PixelSpan across = CoveredPixels(x, x + w, Width());
  const PixelSpan down = CoveredPixels(y, y + h, Height());
  if (across.Empty() || down.Empty()) return;
  if (black_pending_) FillPendingBlack();
  FillRows(down.begin, down.end, across.begin, across.end, colour);
}

}  // namespace fenx
