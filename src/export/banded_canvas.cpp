// The banded canvas: what is drawn, kept as a record, then drawn band by band.
//
// The record: the colour of the last clear (a clear makes everything before it pointless, so it
// can only come first), then the shapes drawn since, in order, each with the pixels it covers and
// its brush: the image, scale and colour that many shapes share (a map's cells are drawn from a few
// images at one scale). The record keeps the brushes' pixmaps alive.
//
// Drawing rows: the rows are cut into bands, and each shape is listed under every band its rows
// reach (a counting sort, which keeps the shapes' order within a band), once, when the drawer is
// made. Rows asked for are drawn band by band: the clear, then the band's shapes, each clipped to
// the rows asked for, by the rasteriser. A pixel lies in one band only, so it gets exactly the value
// of drawing the shapes one by one, whatever the bands and whichever rows are asked for together.
#include "export/banded_canvas.h"

#include <algorithm>
#include <vector>

#include "platform/pixel_rule.h"
#include "platform/rasteriser.h"

namespace fenx {
namespace {

// A canvas of fewer pixels (a window's frame) is one band. A larger one (a whole map at zoom 4 is
// 47 million) is cut into bands of about kBandPixels, so that rows asked for look only at the
// shapes near them.
constexpr int64_t kOneBandPixels = int64_t{1} << 20;
constexpr int64_t kBandPixels = int64_t{1} << 16;

// Shapes are kept in blocks, so that a growing record never copies them.
constexpr int kBlockShift = 12;
constexpr size_t kBlockShapes = size_t{1} << kBlockShift;

// How many of the most recent brushes a new shape's is looked for among: a map alternates between
// a few images, so this finds nearly all, and a miss only adds one twice.
constexpr size_t kRecentBrushes = 8;

struct Recorded {
  uint32_t brush = 0;
  RasterShape shape;
};

}  // namespace

struct BandedRecord {
  Rgb clear_colour{0, 0, 0};
  std::vector<RasterBrush> brushes;
  std::vector<std::unique_ptr<Recorded[]>> blocks;
  size_t count = 0;
  // The largest sizes among the shapes, for the rasterisers' buffers.
  int32_t widest_span = 1;
  int32_t widest_frame = 1;

  const Recorded& At(size_t i) const { return blocks[i >> kBlockShift][i & (kBlockShapes - 1)]; }

  // Everything but the clear forgotten; the blocks are kept for the next shapes.
  void Forget() {
    brushes.clear();
    count = 0;
    widest_span = widest_frame = 1;
  }

  // The brush's number, a recent one's when it is the same (its pixmap compared by address, so
  // that no reference is taken for a shape whose brush is already there).
  uint32_t BrushFor(const RasterBrush& brush, const PixmapPtr& source) {
    const size_t recent = std::min(brushes.size(), kRecentBrushes);
    for (size_t i = brushes.size(); i > brushes.size() - recent; --i)
      if (brushes[i - 1].source.get() == source.get() && brushes[i - 1].SameAs(brush))
        return static_cast<uint32_t>(i - 1);
    brushes.push_back(brush);
    brushes.back().source = source;
    return static_cast<uint32_t>(brushes.size() - 1);
  }

  void Add(uint32_t brush, const RasterShape& shape, int32_t frame_width) {
    if (count == blocks.size() * kBlockShapes) blocks.push_back(std::make_unique<Recorded[]>(kBlockShapes));
    blocks[count >> kBlockShift][count & (kBlockShapes - 1)] = Recorded{brush, shape};
    ++count;
    widest_span = std::max(widest_span, shape.across.Size());
    widest_frame = std::max(widest_frame, frame_width);
  }
};

namespace {

// The record's shapes listed under the bands of band_rows rows that they reach, in the record's
// order: those of band b are listed[start[b]] to listed[start[b + 1] - 1].
struct BandIndex {
  int32_t band_rows = 1;
  int32_t bands = 1;
  std::vector<size_t> start;
  std::vector<uint32_t> listed;
};

BandIndex IndexBands(const BandedRecord& record, int32_t height, int32_t band_rows) {
  BandIndex index;
  index.band_rows = std::clamp(band_rows, 1, height);
  index.bands = (height + index.band_rows - 1) / index.band_rows;
  index.start.assign(static_cast<size_t>(index.bands) + 1, 0);
  const auto each_band = [&](const PixelSpan& down, auto&& take) {
    for (int32_t b = down.begin / index.band_rows; b <= (down.end - 1) / index.band_rows; ++b) take(b);
  };
  for (size_t i = 0; i < record.count; ++i) each_band(record.At(i).shape.down, [&](int32_t b) { ++index.start[b + 1]; });
  for (int32_t b = 0; b < index.bands; ++b) index.start[b + 1] += index.start[b];
  index.listed.resize(index.start[index.bands]);
  std::vector<size_t> filled(index.start.begin(), index.start.end() - 1);
  for (size_t i = 0; i < record.count; ++i)
    each_band(record.At(i).shape.down, [&](int32_t b) { index.listed[filled[b]++] = static_cast<uint32_t>(i); });
  return index;
}

// What a row drawer keeps: the band lists and the clear's row; the record stays the canvas's.
struct Drawing {
  const BandedRecord* record = nullptr;
  int32_t width = 0, height = 0;
  BandIndex index;
  std::vector<uint32_t> clear_row;

