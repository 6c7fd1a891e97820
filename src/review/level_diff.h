// The changes between two levels: the cells whose words differ, in cell order, and what became of
// the letters; their text (one line a cell, then a summary) and their JSON, with the same content.
// Also the text form of one level for git's textconv: one line a cell, in cell order.
//
//   (12, 3): 0x0000 empty → 0x3037 object 55: letter F
//   1 cell changed
//   letters: F E N X → F E N (X removed at (88, 32))
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "level/level_file.h"

namespace fenx {

struct CellChange {
  int32_t cell = 0;
  uint16_t old_word = 0;
  uint16_t new_word = 0;
  bool operator==(const CellChange&) const = default;
};

struct LevelDiff {
  std::vector<CellChange> cells;  // in cell order
  // Where each letter stands on each side, in cell order: F, E, N, X.
  std::array<std::vector<int32_t>, 4> old_letters, new_letters;
  bool Same() const { return cells.empty(); }
};

LevelDiff DiffLevels(const LevelGrid& old_words, const LevelGrid& new_words);

// "(12, 3): 0x0000 empty → 0x3037 object 55: letter F"
std::string CellChangeText(const CellChange& change);
// "3 cells changed" / "no cells changed".
std::string CellCountText(const LevelDiff& diff);
// "letters: F E N X → F E N (X removed at (88, 32))"; "letters: F E N X (unchanged)"; a letter that
// stands elsewhere "(X moved from (1, 2) to (3, 4))"; "letters: none → F".
std::string LettersText(const LevelDiff& diff);
// Every changed cell's line, then the count and the letters.
std::string LevelDiffText(const LevelDiff& diff);
// The same content: {"cells_changed", "cells": [{"column","row","old","new","old_text","new_text"}],
// "letters": {"old": "FENX", "new": "FEN", "text", "removed": [...], "added": [...]}}.
nlohmann::ordered_json LevelDiffJson(const LevelDiff& diff, bool with_cells = true);

// The text form of a level for git: LevelCells lines "(12, 3) 0x3037 object 55: letter F".
std::string LevelCellsText(const LevelGrid& words);

}  // namespace fenx
