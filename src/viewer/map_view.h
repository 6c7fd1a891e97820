// The map view: the zoom (virtual resolution, visible cells, scroll limits) and the drawing of the
// two level layers, cell by cell, through the virtual-resolution drawing module.
//
// A cell is TileSize (16) virtual pixels at every zoom; at zoom z the virtual resolution is the
// window size divided by z, so a virtual pixel covers z by z window pixels (640 / 213 across at 3).
//
// What a cell shows, its background first, then its object:
//   background 0x3000 and up   the object sheet's frame (low byte), or its number as text without a
//                              sheet; the number toggle plays no part here
//   background 1 .. 0x2FFF     TileSets[TileSlotOf(word)], frame TileFrameOf(word) (level/tile_word.h)
//   object 0x3000 and up       the number as text when ShowObjectNumbers is set or there is no
//                              sheet, else the sheet's frame
// A word that names what is not there draws nothing: a tile slot without image, a tile frame
// beyond its set's count, an object number of 96 or more (the sheet has frames 0 to 95). The
// drawing layer skips null images and missing frames, so such level data is shown as gaps.
#pragma once

#include <cstdint>

namespace fenx {

// Sets the virtual resolution for zoom z (1 to 4) and derives VisibleColumns, VisibleRows,
// MaxScrollColumn and MaxScrollRow; the scroll position is left alone (see ClampScroll). Any
// other z is ignored and changes nothing, so 0 never divides. Needs the open window (or canvas).
void SetZoom(uint8_t z);

// The main loop's clamp: negative scroll values become 0, then values above the limits of the zoom
// in force become the limits.
void ClampScroll();

// Draws the cells of columns first_column .. first_column + columns - 1 and rows first_row ..
// first_row + rows - 1, row by row from the top, left to right, each cell completely (background,
// then object) before the next; cell (first_column, first_row) lands at virtual (0, 0). Cells outside
// the level grid are skipped. Draws into the current canvas without clearing or presenting: the
// headless renderer uses it for a view and for the whole map (0, 0, 128, 90).
void DrawMapCells(int32_t first_column, int32_t first_row, int32_t columns, int32_t rows);
// The cells of the current view: DrawMapCells(ScrollColumn, ScrollRow, VisibleColumns, VisibleRows).
void DrawVisibleCells();
// One complete frame: clears to the clear colour, draws the visible cells, presents with the paced flip.
void DrawMap();
// The whole grid on the current canvas: a virtual resolution of 2048 by 1440 (the grid's size, so
// that a canvas Z times that size shows it at zoom Z), cleared to the clear colour, every cell
// drawn; nothing is presented. The headless renderer's picture of a level.
void DrawWholeMap();

}  // namespace fenx
