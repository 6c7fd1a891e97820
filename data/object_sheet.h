// The project's own object sheet: 96 sprites of 16 by 16 pixels, 16 to a row, each object's number
// written in its bottom-right corner, the letters F, E, N and X on objects 55 to 58.
#pragma once

#include "pixel_art.h"
#include "platform/pixmap.h"

namespace fenx::art {

inline constexpr int kObjectCount = 96;
inline constexpr int kSheetColumns = 16;

// Object n's picture, without its number.
Sprite ObjectArt(int n);
// Object n as it stands on the sheet: its picture with its number.
Sprite ObjectSprite(int n);
// The whole sheet, 256 by 96 pixels; transparent pixels are 0x00000000, every other pixel an opaque
// EGA colour. Throws std::invalid_argument when a character map is malformed.
PixmapPtr DrawObjectSheet();

}  // namespace fenx::art
