// The names and the drawn cells that the map writer and reader share.
#include "tiled/tmx_layout.h"

#include "level/tile_files.h"

namespace fenx {

int32_t TmxTilesetIndexOf(std::string_view name) {
  if (name == TmxObjectSheetTileset) return TmxObjectSheetIndex;
  if (name == TmxLowBitsTileset) return TmxLowBitsIndex;
  // A tile file's name as the writer gives it: the slot's name in upper case, any extension.
  const int32_t slot = TileFileSlotOf(name);
  return slot >= 0 && name.starts_with(TileSlotName(slot)) ? slot : -1;
}

TmxCell TmxDrawnCell(uint16_t background, const TmxFrames& frames) {
  const WordFrame frame = WordFrameOf(background);
  if (frame.source == WordFrame::Source::None) return {};
  const int32_t index = frame.source == WordFrame::Source::ObjectSheet ? TmxObjectSheetIndex : frame.slot;
  // A tileset the map lacks has 0 frames, so its cells come out empty here.
  if (frame.frame >= frames[index]) return {};
  return {index, frame.frame};
}

bool TmxWordNeedsPoint(uint16_t word, const TmxFrames& frames) {
  if (word == 0 || IsObjectCode(word)) return false;
  return word > LastObjectCode || TmxDrawnCell(word, frames).tileset < 0;
}

}  // namespace fenx
