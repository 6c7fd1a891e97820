// The software canvas: image frames and rectangles recorded, then drawn into a pixmap under the
// pixel rule, band by band.
//
// The record: a clear of the whole canvas (a later clear makes everything before it pointless, so
// it can only come first), then the operations in the order they were made, each a frame or a
// rectangle with the pixels it covers, and its brush: the image, scale and colour that many
// operations share (a map's cells are drawn from a few images at one scale). The record keeps the
// brushes' pixmaps alive until it is drawn. A canvas made by CreateSoftwareCanvas starts with a
// clear to opaque black, which a Clear before anything else replaces: its black is never written.
//
// Drawing the record: the rows are cut into bands, and each operation is listed under every band
// its rows reach (a counting sort, which keeps the operations' order within a band). A band first
// takes the clear, which is also where a new pixmap's memory is first touched, spread over the
// threads; then its operations, each clipped to the band's rows.
//
// Drawn elsewhere (DrawRows), the same bands are drawn a few rows at a time into the caller's
// memory, as pixels or, once a palette is known, as palette indices, from the brushes' images
// turned into indices once (each image once per colour it is drawn in); the colours that rows may
// hold come from the frames and rectangles that reach them, and the clear's unless opaque ones
// cover every pixel of the rows.
//
// Drawing a frame, each covered row takes one texel row (pixel_rule.h's TexelAt); at a scale
// above 1 several consecutive rows take the same one. So each texel row is coloured and tested
// once per texel, spread over the covered columns (each column's texel from TexelAt), and written
// to every row that takes it: with one copy when all its columns pass the alpha test (an opaque
// frame), else pixel by pixel where they pass. A texel row that only one row takes, at consecutive
// columns and in white (a frame at scale 1), goes straight from the image to the canvas. Every
// pixel gets the value the rule gives it; only the work is shared.
#include "platform/software_canvas.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/parallel.h"
#include "platform/pixel_rule.h"

namespace fenx {
namespace {

// Pixmap bytes are red, green, blue, alpha: one opaque pixel as the four bytes in memory.
inline uint32_t OpaquePixel(Rgb colour) {
  const uint8_t bytes[4] = {colour.r, colour.g, colour.b, 255};
  uint32_t pixel;
  std::memcpy(&pixel, bytes, 4);
  return pixel;
}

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

// A canvas of fewer pixels (a window) is drawn on the calling thread: starting threads would cost
// more than they save. A larger one (a whole map at zoom 4 is 47 million) is cut into bands of
// about kBandPixels, small enough to stay in a core's cache from the clear to the last operation
// and many enough to share out evenly.
constexpr int64_t kParallelPixels = int64_t{1} << 20;
constexpr int64_t kBandPixels = int64_t{1} << 16;

// A record this long is drawn at once, so that a program that draws without ever reading or
// clearing does not grow it without end. Drawing it early changes no pixel.
constexpr size_t kMaxRecordedOperations = size_t{1} << 17;

// Operations are kept in blocks, so that a growing record never copies them (nor touches fresh
// memory twice).
constexpr int kBlockShift = 12;
constexpr size_t kBlockOperations = size_t{1} << kBlockShift;

// How many of the most recent brushes a new operation's is looked for among: a map alternates
// between a few images, so this finds nearly all, and a miss only adds one twice.
constexpr size_t kRecentBrushes = 8;

// What operations share: an image drawn at one scale and colour, or a rectangle's colour.
struct Brush {
  PixmapPtr source;  // null for a filled rectangle
  int32_t pitch = 0;
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  float inverse_x = 0, inverse_y = 0;
  Rgb colour;

  // Alike but for the source, which the caller compares.
  bool SameAs(const Brush& other) const {
    return pitch == other.pitch && cell_width == other.cell_width && cell_height == other.cell_height &&
           inverse_x == other.inverse_x && inverse_y == other.inverse_y && colour == other.colour;
  }
};

// One frame or filled rectangle, with the pixels it covers.
struct Operation {
  uint32_t brush = 0;
  uint32_t texel_offset = 0;  // a frame's top-left texel in its brush's pixmap (which holds at most 2 GiB)
  float x = 0, y = 0;
  PixelSpan across, down;
};

// Frames at a whole position take, along each axis, texels that depend on a pixel's distance from
// the position alone (see TexelsOf); up to this distance they are worked out once per scale and
// frame size and kept.
constexpr int32_t kKeptDistances = 1 << 12;

using Texels = std::vector<int32_t, DefaultInitAllocator<int32_t>>;

// What one axis keeps: the texel at each distance from a whole position, for the last scale and
// frame size seen, and room for a span's own texels elsewhere.
struct AxisTexels {
  Texels by_distance;
  int32_t known = 0;  // distances worked out
  float inverse = 0;
  int32_t frame_texels = -1;
  bool consecutive = true;  // by_distance[d] == d throughout
  int32_t repeat = 0;       // when not 0: by_distance[d] == d / repeat throughout
  Texels span;
};

// The texels that the pixels of a span take.
struct SpanTexels {
  const int32_t* texel;     // of the span's pixel begin + i
  bool consecutive;         // texel[i] == texel[0] + i
  int32_t repeat;           // when not 0: texel[i] == texel[0] + (phase + i) / repeat (a whole scale)
  int32_t phase;            // 0 to repeat - 1
};

// One thread's scratch, sized before it draws so that drawing allocates nothing more. Pixels as
// their four bytes in memory.
struct Scratch {
  AxisTexels columns, rows;
  std::vector<uint32_t> texel_pixels;  // one texel row of the frame, coloured, opaque
  std::vector<uint8_t> texel_drawn;    // per texel of that row, whether it passes the alpha test
  std::vector<uint32_t> row_pixels;    // that row spread over the covered columns
  std::vector<uint8_t> row_drawn;
  std::vector<uint32_t> fill_pattern;  // one row of a filled rectangle

