// The software canvas: image frames and rectangles drawn into a pixmap under the pixel rule.
//
// Drawing a frame, each covered row takes one texel row (pixel_rule.h's TexelAt); at a scale
// above 1 several consecutive rows take the same one. So each texel row is coloured and tested
// once per texel, spread over the covered columns (each column's texel from TexelAt), and written
// to every row that takes it: with one copy when all its columns pass the alpha test (an opaque
// frame), else pixel by pixel where they pass. Every pixel gets the value the rule gives it; only
// the work is shared.
#include "platform/software_canvas.h"

#include <algorithm>
#include <cmath>
#include <bit>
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

// The alpha byte of a pixel loaded as four bytes: all of it, and its top bit, which is set exactly
// when the alpha test passes.
constexpr uint32_t kAlphaBits = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;
constexpr uint32_t kAlphaHalfBit = std::endian::native == std::endian::little ? 0x80000000u : 0x00000080u;
static_assert(kAlphaThreshold == 128, "the alpha test is the top bit of the alpha byte");

// Clears of at least this many pixels are split over the cores (a whole map at zoom 4 is 47
// million); a window-sized one is not worth starting threads for.
constexpr int64_t kParallelFillPixels = int64_t{1} << 20;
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

// Copies a row of pixels (pattern, end_column - first_column of them) into columns
// [first_column, end_column) of rows [first_row, end_row).
void TSoftwareCanvas::FillRows(int32_t first_row, int32_t end_row, int32_t first_column, int32_t end_column,
                               const uint32_t* pattern) {
  const size_t bytes = static_cast<size_t>(end_column - first_column) * 4;
  uint8_t* pixels = target_->Pixels() + static_cast<size_t>(first_column) * 4;
  const size_t pitch = target_->Pitch();
  for (int32_t y = first_row; y < end_row; ++y) std::memcpy(pixels + y * pitch, pattern, bytes);
}

void TSoftwareCanvas::Clear(Rgb colour) {
  black_pending_ = false;
  const int32_t width = Width();
  const int32_t height = Height();
  if (width <= 0 || height <= 0) return;
  fill_pattern_.assign(width, OpaquePixel(colour.r, colour.g, colour.b));
  const uint32_t* pattern = fill_pattern_.data();
  if (int64_t{width} * height < kParallelFillPixels) {
    FillRows(0, height, 0, width, pattern);
    return;
  }
  // A first clear of a new pixmap is also where its memory is first touched: spread over the
  // cores, so is the kernel's work of handing out its pages.
  RunTasks((height + kFillBandRows - 1) / kFillBandRows, 0, [&](int32_t band) {
    const int32_t y0 = band * kFillBandRows;
    FillRows(y0, std::min(height, y0 + kFillBandRows), 0, width, pattern);
  });
}

