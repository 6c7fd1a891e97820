// Pixel art in code, shared by the object sheet and the demo tiles: 16 by 16 sprites drawn from
// character maps in the sixteen EGA colours, with colour families, mirroring, rotation and a tiny
// 3 by 5 digit font.
//
// A character map has up to 16 rows. A row of 16 characters is used as it is; a row of 8 is the
// left half of a symmetric row and is mirrored into the right half. Characters:
//   .            transparent
//   k b g c r m n l   EGA colours 0 to 7 (black, blue, green, cyan, red, magenta, brown, light grey)
//   d B G C R M y w   EGA colours 8 to 15 (dark grey, light blue, light green, light cyan, light red,
//                     light magenta, yellow, white)
//   1 2 3 4      the family's main, dark, light and outline colours (see Family)
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/pixmap.h"

namespace fenx::art {

inline constexpr int kSprite = 16;
inline constexpr int8_t kClear = -1;

// EGA colour indices by name.
enum Ega : int8_t {
  Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGrey,
  DarkGrey, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};

// The colours that '1', '2', '3' and '4' stand for.
struct Family {
  int8_t main, dark, light, outline;
};

// A 16 by 16 sprite of palette indices; kClear is transparent.
struct Sprite {
  std::array<std::array<int8_t, kSprite>, kSprite> px;
  Sprite();
  int8_t& at(int x, int y) { return px[y][x]; }
  int8_t at(int x, int y) const { return px[y][x]; }
};

// Draws a character map; throws std::invalid_argument naming the row when a row is neither 8 nor
// 16 characters long or holds an unknown character.
Sprite FromMap(std::initializer_list<const char*> rows, Family family = {});
std::vector<std::string> MapRows(std::initializer_list<const char*> rows);
Sprite FromRows(const std::vector<std::string>& rows, Family family = {});

// Draws src over dst (its opaque pixels) shifted by (dx, dy).
void Stamp(Sprite& dst, const Sprite& src, int dx = 0, int dy = 0);
Sprite RotateClockwise(const Sprite& s);
Sprite MirrorLeftRight(const Sprite& s);
Sprite MirrorTopBottom(const Sprite& s);
// Every opaque pixel of colour from becomes to.
Sprite Recolour(const Sprite& s, int8_t from, int8_t to);

// The number in the 3 by 5 digit font, white on a black outline, its bottom-right corner at
// (right, bottom) (inclusive), one column of space between digits.
void DrawNumber(Sprite& s, int number, int right, int bottom, int8_t ink = White, int8_t outline = Black);

// Writes a sprite into a pixmap at (x, y) in the default EGA colours; transparent pixels become
// 0x00000000 (transparent black).
void Blit(TPixmap& pixmap, const Sprite& s, int x, int y);

}  // namespace fenx::art
