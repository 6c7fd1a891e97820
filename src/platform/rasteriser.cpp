// The rasteriser: frames and rectangles drawn into rows under the pixel rule (canvas.h).
//
// Drawing a frame, each covered row takes one texel row (pixel_rule.h's TexelAt); at a scale
// above 1 several consecutive rows take the same one. So each texel row is coloured and tested
// once per texel, spread over the covered columns (each column's texel from TexelAt), and written
// to every row that takes it: with one copy when all its columns pass the alpha test (an opaque
// frame), else pixel by pixel where they pass. A texel row that only one row takes, at consecutive
// columns and in white (a frame at scale 1), goes straight from the image to the canvas. Which
// texel each column and row takes is kept from frame to frame: a map draws thousands of frames at
// one scale and at whole positions, where it depends on the distance from the position alone.
// Every pixel gets the value the rule gives it; only the work is shared.
#include "platform/rasteriser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace fenx {

// Pixmap bytes are red, green, blue, alpha.
uint32_t OpaquePixel(Rgb colour) {
  const uint8_t bytes[4] = {colour.r, colour.g, colour.b, 255};
  uint32_t pixel;
  std::memcpy(&pixel, bytes, 4);
  return pixel;
}

namespace {

// The alpha byte of a pixel loaded as four bytes: all of it, and its top bit, which is set exactly
// when the alpha test passes.
constexpr uint32_t kAlphaBits = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;
constexpr uint32_t kAlphaHalfBit = std::endian::native == std::endian::little ? 0x80000000u : 0x00000080u;
static_assert(kAlphaThreshold == 128, "the alpha test is the top bit of the alpha byte");

// The pixel a drawn texel (four bytes in memory) gives under a drawing colour: unchanged but opaque
// when the colour is white, else modulated.
inline uint32_t ColouredTexel(const uint8_t* texel, bool white, Rgb colour) {
  if (!white) {
    return OpaquePixel(Rgb{ModulateChannel(texel[0], colour.r), ModulateChannel(texel[1], colour.g),
                           ModulateChannel(texel[2], colour.b)});
  }
  uint32_t pixel;
  std::memcpy(&pixel, texel, 4);
  return pixel | kAlphaBits;
}

// Frames at a whole position take, along each axis, texels that depend on a pixel's distance from
// the position alone (see TexelsOf); up to this distance they are worked out once per scale and
// frame size and kept.
constexpr int32_t kKeptDistances = 1 << 12;

// The texels that the pixels of a span take.
struct SpanTexels {
  const int32_t* texel;     // of the span's pixel begin + i
  bool consecutive;         // texel[i] == texel[0] + i
  int32_t repeat;           // when not 0: texel[i] == texel[0] + (phase + i) / repeat (a whole scale)
  int32_t phase;            // 0 to repeat - 1
};

// The texel each pixel of span takes along one axis. At a whole position p (of at most 2^22) the
// rule's centre - p, pixel + 0.5 - p, is exact in single precision, so the texels depend on the
// pixel's distance from p alone: they are read from the axis's texels by distance, which are kept
// from frame to frame while the scale and frame size stay. Elsewhere, or too far from p, they are
// worked out for the span. The span is not empty.
SpanTexels TexelsOf(TRasteriser::AxisTexels& axis, PixelSpan span, float pos, float inverse, int32_t texels) {
  const int32_t size = span.Size();
  const bool whole = std::fabs(pos) <= static_cast<float>(kMaxCanvasSide) && pos == std::floor(pos);
  const int64_t first = whole ? int64_t{span.begin} - static_cast<int32_t>(pos) : -1;
  if (whole && first >= 0 && first + size <= kKeptDistances) {
    const auto distances = static_cast<int32_t>(first + size);
    if (axis.inverse != inverse || axis.frame_texels != texels) {
      axis.inverse = inverse;
      axis.frame_texels = texels;
      axis.known = 0;
    }
    if (axis.known < distances) {
      // Grown as far as the frames seen reach: about a frame's size on the screen.
      if (axis.by_distance.size() < static_cast<size_t>(distances))
        axis.by_distance.resize(std::min<size_t>(std::max<size_t>(distances, axis.by_distance.size() * 2), kKeptDistances));
      int32_t* by = axis.by_distance.data();
      for (int32_t d = axis.known; d < distances; ++d) by[d] = TexelAt(d, 0.0f, inverse, texels);
      axis.known = distances;
      axis.consecutive = true;
      for (int32_t d = 0; axis.consecutive && d < distances; ++d) axis.consecutive = by[d] == d;
      int32_t run = 1;
      while (run < distances && by[run] == 0) ++run;
      axis.repeat = run > 1 && run < distances ? run : 0;
      for (int32_t d = run; axis.repeat && d < distances; ++d) axis.repeat = by[d] == d / run ? run : 0;
    }
    const auto d0 = static_cast<int32_t>(first);
    return SpanTexels{axis.by_distance.data() + d0, axis.consecutive, axis.repeat, axis.repeat ? d0 % axis.repeat : 0};
  }
  int32_t* texel = axis.span.data();
  for (int32_t p = span.begin; p < span.end; ++p) texel[p - span.begin] = TexelAt(p, pos, inverse, texels);
  bool consecutive = texel[0] + size <= texels;
  for (int32_t i = 0; consecutive && i < size; ++i) consecutive = texel[i] == texel[0] + i;
  return SpanTexels{texel, consecutive, 0, 0};
}

// Spreads texel values (or flags) over the covered columns, column i taking values[texels.texel[i]].
// At a whole scale each value is written `repeat` times over, without looking up every column;
// kRepeat is that scale when it is known when compiling.
template <int32_t kRepeat, typename T>
void SpreadRuns(const T* values, const SpanTexels& texels, int32_t width, T* out) {
  const int32_t k = kRepeat > 0 ? kRepeat : texels.repeat;
  const T* value = values + texels.texel[0];
  int32_t i = 0;
  if (texels.phase > 0) {  // the rest of a run cut by the span's start
    const int32_t n = std::min(k - texels.phase, width);
    for (; i < n; ++i) out[i] = *value;
    ++value;
  }
  for (; i + k <= width; i += k, ++value)
    for (int32_t j = 0; j < k; ++j) out[i + j] = *value;
  for (; i < width; ++i) out[i] = *value;
}

template <typename T>
void Spread(const T* values, const SpanTexels& texels, int32_t width, T* out) {
  switch (texels.repeat) {
    case 0:
      for (int32_t i = 0; i < width; ++i) out[i] = values[texels.texel[i]];
      return;
    case 2:
      SpreadRuns<2>(values, texels, width, out);
      return;
    case 3:
      SpreadRuns<3>(values, texels, width, out);
      return;
    case 4:
      SpreadRuns<4>(values, texels, width, out);
      return;
    default:
      SpreadRuns<0>(values, texels, width, out);
  }
}

// Rows `down` (within the operation's own) of a frame at scale 1 in white: each texel row, taken
// by one row, straight from the image, with the alpha test over the covered texels alone.
void DrawUnscaledRows(const RasterTarget& target, const uint8_t* texels, int32_t pitch, const RasterShape& op,
                      PixelSpan down, const int32_t* row_texels) {
  const int32_t width = op.across.Size();
  for (int32_t py = down.begin; py < down.end; ++py) {
    const uint8_t* src = texels + static_cast<size_t>(row_texels[py - down.begin]) * pitch;
    uint8_t* dst = target.Row(py) + static_cast<size_t>(op.across.begin) * 4;
    uint32_t all = ~0u, any = 0;
    for (int32_t i = 0; i < width; ++i) {
      uint32_t texel;
      std::memcpy(&texel, src + static_cast<size_t>(i) * 4, 4);
      all &= texel;
      any |= texel;
    }
    if ((any & kAlphaHalfBit) == 0) continue;
    const bool all_drawn = (all & kAlphaHalfBit) != 0;
    for (int32_t i = 0; i < width; ++i) {
      uint32_t texel, pixel;
      std::memcpy(&texel, src + static_cast<size_t>(i) * 4, 4);
      std::memcpy(&pixel, dst + static_cast<size_t>(i) * 4, 4);
      // Without branches, so that the loop vectorises: the texel where it passes, else the pixel.
      const uint32_t keep = all_drawn || (texel & kAlphaHalfBit) != 0 ? ~0u : 0u;
      pixel = ((texel | kAlphaBits) & keep) | (pixel & ~keep);
      std::memcpy(dst + static_cast<size_t>(i) * 4, &pixel, 4);
    }
  }
}

}  // namespace

