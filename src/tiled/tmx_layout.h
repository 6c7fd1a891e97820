// What the map writer and reader agree on: the names of the layers, tilesets and properties of a
// level's Tiled map, which tileset stands for which image, and what the map shows for a word.
//
// A level's map (docs/formats.md, "The Tiled map"):
//   map property "level-words"  the level's 11520 words as stored, zlib-compressed, base64: what the
//                               map held when it was written, so that the reader knows which cells an
//                               edit changed
//   "background", "objects"     tile layers: what the viewer draws
//   "low-bits"                  hidden tile layer over the "low-bits" tileset (tiles 0 to 31, numbers
//                               drawn in code): a tile word's five low bits, where they are not 0
//   "object-codes"              hidden points, one per object cell: "word" and "object" properties
//   "words"                     hidden points, one per other cell whose word the tile layers cannot
//                               tell: words from 0x3100 up, tile words whose frame the image lacks
//   "clear-colour"              image layer under the others: the viewer's clear colour, nothing to read
// The hidden layers are locked too, so that a stray stroke changes no word nobody sees.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "level/level_file.h"
#include "level/tile_word.h"

namespace fenx {

inline constexpr const char* TmxBackgroundLayer = "background";
inline constexpr const char* TmxObjectLayer = "objects";
inline constexpr const char* TmxLowBitsLayer = "low-bits";
inline constexpr const char* TmxObjectCodesLayer = "object-codes";
inline constexpr const char* TmxWordsLayer = "words";
inline constexpr const char* TmxClearColourLayer = "clear-colour";
inline constexpr const char* TmxClearColourImage = "clear-colour.png";

inline constexpr const char* TmxObjectSheetTileset = "objects";
inline constexpr const char* TmxLowBitsTileset = "low-bits";
inline constexpr const char* TmxLowBitsImage = "low-bits.png";
inline constexpr const char* TmxLevelWordsProperty = "level-words";
inline constexpr const char* TmxWordProperty = "word";
inline constexpr const char* TmxObjectProperty = "object";
// A tileset's frames, those of its cells that the viewer draws (its image may hold more cells: a tile
// file's cells past its frames show the "no tile" pattern).
inline constexpr const char* TmxFramesProperty = "frames";

// The map's tilesets: slots 0 to 7, the object sheet, the low bits.
inline constexpr int32_t TmxObjectSheetIndex = TileSetCount;
inline constexpr int32_t TmxLowBitsIndex = TileSetCount + 1;
inline constexpr int32_t TmxTilesetCount = TileSetCount + 2;

inline constexpr int32_t TmxLowBitsTiles = 32;
inline constexpr int32_t TmxLowBitsColumns = 8;
// The frames a slot can address.
inline constexpr int32_t TmxSlotFrames = AddressableFrames;
inline constexpr int32_t TmxObjectNumbers = 256;

// The tileset index of a tileset name: "BACK0.FT1" (any extension, or none after the dot) to 0,
// "SOLID3.x" to 7, "objects", "low-bits"; -1 for a name that is none of ours.
int32_t TmxTilesetIndexOf(std::string_view name);

// A cell of a tile layer: which tileset and which of its tiles, or nothing.
struct TmxCell {
  int32_t tileset = -1;  // a tileset index; -1: empty
  int32_t tile = 0;
  bool operator==(const TmxCell&) const = default;
};

// The frames the viewer draws from each tileset; 0 where the map has no such tileset.
using TmxFrames = std::array<int32_t, TmxTilesetCount>;

// What the tile layers show for a stored word: its tile in the background layer (the tile of a tile
// word, the object sheet's tile for a word from 0x3000 up) or nothing when the image lacks its frame.
// `background` is the background layer's value of the cell (the fill value under an object).
TmxCell TmxDrawnCell(uint16_t background, const TmxFrames& frames);

// A tile word's low bits (LowBitsOf) and the tile word of a slot, frame and low bits (TileWord):
// level/tile_word.h.
// The words that a map records in its "words" layer: tile layers cannot tell them.
bool TmxWordNeedsPoint(uint16_t word, const TmxFrames& frames);

}  // namespace fenx
