// What a level word is: the tile-word addressing (slot, frame, low bits) both ways, the object
// codes, and the one reading of a word in words that every report prints.
//
//   0x0000            empty cell
//   0x0001 .. 0x2FFF  a tile: slot = word / TileWordsPerSlot (0 to 7), frame = word % TileWordsPerSlot
//                     / TileWordsPerFrame (0 to 47), low bits = word % TileWordsPerFrame (they take
//                     no part in the drawing)
//   0x3000 .. 0x30FF  an object code; the low byte is the object number
//   0x3100 .. 0xFFFF  no object code: kept in the background like a tile word, and drawn like an
//                     object by its low byte
#pragma once

#include <cstdint>
#include <string>

namespace fenx {

// The tile-word addressing: a slot spans 1536 words, a frame 32, of which the low five bits.
inline constexpr int32_t TileWordsPerSlot = 1536;
inline constexpr int32_t TileWordsPerFrame = 32;
inline constexpr int32_t TileWordLowBitsMask = TileWordsPerFrame - 1;
// A tile word addresses frames 0 to 47 of its slot.
inline constexpr int32_t AddressableFrames = TileWordsPerSlot / TileWordsPerFrame;
// The first word past the tile words: the first object code. Every word from here up is drawn from
// the object sheet by its low byte.
inline constexpr uint16_t FirstObjectCode = 0x3000;
inline constexpr uint16_t LastObjectCode = 0x30FF;

// True for the tile words 0x0001 to 0x2FFF.
constexpr bool IsTileWord(uint16_t word) { return word >= 1 && word < FirstObjectCode; }
// True for the words 0x3000 to 0x30FF, whose low byte is an object number.
constexpr bool IsObjectCode(uint16_t word) { return (word & 0xFF00) == FirstObjectCode; }

// The slot, frame and low bits of a tile word (any word gives numbers; only tile words mean them).
constexpr int32_t TileSlotOf(uint16_t word) { return word / TileWordsPerSlot; }
constexpr int32_t TileFrameOf(uint16_t word) { return word % TileWordsPerSlot / TileWordsPerFrame; }
constexpr int32_t TileLowBitsOf(uint16_t word) { return word & TileWordLowBitsMask; }
// A tile word's low bits, the part the drawing leaves out; 0 for any other word.
constexpr int32_t LowBitsOf(uint16_t word) { return IsTileWord(word) ? TileLowBitsOf(word) : 0; }
// The tile word of slot s, frame f, low bits b (slot 0 to 7, frame 0 to 47, bits 0 to 31).
constexpr uint16_t TileWord(int32_t slot, int32_t frame, int32_t bits = 0) {
  return static_cast<uint16_t>(slot * TileWordsPerSlot + frame * TileWordsPerFrame + bits);
}

// The object number of an object code, and the object sheet's frame of any word from 0x3000 up:
// the low byte.
constexpr int32_t ObjectNumberOf(uint16_t word) { return word & 0xFF; }
// The object code of an object number 0 to 255.
constexpr uint16_t ObjectCode(int32_t number) { return static_cast<uint16_t>(FirstObjectCode | (number & 0xFF)); }

// Where the picture of a word comes from, as the map view draws it: a tile word names a tile set
// slot and its frame; a word from 0x3000 up names the object sheet's frame by its low byte; 0 names
// nothing.
struct WordFrame {
  enum class Source { None, TileSet, ObjectSheet };
  Source source = Source::None;
  int32_t slot = -1;  // the tile set slot, for Source::TileSet
  int32_t frame = -1;
  bool operator==(const WordFrame&) const = default;
};
constexpr WordFrame WordFrameOf(uint16_t word) {
  if (word == 0) return {};
  if (word >= FirstObjectCode) return {WordFrame::Source::ObjectSheet, -1, ObjectNumberOf(word)};
  return {WordFrame::Source::TileSet, TileSlotOf(word), TileFrameOf(word)};
}

// The one reading of a word.
enum class WordKind {
  Empty,       // 0x0000
  Tile,        // 0x0001 .. 0x2FFF
  Object,      // 0x3000 .. 0x30FF
  AboveObjects // 0x3100 .. 0xFFFF: no object code, drawn as the object of its low byte
};
struct WordMeaning {
  WordKind kind = WordKind::Empty;
  int32_t slot = -1;      // Tile: the tile set slot, 0 to 7
  int32_t frame = -1;     // Tile: the frame in the slot, 0 to 47
  int32_t low_bits = 0;   // Tile: the five low bits, 0 to 31
  int32_t object = -1;    // Object and AboveObjects: the low byte, the object (sheet frame) drawn
  int32_t letter = -1;    // Object: 0 to 3 for the letters F, E, N, X; -1 otherwise
  bool operator==(const WordMeaning&) const = default;
};
WordMeaning WordMeaningOf(uint16_t word);

// The reading as one line of text, the same in every report (fenxtool's, the web pages'); its form
// is kept stable, since tools compare it:
//   0x0000            "empty"
//   tile word         "BACK2 frame 17", or with low bits not 0 "BACK2 frame 17 (low bits 1)"
//   object code       "object 42"; a letter "object 55: letter F"
//   0x3100 and up     "0x3105 drawn as object 5" (the word in four upper-case hex digits)
std::string WordText(uint16_t word);

}  // namespace fenx
