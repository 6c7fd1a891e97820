// A level's thumbnail: the whole map fitted into a square of `size` pixels, its aspect kept (2048
// by 1440 gives size by size * 1440 / 2048), for the cards of a site and for file managers.
//
// With the level's tile files it is the zoom 1 render made smaller, each pixel the mean of the
// pixels it covers. Where a tile file cannot be loaded (the viewer would not start) it is drawn
// from the words alone, so that levels still tell apart: each cell one colour for its kind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/canvas.h"
#include "platform/pixmap.h"
#include "level/level_file.h"

namespace fenx {

// The colours of the words-only picture, by kind of word.
inline constexpr uint32_t ThumbnailEmptyColour = 0xFF200020;   // 0: the clear colour, darkened
inline constexpr uint32_t ThumbnailLetterColour = 0xFFFFFF00;  // the four letters' codes
inline constexpr uint32_t ThumbnailObjectColour = 0xFFFF4040;  // other object codes
inline constexpr uint32_t ThumbnailOtherColour = 0xFFC0C0C0;   // words from 0x3100 up
// Tile words by their slot: BACK0 to BACK3 in blues and greens, SOLID0 to SOLID3 in browns.
inline constexpr uint32_t ThumbnailTileColours[8] = {0xFF203870, 0xFF2850A0, 0xFF207050, 0xFF309070,
                                                     0xFF705030, 0xFF906838, 0xFFA08050, 0xFF806040};

struct Thumbnail {
  PixmapPtr picture;        // null only when no memory could be had
  bool words_only = false;  // drawn from the words, a tile file being missing
};

// The thumbnail of a level's words, its tile files looked up beside level_path, the object sheet
// from object_sheet (unset or null: objects drawn as numbers, as the viewer does). size is 16 to
// 4096. Starts the viewer's modules afresh (StartViewer), as every render does.
Thumbnail RenderThumbnail(const LevelGrid& words, const std::string& level_path, int32_t size,
                          const std::function<ImagePtr()>& object_sheet = {});

// The words-only picture of a level at size (no tile file read).
PixmapPtr WordsThumbnail(const LevelGrid& words, int32_t size);

}  // namespace fenx