bool FrameShape(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour, int32_t width,
                int32_t height, RasterBrush* brush, RasterShape* shape) {
  if (!image.pixels || !image.HasFrame(frame) || image.cell_width <= 0 || image.cell_height <= 0 ||
      image.cells_per_row <= 0)
    return false;
  const TPixmap& source = *image.pixels;
  const int32_t cw = image.cell_width;
  const int32_t ch = image.cell_height;
  const int32_t fx = image.FrameX(frame);
  const int32_t fy = image.FrameY(frame);
  // A hand-made image whose cells reach outside its pixmap draws nothing rather than read outside.
  if (fx < 0 || fy < 0 || fx > source.Width() - cw || fy > source.Height() - ch) return false;
  shape->across = CoveredPixels(x, FrameEnd(x, cw, sx), width);
  shape->down = CoveredPixels(y, FrameEnd(y, ch, sy), height);
  if (shape->across.Empty() || shape->down.Empty()) return false;
  shape->texel_offset = static_cast<uint32_t>(static_cast<size_t>(fy) * source.Pitch() + static_cast<size_t>(fx) * 4);
  shape->x = x;
  shape->y = y;
  brush->pitch = source.Pitch();
  brush->cell_width = cw;
  brush->cell_height = ch;
  brush->inverse_x = InverseScale(sx);
  brush->inverse_y = InverseScale(sy);
  brush->colour = colour;
  return true;
}

