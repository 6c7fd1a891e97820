// The frame a diff's picture draws around each changed cell: a line of alternating black and white
// pixels inside the cell's edge, so that it shows on any tile, one pixel wide at zoom 1 and Z at
// zoom Z (blocks of Z by Z pixels alternating). Every pixel outside the changed cells is left alone.
#pragma once

#include <cstdint>
#include <vector>

namespace fenx {

class ChangedCellsFrame {
 public:
  // For a picture width by height pixels of the level at zoom whose top-left corner is the corner
  // of cell (origin_column, origin_row): (0, 0) for the whole map, the scroll position for a view.
  ChangedCellsFrame(const std::vector<int32_t>& cells, int32_t zoom, int32_t origin_column, int32_t origin_row,
                    int32_t width, int32_t height);

  // Draws the frames into rows [first_row, end_row) of the picture, held in pixels as RGBA rows of
  // width * 4 bytes starting with first_row. Safe to call from several threads at once.
  void Apply(int32_t first_row, int32_t end_row, uint8_t* pixels) const;

 private:
  int32_t zoom_, origin_column_, origin_row_, width_, height_;
  std::vector<std::vector<int32_t>> columns_by_row_;  // the changed cells' columns, per level row
};

}  // namespace fenx
