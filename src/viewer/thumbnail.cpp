// The level thumbnail: the zoom 1 render made smaller, or a picture of the words alone.
#include "viewer/thumbnail.h"

#include <algorithm>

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
  size = std::clamp(size, 16, 4096);
  if (width >= height) {
    w = size;
    h = std::max<int32_t>(1, static_cast<int32_t>((int64_t{size} * height + width / 2) / width));
  } else {
    h = size;
    w = std::max<int32_t>(1, static_cast<int32_t>((int64_t{size} * width + height / 2) / height));
  }
}

// Each pixel of the result the mean of the source pixels it covers (at least one).
PixmapPtr Shrink(const TPixmap& source, int32_t w, int32_t h) {
  PixmapPtr out = CreatePixmap(w, h);
  if (!out) return nullptr;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t y0 = static_cast<int32_t>(int64_t{y} * source.Height() / h);
    const int32_t y1 = std::max(y0 + 1, static_cast<int32_t>(int64_t{y + 1} * source.Height() / h));
    for (int32_t x = 0; x < w; ++x) {
      const int32_t x0 = static_cast<int32_t>(int64_t{x} * source.Width() / w);
      const int32_t x1 = std::max(x0 + 1, static_cast<int32_t>(int64_t{x + 1} * source.Width() / w));
      uint64_t r = 0, g = 0, b = 0;
      for (int32_t sy = y0; sy < y1; ++sy) {
        for (int32_t sx = x0; sx < x1; ++sx) {
          const uint32_t argb = source.ReadPixel(sx, sy);
          r += (argb >> 16) & 0xFF, g += (argb >> 8) & 0xFF, b += argb & 0xFF;
        }
      }
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      out->WritePixel(x, y, 0xFF000000u | uint32_t((r + n / 2) / n) << 16 | uint32_t((g + n / 2) / n) << 8 |
                                uint32_t((b + n / 2) / n));
    }
  }
  return out;
}

uint32_t CellColour(uint16_t word) {
  if (word == 0) return ThumbnailEmptyColour;
  if (LetterIndexOf(word) >= 0) return ThumbnailLetterColour;
  if (IsObjectCode(word)) return ThumbnailObjectColour;
  if (!IsTileWord(word)) return ThumbnailOtherColour;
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
    if (StartViewer(start).empty()) {
      DrawWholeMap();
      int32_t w = 0, h = 0;
      FittedSides(size, kMapWidth, kMapHeight, w, h);
      thumbnail.picture = Shrink(*canvas->Pixels(), w, h);
      ResetViewerModules();
      return thumbnail;
    }
    ResetViewerModules();
  }
  thumbnail.picture = WordsThumbnail(words, size);
  thumbnail.words_only = true;
  return thumbnail;
}

}  // namespace fenx