  Scratch(int32_t widest_span, int32_t widest_frame, int32_t band_rows)
      : texel_pixels(widest_frame), texel_drawn(widest_frame), row_pixels(widest_span), row_drawn(widest_span),
        fill_pattern(widest_span) {
    for (AxisTexels* axis : {&columns, &rows}) axis->by_distance.resize(kKeptDistances);
    columns.span.resize(widest_span);
    rows.span.resize(band_rows);
  }
};

}  // namespace

struct SoftwareCanvasRecord {
  bool clear = false;
  Rgb clear_colour;
  std::vector<Brush> brushes;
  std::vector<std::unique_ptr<Operation[]>> blocks;
  size_t count = 0;
  // The largest sizes among the operations, for the scratch.
  int32_t widest_span = 1;
  int32_t widest_frame = 1;

  bool Empty() const { return !clear && count == 0; }
  const Operation& At(size_t i) const { return blocks[i >> kBlockShift][i & (kBlockOperations - 1)]; }

  // Everything but the clear forgotten; the blocks are kept for the next operations.
  void Forget() {
    brushes.clear();
    count = 0;
    widest_span = widest_frame = 1;
  }

  // The brush's number, a recent one's when it is the same (its pixmap is compared by address,
  // so that no reference is taken for an operation whose brush is already there).
  uint32_t BrushFor(const Brush& brush, const PixmapPtr& source) {
    const size_t recent = std::min(brushes.size(), kRecentBrushes);
    for (size_t i = brushes.size(); i > brushes.size() - recent; --i)
      if (brushes[i - 1].source.get() == source.get() && brushes[i - 1].SameAs(brush))
        return static_cast<uint32_t>(i - 1);
    brushes.push_back(brush);
    brushes.back().source = source;
    return static_cast<uint32_t>(brushes.size() - 1);
  }

  void Add(const Operation& op, int32_t frame_width) {
    if (count == blocks.size() * kBlockOperations) blocks.push_back(std::make_unique<Operation[]>(kBlockOperations));
    blocks[count >> kBlockShift][count & (kBlockOperations - 1)] = op;
    ++count;
    widest_span = std::max(widest_span, op.across.Size());
    widest_frame = std::max(widest_frame, frame_width);
  }
};

namespace {

// The record's operations listed under the bands of band_rows rows that they reach, in the
// record's order: those of band b are listed[start[b]] to listed[start[b + 1] - 1]. A single
// band lists nothing: it takes every operation.
struct BandIndex {
  int32_t band_rows = 1;
  int32_t bands = 1;
  std::vector<size_t> start;
  std::vector<uint32_t> listed;
};

BandIndex IndexBands(const SoftwareCanvasRecord& record, int32_t height, int32_t band_rows) {
  BandIndex index;
  index.band_rows = std::clamp(band_rows, 1, std::max(height, 1));
  index.bands = (height + index.band_rows - 1) / index.band_rows;
  if (index.bands <= 1) return index;
  index.start.assign(static_cast<size_t>(index.bands) + 1, 0);
  for (size_t i = 0; i < record.count; ++i) {
    const PixelSpan down = record.At(i).down;
    for (int32_t b = down.begin / index.band_rows; b <= (down.end - 1) / index.band_rows; ++b) ++index.start[b + 1];
  }
  for (int32_t b = 0; b < index.bands; ++b) index.start[b + 1] += index.start[b];
  index.listed.resize(index.start[index.bands]);
  std::vector<size_t> filled(index.start.begin(), index.start.end() - 1);
  for (size_t i = 0; i < record.count; ++i) {
    const PixelSpan down = record.At(i).down;
    for (int32_t b = down.begin / index.band_rows; b <= (down.end - 1) / index.band_rows; ++b)
      index.listed[filled[b]++] = static_cast<uint32_t>(i);
  }
  return index;
}

// What every band draws from.
struct BandSource {
  const SoftwareCanvasRecord* record = nullptr;
  int32_t width = 0;
  const uint32_t* clear_row = nullptr;  // the clear's row of pixels; null when there is none
  // Without a clear, drawn elsewhere than into the pixmap: the pixmap's rows, which the operations
  // go over.
  const uint8_t* backdrop = nullptr;
  size_t backdrop_pitch = 0;
};

// Where a band's pixels go: row y at pixels + (y - first_row) * pitch.
struct Target {
  uint8_t* pixels;
  size_t pitch;
  int32_t first_row;

