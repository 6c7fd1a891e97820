// What a level's words address in the tile sets and the object sheet, as the map view draws them,
// and the facts about a level that a modder asks at a glance: words per tile file, counts of each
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

#include "viewer/level.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"

namespace fenx {

// Where the picture of a word comes from, by the map view's addressing: a tile word (1 to 0x2FFF)
// names a tile set slot (word / 1536) and its frame ((word % 1536) / 32); a word from 0x3000 up
// names the object sheet's frame by its low byte; 0 names nothing.
struct WordFrame {
  enum class Source { None, TileSet, ObjectSheet };
  Source source = Source::None;
  int32_t slot = -1;  // the tile set slot, for Source::TileSet
  int32_t frame = -1;
  bool operator==(const WordFrame&) const = default;
};
WordFrame WordFrameOf(uint16_t word);

// A tile file's three header bytes, or why it cannot be had ("" when it was read). A file shorter
// than three bytes reads 0 for the missing ones, as the decoder does.
struct TileFileHeader {
  std::string file_name;  // "BACK0.FT1", as the viewer looks for it
  std::string path;       // where it was looked for, in any letter case: "levels/back0.ft1"
  bool present = false;   // the viewer could open it
  uint8_t count = 0;
  uint8_t width = 0;   // 8-pixel groups per row
  uint8_t height = 0;  // pixel rows per tile
  int64_t file_size = 0;  // the file's bytes: fewer than PlanarTileFileSize means data missing
};

// The frames of the viewer's image of a tile file: its tile count, when the decoded strip (8 * width
// by height * count pixels) holds that many whole 16 by 16 cells; otherwise 0, since the slot then
// gets no image and none of its words draws anything.
int32_t TileSetFramesOf(uint8_t count, uint8_t width, uint8_t height);

// The headers of the eight tile files beside a level (BACK0 .. SOLID3 with the level's extension,
// in any letter case as TileFilePath finds them), each read on its own: a missing file is noted,
// not fatal. Files passed over for one of the same name in other case are noted in `notes`.
std::array<TileFileHeader, TileSetCount> ReadTileFileHeaders(const std::string& level_path,
                                                             std::vector<CaseNote>* notes = nullptr);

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
