// The level thumbnail: the zoom 1 render made smaller, or a picture of the words alone.
#include "viewer/thumbnail.h"

#include <algorithm>
#include <vector>

#include "level/letters.h"
#include "level/tile_word.h"
#include "platform/software_canvas.h"
#include "viewer/map_view.h"
#include "viewer/view_state.h"
#include "viewer/viewer.h"

namespace fenx {
namespace {

constexpr int32_t kMapWidth = LevelColumns * TileSize;  // 2048
constexpr int32_t kMapHeight = LevelRows * TileSize;    // 1440

// The thumbnail's sides for a picture of width by height fitted into size.
void FittedSides(int32_t size, int32_t width, int32_t height, int32_t& w, int32_t& h) {
  // Both sides of the picture must be above 0, since the longer one is the divisor below. The
  // clamp keeps the longer result side within 16 to 4096.
  size = std::clamp(size, 16, 4096);
  if (width >= height) {
    w = size;
    // Rounds to the nearest pixel in 64 bits: for size 100 and a 2048 by 1440 map, (144000 + 1024)
    // / 2048 gives 70. A very flat picture still gets one row.
    h = std::max<int32_t>(1, static_cast<int32_t>((int64_t{size} * height + width / 2) / width));
  } else {
    h = size;
    w = std::max<int32_t>(1, static_cast<int32_t>((int64_t{size} * width + height / 2) / height));
  }
}

// Each pixel of the result the mean of the source pixels it covers (at least one). The source is
// read row by row, in the order it lies in memory: a whole map is 12 MB.
PixmapPtr Shrink(const TPixmap& source, int32_t w, int32_t h) {
  PixmapPtr out = CreatePixmap(w, h);
  if (!out) return nullptr;
  std::vector<int32_t> first_column(w), end_column(w);
  for (int32_t x = 0; x < w; ++x) {
    // Column x starts where column x - 1 ends, so shrinking neither skips nor repeats a source
    // column: 2048 to 100 gives 0 to 20, then 20 to 40.
    first_column[x] = static_cast<int32_t>(int64_t{x} * source.Width() / w);
    // When the result is wider than the source, a span can come out empty (2048 to 4096: column 0
    // would run 0 to 0). Holding it to one column keeps the divisor n above 0.
    end_column[x] = std::max(first_column[x] + 1, static_cast<int32_t>(int64_t{x + 1} * source.Width() / w));
  }
  // Totals for one result row, three channels per pixel, cleared before each row.
  std::vector<uint64_t> sums(size_t(w) * 3);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t y0 = static_cast<int32_t>(int64_t{y} * source.Height() / h);
    const int32_t y1 = std::max(y0 + 1, static_cast<int32_t>(int64_t{y + 1} * source.Height() / h));
    std::fill(sums.begin(), sums.end(), 0);
    for (int32_t sy = y0; sy < y1; ++sy) {
      const uint8_t* row = source.Pixels() + size_t(sy) * source.Pitch();  // R, G, B, A per pixel
      for (int32_t x = 0; x < w; ++x) {
        uint64_t r = 0, g = 0, b = 0;
        for (const uint8_t* p = row + size_t(first_column[x]) * 4; p < row + size_t(end_column[x]) * 4; p += 4) {
          r += p[0], g += p[1], b += p[2];
        }
        sums[size_t(x) * 3] += r, sums[size_t(x) * 3 + 1] += g, sums[size_t(x) * 3 + 2] += b;
      }
    }
    for (int32_t x = 0; x < w; ++x) {
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(end_column[x] - first_column[x]);
      const uint64_t r = sums[size_t(x) * 3], g = sums[size_t(x) * 3 + 1], b = sums[size_t(x) * 3 + 2];
      // Adding n / 2 rounds the mean to nearest: a sum of 5 over 2 pixels gives 3. Source alpha is
      // ignored and the result is opaque.
      out->WritePixel(x, y, 0xFF000000u | uint32_t((r + n / 2) / n) << 16 | uint32_t((g + n / 2) / n) << 8 |
                                uint32_t((b + n / 2) / n));
    }
  }
  return out;
}

uint32_t CellColour(uint16_t word) {
  if (word == 0) return ThumbnailEmptyColour;
  // Letters are object codes too, so this test has to come before the general object one.
  if (LetterIndexOf(word) >= 0) return ThumbnailLetterColour;
  if (IsObjectCode(word)) return ThumbnailObjectColour;
  if (!IsTileWord(word)) return ThumbnailOtherColour;
  // Only words 1 to 0x2FFF get here, which keeps the slot within 0 to 7.
  return ThumbnailTileColours[TileSlotOf(word)];
}

}  // namespace

PixmapPtr WordsThumbnail(const LevelGrid& words, int32_t size) {
  int32_t w = 0, h = 0;
  FittedSides(size, kMapWidth, kMapHeight, w, h);
  PixmapPtr out = CreatePixmap(w, h);
  if (!out) return nullptr;
  // Each pixel takes the cell under its centre.
  for (int32_t y = 0; y < h; ++y) {
    // (y + 0.5) * LevelRows / h in whole numbers. With h = 70 the last row gives 139 * 90 / 140 =
    // 89, so the index stays inside the grid.
    const auto row = static_cast<int32_t>((int64_t{y} * 2 + 1) * LevelRows / (int64_t{h} * 2));
    for (int32_t x = 0; x < w; ++x) {
      const auto column = static_cast<int32_t>((int64_t{x} * 2 + 1) * LevelColumns / (int64_t{w} * 2));
      out->WritePixel(x, y, CellColour(words[row * LevelColumns + column]));
    }
  }
  return out;
}

Thumbnail RenderThumbnail(const LevelGrid& words, const std::string& level_path, int32_t size,
                          const std::function<ImagePtr()>& object_sheet) {
  Thumbnail thumbnail;
  std::shared_ptr<TSoftwareCanvas> canvas = CreateSoftwareCanvas(kMapWidth, kMapHeight);
  if (canvas) {
    ViewerStart start;
    start.words = words;
    start.level_path = level_path;
    start.canvas = canvas;
    start.object_sheet = object_sheet ? object_sheet : [] { return ImagePtr(); };
    // An empty string means the viewer started; any other result falls through to the words-only
    // picture.
    if (StartViewer(start).empty()) {
      DrawWholeMap();
      int32_t w = 0, h = 0;
      FittedSides(size, kMapWidth, kMapHeight, w, h);
      thumbnail.picture = Shrink(*canvas->Pixels(), w, h);
      ResetViewerModules();
      return thumbnail;
    }
    // The viewer's state is module-wide, so it is reset after a failed start as well.
    ResetViewerModules();
  }
  thumbnail.picture = WordsThumbnail(words, size);
  thumbnail.words_only = true;
  return thumbnail;
}

}  // namespace fenx
