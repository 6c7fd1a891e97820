// The level's two layers: the background fill table, and the split of the words into the
// background (what lies under each cell) and the objects.
//
// An object cell stores only its code; the tile under it is copied from a neighbour, which one
// being fixed per object number by the background fill table.
#pragma once

#include <cstdint>

#include "level/level_file.h"

namespace fenx {

// Where an object cell's background comes from.
enum class BackgroundFill { Left, Above, Right, Below, Empty };

// The background fill table, looked up by object number (the object code's low byte).
BackgroundFill BackgroundFillOf(uint8_t object_number);

// Builds the two layers from the words: cells in ascending order, each fill reading the background
// as changed so far, so a left or above fill copies the value already filled in there, and a right
// or below fill copies a neighbouring object's raw code. Neighbours follow the flat cell index
// (left of column 0 is column 127 of the row above). A neighbour outside the grid gives 0, the
// empty cell: left of cell 0, above row 0, right of cell 11519, below row 89. The objects layer
// holds the object codes and 0 in every other cell.
void SplitLevelLayers(const LevelGrid& words, LevelGrid& background, LevelGrid& objects);

}  // namespace fenx
