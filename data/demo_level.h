// The demo level set: the level DEMO.FT1 (a sky with mountains and floating platforms, a castle of
// six floors with a gallery of every object, caves with a pond and a lava lake, and waterworks) and
// its eight tile files, all the project's own artwork.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "level/level_file.h"

namespace fenx::art {

inline constexpr const char* kDemoLevelName = "DEMO.FT1";

// The level's words. Every object stands on the background painted around it, as the fill table
// gives it, except a few cells kept on purpose to show what the table does with neighbouring
// objects; building throws std::logic_error when the map breaks that rule elsewhere.
LevelGrid BuildDemoLevel();

// Cells where the demo shows the fill table at work: a run of left fills, a column of above
// fills, right and below fills whose neighbour is an object, and an object in column 0.
struct FillDemoCell {
  int column, row;
};
std::vector<FillDemoCell> FillDemoCells();

// The nine files of the set, by file name: DEMO.FT1, then BACK0.FT1 .. BACK3.FT1 and SOLID0.FT1 ..
// SOLID3.FT1 (header count = the set's tiles, width 2, height 16).
std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoLevelFiles();

}  // namespace fenx::art
