// The words' frames, their reading and its text.
#include "level/tile_word.h"

#include <cstdio>

#include "level/letters.h"
#include "level/tile_files.h"

namespace fenx {

WordMeaning WordMeaningOf(uint16_t word) {
  WordMeaning meaning;
  if (word == 0) return meaning;
  if (IsTileWord(word)) {
    meaning.kind = WordKind::Tile;
    meaning.slot = TileSlotOf(word);
    meaning.frame = TileFrameOf(word);
    meaning.low_bits = TileLowBitsOf(word);
    return meaning;
  }
  meaning.kind = IsObjectCode(word) ? WordKind::Object : WordKind::AboveObjects;
  meaning.object = ObjectNumberOf(word);
  meaning.letter = LetterIndexOf(word);
  return meaning;
}

std::string WordText(uint16_t word) {
  const WordMeaning m = WordMeaningOf(word);
  switch (m.kind) {
    case WordKind::Empty:
      return "empty";
    case WordKind::Tile: {
      std::string text = TileSlotName(m.slot) + " frame " + std::to_string(m.frame);
      if (m.low_bits != 0) text += " (low bits " + std::to_string(m.low_bits) + ")";
      return text;
    }
    case WordKind::Object: {
      std::string text = "object " + std::to_string(m.object);
      if (m.letter >= 0) text += std::string(": letter ") + LevelLetters[m.letter];
      return text;
    }
    case WordKind::AboveObjects: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(word));
      return std::string(hex) + " drawn as object " + std::to_string(m.object);
    }
  }
  return "";
}

}  // namespace fenx
