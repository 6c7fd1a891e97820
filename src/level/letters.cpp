// The letter scan and the letter check's messages.
#include "level/letters.h"

namespace fenx {

uint8_t ScanLetters(const LevelGrid& words) {
  uint8_t bits = 0;
  for (uint16_t w : words) {
    switch (w) {
      case LetterCodeF: bits |= LetterBitF; break;
      case LetterCodeE: bits |= LetterBitE; break;
      case LetterCodeN: bits |= LetterBitN; break;
      case LetterCodeX: bits |= LetterBitX; break;
      default: break;
    }
  }
  return bits;
}

LetterCheck LetterCheckFor(uint8_t bits) {
  if (bits == 0) return {bits, "No F-E-N-X letters in this level.", false};
  if (bits == AllLetterBits) return {bits, "All four F-E-N-X letters found!", false};
  return {bits, "F-E-N-X incomplete!!", true};
}

LetterCheck CheckLevelLetters(const LevelGrid& words) { return LetterCheckFor(ScanLetters(words)); }

}  // namespace fenx
