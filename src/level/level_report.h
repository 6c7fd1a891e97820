// The facts about a level that a modder asks at a glance: words per tile file, counts of each
// object number, where the letters stand, words whose frame the images lack.
//
// Usage:
//   std::array<TileFileHeader, TileSetCount> headers = ReadTileFileHeaders("levels/L1.FT1");
//   LevelReport report = MakeLevelReport(words, headers);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/letters.h"
#include "level/level_file.h"
#include "level/tile_files.h"
#include "level/tile_word.h"

namespace fenx {

// A frame that level words address and their image lacks, with the cells that hold such words.
struct LackingFrame {
  WordFrame frame;
  int32_t frames = 0;            // the frames that image has
  int32_t cells = 0;             // how many cells hold a word addressing the frame
  int32_t first_cell = 0;        // the first of them, by cell index
  std::vector<uint16_t> words;   // the distinct words, ascending
};

// Cell positions for reports: column and row of a cell index.
struct CellPosition {
  int32_t column = 0;
  int32_t row = 0;
  bool operator==(const CellPosition&) const = default;
};
inline CellPosition PositionOf(int32_t cell) { return {cell % LevelColumns, cell / LevelColumns}; }

struct LevelReport {
  std::array<TileFileHeader, TileSetCount> tile_files;
  std::array<int32_t, TileSetCount> tile_words{};  // tile words (1 to 0x2FFF) per slot
  std::array<int32_t, 256> object_counts{};        // object codes (0x3000 to 0x30FF) per number
  int32_t empty_cells = 0;                         // words 0
  int32_t other_words = 0;                         // words from 0x3100 up (drawn like objects)
  // Where each letter's object code stands, in cell order: F, E, N, X.
  std::array<std::vector<CellPosition>, 4> letters;
  // Frames that words address and their image lacks: tile slots in order, then the object sheet,
  // each by frame. Frames of a tile file that is missing are not listed: the viewer does not start
  // without the file, and what it holds is unknown; the file's own entry says it is missing.
  std::vector<LackingFrame> lacking;
  LetterCheck letter_check;
};

// The report on the words as stored (LevelWords order), for the tile files' headers and an object
// sheet of ObjectSheetFrames frames.
LevelReport MakeLevelReport(const LevelGrid& words, const std::array<TileFileHeader, TileSetCount>& tile_files);

}  // namespace fenx
