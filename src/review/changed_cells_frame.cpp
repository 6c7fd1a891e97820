// The frame around changed cells, drawn into a picture's rows.
#include "review/changed_cells_frame.h"

#include <algorithm>
#include <cstring>

#include "level/level_file.h"

namespace fenx {

// Sorts the changed cells into one list of columns per level row when it is built, so that Apply
// can turn any band of picture rows into level rows and draw borders just for the cells listed
// there. Cell numbers outside the level are dropped at that point. Apply writes to the caller's
// buffer and leaves the members as they are.
ChangedCellsFrame::ChangedCellsFrame(const std::vector<int32_t>& cells, int32_t zoom, int32_t origin_column,
                                     int32_t origin_row, int32_t width, int32_t height)
    : zoom_(std::max(zoom, 1)), origin_column_(origin_column), origin_row_(origin_row), width_(width), height_(height),
      columns_by_row_(LevelRows) {
  for (int32_t cell : cells) {
    if (cell >= 0 && cell < LevelCells) columns_by_row_[cell / LevelColumns].push_back(cell % LevelColumns);
  }
}

void ChangedCellsFrame::Apply(int32_t first_row, int32_t end_row, uint8_t* pixels) const {
  const int32_t cell_pixels = TileSize * zoom_;
  auto paint = [&](uint8_t* row, int32_t y, int32_t x_begin, int32_t x_end) {
    x_begin = std::max(x_begin, 0);
    x_end = std::min(x_end, width_);
    for (int32_t x = x_begin; x < x_end; ++x) {
      // The pattern follows picture coordinates, not the cell, so frames of neighbouring cells
      // line up. At zoom 2, pixel (2, 0) gives 1 + 0, odd and white; pixel (2, 2) gives 1 + 1,
      // even and black.
      const uint8_t value = ((x / zoom_ + y / zoom_) & 1) ? 0xFF : 0x00;
      uint8_t* pixel = row + static_cast<size_t>(x) * 4;
      pixel[0] = pixel[1] = pixel[2] = value;
      pixel[3] = 0xFF;
    }
  };
  for (int32_t y = std::max(first_row, 0); y < std::min(end_row, height_); ++y) {
    // In 64 bits: an origin from outside may lie anywhere.
    const int64_t level_row = int64_t{origin_row_} + y / cell_pixels;
    if (level_row < 0 || level_row >= LevelRows) continue;
    const std::vector<int32_t>& columns = columns_by_row_[level_row];
    if (columns.empty()) continue;
    const int32_t inside = y % cell_pixels;
    const bool edge_row = inside < zoom_ || inside >= cell_pixels - zoom_;
    uint8_t* row = pixels + static_cast<size_t>(y - first_row) * width_ * 4;
    for (int32_t column : columns) {
      const int64_t far_left = (int64_t{column} - origin_column_) * cell_pixels;
      // Tested in 64 bits before the narrowing below: what passes lies within one cell's width of
      // the picture, and paint clips the rest.
      if (far_left >= width_ || far_left + cell_pixels <= 0) continue;
      const auto left = static_cast<int32_t>(far_left);
      if (edge_row) {
        paint(row, y, left, left + cell_pixels);
      } else {
        paint(row, y, left, left + zoom_);
        paint(row, y, left + cell_pixels - zoom_, left + cell_pixels);
      }
    }
  }
}

}  // namespace fenx