  uint8_t* Row(int32_t y) const { return pixels + static_cast<size_t>(y - first_row) * pitch; }
};

// Copies a row of pixels (pattern, end_column - first_column of them) into columns
// [first_column, end_column) of rows [first_row, end_row).
void FillRows(const Target& target, int32_t first_row, int32_t end_row, int32_t first_column, int32_t end_column,
              const uint32_t* pattern) {
  const size_t bytes = static_cast<size_t>(end_column - first_column) * 4;
  for (int32_t y = first_row; y < end_row; ++y)
    std::memcpy(target.Row(y) + static_cast<size_t>(first_column) * 4, pattern, bytes);
}

// The texel each pixel of span takes along one axis. At a whole position p (of at most 2^22) the
// rule's centre - p, pixel + 0.5 - p, is exact in single precision, so the texels depend on the
// pixel's distance from p alone: they are read from the axis's texels by distance, which are kept
// from frame to frame while the scale and frame size stay. Elsewhere, or too far from p, they are
// worked out for the span. The span is not empty.
SpanTexels TexelsOf(AxisTexels& axis, PixelSpan span, float pos, float inverse, int32_t texels) {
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
void DrawUnscaledRows(const Target& target, const uint8_t* texels, int32_t pitch, const Operation& op,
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

// Rows `down` (within the operation's own) of a frame.
void DrawFrameRows(const Target& target, const Brush& brush, const Operation& op, PixelSpan down, Scratch& scratch) {
  const int32_t cw = brush.cell_width;
  const PixelSpan across = op.across;
  const int32_t width = across.Size();
  const uint8_t* texels = brush.source->Pixels() + op.texel_offset;
  const SpanTexels columns = TexelsOf(scratch.columns, across, op.x, brush.inverse_x, cw);
  const SpanTexels rows = TexelsOf(scratch.rows, down, op.y, brush.inverse_y, brush.cell_height);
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

  uint32_t* texel_pixels = scratch.texel_pixels.data();
  uint8_t* texel_drawn = scratch.texel_drawn.data();
  const uint32_t* row_pixels = scratch.row_pixels.data();
  const uint8_t* row_drawn = scratch.row_drawn.data();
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
        uint32_t* pixels = scratch.row_pixels.data();
        Spread(texel_pixels, columns, width, pixels);
        row_pixels = pixels;
        if (mixed) {
          uint8_t* flags = scratch.row_drawn.data();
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

// Rows [first_row, end_row) of band b: the clear (or the backdrop, when drawing elsewhere than
// into the pixmap), then the band's operations in their order, each clipped to those rows.
void DrawBand(const BandSource& source, const BandIndex& index, int32_t b, int32_t first_row, int32_t end_row,
              const Target& target, Scratch& scratch) {
  if (source.clear_row) {
    FillRows(target, first_row, end_row, 0, source.width, source.clear_row);
  } else if (source.backdrop) {
    for (int32_t y = first_row; y < end_row; ++y)
      std::memcpy(target.Row(y), source.backdrop + static_cast<size_t>(y) * source.backdrop_pitch,
                  static_cast<size_t>(source.width) * 4);
  }
  const SoftwareCanvasRecord& record = *source.record;
  const bool all = index.bands <= 1;
  const size_t begin = all ? 0 : index.start[b];
  const size_t end = all ? record.count : index.start[b + 1];
  for (size_t i = begin; i < end; ++i) {
    const Operation& op = record.At(all ? i : index.listed[i]);
    const PixelSpan down{std::max(op.down.begin, first_row), std::min(op.down.end, end_row)};
    if (down.Empty()) continue;
    const Brush& brush = record.brushes[op.brush];
    if (brush.source) {
      DrawFrameRows(target, brush, op, down, scratch);
    } else {
      std::fill_n(scratch.fill_pattern.data(), op.across.Size(), OpaquePixel(brush.colour));
      FillRows(target, down.begin, down.end, op.across.begin, op.across.end, scratch.fill_pattern.data());
    }
  }
}

// Colours numbered in the order they are met, at most 256 (open addressing over twice as many
// slots).
class ColourNumbers {
 public:
  ColourNumbers() { std::fill(std::begin(number_), std::end(number_), int16_t{-1}); }
  // The pixel's number; -1 when it is new and 256 are numbered.
  int Of(uint32_t pixel) {
    int s = static_cast<int>((pixel * 2654435761u) >> 23);
    for (; number_[s] >= 0; s = (s + 1) & (kSlots - 1))
      if (pixels_[s] == pixel) return number_[s];
    if (count_ == 256) return -1;
    pixels_[s] = pixel;
    number_[s] = static_cast<int16_t>(count_);
    colours.push_back(pixel);
    return count_++;
  }
  std::vector<uint32_t> colours;  // by number

 private:
  static constexpr int kSlots = 512;
  uint32_t pixels_[kSlots];
  int16_t number_[kSlots];
  int count_ = 0;
};

// Numbers the colours of a frame's texels that pass the alpha test, as drawn with the brush; false
// past 256. *opaque tells whether every texel passes, so that the frame covers all its pixels.
bool FrameColours(const Brush& brush, uint32_t texel_offset, ColourNumbers& numbers, bool* opaque) {
  const bool white = brush.colour == Rgb{};
  const uint8_t* texels = brush.source->Pixels() + texel_offset;
  *opaque = true;
  for (int32_t row = 0; row < brush.cell_height; ++row) {
    const uint8_t* src = texels + static_cast<size_t>(row) * brush.pitch;
    uint32_t last = 0;
    bool started = false;
    for (int32_t t = 0; t < brush.cell_width; ++t) {
      const uint8_t* texel = src + static_cast<size_t>(t) * 4;
      if (!TexelDrawn(texel[3])) {
        *opaque = false;
        continue;
      }
      const uint32_t pixel = ColouredTexel(texel, white, brush.colour);
      if (started && pixel == last) continue;
      started = true;
      last = pixel;
      if (numbers.Of(pixel) < 0) return false;
    }
  }
  return true;
}

// The frames already numbered, by brush and texel offset, with whether each is opaque: open
// addressing over a power of two of slots, at most half of them used.
class SeenFrames {
 public:
  // The key's opaque flag, and whether the key is new (the flag still to be set).
  std::pair<bool*, bool> Find(uint64_t key) {
    Entry& entry = Place(key);
    return {&entry.opaque, entry.fresh};
  }

 private:
  struct Entry {
    uint64_t key = 0;
    bool used = false;
    bool fresh = false;
    bool opaque = false;
  };
  Entry& Place(uint64_t key) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    size_t s = Slot(key);
    for (; slots_[s].used; s = (s + 1) & (slots_.size() - 1)) {
      if (slots_[s].key == key) {
        slots_[s].fresh = false;
        return slots_[s];
      }
    }
    slots_[s] = Entry{key, true, true, false};
    ++count_;
    return slots_[s];
  }
  size_t Slot(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & (slots_.size() - 1);
  }
  void Grow() {
    std::vector<Entry> old(std::max<size_t>(slots_.size() * 2, 256));
    old.swap(slots_);
    for (const Entry& entry : old) {
      if (!entry.used) continue;
      size_t s = Slot(entry.key);
      while (slots_[s].used) s = (s + 1) & (slots_.size() - 1);
      slots_[s] = entry;
    }
  }

  std::vector<Entry> slots_;
  size_t count_ = 0;
};

// Which pixels of some rows are covered by opaque operations, a bit each.
class Coverage {
 public:
  // Rows too many to keep a bit for each pixel are taken as not covered.
  static constexpr int64_t kMaxPixels = int64_t{1} << 22;

  Coverage(int32_t first_row, int32_t end_row, int32_t width)
      : first_row_(first_row), rows_(end_row - first_row), width_(width), words_((width + 63) / 64) {
    if (int64_t{rows_} * width_ <= kMaxPixels) bits_.assign(static_cast<size_t>(rows_) * words_, 0);
  }

  void Cover(PixelSpan across, PixelSpan down) {
    if (bits_.empty()) return;
    const int32_t r0 = std::max(down.begin - first_row_, 0), r1 = std::min(down.end - first_row_, rows_);
    for (int32_t r = r0; r < r1; ++r) {
      uint64_t* row = bits_.data() + static_cast<size_t>(r) * words_;
      for (int32_t x = across.begin; x < across.end;) {
        const int32_t bit = x & 63;
        const int32_t n = std::min(64 - bit, across.end - x);
        row[x >> 6] |= (n == 64 ? ~uint64_t{0} : ((uint64_t{1} << n) - 1)) << bit;
        x += n;
      }
    }
  }

  bool Complete() const {
    if (bits_.empty()) return false;
    const int32_t tail = width_ & 63;
    for (int32_t r = 0; r < rows_; ++r) {
      const uint64_t* row = bits_.data() + static_cast<size_t>(r) * words_;
      for (int32_t w = 0; w < words_; ++w) {
        const uint64_t full = w == words_ - 1 && tail ? (uint64_t{1} << tail) - 1 : ~uint64_t{0};
        if (row[w] != full) return false;
      }
    }
    return true;
  }

 private:
  int32_t first_row_, rows_, width_, words_;
  std::vector<uint64_t> bits_;
};

// The colours that rows [first_row, end_row) may hold: those of the operations that reach them (a
// frame's worked out once per brush and frame), and the clear's unless opaque operations cover
// every pixel of the rows; false past 256.
bool ColoursOfRows(const SoftwareCanvasRecord& record, const BandIndex& index, int32_t width, uint32_t clear_pixel,
                   int32_t first_row, int32_t end_row, std::vector<uint32_t>& colours) {
  ColourNumbers numbers;
  SeenFrames frames;
  Coverage coverage(first_row, end_row, width);
  const auto take = [&](const Operation& op) {
    if (op.down.end <= first_row || op.down.begin >= end_row) return true;
    const Brush& brush = record.brushes[op.brush];
    bool opaque = true;
    if (!brush.source) {
      if (numbers.Of(OpaquePixel(brush.colour)) < 0) return false;
    } else {
      const auto [frame_opaque, fresh] = frames.Find(uint64_t{op.brush} << 32 | op.texel_offset);
      if (fresh && !FrameColours(brush, op.texel_offset, numbers, frame_opaque)) return false;
      opaque = *frame_opaque;
    }
    if (opaque) coverage.Cover(op.across, op.down);
    return true;
  };
  if (index.bands <= 1) {
    for (size_t i = 0; i < record.count; ++i)
      if (!take(record.At(i))) return false;
  } else {
    for (int32_t b = first_row / index.band_rows; b < index.bands && b * index.band_rows < end_row; ++b)
      for (size_t i = index.start[b]; i < index.start[b + 1]; ++i)
        if (!take(record.At(index.listed[i]))) return false;
  }
  if (!coverage.Complete() && numbers.Of(clear_pixel) < 0) return false;
  colours = std::move(numbers.colours);
  return true;
}

// --- the record as palette indices ---

// An index no palette of at most 254 colours gives: a texel that fails the alpha test.
constexpr uint8_t kNotDrawn = 255;
constexpr size_t kMaxIndexedColours = 254;

// The palette's indices by colour (open addressing over 512 slots); `missing` for the others.
class PaletteIndices {
 public:
  explicit PaletteIndices(const std::vector<uint32_t>& palette) : missing_(static_cast<uint8_t>(palette.size())) {
    std::fill(std::begin(index_), std::end(index_), int16_t{-1});
    for (size_t i = 0; i < palette.size(); ++i) {
      int s = Slot(palette[i]);
      while (index_[s] >= 0 && colours_[s] != palette[i]) s = (s + 1) & (kSlots - 1);
      if (index_[s] >= 0) continue;  // a colour twice: its first index
      colours_[s] = palette[i];
      index_[s] = static_cast<int16_t>(i);
    }
  }
  uint8_t Of(uint32_t pixel) const {
    for (int s = Slot(pixel); index_[s] >= 0; s = (s + 1) & (kSlots - 1))
      if (colours_[s] == pixel) return static_cast<uint8_t>(index_[s]);
    return missing_;
  }

 private:
  static constexpr int kSlots = 512;
  static int Slot(uint32_t pixel) { return static_cast<int>((pixel * 2654435761u) >> 23); }
  uint32_t colours_[kSlots];
  int16_t index_[kSlots];
  uint8_t missing_;
};

// The images of the record's brushes as indices (one byte a texel, laid out as the image's pixels:
// its colour's index as drawn with the brush, kNotDrawn where it fails the alpha test), each image
// once per colour it is drawn in.
struct IndexedRecord {
  std::vector<std::vector<uint8_t>> images;
  std::vector<uint32_t> image_of;    // per brush: its image's place in images
  std::vector<uint8_t> fill_index;   // per brush: a rectangle's index
  uint8_t clear_index = 0;
};

// False when the images hold more than max_texels texels in all: turning a texel into an index
// costs about what drawing a pixel and looking up its colour does, so images larger than the
// picture are better drawn as pixels.
bool IndexRecord(const SoftwareCanvasRecord& record, const PaletteIndices& palette, uint32_t clear_pixel,
                 size_t max_texels, IndexedRecord* indexed) {
  indexed->clear_index = palette.Of(clear_pixel);
  indexed->fill_index.resize(record.brushes.size());
  indexed->image_of.resize(record.brushes.size());
  std::vector<uint32_t> first_brush;  // per image: the brush it was made for
  size_t texels = 0;
  for (size_t b = 0; b < record.brushes.size(); ++b) {
    const Brush& brush = record.brushes[b];
    indexed->fill_index[b] = palette.Of(OpaquePixel(brush.colour));
    if (!brush.source) continue;
    size_t image = 0;
    while (image < first_brush.size() && (record.brushes[first_brush[image]].source != brush.source ||
                                         !(record.brushes[first_brush[image]].colour == brush.colour)))
      ++image;
    if (image == first_brush.size()) {
      first_brush.push_back(static_cast<uint32_t>(b));
      texels += static_cast<size_t>(brush.source->Width()) * brush.source->Height();
      if (texels > max_texels) return false;
    }
    indexed->image_of[b] = static_cast<uint32_t>(image);
  }
  indexed->images.resize(first_brush.size());
  // Rows of the images in tasks of about 16 thousand texels, on every core.
  constexpr size_t kTaskTexels = size_t{1} << 14;
  struct Task {
    uint32_t image;
    int32_t first_row, end_row;
  };
  std::vector<Task> tasks;
  for (size_t i = 0; i < first_brush.size(); ++i) {
    const TPixmap& source = *record.brushes[first_brush[i]].source;
    indexed->images[i].resize(static_cast<size_t>(source.Width()) * source.Height());
    const auto rows = static_cast<int32_t>(std::max<size_t>(kTaskTexels / std::max(source.Width(), 1), 1));
    for (int32_t y = 0; y < source.Height(); y += rows)
      tasks.push_back(Task{static_cast<uint32_t>(i), y, std::min(source.Height(), y + rows)});
  }
  RunTasks(static_cast<int32_t>(tasks.size()), 0, [&](int32_t t) {
    const Task& task = tasks[t];
    const Brush& brush = record.brushes[first_brush[task.image]];
    const TPixmap& source = *brush.source;
    const bool white = brush.colour == Rgb{};
    uint8_t* out = indexed->images[task.image].data() + static_cast<size_t>(task.first_row) * source.Width();
    for (int32_t y = task.first_row; y < task.end_row; ++y) {
      const uint8_t* src = source.Pixels() + static_cast<size_t>(y) * source.Pitch();
      for (int32_t x = 0; x < source.Width(); ++x, ++out) {
        const uint8_t* texel = src + static_cast<size_t>(x) * 4;
        if (!TexelDrawn(texel[3])) {
          *out = kNotDrawn;
          continue;
        }
        const uint32_t pixel = ColouredTexel(texel, white, brush.colour);
        *out = palette.Of(pixel);
      }
    }
  });
  return true;
}

// Rows `down` (within the operation's own) of a frame as indices, from its tile: the same
// texels as DrawFrameRows takes, a byte each.
void DrawFrameIndices(const Target& target, const Brush& brush, const Operation& op, const uint8_t* tile,
                      int32_t tile_pitch, PixelSpan down, Scratch& scratch) {
  const PixelSpan across = op.across;
  const int32_t width = across.Size();
  const int32_t cw = brush.cell_width;
  const SpanTexels columns = TexelsOf(scratch.columns, across, op.x, brush.inverse_x, cw);
  const SpanTexels rows = TexelsOf(scratch.rows, down, op.y, brush.inverse_y, brush.cell_height);
  int32_t sampled_row = -1;
  const uint8_t* row = nullptr;
  int32_t drawn = 0;
  for (int32_t py = down.begin; py < down.end; ++py) {
    const int32_t texel_row = rows.texel[py - down.begin];
    if (texel_row != sampled_row) {
      sampled_row = texel_row;
      const uint8_t* src = tile + static_cast<size_t>(texel_row) * tile_pitch;
      if (columns.consecutive) {
        row = src + columns.texel[0];
      } else {
        Spread(src, columns, width, scratch.row_drawn.data());
        row = scratch.row_drawn.data();
      }
      drawn = 0;
      for (int32_t i = 0; i < width; ++i) drawn += row[i] != kNotDrawn;
    }
    if (drawn == 0) continue;
    uint8_t* dst = target.Row(py) + across.begin;
    if (drawn == width) {
      std::memcpy(dst, row, static_cast<size_t>(width));
    } else {
      for (int32_t i = 0; i < width; ++i) dst[i] = row[i] == kNotDrawn ? dst[i] : row[i];
    }
  }
}

// Rows [first_row, end_row) of band b as indices: the clear, then the band's operations.
void DrawBandIndices(const SoftwareCanvasRecord& record, const IndexedRecord& indexed, const BandIndex& index,
                     int32_t width, int32_t b, int32_t first_row, int32_t end_row, const Target& target,
                     Scratch& scratch) {
  for (int32_t y = first_row; y < end_row; ++y) std::memset(target.Row(y), indexed.clear_index, width);
  const bool all = index.bands <= 1;
  const size_t begin = all ? 0 : index.start[b];
  const size_t end = all ? record.count : index.start[b + 1];
  for (size_t i = begin; i < end; ++i) {
    const size_t number = all ? i : index.listed[i];
    const Operation& op = record.At(number);
    const PixelSpan down{std::max(op.down.begin, first_row), std::min(op.down.end, end_row)};
    if (down.Empty()) continue;
    const Brush& brush = record.brushes[op.brush];
    if (brush.source) {
      // The frame's texels in the brush's image of indices, a byte each where the pixmap has four.
      const uint8_t* tile = indexed.images[indexed.image_of[op.brush]].data() + op.texel_offset / 4;
      DrawFrameIndices(target, brush, op, tile, brush.pitch / 4, down, scratch);
    } else {
      for (int32_t y = down.begin; y < down.end; ++y)
        std::memset(target.Row(y) + op.across.begin, indexed.fill_index[op.brush], op.across.Size());
    }
  }
}

}  // namespace

TSoftwareCanvas::TSoftwareCanvas(PixmapPtr target)
    : target_(std::move(target)), record_(std::make_unique<SoftwareCanvasRecord>()) {}

TSoftwareCanvas::~TSoftwareCanvas() {
  if (target_.use_count() > 1) {
    // On the calling thread: a canvas may go away late in the process, after the threads have.
    workers_ = 1;
    try {
      DrawRecord();
    } catch (const std::bad_alloc&) {
      // No memory for the bands' lists: the record is lost, as the canvas's memory would be.
    }
  }
}

std::shared_ptr<TSoftwareCanvas> CreateSoftwareCanvas(int32_t width, int32_t height) {
  if (width > kMaxCanvasSide || height > kMaxCanvasSide) return nullptr;
  PixmapPtr pixmap = CreateUninitialisedPixmap(width, height);
  if (!pixmap) return nullptr;
  auto canvas = std::make_shared<TSoftwareCanvas>(pixmap);
  canvas->record_->clear = true;
  canvas->record_->clear_colour = Rgb{0, 0, 0};
  return canvas;
}

const PixmapPtr& TSoftwareCanvas::Pixels() const {
  DrawRecord();
  return target_;
}

void TSoftwareCanvas::SetRasterBands(int32_t band_rows, int32_t workers) {
  band_rows_ = std::max(band_rows, 0);
  workers_ = std::max(workers, 0);
}

int32_t TSoftwareCanvas::BandRows() const {
  if (band_rows_ > 0) return band_rows_;
  if (int64_t{Width()} * Height() < kParallelPixels) return std::max(Height(), 1);
  return static_cast<int32_t>(std::clamp<int64_t>(kBandPixels / Width(), 1, Height()));
}

void TSoftwareCanvas::Clear(Rgb colour) {
  if (Width() <= 0 || Height() <= 0) return;
  record_->Forget();  // everything before is covered
  record_->clear = true;
  record_->clear_colour = colour;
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

  Operation op;
  op.across = CoveredPixels(x, FrameEnd(x, cw, sx), Width());
  op.down = CoveredPixels(y, FrameEnd(y, ch, sy), Height());
  if (op.across.Empty() || op.down.Empty()) return;
  op.texel_offset = static_cast<uint32_t>(static_cast<size_t>(fy) * source.Pitch() + static_cast<size_t>(fx) * 4);
  op.x = x;
  op.y = y;
  Brush brush;
  brush.pitch = source.Pitch();
  brush.cell_width = cw;
  brush.cell_height = ch;
  brush.inverse_x = InverseScale(sx);
  brush.inverse_y = InverseScale(sy);
  brush.colour = colour;
  op.brush = record_->BrushFor(brush, image.pixels);
  record_->Add(op, cw);
  if (record_->count >= kMaxRecordedOperations) DrawRecord();
}

void TSoftwareCanvas::FillRect(float x, float y, float w, float h, Rgb colour) {
  Operation op;
  op.across = CoveredPixels(x, x + w, Width());
  op.down = CoveredPixels(y, y + h, Height());
  if (op.across.Empty() || op.down.Empty()) return;
  Brush brush;
  brush.colour = colour;
  op.brush = record_->BrushFor(brush, nullptr);
  record_->Add(op, 0);
  if (record_->count >= kMaxRecordedOperations) DrawRecord();
}

void TSoftwareCanvas::DrawRecord() const {
  SoftwareCanvasRecord& record = *record_;
  if (record.Empty()) return;
  const int32_t width = Width();
  const int32_t height = Height();
  if (width <= 0 || height <= 0) {
    record.clear = false;
    record.Forget();
    return;
  }
  const std::vector<uint32_t> clear_row(record.clear ? width : 0, OpaquePixel(record.clear_colour));
  const BandSource source{&record, width, record.clear ? clear_row.data() : nullptr, nullptr, 0};
  const BandIndex index = IndexBands(record, height, BandRows());
  const Target target{target_->Pixels(), static_cast<size_t>(target_->Pitch()), 0};

  // One scratch per worker; each worker takes the next band until none is left.
  int32_t workers = workers_ > 0 ? workers_ : int64_t{width} * height < kParallelPixels ? 1 : DefaultWorkerCount();
  workers = std::clamp(workers, 1, index.bands);
  std::vector<Scratch> scratch;
  scratch.reserve(workers);
  for (int32_t w = 0; w < workers; ++w) scratch.emplace_back(record.widest_span, record.widest_frame, index.band_rows);
  std::atomic<int32_t> next_band{0};
  RunTasks(workers, workers, [&](int32_t worker) {
    for (int32_t b = next_band.fetch_add(1, std::memory_order_relaxed); b < index.bands;
         b = next_band.fetch_add(1, std::memory_order_relaxed)) {
      const int32_t first_row = b * index.band_rows;
      DrawBand(source, index, b, first_row, std::min(height, first_row + index.band_rows), target, scratch[worker]);
    }
  });
  record.clear = false;
  record.Forget();
}

TSoftwareCanvas::RowDrawing TSoftwareCanvas::DrawRows() const {
  // What the drawing keeps: the clear's row and the band lists; the record stays the canvas's.
  struct Drawer {
    std::vector<uint32_t> clear_row;
    uint32_t clear_pixel = 0;
    BandSource source;
    BandIndex index;
    int32_t height = 0;
  };
  const SoftwareCanvasRecord& record = *record_;
  auto drawer = std::make_shared<Drawer>();
  drawer->clear_pixel = OpaquePixel(record.clear_colour);
  drawer->clear_row.assign(record.clear ? Width() : 0, drawer->clear_pixel);
  drawer->source.record = &record;
  drawer->source.width = Width();
  if (record.clear) {
    drawer->source.clear_row = drawer->clear_row.data();
  } else {
    drawer->source.backdrop = target_->Pixels();
    drawer->source.backdrop_pitch = static_cast<size_t>(target_->Pitch());
  }
  drawer->index = IndexBands(record, Height(), BandRows());
  drawer->height = Height();

  RowDrawing drawing;
  drawing.draw = [drawer](int32_t first_row, int32_t end_row, uint8_t* pixels) {
    const BandIndex& index = drawer->index;
    first_row = std::max(first_row, 0);
    end_row = std::min(end_row, drawer->height);
    if (end_row <= first_row) return;
    const SoftwareCanvasRecord& record = *drawer->source.record;
    const Target target{pixels, static_cast<size_t>(drawer->source.width) * 4, first_row};
    Scratch scratch(record.widest_span, record.widest_frame, index.band_rows);
    // Each row lies in one band: the rows asked for, band by band.
    for (int32_t b = first_row / index.band_rows; b * index.band_rows < end_row; ++b) {
      const int32_t band_first = b * index.band_rows;
      DrawBand(drawer->source, index, b, std::max(first_row, band_first),
               std::min(end_row, band_first + index.band_rows), target, scratch);
    }
  };
  drawing.indexed = [drawer](const std::vector<uint32_t>& palette) -> IndexDrawer {
    if (!drawer->source.clear_row || palette.size() > kMaxIndexedColours) return nullptr;
    const PaletteIndices indices(palette);
    auto indexed = std::make_shared<IndexedRecord>();
    const size_t pixels = static_cast<size_t>(drawer->source.width) * static_cast<size_t>(drawer->height);
    if (!IndexRecord(*drawer->source.record, indices, drawer->clear_pixel, std::max<size_t>(pixels / 2, 1 << 16),
                     indexed.get()))
      return nullptr;
    return [drawer, indexed](int32_t first_row, int32_t end_row, uint8_t* pixels) {
      const BandIndex& index = drawer->index;
      first_row = std::max(first_row, 0);
      end_row = std::min(end_row, drawer->height);
      if (end_row <= first_row) return;
      const SoftwareCanvasRecord& record = *drawer->source.record;
      const Target target{pixels, static_cast<size_t>(drawer->source.width), first_row};
      Scratch scratch(record.widest_span, 1, index.band_rows);
      // As draw does, a byte a pixel.
      for (int32_t b = first_row / index.band_rows; b * index.band_rows < end_row; ++b) {
        const int32_t band_first = b * index.band_rows;
        DrawBandIndices(record, *indexed, index, drawer->source.width, b, std::max(first_row, band_first),
                        std::min(end_row, band_first + index.band_rows), target, scratch);
      }
    };
  };
  drawing.colours = [drawer](int32_t first_row, int32_t end_row, std::vector<uint32_t>& colours) {
    if (!drawer->source.clear_row) return false;  // rows that start from the pixmap's own
    return ColoursOfRows(*drawer->source.record, drawer->index, drawer->source.width, drawer->clear_pixel,
                         std::max(first_row, 0), std::min(end_row, drawer->height), colours);
  };
  return drawing;
}

}  // namespace fenx