  // Rows `down` of band b: the clear, then the band's shapes in their order, each clipped to them.
  void DrawBand(int32_t b, PixelSpan down, const RasterTarget& target, TRasteriser& rasteriser) const {
    FillRows(target, down, PixelSpan{0, width}, clear_row.data());
    for (size_t i = index.start[b]; i < index.start[b + 1]; ++i) {
      const Recorded& shape = record->At(index.listed[i]);
      const PixelSpan rows{std::max(shape.shape.down.begin, down.begin), std::min(shape.shape.down.end, down.end)};
      if (!rows.Empty()) rasteriser.Draw(target, record->brushes[shape.brush], shape.shape, rows);
    }
  }
};

}  // namespace

TBandedCanvas::TBandedCanvas(int32_t width, int32_t height)
    : width_(width), height_(height), record_(std::make_unique<BandedRecord>()) {}

TBandedCanvas::~TBandedCanvas() = default;

std::shared_ptr<TBandedCanvas> CreateBandedCanvas(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > kMaxCanvasSide || height > kMaxCanvasSide) return nullptr;
  return std::make_shared<TBandedCanvas>(width, height);
}

void TBandedCanvas::SetBandRows(int32_t band_rows) { band_rows_ = std::max(band_rows, 0); }

int32_t TBandedCanvas::BandRows() const {
  if (band_rows_ > 0) return band_rows_;
  if (int64_t{width_} * height_ < kOneBandPixels) return height_;
  return static_cast<int32_t>(std::clamp<int64_t>(kBandPixels / width_, 1, height_));
}

void TBandedCanvas::Clear(Rgb colour) {
  record_->Forget();  // everything before is covered
  record_->clear_colour = colour;
}

void TBandedCanvas::DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) {
  RasterBrush brush;
  RasterShape shape;
  if (!FrameShape(image, frame, x, y, sx, sy, colour, width_, height_, &brush, &shape)) return;
  record_->Add(record_->BrushFor(brush, image.pixels), shape, image.cell_width);
}

void TBandedCanvas::FillRect(float x, float y, float w, float h, Rgb colour) {
  RasterShape shape;
  if (!RectShape(x, y, w, h, width_, height_, &shape)) return;
  RasterBrush brush;
  brush.colour = colour;
  record_->Add(record_->BrushFor(brush, nullptr), shape, 0);
}

RowDrawer TBandedCanvas::Rows() const {
  auto drawing = std::make_shared<Drawing>();
  drawing->record = record_.get();
  drawing->width = width_;
  drawing->height = height_;
  drawing->index = IndexBands(*record_, height_, BandRows());
  drawing->clear_row.assign(width_, OpaquePixel(record_->clear_colour));
  return [drawing](int32_t first_row, int32_t end_row, uint8_t* pixels) {
    const PixelSpan rows{std::max(first_row, 0), std::min(end_row, drawing->height)};
    if (rows.Empty()) return;
    const BandIndex& index = drawing->index;
    const BandedRecord& record = *drawing->record;
    const RasterTarget target{pixels, static_cast<size_t>(drawing->width) * 4, rows.begin};
    TRasteriser rasteriser;
    rasteriser.Reserve(record.widest_span, record.widest_frame, std::min(index.band_rows, rows.Size()));
    // Each row lies in one band: the rows asked for, band by band.
    for (int32_t b = rows.begin / index.band_rows; b * index.band_rows < rows.end; ++b) {
      const int32_t band_first = b * index.band_rows;
      drawing->DrawBand(b, PixelSpan{std::max(rows.begin, band_first), std::min(rows.end, band_first + index.band_rows)},
                        target, rasteriser);
    }
  };
}

}  // namespace fenx
