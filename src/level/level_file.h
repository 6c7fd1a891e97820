// The level grid and its file: the grid's and a cell's sizes, the tile files' slots and the object
// sheet's frames, and the file's bytes to words and back.
//
// A level file is exactly LevelFileSize bytes: LevelCells unsigned 16-bit little-endian words (low
// byte first), no header. Word k, at byte 2 * k, belongs to row k / 128, column k % 128.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/stream.h"

namespace fenx {

inline constexpr int LevelColumns = 128;
inline constexpr int LevelRows = 90;
inline constexpr int LevelCells = LevelColumns * LevelRows;  // 11520
inline constexpr int LevelFileSize = LevelCells * 2;          // 23040 bytes

// A cell's size in pixels of the level's pictures (and virtual pixels of the viewer, at every zoom).
inline constexpr int32_t TileSize = 16;
// Tile set slots: 0 to 3 from BACK0 to BACK3, 4 to 7 from SOLID0 to SOLID3.
inline constexpr int32_t TileSetCount = 8;
// Frames of the object sheet: frame n shows object number n.
inline constexpr int32_t ObjectSheetFrames = 96;

// One word per cell, indexed by cell index row * LevelColumns + column.
using LevelGrid = std::array<uint16_t, LevelCells>;

constexpr int32_t CellIndexOf(int32_t column, int32_t row) { return row * LevelColumns + column; }

// The level file's bytes of the words: LevelFileSize bytes, each word low byte first.
std::vector<uint8_t> LevelBytesFromWords(const LevelGrid& words);
// The words of a level file's bytes. Words beyond the end of the bytes read as 0; bytes past
// LevelFileSize are not read.
LevelGrid LevelWordsFromBytes(std::span<const uint8_t> bytes);

// Reads LevelCells words, in file order, from the stream's current position. Words beyond the end
// of the data read as 0. Returns false when the stream did not hold all LevelFileSize bytes.
bool ReadLevelWords(TStream& stream, LevelGrid& words);

}  // namespace fenx
