// The background fill table and the layer split.
#include "level/layers.h"

#include "level/tile_word.h"

namespace fenx {

BackgroundFill BackgroundFillOf(uint8_t object_number) {
  switch (object_number) {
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
    background[i] = FillValue(background, i, BackgroundFillOf(ObjectNumberOf(w)));
  }
}

}  // namespace fenx