// The texel each pixel of span takes along one axis. At a whole position p (of at most 2^22) the
// rule's centre - p, pixel + 0.5 - p, is exact in single precision, so the texels depend on the
// pixel's distance from p alone: a span at the same distance, with the same scale and frame size,
// takes the very texels of the last one, which are kept.
const std::vector<int32_t>& TSoftwareCanvas::TexelsOf(AxisTexels& axis, PixelSpan span, float pos, float inverse,
                                                      int32_t texels) {
  const bool whole = std::fabs(pos) <= static_cast<float>(kMaxCanvasSide) && pos == std::floor(pos);
  const int32_t offset = whole ? span.begin - static_cast<int32_t>(pos) : 0;
  if (whole && axis.whole && axis.inverse == inverse && axis.frame_texels == texels && axis.offset == offset &&
      static_cast<int32_t>(axis.texel.size()) == span.Size())
    return axis.texel;
  axis.whole = whole;
  axis.inverse = inverse;
  axis.frame_texels = texels;
  axis.offset = offset;
  axis.texel.resize(span.Size());
  for (int32_t p = span.begin; p < span.end; ++p) axis.texel[p - span.begin] = TexelAt(p, pos, inverse, texels);
  const int32_t first = axis.texel[0];
  axis.consecutive = first + span.Size() <= texels;
  for (int32_t i = 0; axis.consecutive && i < span.Size(); ++i) axis.consecutive = axis.texel[i] == first + i;
  return axis.texel;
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
  const std::vector<int32_t>& column_texels = TexelsOf(columns_, across, x, inverse_x, cw);
  const std::vector<int32_t>& row_texels = TexelsOf(rows_, down, y, inverse_y, ch);
  // Columns that take consecutive texels (scale 1, or any scale whose columns happen to do so)
  // can be written straight from the sampled texels.
  const int32_t first_texel = column_texels[0];
  const bool consecutive = columns_.consecutive;

  texel_pixels_.resize(cw);
  texel_drawn_.resize(cw);
  row_pixels_.resize(width);
  row_drawn_.resize(width);
  const bool white = colour == Rgb{};
  const int32_t* columns = column_texels.data();
  uint32_t* texel_pixels = texel_pixels_.data();
  uint8_t* texel_drawn = texel_drawn_.data();
  const uint32_t* row_pixels = row_pixels_.data();
  const uint8_t* row_drawn = row_drawn_.data();
  int32_t sampled_row = -1;  // the texel row in row_pixels
  int32_t drawn = 0;         // how many of the covered columns pass the alpha test
  for (int32_t py = down.begin; py < down.end; ++py) {
    const int32_t texel_row = row_texels[py - down.begin];
    if (texel_row != sampled_row) {
      sampled_row = texel_row;
      // The frame's texel row, coloured and tested once per texel.
      const uint8_t* src = source.Pixels() + static_cast<size_t>(fy + texel_row) * source.Pitch() + static_cast<size_t>(fx) * 4;
      // Whether all, none or some of the row's texels pass the alpha test: from the AND and the
      // OR of the texels' top alpha bits, so that the flags are worked out only for a mixed row.
      uint32_t all = ~0u, any = 0;
      if (white) {
        for (int32_t t = 0; t < cw; ++t) {
          uint32_t texel;
          std::memcpy(&texel, src + static_cast<size_t>(t) * 4, 4);
          all &= texel;
          any |= texel;
          texel_pixels[t] = texel | kAlphaBits;
        }
      } else {
        for (int32_t t = 0; t < cw; ++t) {
          const uint8_t* texel = src + static_cast<size_t>(t) * 4;
          const uint32_t alpha = TexelDrawn(texel[3]) ? kAlphaHalfBit : 0;
          all &= alpha;
          any |= alpha;
          texel_pixels[t] = OpaquePixel(ModulateChannel(texel[0], colour.r), ModulateChannel(texel[1], colour.g),
                                        ModulateChannel(texel[2], colour.b));
        }
      }
      const bool all_drawn = (all & kAlphaHalfBit) != 0;
      const bool none_drawn = (any & kAlphaHalfBit) == 0;
      const bool mixed = !all_drawn && !none_drawn;
      if (mixed) {
        for (int32_t t = 0; t < cw; ++t) texel_drawn[t] = TexelDrawn(src[static_cast<size_t>(t) * 4 + 3]);
      }
      // Then spread over the covered columns.
      if (consecutive) {
        row_pixels = texel_pixels + first_texel;
        row_drawn = texel_drawn + first_texel;
      } else {
        uint32_t* pixels = row_pixels_.data();
        for (int32_t i = 0; i < width; ++i) pixels[i] = texel_pixels[columns[i]];
        row_pixels = pixels;
        if (mixed) {
          uint8_t* flags = row_drawn_.data();
          for (int32_t i = 0; i < width; ++i) flags[i] = texel_drawn[columns[i]];
          row_drawn = flags;
        }
      }
      drawn = all_drawn ? width : 0;
      if (mixed) {
        for (int32_t i = 0; i < width; ++i) drawn += row_drawn[i];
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
  fill_pattern_.assign(across.Size(), OpaquePixel(colour.r, colour.g, colour.b));
  FillRows(down.begin, down.end, across.begin, across.end, fill_pattern_.data());
}

}  // namespace fenx
