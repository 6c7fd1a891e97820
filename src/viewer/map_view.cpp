// The map view: SetZoom, the scroll clamp and the drawing of the level's cells.
#include "viewer/map_view.h"

#include <algorithm>
#include <string>

#include "platform/graphics.h"
#include "vdraw/virtual_draw.h"
#include "viewer/level.h"
#include "viewer/view_state.h"

namespace fenx {
namespace {

// Cells across (or down) that a window side of `pixels` shows at zoom z, a partly visible last
// one included.
int32_t VisibleCells(int32_t pixels, int32_t z) {
  int32_t cells = pixels / (TileSize * z);
  if (cells * TileSize * z < pixels) ++cells;
  return cells;
}

// Object numbers are written in decimal, without leading zeros or sign. A three-digit number reaches
// into the next cell, whose tile, drawn later, paints over it (kept: docs/faithful.md).
void DrawObjectNumber(uint16_t word, float x, float y) {
  DrawVirtualText(std::to_string(ObjectNumberOf(word)), x, y, kOutlineNone, 0);
}

void DrawCell(int32_t index, float x, float y) {
  const ViewerState& view = Viewer();
  const uint16_t background = BackgroundLayer[index];
  if (background >= FirstObjectCode) {
    // Object codes (and every word above them) left in the background by a fill; words from
    // 0x3100 up are drawn like objects too (kept: docs/faithful.md).
    if (view.ObjectSheet) {
      DrawVirtualImage(view.ObjectSheet, x, y, ObjectNumberOf(background));
    } else {
      DrawObjectNumber(background, x, y);
    }
  } else if (background != 0) {
    DrawVirtualImage(view.TileSets[TileSlotOf(background)], x, y, TileFrameOf(background));
  }
  const uint16_t object = ObjectLayer[index];
  if (object >= FirstObjectCode) {
    if (view.ShowObjectNumbers || !view.ObjectSheet) {
      DrawObjectNumber(object, x, y);
    } else {
      DrawVirtualImage(view.ObjectSheet, x, y, ObjectNumberOf(object));
    }
  }
}

}  // namespace

void SetZoom(uint8_t z) {
  if (z < 1 || z > 4) return;
  ViewerState& view = Viewer();
  SetVirtualResolution(ScreenWidth / z, ScreenHeight / z);
  view.VisibleColumns = VisibleCells(ScreenWidth, z);
  view.VisibleRows = VisibleCells(ScreenHeight, z);
  view.MaxScrollRow = std::max(LevelRows - view.VisibleRows, 0);
  view.MaxScrollColumn = std::max(LevelColumns - view.VisibleColumns, 0);
}

void ClampScroll() {
  ViewerState& view = Viewer();
  if (view.ScrollColumn < 0) view.ScrollColumn = 0;
  if (view.ScrollRow < 0) view.ScrollRow = 0;
  if (view.ScrollColumn > view.MaxScrollColumn) view.ScrollColumn = view.MaxScrollColumn;
  if (view.ScrollRow > view.MaxScrollRow) view.ScrollRow = view.MaxScrollRow;
}

void DrawMapCells(int32_t first_column, int32_t first_row, int32_t columns, int32_t rows) {
  // Work in 64 bits so that no range given from outside can overflow; only cells of the grid draw.
  const int64_t row_begin = std::max<int64_t>(first_row, 0);
  const int64_t row_end = std::min<int64_t>(int64_t{first_row} + std::max(rows, 0), LevelRows);
  const int64_t column_begin = std::max<int64_t>(first_column, 0);
  const int64_t column_end = std::min<int64_t>(int64_t{first_column} + std::max(columns, 0), LevelColumns);
  for (int64_t r = row_begin; r < row_end; ++r) {
    for (int64_t c = column_begin; c < column_end; ++c) {
      const auto x = static_cast<float>((c - first_column) * TileSize);
      const auto y = static_cast<float>((r - first_row) * TileSize);
      DrawCell(static_cast<int32_t>(r * LevelColumns + c), x, y);
    }
  }
}

void DrawVisibleCells() {
  const ViewerState& view = Viewer();
  DrawMapCells(view.ScrollColumn, view.ScrollRow, view.VisibleColumns, view.VisibleRows);
}

void DrawMap() {
  ClearScreen();
  DrawVisibleCells();
  Flip();
}

void DrawWholeMap() {
  SetVirtualResolution(LevelColumns * TileSize, LevelRows * TileSize);
  ClearScreen();
  DrawMapCells(0, 0, LevelColumns, LevelRows);
}

}  // namespace fenx
