// The reading of a level word.
#include "site/word_reading.h"

#include "viewer/level.h"
#include "viewer/tile_sets.h"

namespace fenx::site {

// Turns one level word into the text the site shows for it, testing ranges in order: 0 first, then
// tile words below 0x3000, then object codes, with the low byte as the number.
std::string WordReading(uint16_t word, const std::string& extension) {
  if (word == 0) return "empty";
  if (word < 0x3000) {
    // Each file spans 1536 words, each frame 32: 163 reads as file 0, frame 5, low bits 3.
    return TileFileName(word / 1536, extension) + " frame " + std::to_string((word % 1536) / 32) + ", low bits " +
           std::to_string(word % 32);
  }
  const std::string number = std::to_string(word & 0xFF);
  if (!IsObjectCode(word)) return "word from 0x3100 up, drawn as object " + number;
  switch (word) {
    case LetterCodeF: return "object " + number + ", letter F";
    case LetterCodeE: return "object " + number + ", letter E";
    case LetterCodeN: return "object " + number + ", letter N";
    case LetterCodeX: return "object " + number + ", letter X";
    default: return "object " + number;
  }
}

}  // namespace fenx::site