bool RectShape(float x, float y, float w, float h, int32_t width, int32_t height, RasterShape* shape) {
  shape->across = CoveredPixels(x, x + w, width);
  shape->down = CoveredPixels(y, y + h, height);
  return !shape->across.Empty() && !shape->down.Empty();
}

void FillRows(const RasterTarget& target, PixelSpan down, PixelSpan across, const uint32_t* pattern) {
  const size_t bytes = static_cast<size_t>(across.Size()) * 4;
  for (int32_t y = down.begin; y < down.end; ++y)
    std::memcpy(target.Row(y) + static_cast<size_t>(across.begin) * 4, pattern, bytes);
}

void TRasteriser::Reserve(int32_t widest_span, int32_t widest_frame, int32_t rows) {
  const auto grow = [](auto& buffer, int32_t size) {
    if (buffer.size() < static_cast<size_t>(size)) buffer.resize(size);
  };
  grow(columns_.span, widest_span);
  grow(row_pixels_, widest_span);
  grow(row_drawn_, widest_span);
  grow(texel_pixels_, widest_frame);
  grow(texel_drawn_, widest_frame);
  grow(rows_.span, rows);
}

void TRasteriser::Draw(const RasterTarget& target, const RasterBrush& brush, const RasterShape& shape, PixelSpan down) {
  if (brush.source) {
    DrawFrame(target, brush, shape, down);
    return;
  }
  std::fill_n(row_pixels_.data(), shape.across.Size(), OpaquePixel(brush.colour));
  FillRows(target, down, shape.across, row_pixels_.data());
}

void TRasteriser::DrawFrame(const RasterTarget& target, const RasterBrush& brush, const RasterShape& op,
                            PixelSpan down) {
  const int32_t cw = brush.cell_width;
  const PixelSpan across = op.across;
  const int32_t width = across.Size();
  const uint8_t* texels = brush.source->Pixels() + op.texel_offset;
  const SpanTexels columns = TexelsOf(columns_, across, op.x, brush.inverse_x, cw);
  const SpanTexels rows = TexelsOf(rows_, down, op.y, brush.inverse_y, brush.cell_height);
  const int32_t* row_texels = rows.texel;
  // Columns that take consecutive texels (scale 1, or any scale whose columns happen to do so)
  // can be written straight from the sampled texels.
  const int32_t first_texel = columns.texel[0];
  const bool consecutive = columns.consecutive;
  const Rgb colour = brush.colour;
  const bool white = colour == Rgb{};
  if (white && consecutive && rows.consecutive) {
    const uint8_t* first = texels + static_cast<size_t>(first_texel) * 4;
    DrawUnscaledRows(target, first, brush.pitch, op, down, row_texels);
    return;
  }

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
      const uint8_t* src = texels + static_cast<size_t>(texel_row) * brush.pitch;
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
          texel_pixels[t] = ColouredTexel(texel, false, colour);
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
        Spread(texel_pixels, columns, width, pixels);
        row_pixels = pixels;
        if (mixed) {
          uint8_t* flags = row_drawn_.data();
          Spread(texel_drawn, columns, width, flags);
          row_drawn = flags;
        }
      }
      drawn = all_drawn ? width : 0;
      if (mixed) {
        for (int32_t i = 0; i < width; ++i) drawn += row_drawn[i];
      }
    }
    if (drawn == 0) continue;
    uint8_t* dst = target.Row(py) + static_cast<size_t>(across.begin) * 4;
    if (drawn == width) {
      std::memcpy(dst, row_pixels, static_cast<size_t>(width) * 4);
    } else {
      for (int32_t i = 0; i < width; ++i)
        if (row_drawn[i]) std::memcpy(dst + static_cast<size_t>(i) * 4, row_pixels + i, 4);
    }
  }
}


}  // namespace fenx
