// Tile sheets: cells laid out in columns, and the "no tile" pattern.
#include "export/tile_sheet.h"

#include <algorithm>

namespace fenx {
namespace {

inline constexpr uint32_t kNoTileDark = 0xFF555555;   // EGA dark grey
inline constexpr uint32_t kNoTileLight = 0xFFAAAAAA;  // EGA light grey
inline constexpr uint32_t kNoTileCross = 0xFFFF5555;  // EGA light red
inline constexpr int32_t kNoTileSquare = 4;

}  // namespace

// The cap by count comes first and the floor of 1 last, so a count of zero or below still gives
// one column; 3 tiles with 8 asked for give 3.
int32_t SheetColumnsFor(int32_t count, int32_t columns) { return std::max(1, std::min(count, columns)); }

int32_t SheetRowsFor(int32_t count, int32_t columns) {
  // Rounds up, so a partly filled last row counts: 17 tiles in 8 columns give 24 / 8 = 3. The test
  // comes first because zero columns would divide by zero.
  return count <= 0 || columns <= 0 ? 0 : (count + columns - 1) / columns;
}

uint32_t NoTilePixel(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The X: the pixels of each row nearest the two diagonals, so that any cell shape gets one.
  const int64_t along = int64_t{y} * width / std::max(1, height);
  // Row y marks one column and its mirror image: in a cell 16 wide and 8 high, row 3 gives along =
  // 6, so columns 6 and 9 are red.
  if (x == along || width - 1 - x == along) return kNoTileCross;
  return ((x / kNoTileSquare) + (y / kNoTileSquare)) % 2 == 0 ? kNoTileDark : kNoTileLight;
}

void DrawNoTile(TPixmap& picture, int32_t left, int32_t top, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) picture.WritePixel(left + x, top + y, NoTilePixel(x, y, width, height));
  }
}

bool ShowsNoTile(const TPixmap& picture, int32_t left, int32_t top, int32_t width, int32_t height) {
  // Checked before the first read, so a cell that sticks out of the picture counts as not showing
  // the pattern.
  if (left < 0 || top < 0 || left + width > picture.Width() || top + height > picture.Height()) return false;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (picture.ReadPixel(left + x, top + y) != NoTilePixel(x, y, width, height)) return false;
    }
  }
  return true;
}

PixmapPtr LayOutCells(const TPixmap& source, int32_t cell_width, int32_t cell_height, int32_t from_columns,
                      int32_t count, int32_t columns) {
  if (cell_width <= 0 || cell_height <= 0 || from_columns <= 0 || columns <= 0 || count < 0) return nullptr;
  const int64_t source_rows = SheetRowsFor(count, from_columns);
  // The last source row must be there at full height even when count fills only part of it.
  if (int64_t{from_columns} * cell_width > source.Width() || source_rows * cell_height > source.Height()) return nullptr;
  const int32_t rows = SheetRowsFor(count, columns);
  // The pixels start out undefined, so the loop below has to write each cell of the grid,
  // including those past count.
  PixmapPtr sheet = CreateUninitialisedPixmap(int64_t{columns} * cell_width, int64_t{rows} * cell_height);
  if (!sheet) return nullptr;
  for (int32_t k = 0; k < rows * columns; ++k) {
    const int32_t left = k % columns * cell_width, top = k / columns * cell_height;
    if (k >= count) {
      DrawNoTile(*sheet, left, top, cell_width, cell_height);
      continue;
    }
    // The same k is split by the source's own column count: with 16-pixel cells, cell 10 of a
    // one-column strip is read from (0, 160) and lands at (32, 16) in 8 columns.
    const int32_t from_left = k % from_columns * cell_width, from_top = k / from_columns * cell_height;
    for (int32_t y = 0; y < cell_height; ++y) {
      for (int32_t x = 0; x < cell_width; ++x) sheet->WritePixel(left + x, top + y, source.ReadPixel(from_left + x, from_top + y));
    }
  }
  return sheet;
}

}  // namespace fenx
