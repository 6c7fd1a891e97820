// The default font's glyph bitmaps: codes 32 to 127, 8 by 16 pixels, one byte per row from the top,
// the leftmost pixel in the high bit. The build generates the table from unifont's hex file
// (make_default_font.cmake); graphics.cpp turns it into the TFont that DefaultFont() returns.
#pragma once

#include <cstdint>

namespace fenx {

inline constexpr int32_t kDefaultFontFirstCode = 32;
inline constexpr int32_t kDefaultFontGlyphCount = 96;
inline constexpr int32_t kDefaultFontWidth = 8;
inline constexpr int32_t kDefaultFontHeight = 16;

extern const uint8_t kDefaultFontRows[kDefaultFontGlyphCount][kDefaultFontHeight];

}  // namespace fenx
