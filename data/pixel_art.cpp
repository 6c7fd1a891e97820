// Character maps to sprites, sprite transforms, the digit font, and blitting into pixmaps.
#include "pixel_art.h"

#include <cstring>
#include <stdexcept>

#include "planar/palette.h"

namespace fenx::art {
namespace {

// The characters '1' to '4' are looked up in the family, so one map can be drawn in several colour
// schemes. With the default empty family they all give index 0, which is Black, not transparent.
int8_t ColourOf(char c, const Family& f) {
  switch (c) {
    case '.': return kClear;
    case 'k': return Black;
    case 'b': return Blue;
    case 'g': return Green;
    case 'c': return Cyan;
    case 'r': return Red;
    case 'm': return Magenta;
    case 'n': return Brown;
    case 'l': return LightGrey;
    case 'd': return DarkGrey;
    case 'B': return LightBlue;
    case 'G': return LightGreen;
    case 'C': return LightCyan;
    case 'R': return LightRed;
    case 'M': return LightMagenta;
    case 'y': return Yellow;
    case 'w': return White;
    case '1': return f.main;
    case '2': return f.dark;
    case '3': return f.light;
    case '4': return f.outline;
    default: throw std::invalid_argument(std::string("unknown colour character '") + c + "'");
  }
}

// Digits 0 to 9, five rows of three bits each, the high bit leftmost.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

}  // namespace

// The array has no initial values of its own, and zero would mean opaque Black, so each pixel is
// set to kClear. FromRows relies on this when a map has fewer than 16 rows: the rows below stay
// transparent.
Sprite::Sprite() {
  for (auto& row : px) row.fill(kClear);
}

std::vector<std::string> MapRows(std::initializer_list<const char*> rows) {
  return std::vector<std::string>(rows.begin(), rows.end());
}

Sprite FromRows(const std::vector<std::string>& rows, Family family) {
  if (rows.size() > kSprite) throw std::invalid_argument("more than 16 rows");
  Sprite s;
  for (size_t y = 0; y < rows.size(); ++y) {
    const std::string& row = rows[y];
    if (row.size() != 8 && row.size() != 16) {
      throw std::invalid_argument("row " + std::to_string(y) + " \"" + row + "\" is " +
                                  std::to_string(row.size()) + " characters long");
    }
    for (int x = 0; x < kSprite; ++x) {
      // In an 8-character row, column 8 reads character 7 and column 15 reads character 0, so the
      // last character lies next to the centre line.
      const char c = row.size() == 16 ? row[x] : row[x < 8 ? x : 15 - x];
      s.at(x, static_cast<int>(y)) = ColourOf(c, family);
    }
  }
  return s;
}

Sprite FromMap(std::initializer_list<const char*> rows, Family family) { return FromRows(MapRows(rows), family); }

void Stamp(Sprite& dst, const Sprite& src, int dx, int dy) {
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      const int tx = x + dx, ty = y + dy;
      // Clear source pixels leave dst untouched, and pixels shifted past an edge are dropped
      // rather than wrapped.
      if (src.at(x, y) == kClear || tx < 0 || ty < 0 || tx >= kSprite || ty >= kSprite) continue;
      dst.at(tx, ty) = src.at(x, y);
    }
  }
}

Sprite RotateClockwise(const Sprite& s) {
  Sprite r;
  for (int y = 0; y < kSprite; ++y) {
    // The top row becomes the right column: (0, 0) moves to (15, 0), and (15, 0) moves to (15,
    // 15).
    for (int x = 0; x < kSprite; ++x) r.at(kSprite - 1 - y, x) = s.at(x, y);
  }
  return r;
}

Sprite MirrorLeftRight(const Sprite& s) {
  Sprite r;
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) r.at(kSprite - 1 - x, y) = s.at(x, y);
  }
  return r;
}

Sprite MirrorTopBottom(const Sprite& s) {
  Sprite r;
  for (int y = 0; y < kSprite; ++y) r.px[kSprite - 1 - y] = s.px[y];
  return r;
}

Sprite Recolour(const Sprite& s, int8_t from, int8_t to) {
  Sprite r = s;
  for (auto& row : r.px) {
    for (int8_t& p : row) {
      if (p == from) p = to;
    }
  }
  return r;
}

// The number must not be negative, because each character of its text indexes the digit table. Ink
// is collected in a mask first, so that the outline can be worked out from the whole number before
// anything is drawn.
void DrawNumber(Sprite& s, int number, int right, int bottom, int8_t ink, int8_t outline) {
  const std::string text = std::to_string(number);
  // Each digit takes four columns, less the gap after the last. For 42 with right at 15, the width
  // is 7 and left is 9, so the digits cover columns 9 to 11 and 13 to 15.
  const int width = static_cast<int>(text.size()) * 4 - 1;
  const int left = right - width + 1;
  const int top = bottom - 4;
  bool ink_at[kSprite + 2][kSprite + 2] = {};  // offset by 1 so the outline may reach -1
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = kDigits[text[i] - '0'];
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        // The mask 4 >> col tests the high bit first, so a row value of 6 lights the left and
        // middle columns.
        if (!(glyph[row] & (4 >> col))) continue;
        const int x = left + static_cast<int>(i) * 4 + col, y = top + row;
        if (x >= 0 && y >= 0 && x < kSprite && y < kSprite) ink_at[y + 1][x + 1] = true;
      }
    }
  }
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      if (ink_at[y + 1][x + 1]) continue;
      // Only the four direct neighbours count, so diagonal corners get no outline. The mask's
      // spare border keeps these lookups in bounds at the sprite's edges.
      const bool near = ink_at[y][x + 1] || ink_at[y + 2][x + 1] || ink_at[y + 1][x] || ink_at[y + 1][x + 2];
      if (near) s.at(x, y) = outline;
    }
  }
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      if (ink_at[y + 1][x + 1]) s.at(x, y) = ink;
    }
  }
}

void Blit(TPixmap& pixmap, const Sprite& s, int x, int y) {
  for (int sy = 0; sy < kSprite; ++sy) {
    for (int sx = 0; sx < kSprite; ++sx) {
      const int8_t c = s.at(sx, sy);
      // Clear pixels are written too, so the whole square is replaced, unlike in Stamp. The kClear
      // test must come before the palette lookup, as -1 is no valid index.
      pixmap.WritePixel(x + sx, y + sy, c == kClear ? 0x00000000u : DefaultEgaPalette[c]);
    }
  }
}

}  // namespace fenx::art
