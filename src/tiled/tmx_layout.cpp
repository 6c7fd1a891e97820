// The names and the drawn cells that the map writer and reader share.
#include "tiled/tmx_layout.h"

#include "viewer/level_report.h"

namespace fenx {

// Tileset names and stored words both resolve to one index space, BACK at 0 to 3 and SOLID at 4 to
// 7, so a drawn cell's tileset also indexes the frame counts.
int32_t TmxTilesetIndexOf(std::string_view name) {
  if (name == TmxObjectSheetTileset) return TmxObjectSheetIndex;
  if (name == TmxLowBitsTileset) return TmxLowBitsIndex;
  for (const auto& [prefix, first] : {std::pair<std::string_view, int32_t>{"BACK", 0}, {"SOLID", 4}}) {
    // The two extra characters are the digit and the dot: "BACK0." passes, "BACK0" does not.
    if (name.size() < prefix.size() + 2 || name.substr(0, prefix.size()) != prefix) continue;
    const char digit = name[prefix.size()];
    if (digit < '0' || digit > '3' || name[prefix.size() + 1] != '.') continue;
    return first + (digit - '0');
  }
  return -1;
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
  // An object-sheet tile n reads back as 0x3000 + n, n below 256, so higher words need a point
  // even when drawn.
  return word >= 0x3100 || TmxDrawnCell(word, frames).tileset < 0;
}

}  // namespace fenx
