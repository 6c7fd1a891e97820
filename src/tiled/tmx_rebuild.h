// The rebuild: a level's words from the parts of a Tiled map (tmx_map_reader.h), cell by cell, by
// the rule below; and what the level cannot hold, as warnings or as the error that names the place.
//
// A cell's word, the first row that fits (the layers: what "background" and "objects" show; low bits
// changed: the "low-bits" layer differs from the stored word's low bits):
//
//   stored word   layers show       a point's word   low bits   the word                        rule
//   (the map      the stored word   that differs     changed
//   keeps them)                     shows the layers
//   yes           yes               no               no         the stored word                 Kept
//   yes           yes               yes              no         the point's word                PointWord
//   yes           yes               -                yes        the stored word, or the point's
//                                                               if it differs and shows the
//                                                               layers, with the new low bits   NewLowBits
//   yes           no                -                yes        painted, with the new low bits  PaintedLowBits
//   yes           no                -                no         painted, low bits 0 (those of   Painted
//                                                               the word painted over go)
//   no            -                 yes              -          the point's word                PointWord
//   no            -                 no               -          painted, with the layer's bits  PaintedLowBits
//
// NewLowBits changes only a tile word, and only when the point's word (if taken) kept the stored low
// bits; otherwise the word stays as the row above it gives. Painted, the word is what the tiles say:
//
//   objects layer          background layer     painted word
//   object-sheet tile n    -                    ObjectCode(n), 0x3000 + n
//   a tile file's tile     -                    that tile's word: slot s, frame f, low bits b give
//                                               TileWord(s, f, b)          (note TileInObjects)
//   empty                  object-sheet tile n  ObjectCode(n)              (note ObjectInBackground)
//   empty                  a tile file's tile   that tile's word
//   empty                  empty                0, the empty cell
//
// A tile word that comes out 0 (BACK0's frame 0 with low bits 0 would be the empty cell) becomes 1
// (note FirstFrameLowBits); low bits on a cell whose word is no tile word are left out (note
// StrayLowBits). A map without "level-words" is read from its layers and points alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "tiled/tmx_layout.h"
#include "tiled/tmx_map_reader.h"

namespace fenx {

struct TmxImport {
  LevelGrid words{};
  std::vector<std::string> warnings;
  std::string error;  // "" when the words are whole
};

// What the rebuild knows of one cell.
struct RebuildCellFacts {
  std::optional<uint16_t> stored;  // the word when the map was written, if the map keeps them
  bool layers_show_stored = false;  // the background and objects layers show what `stored` draws
  std::optional<uint16_t> point;    // the word of the cell's point in "object-codes" or "words"
  bool point_shows_layers = false;  // `point` draws what the layers show
  bool low_bits_changed = false;    // the map has a "low-bits" layer, and it differs from `stored`'s
  int32_t low_bits = 0;             // the "low-bits" layer's tile, 0 where there is none
  TmxCell background, objects;      // what the layers show
};

enum class RebuildRule { Kept, PointWord, NewLowBits, Painted, PaintedLowBits };

// The notes of a cell, which the warnings gather.
inline constexpr uint32_t FirstFrameLowBits = 1;   // given low bits 1
inline constexpr uint32_t ObjectInBackground = 2;  // an object-sheet tile in the background layer
inline constexpr uint32_t TileInObjects = 4;       // a tile file's tile in the objects layer
inline constexpr uint32_t StrayLowBits = 8;        // low bits left out

struct RebuildCellWord {
  uint16_t word = 0;
  RebuildRule rule = RebuildRule::Kept;
  uint32_t notes = 0;
};

// One cell's word by the rule above.
RebuildCellWord RebuildCell(const RebuildCellFacts& facts);

// The level of a map's parts: its words, or the error; with warnings of what the level cannot hold.
TmxImport RebuildLevel(const MapDocument& map);

}  // namespace fenx
