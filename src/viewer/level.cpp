// The level state, reading the level words, the background fill table and the layer split, and
// the letter scan.
#include "viewer/level.h"

namespace fenx {

constinit LevelGrid LevelWords{};
constinit LevelGrid BackgroundLayer{};
constinit LevelGrid ObjectLayer{};

void ResetLevelState() {
  LevelWords.fill(0);
  BackgroundLayer.fill(0);
  ObjectLayer.fill(0);
}

BackgroundFill BackgroundFillOf(uint8_t objectNumber) {
  switch (objectNumber) {
    case 7: case 26: case 27: case 28: case 37: case 44: case 88:
      return BackgroundFill::Above;
    case 9: case 22: case 25: case 39:
      return BackgroundFill::Right;
    case 36: case 89:
      return BackgroundFill::Below;
    case 40: case 61: case 62: case 63:
      return BackgroundFill::Empty;
    default:
      return BackgroundFill::Left;
  }
}

bool ReadLevelWords(TStream& stream, LevelGrid& words) {
  uint8_t bytes[LevelFileSize] = {};
  int32_t got = 0;
  try {
    while (got < LevelFileSize) {
      const int32_t n = stream.Read(bytes + got, LevelFileSize - got);
      if (n <= 0) break;
      got += n;
    }
  } catch (const TStreamError&) {
    // A stream that fails part way leaves the remaining words 0, like data that ends there.
  }
  for (int i = 0; i < LevelCells; ++i) {
    words[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return got == LevelFileSize;
}

bool ReadLevelWords(TStream& stream) { return ReadLevelWords(stream, LevelWords); }

namespace {

// The fill value of cell i, read from the background as filled so far, so that a fill beside
// another object copies that object's raw word (kept: docs/faithful.md). Outside the grid: 0.
uint16_t FillValue(const LevelGrid& background, int i, BackgroundFill fill) {
  int from = -1;
  switch (fill) {
    case BackgroundFill::Left: from = i - 1; break;
    case BackgroundFill::Above: from = i - LevelColumns; break;
    case BackgroundFill::Right: from = i + 1; break;
    case BackgroundFill::Below: from = i + LevelColumns; break;
    case BackgroundFill::Empty: return 0;
  }
  return from >= 0 && from < LevelCells ? background[from] : 0;
}

}  // namespace

void SplitLevelLayers(const LevelGrid& words, LevelGrid& background, LevelGrid& objects) {
  background = words;
  objects.fill(0);
  for (int i = 0; i < LevelCells; ++i) {
    const uint16_t w = words[i];
    if (!IsObjectCode(w)) continue;
    objects[i] = w;
    background[i] = FillValue(background, i, BackgroundFillOf(static_cast<uint8_t>(w)));
  }
}

void SplitLevelLayers() { SplitLevelLayers(LevelWords, BackgroundLayer, ObjectLayer); }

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
