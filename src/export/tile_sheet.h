// A tile sheet: tiles laid out in columns, row by row, as paint programs and Tiled's Tilesets panel
// show them well, and the "no tile" pattern that fills the cells past the last tile.
//
// Usage:
//   PixmapPtr sheet = LayOutCells(*strip, 16, 16, /*from_columns=*/1, count, /*columns=*/8);
//   // cell k of the strip is now at (k % 8, k / 8); cells count .. rows * 8 - 1 show the pattern
//   PixmapPtr strip = LayOutCells(*sheet, 16, 16, 8, count, 1);   // and back
#pragma once

#include <cstdint>

#include "platform/pixmap.h"

namespace fenx {

// How many tiles across a sheet lays out when nobody says: Tiled's Tilesets panel shows 8 cells of
// 16 pixels at zoom 1 without scrolling sideways.
inline constexpr int32_t DefaultSheetColumns = 8;

// The columns a sheet of `count` tiles gets when `columns` are asked for: no more than the tiles
// (a short file is no row of patterns), at least 1.
int32_t SheetColumnsFor(int32_t count, int32_t columns);

// The rows of a sheet of `count` tiles in `columns` columns (0 for no tiles).
int32_t SheetRowsFor(int32_t count, int32_t columns);

// Cells of cell_width by cell_height: cell k of `source`, laid out from_columns across, goes to
// (k % columns, k / columns) of a new picture of `columns` across and SheetRowsFor(count, columns)
// rows; the cells of the last row past `count` get the "no tile" pattern. Null when the source
// lacks one of the cells, a size is not positive, or the picture cannot be made.
PixmapPtr LayOutCells(const TPixmap& source, int32_t cell_width, int32_t cell_height, int32_t from_columns,
                      int32_t count, int32_t columns);

// The "no tile" pattern's pixel (x, y) of a cell of width by height: a grey checkerboard of 4-pixel
// squares crossed by a red X corner to corner, opaque, in colours of the EGA palette.
uint32_t NoTilePixel(int32_t x, int32_t y, int32_t width, int32_t height);
// Draws the pattern into the cell of width by height at (left, top).
void DrawNoTile(TPixmap& picture, int32_t left, int32_t top, int32_t width, int32_t height);
// Whether that cell shows exactly the pattern (alpha included).
bool ShowsNoTile(const TPixmap& picture, int32_t left, int32_t top, int32_t width, int32_t height);

}  // namespace fenx
