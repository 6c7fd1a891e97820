// The level file and its two layers: the grid constants, the viewer's level state (LevelWords,
// BackgroundLayer, ObjectLayer), reading the words, splitting them by the background fill table,
// and the scan for the four letters F, E, N and X.
//
// A level file is exactly LevelFileSize bytes: LevelCells unsigned 16-bit little-endian words,
// no header. Word k belongs to row k / 128, column k % 128. What a word means:
//   0x0000            empty cell
//   0x0001 .. 0x2FFF  a tile (slot = word / 1536, frame = (word % 1536) / 32)
//   0x3000 .. 0x30FF  an object code; the low byte is the object number
//   0x3100 .. 0xFFFF  no object code: kept in the background like a tile word
// An object cell stores only its code; the tile under it is copied from a neighbour, which one
// being fixed per object number by the background fill table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/stream.h"

namespace fenx {

inline constexpr int LevelColumns = 128;
inline constexpr int LevelRows = 90;
inline constexpr int LevelCells = LevelColumns * LevelRows;  // 11520
inline constexpr int LevelFileSize = LevelCells * 2;          // 23040 bytes

// One word per cell, indexed by cell index row * LevelColumns + column.
using LevelGrid = std::array<uint16_t, LevelCells>;

// The viewer's level state, kept from start-up to the end of the process.
extern constinit LevelGrid LevelWords;       // the words as stored in the file
extern constinit LevelGrid BackgroundLayer;  // LevelWords, each object cell given its fill value
extern constinit LevelGrid ObjectLayer;      // the object codes; 0 in every other cell

// Sets all three grids back to 0 (start-up, and tests).
void ResetLevelState();

// True for the words 0x3000 to 0x30FF, whose low byte is an object number.
constexpr bool IsObjectCode(uint16_t word) { return (word & 0xFF00) == 0x3000; }

// Where an object cell's background comes from.
enum class BackgroundFill { Left, Above, Right, Below, Empty };

// The background fill table, looked up by object number (the object code's low byte).
BackgroundFill BackgroundFillOf(uint8_t objectNumber);

// Reads LevelCells words, in file order, from the stream's current position. Words beyond the end
// of the data read as 0. Returns false when the stream did not hold all LevelFileSize bytes.
bool ReadLevelWords(TStream& stream, LevelGrid& words);
// The same into LevelWords.
bool ReadLevelWords(TStream& stream);

// Builds the two layers from the words: cells in ascending order, each fill reading the background
// as changed so far, so a left or above fill copies the value already filled in there, and a right
// or below fill copies a neighbouring object's raw code. Neighbours follow the flat cell index
// (left of column 0 is column 127 of the row above). A neighbour outside the grid gives 0, the
// empty cell: left of cell 0, above row 0, right of cell 11519, below row 89.
void SplitLevelLayers(const LevelGrid& words, LevelGrid& background, LevelGrid& objects);
// The same from LevelWords into BackgroundLayer and ObjectLayer.
void SplitLevelLayers();

// The letter objects and their bits in the letter check.
inline constexpr uint16_t LetterCodeF = 0x3037;
inline constexpr uint16_t LetterCodeE = 0x3038;
inline constexpr uint16_t LetterCodeN = 0x3039;
inline constexpr uint16_t LetterCodeX = 0x303A;
inline constexpr uint8_t LetterBitF = 8;
inline constexpr uint8_t LetterBitE = 4;
inline constexpr uint8_t LetterBitN = 2;
inline constexpr uint8_t LetterBitX = 1;
inline constexpr uint8_t AllLetterBits = 15;

// The letter bits of the words: only the four exact letter codes count, wherever and however
// often they stand.
uint8_t ScanLetters(const LevelGrid& words);

// What the letter check tells the user.
struct LetterCheck {
  uint8_t bits = 0;
  std::string_view message;
  bool serious = false;  // shown as a warning rather than as information
};

// The message for a set of letter bits: none, all four, or some (serious).
LetterCheck LetterCheckFor(uint8_t bits);
// Scans the words and gives the message: what the viewer's F1 and fenxtool's letters show.
LetterCheck CheckLevelLetters(const LevelGrid& words);

}  // namespace fenx
