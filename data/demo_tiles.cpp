// The demo tiles, drawn with a few brushes (fills, dithers, discs, seeded speckles) and character
// maps. Tiles that show a background around a shape draw the very background tile first, so they
// fit beside it; pictures larger than a tile (clouds, tree crowns, windows) are drawn whole and cut.
#include "demo_tiles.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace fenx::art {
namespace {

// A small deterministic generator, so that the tiles are the same on every build.
class Rng {
 public:
  // Multiplying by an odd constant keeps different seeds apart modulo 2^32, and the addend moves
  // seed 0 off a zero state, which Next could never leave. The arithmetic is unsigned, so the
  // overflow is well defined.
  explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  // One 32-bit xorshift step. The three shift amounts and their order fix the whole sequence, so a
  // change here alters the texture of every tile that draws random numbers.
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // The result runs from 0 to n - 1. n must be positive, as zero would divide by zero. Taking the
  // remainder on unsigned values keeps it from going negative.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  // Takes exactly one number whatever p is. With p = 0 it is never true, and with p = 100 it is
  // always true.
  bool Percent(int p) { return Below(100) < p; }

 private:
  // Painters seed a generator of their own, so changing one tile's draws leaves the other tiles
  // alone. Inside a painter the order and number of draws decide the picture.
  uint32_t state_;
};

// Pixels outside the tile are dropped silently. TrunkHalf relies on this to paint one half of a
// wider shape. Code that writes through at() instead has to keep its coordinates inside by its own
// arithmetic.
void Put(Sprite& s, int x, int y, int8_t c) {
  if (x >= 0 && y >= 0 && x < kSprite && y < kSprite) s.at(x, y) = c;
}

Sprite Solid(int8_t c) {
  Sprite s;
  for (auto& row : s.px) row.fill(c);
  return s;
}

// Covers x to x + w - 1 and y to y + h - 1. A width or height of zero paints nothing, and parts
// beyond the tile are clipped by Put.
void Rect(Sprite& s, int x, int y, int w, int h, int8_t c) {
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) Put(s, xx, yy, c);
  }
}

// Visits the half-open area row by row and takes one number per pixel, hit or miss. A second call
// on the same generator therefore starts at the same point of the sequence whatever percentage the
// first one used, and its specks may cover earlier ones.
void Speckle(Sprite& s, Rng& rng, int8_t c, int percent, int x0 = 0, int y0 = 0, int x1 = kSprite, int y1 = kSprite) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (rng.Percent(percent)) Put(s, x, y, c);
    }
  }
}

// Ordered dither between two colours: level 0 gives all a, 4 all b, 1 to 3 a quarter, half, three
// quarters of b.
int8_t Dither(int x, int y, int level, int8_t a, int8_t b) {
  // Thresholds for a 2 by 2 cell, indexed by row and then column. At level 2 the entries 0 and 1
  // are below the level, so the two cells on the diagonal take b and the result is a checkerboard.
  // At level 1 just the even row, even column cell does. The cell size divides 16, so the pattern
  // runs on across neighbouring tiles.
  static constexpr int kOrder[2][2] = {{0, 2}, {3, 1}};
  return kOrder[y & 1][x & 1] < level ? b : a;
}

// A picture larger than one tile, cut into tiles afterwards.
struct Picture {
  int w, h;
  std::vector<int8_t> px;
  // Pixels are stored row by row. The width is widened to size_t before the multiplication, so the
  // product is not computed in int.
  Picture(int width, int height, int8_t fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  // There is no bounds check: x must lie in 0 to w - 1 and y in 0 to h - 1. An x that is too large
  // would land in a later row instead of being dropped as Put does.
  int8_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  // Tests the centre of each pixel against the circle, with the rim included. Disc(24, 5, 3) fills
  // rows 2 to 7, as row 2 has its centre 2.5 above the middle and row 8 would be 3.5 below. The
  // scan covers the whole picture, so a disc may hang over its border without writing outside.
  void Disc(double cx, double cy, double r, int8_t c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) at(x, y) = c;
      }
    }
  }
  // column and row count tiles, not pixels. The picture must reach at least to the end of the tile
  // asked for, as nothing is clipped here.
  Sprite Cut(int column, int row) const {
    Sprite s;
    for (int y = 0; y < kSprite; ++y) {
      // In the 48 pixel wide cloud, Cut(1, 1) starts at pixel (16, 16), which is index 16 * 48 +
      // 16 = 784.
      for (int x = 0; x < kSprite; ++x) s.at(x, y) = px[static_cast<size_t>(row * kSprite + y) * w + column * kSprite + x];
    }
    return s;
  }
};

// Draws a character map over a tile (its transparent characters leave the tile alone).
Sprite Over(Sprite base, std::initializer_list<const char*> rows, Family f = {}) {
  // base is a copy, so a finished tile can be passed in and reused: the flowers are stamped over
  // the tall grass and the throne over the wallpaper without changing either.
  Stamp(base, FromMap(rows, f));
  return base;
}

// --- outdoor (BACK0) -----------------------------------------------------------------------------

Sprite SkyTile() { return Solid(LightBlue); }

// The plain rows at both ends let the tile sit between solid tiles of the two colours without a
// visible seam, as SkyBlend does between deep and light blue.
Sprite Gradient(int8_t top, int8_t bottom) {
  Sprite s;
  for (int y = 0; y < kSprite; ++y) {
    // Rows 0 to 3 are plain top colour, rows 4 to 12 mix in a quarter, a half and three quarters
    // of the bottom colour for three rows each, and rows 13 to 15 are plain bottom colour.
    const int level = y < 4 ? 0 : y < 7 ? 1 : y < 10 ? 2 : y < 13 ? 3 : 4;
    for (int x = 0; x < kSprite; ++x) s.at(x, y) = Dither(x, y, level, top, bottom);
  }
  return s;
}

// Three by two tiles on the same light blue as SkyTile, so the cut pieces fit into the sky. The
// grey shape is painted first and the white one, smaller and one pixel higher, goes over it. What
// stays uncovered becomes the shaded rim and underside.
Picture CloudPicture() {
  Picture p(48, 32, LightBlue);
  p.Disc(13, 21, 8, LightGrey);
  p.Disc(24, 16, 11, LightGrey);
  p.Disc(35, 21, 8, LightGrey);
  // This bar closes the gaps between the discs and gives the cloud a flat base. The white shapes
  // reach no lower than row 26, so rows 27 and 28 of the bar stay grey as its shadow.
  for (int y = 21; y < 29; ++y) {
    for (int x = 9; x < 40; ++x) p.at(x, y) = LightGrey;
  }
  p.Disc(13, 20, 7, White);
  p.Disc(24, 15, 10, White);
  p.Disc(35, 20, 7, White);
  for (int y = 20; y < 26; ++y) {
    for (int x = 10; x < 38; ++x) p.at(x, y) = White;
  }
  return p;
}

// Paints over a sky tile only from the slope's edge downwards, so the sky remains above it. The
// seed changes the speckle of the rock, not the outline.
Sprite Mountain(int kind, uint32_t seed) {
  // kind: 0 body, 1 left slope, 2 right slope, 3 snowy left slope, 4 snowy right slope, 5 body with snow
  Rng rng(seed);
  Sprite s = SkyTile();
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      const bool left = kind == 1 || kind == 3;
      const bool right = kind == 2 || kind == 4;
      // A left slope starts at row 15 in column 0 and at row 0 in column 15, and a right slope is
      // its mirror image, so the two placed side by side form a peak. The edge of -1 lies above
      // the tile, which makes the body kinds fill it completely.
      const int edge = left ? 15 - x : right ? x : -1;  // the slope's first row in this column
      if (y < edge) continue;
      // Drawn only for pixels that passed the edge test, so a change to the outline also shifts
      // the speckles that follow.
      int8_t c = rng.Percent(12) ? Blue : Cyan;
      // The rising left edge is lit and the falling right edge is shaded. For the body kinds y
      // never equals -1, so they get no edge line.
      if (y == edge) c = left ? LightCyan : Blue;
      // The multiple of 3 in y drops out of the remainder, so the snow is 5 - x % 3 rows deep
      // below the edge. That is 3 to 5 rows and gives a ragged lower border.
      const bool snowy = (kind == 3 || kind == 4) && y < edge + 5 - (x * 7 + y * 3) % 3;
      // Snow comes last so that it also hides the edge line. On the body with snow it is 5 - x % 4
      // rows deep from the top: five rows in column 0 and two in column 3.
      if (snowy || (kind == 5 && y < 5 - (x * 5) % 4)) c = White;
      s.at(x, y) = c;
    }
  }
  return s;
}

Sprite Hill(int kind, uint32_t seed) {
  // kind: 0 body, 1 left slope, 2 right slope, 3 rounded top
  Rng rng(seed);
  Sprite s = SkyTile();
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      // The edge is a real number and a pixel counts as hill once its row is not above it. The -1
      // kept by kind 0 fills the whole tile.
      double edge = -1;
      // The sine lifts the slope by up to three rows in the middle and is close to zero in columns
      // 0 and 15. The hill bulges, yet its ends stay where a straight slope would have them.
      if (kind == 1) edge = 15.0 - x - 3.0 * std::sin(x * 3.14159 / 15.0);
      if (kind == 2) edge = x - 3.0 * std::sin(x * 3.14159 / 15.0);
      // The rounded top begins at row 3 in the outer columns and at row 1 in the middle ones.
      if (kind == 3) edge = 3.0 - 3.0 * std::sin((x + 0.5) * 3.14159 / 16.0);
      if (y < edge) continue;
      int8_t c = rng.Percent(15) ? LightGreen : Green;
      // A light rim of one or two rows follows the edge. For the body the limit is -1 + 1.5 = 0.5,
      // so just row 0 is light.
      if (y < edge + 1.5) c = LightGreen;
      s.at(x, y) = c;
    }
  }
  return s;
}

// A black disc goes down first and green discs cover most of it, which leaves black as the outline
// and in the gaps between the leaves. The picture is two by two tiles on the sky colour.
Picture CanopyPicture() {
  Picture p(32, 32, LightBlue);
  p.Disc(16, 17, 14, Black);
  p.Disc(9, 13, 8, Green);
  p.Disc(22, 12, 9, Green);
  p.Disc(16, 21, 10, Green);
  p.Disc(10, 22, 7, Green);
  p.Disc(23, 22, 7, Green);
  Rng rng(7);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Only leaf pixels are textured, so the outline and the sky stay as drawn. The skipped
      // pixels take no random number.
      if (p.at(x, y) != Green) continue;
      const double lit = std::hypot(x - 11.0, y - 9.0);
      // The light falls on the upper left of the crown. A pixel within 7 of that point that fails
      // the 70 percent draw still goes on to the 10 percent one, so about 73 percent of them
      // become light.
      if (lit < 7 && rng.Percent(70)) p.at(x, y) = LightGreen;
      else if (rng.Percent(10)) p.at(x, y) = LightGreen;
    }
  }
  // The trunk rises into the crown's bottom middle.
  for (int y = 26; y < 32; ++y) {
    // Columns 13 to 18 with black at 13 and 17 match the upper rows of TrunkHalf. Both must change
    // together, or the trunk breaks where the crown's lower tiles meet it.
    for (int x = 13; x < 19; ++x) p.at(x, y) = (x == 13 || x == 17) ? Black : Brown;
  }
  return p;
}

// Both halves run the same loop over the 32 pixel wide pair, and Put discards what belongs to the
// other tile. The two calls must stay identical apart from the flag for the seam to close.
Sprite TrunkHalf(bool left) {
  Sprite s = SkyTile();
  // The trunk is six pixels wide, centred on the seam between the two halves.
  for (int y = 0; y < kSprite; ++y) {
    // The widening is zero down to row 11 and reaches 4 at row 15, where the trunk covers columns
    // 9 to 22 of the pair.
    const int widen = y > 11 ? y - 11 : 0;  // roots spread at the bottom
    for (int x = 13 - widen; x < 19 + widen; ++x) {
      // The outline moves outwards with the roots. The short bark marks fall in column 15 on rows
      // 2, 7 and 12, so they show in the left half alone.
      const int8_t c = (x == 13 - widen || x == 17 + widen || (x == 15 && y % 5 == 2)) ? Black : Brown;
      const int tx = left ? x : x - 16;
      Put(s, tx, y, c);
    }
  }
  return s;
}

// --- cave (BACK1) --------------------------------------------------------------------------------

Sprite CaveRock(uint32_t seed) {
  Rng rng(seed);
  Sprite s = Solid(Black);
  for (int i = 0; i < 5; ++i) {
    // Declarators in one declaration are evaluated from left to right, so column, row and radius
    // take their numbers in a fixed order. The radius is 1 to 3.
    const int cx = rng.Below(16), cy = rng.Below(16), r = 1 + rng.Below(3);
    for (int y = -r; y <= r; ++y) {
      for (int x = -r; x <= r; ++x) {
        // A blotch that leaves one side comes back in on the opposite one, so the rock repeats
        // without a seam. Adding 16 before the remainder keeps it from going negative: cx = 1 and
        // x = -3 give column 14.
        if (x * x + y * y <= r * r) Put(s, (cx + x + 16) % 16, (cy + y + 16) % 16, DarkGrey);
      }
    }
  }
  Speckle(s, rng, Brown, 3);
  return s;
}

// Red glow over a tile: each pixel turns red with a chance rising from top to bottom percent
// down the tile, a few of them light red.
Sprite Glow(Sprite base, int top_percent, int bottom_percent, uint32_t seed) {
  Rng rng(seed);
  for (int y = 0; y < kSprite; ++y) {
    // Multiplying before dividing keeps the integer steps fine. From 3 to 22 percent, row 0 gets
    // 3, row 7 gets 3 + 133 / 15 = 11 and row 15 gets the full 22.
    const int percent = top_percent + (bottom_percent - top_percent) * y / (kSprite - 1);
    for (int x = 0; x < kSprite; ++x) {
      // The second draw is taken only for pixels that glow, so the percentages also affect which
      // numbers the later pixels receive.
      if (rng.Percent(percent)) base.at(x, y) = rng.Percent(15) ? LightRed : Red;
    }
  }
  return base;
}

// --- castle (BACK2) ------------------------------------------------------------------------------

// Blocks in running bond: courses of four rows, joints every eight pixels, shifted by half a block
// on every other course.
Sprite Bricks(int8_t block, int8_t mortar, int8_t highlight, uint32_t seed, int speck_percent, int8_t speck) {
  Rng rng(seed);
  Sprite s = Solid(block);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      const int course = y / 4;
      // Even courses have their upright joints in columns 7 and 15, odd ones in columns 3 and 11.
      // Four courses and two blocks fill a tile exactly, so the bond continues into the tiles
      // around it.
      const int shift = (course % 2) * 4;
      const bool joint_row = y % 4 == 3;
      const bool joint_col = (x + shift) % 8 == 7;
      // Mortar is decided first so that the highlight cannot cover it. The highlight takes the top
      // row and the left column of a block, and only the pixels left over draw a number for a
      // speck.
      if (joint_row || joint_col) {
        s.at(x, y) = mortar;
      } else if (y % 4 == 0 || (x + shift) % 8 == 0) {
        s.at(x, y) = highlight;
      } else if (rng.Percent(speck_percent)) {
        s.at(x, y) = speck;
      }
    }
  }
  return s;
}

// With the fixed seed every call returns the same picture, which is what lets banners, pillars and
// the window blend into plain castle::Stone. The highlight equals the block colour, so these
// blocks show no bevel.
Sprite CastleStone() { return Bricks(DarkGrey, Black, DarkGrey, 21, 8, Black); }

Picture WindowPicture() {
  Picture p(32, 32, Black);
  // The stone tile is repeated over the picture first, so the wall around the arch continues into
  // the neighbouring stone tiles.
  const Sprite stone = CastleStone();
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) p.at(x, y) = stone.at(x % 16, y % 16);
  }
  // Arched frame, then the night outside, then the mullions.
  for (int y = 2; y < 30; ++y) {
    for (int x = 5; x < 27; ++x) {
      // Above row 13 the distance is measured from the point (16, 13), which makes the round arch.
      // From row 13 down dy is 0, so the limit depends on x alone and the sides run straight.
      const double dy = y < 13 ? 13 - y : 0;
      if (std::hypot(x + 0.5 - 16, dy) <= 11.5) p.at(x, y) = LightGrey;
      // The smaller radius leaves the frame visible around the glass. The glass ends at row 27,
      // which keeps the two rows below it for the sill.
      if (std::hypot(x + 0.5 - 16, dy) <= 9.5 && y < 28) p.at(x, y) = Blue;
    }
  }
  Rng rng(3);
  for (int i = 0; i < 9; ++i) {
    const int x = 8 + rng.Below(16), y = 5 + rng.Below(21);
    // A star is set only on clear glass. Positions on the frame in the arch's corners, or on an
    // earlier star, are skipped, so fewer than nine may appear.
    if (p.at(x, y) == Blue) p.at(x, y) = rng.Percent(50) ? White : Yellow;
  }
  // The bars go over the stars so that none shines in front of them. Rows 4 to 27 are the full
  // height of the glass in the middle columns.
  for (int y = 4; y < 28; ++y) p.at(15, y) = p.at(16, y) = LightGrey;
  for (int x = 7; x < 26; ++x) p.at(x, 17) = LightGrey;
  for (int x = 4; x < 28; ++x) p.at(x, 28) = p.at(x, 29) = White;  // the sill
  return p;
}

// --- water and works (BACK3) ---------------------------------------------------------------------

Sprite WaterTile(uint32_t seed) {
  Rng rng(seed);
  Sprite s = Solid(Blue);
  for (int i = 0; i < 3; ++i) {
    // Each of the three ripples has its own band of rows, so they never touch. The ranges keep the
    // four pixel ripple inside the tile: it reaches column 14 and row 14 at most.
    const int x = rng.Below(12), y = 2 + i * 5 + rng.Below(2);
    // The two end pixels sit one row lower than the middle two, which gives a small arc.
    for (int k = 0; k < 4; ++k) Put(s, x + k, y + (k == 0 || k == 3 ? 1 : 0), LightBlue);
  }
  return s;
}

Sprite FactoryWall() {
  Sprite s = Solid(DarkGrey);
  // Only the top and left edges carry the dark seam, as the next tile supplies the other two.
  // Pixel (0, 1) turns light grey at i = 0 and black again at i = 1, so the left seam runs
  // unbroken from top to bottom.
  for (int i = 0; i < kSprite; ++i) {
    s.at(i, 0) = Black;
    s.at(0, i) = Black;
    s.at(i, 1) = LightGrey;
  }
  Put(s, 3, 4, Black);
  Put(s, 12, 4, Black);
  Put(s, 3, 12, Black);
  Put(s, 12, 12, Black);
  return s;
}

// --- earth (SOLID0) ------------------------------------------------------------------------------

Sprite DirtTile(uint32_t seed) {
  Rng rng(seed);
  Sprite s = Solid(Brown);
  // Both passes share one generator, so the red grains are scattered independently of the black
  // ones. Running the red pass second lets it overwrite black where they meet.
  Speckle(s, rng, Black, 7);
  Speckle(s, rng, Red, 4);
  return s;
}

Sprite RockTile(uint32_t seed) {
  Rng rng(seed);
  Sprite s = Solid(DarkGrey);
  for (int i = 0; i < 4; ++i) {
    const int cx = rng.Below(16), cy = rng.Below(16);
    // The light streak wraps around the right edge and the dark pixel below it wraps around the
    // bottom, so the rock has no visible border when tiled.
    for (int k = 0; k < 4; ++k) Put(s, (cx + k) % 16, cy, LightGrey);
    Put(s, cx, (cy + 1) % 16, Black);
  }
  Speckle(s, rng, Black, 6);
  return s;
}

// air has to be the colour of the background that stands above the grass, as it replaces the dirt
// between the blades and at the rounded ends: light blue outdoors and black in the cave. The fixed
// seed gives all of these tiles the same blades.
Sprite GrassOver(Sprite base, int8_t air, int ends) {
  // ends: 0 none, 1 rounded left end, 2 rounded right end
  Rng rng(5);
  for (int x = 0; x < kSprite; ++x) {
    const int blade = 1 + rng.Below(3);
    for (int y = 0; y < 6; ++y) {
      int8_t c;
      // A blade of height 1 shows in row 2 only, and one of height 3 fills rows 0 to 2. Columns
      // with x % 3 == 1 are held down to row 2, which separates the tufts.
      if (y < 3) c = (3 - y <= blade && (x % 3 != 1 || y == 2)) ? int8_t{LightGreen} : air;
      else c = y == 5 ? Green : (rng.Percent(20) ? Green : LightGreen);
      // The first six rows of the base are replaced completely, whatever was drawn there.
      base.at(x, y) = c;
    }
    if (rng.Percent(15)) base.at(x, 6) = Green;
  }
  if (ends != 0) {
    for (int y = 0; y < kSprite; ++y) {
      for (int x = 0; x < kSprite; ++x) {
        const int from_edge = ends == 1 ? x : 15 - x;
        // The corner is cut back by 4 pixels in rows 0 and 1, 3 in rows 2 and 3, then 2 and 1, and
        // by none from row 8 on. The blades in rows 0 to 2 lose two more, so row 0 loses six
        // pixels in total.
        const int cut = y < 8 ? 4 - y / 2 : 0;
        if (from_edge < cut + (y < 3 ? 2 : 0)) base.at(x, y) = air;
      }
    }
  }
  return base;
}

// --- bricks (SOLID1) -----------------------------------------------------------------------------

Sprite GreyStone(uint32_t seed) { return Bricks(LightGrey, DarkGrey, White, seed, 6, DarkGrey); }

// --- special (SOLID3) ----------------------------------------------------------------------------

Sprite PlankOver(Sprite base) {
  // Just the first five rows are covered, and the base stays visible below apart from the
  // brackets. The base must therefore be the background the platform hangs in front of.
  for (int x = 0; x < kSprite; ++x) {
    base.at(x, 0) = Yellow;
    base.at(x, 1) = Brown;
    base.at(x, 2) = (x % 8 == 7) ? Black : Brown;
    base.at(x, 3) = Brown;
    base.at(x, 4) = Black;
  }
  for (int y = 5; y < 9; ++y) {  // the brackets under each end
    Put(base, 2, y, Brown);
    Put(base, 13, y, Brown);
  }
  return base;
}

Sprite Block(int8_t face, int8_t light, int8_t dark) {
  Sprite s = Solid(face);
  for (int i = 0; i < kSprite; ++i) {
    // Some corner pixels are written twice. (15, 0) becomes dark at i = 0 and light again at i =
    // 15, so the light border owns the top right and bottom left corners. Splitting the loop into
    // a light and a dark pass would change that.
    s.at(i, 0) = s.at(0, i) = light;
    s.at(i, 1) = s.at(1, i) = light;
    s.at(i, 15) = s.at(15, i) = dark;
    s.at(i, 14) = s.at(14, i) = dark;
  }
  Rect(s, 4, 4, 3, 2, White);
  Put(s, 4, 6, White);
  return s;
}

Sprite LadderOver(Sprite base) {
  for (int y = 0; y < kSprite; ++y) {
    base.at(3, y) = base.at(12, y) = Brown;
    base.at(4, y) = base.at(11, y) = Black;
  }
  // The rungs come after the rails so that they cross them. They lie at rows 3 and 11, eight rows
  // apart, which keeps the spacing even from one ladder tile to the next.
  for (int x = 3; x < 13; ++x) {
    base.at(x, 3) = base.at(x, 11) = Yellow;
    base.at(x, 4) = base.at(x, 12) = Brown;
  }
  return base;
}

Sprite LavaTile(uint32_t seed, bool top) {
  Rng rng(seed);
  Sprite s = top ? CaveRock(11) : Solid(Red);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      // The surface waves between rows 4.5 and 7.5, and the cave rock stays visible above it.
      // Without a top the value -1 puts the whole tile below the surface.
      const double surface = top ? 6 + 1.5 * std::sin(x * 0.8) : -1;
      if (y < surface) continue;
      int8_t c = Red;
      // One draw decides the colour: 25 in 100 pixels are light red, the next 6 yellow and the
      // rest red.
      const int r = rng.Below(100);
      if (r < 25) c = LightRed;
      else if (r < 31) c = Yellow;
      // Set after the random mix so that the bright crest has no gaps. It is one or two rows
      // thick, depending on where the wave falls between rows.
      if (top && y < surface + 1.5) c = Yellow;
      s.at(x, y) = c;
    }
  }
  return s;
}

Picture MushroomCapPicture() {
  Picture p(48, 16, Black);
  // The same seed as cave::RockAlt, so the corners around the cap show exactly that tile's rock.
  const Sprite rock = CaveRock(2);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 48; ++x) p.at(x, y) = rock.at(x % 16, y);
  }
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 48; ++x) {
      // The upper half of an ellipse centred on the bottom edge, 24 pixels to either side and 14
      // high. At the middle it begins in row 2, and rows 13 to 15 are darker as the underside. The
      // white spots must follow, or the cap would cover them.
      const double dx = (x + 0.5 - 24) / 24.0, dy = (y + 0.5 - 16) / 14.0;
      if (dx * dx + dy * dy <= 1.0) p.at(x, y) = y > 12 ? Red : LightRed;
    }
  }
  p.Disc(12, 8, 2.5, White);
  p.Disc(24, 5, 3, White);
  p.Disc(36, 9, 2.5, White);
  p.Disc(19, 11, 1.5, White);
  p.Disc(30, 12, 1.5, White);
  return p;
}

// --- the sets ------------------------------------------------------------------------------------

std::vector<Sprite> OutdoorSet() {
  // The enumerators are the indices and Count gives the size, so the order of the assignments is
  // free except where one tile is built from another. An enumerator without an assignment would
  // leave a default Sprite in the set.
  std::vector<Sprite> t(outdoor::Count);
  t[outdoor::SkyDeep] = Solid(Blue);
  t[outdoor::SkyBlend] = Gradient(Blue, LightBlue);
  t[outdoor::Sky] = SkyTile();
  t[outdoor::Horizon] = Gradient(LightBlue, LightCyan);
  t[outdoor::HorizonLow] = Solid(LightCyan);
  const Picture cloud = CloudPicture();
  // Cut takes the column first and then the row, so (2, 1) is the cloud's bottom right piece.
  t[outdoor::CloudTL] = cloud.Cut(0, 0);
  t[outdoor::CloudTM] = cloud.Cut(1, 0);
  t[outdoor::CloudTR] = cloud.Cut(2, 0);
  t[outdoor::CloudBL] = cloud.Cut(0, 1);
  t[outdoor::CloudBM] = cloud.Cut(1, 1);
  t[outdoor::CloudBR] = cloud.Cut(2, 1);
  // Every mountain tile has its own seed, so neighbouring tiles do not repeat the same speckles.
  t[outdoor::MountainPeak] = Mountain(5, 31);
  t[outdoor::MountainLeft] = Mountain(1, 32);
  t[outdoor::MountainRight] = Mountain(2, 33);
  t[outdoor::MountainBody] = Mountain(0, 34);
  t[outdoor::MountainSnowLeft] = Mountain(3, 35);
  t[outdoor::MountainSnowRight] = Mountain(4, 36);
  t[outdoor::HillLeft] = Hill(1, 41);
  t[outdoor::HillRight] = Hill(2, 42);
  t[outdoor::HillTop] = Hill(3, 43);
  t[outdoor::HillBody] = Hill(0, 44);
  const Picture crown = CanopyPicture();
  t[outdoor::CanopyTL] = crown.Cut(0, 0);
  t[outdoor::CanopyTR] = crown.Cut(1, 0);
  t[outdoor::CanopyBL] = crown.Cut(0, 1);
  t[outdoor::CanopyBR] = crown.Cut(1, 1);
  t[outdoor::TrunkLeft] = TrunkHalf(true);
  t[outdoor::TrunkRight] = TrunkHalf(false);
  t[outdoor::Bush] = Over(SkyTile(), {
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "......kkkk......",
      "...kkkGGGGkkk...",
      "..kGGGGGGGGGGk..",
      ".kGGGGggGGGGGGk.",
      ".kGGggGGGGggGGk.",
      "kGGGGGGGGGGGGGGk",
      "kGgGGGGgGGGGgGGk",
      "kggGGgggGGgggGgk",
      "kggggggggggggggk",
      "gggggggggggggggg",
  });
  t[outdoor::Fence] = Over(SkyTile(), {
      "................",
      "................",
      "................",
      "..n.......n.....",
      ".nyn.....nyn....",
      ".nyn.....nyn....",
      "nnnnnnnnnnnnnnnn",
      "yyyyyyyyyyyyyyyy",
      ".nyn.....nyn....",
      ".nyn.....nyn....",
      "nnnnnnnnnnnnnnnn",
      "yyyyyyyyyyyyyyyy",
      ".nyn.....nyn....",
      ".nyn.....nyn....",
      ".nyn.....nyn....",
      ".nnn.....nnn....",
  });
  t[outdoor::TallGrass] = Over(SkyTile(), {
      "................",
      "................",
      "................",
      "................",
      "................",
      "..G.........G...",
      "..G....G....G...",
      "..G...G.....GG..",
      ".GG...G..G...G..",
      ".G..G.GG.G...G..",
      ".G..G..G.GG..GG.",
      "GG.GG..G..G.G.G.",
      "G..G..GG..GGG.G.",
      "G.GG.GG...G.G.GG",
      "GGG..G..GGG.GG.G",
      "gGgGGgGGgGgGGgGg",
  });
  // Needs TallGrass to be finished already, since the flowers are stamped on a copy of it.
  t[outdoor::Flowers] = Over(t[outdoor::TallGrass], {
      "................",
      "................",
      "................",
      "...y............",
      "..yRy.......M...",
      "...y.......MwM..",
      "............M...",
      "........w.......",
      ".......wyw......",
      "........w.......",
  });
  t[outdoor::NightSky] = Solid(Black);
  Sprite stars = Solid(Black);
  Rng rng(77);
  for (int i = 0; i < 6; ++i) {
    // Drawn one at a time, row before column: the order of a call's arguments is the compiler's, and
    // the demo files are to be the same bytes on every CPU (these are the ones x86-64 builds made).
    const int y = rng.Below(16);
    const int x = rng.Below(16);
    // The first and fourth stars are yellow and the others white. Two stars may fall on one pixel,
    // in which case the later colour stays.
    Put(stars, x, y, i % 3 == 0 ? Yellow : White);
  }
  t[outdoor::NightStars] = stars;
  Sprite moonlit = Gradient(Black, Blue);
  t[outdoor::Moonlit] = moonlit;
  return t;
}

std::vector<Sprite> CaveSet() {
  std::vector<Sprite> t(cave::Count);
  t[cave::Rock] = CaveRock(1);
  t[cave::RockAlt] = CaveRock(2);
  t[cave::Void] = Solid(Black);
  t[cave::CrystalBlue] = Over(CaveRock(3), {
      "................",
      "................",
      "................",
      "................",
      "........C.......",
      ".......CCw......",
      "..C....CCB......",
      "..CC...CCB...C..",
      "..CwB..CwB..CCB.",
      "..CCB..CCB..CwB.",
      "...CB.CCCBB.CCB.",
      "...CBBCCwBB.CB..",
      "....CBCCCBBCCB..",
      "....bbbbbbbbbb..",
      "................",
      "................",
  });
  // Must follow CrystalBlue, whose shape it reuses. The three replaced colours do not occur in
  // CaveRock, which is black, dark grey and brown, so only the crystal changes. Both blues end up
  // as the same magenta.
  t[cave::CrystalMagenta] = Recolour(Recolour(Recolour(t[cave::CrystalBlue], LightCyan, LightMagenta), LightBlue, Magenta),
                               Blue, Magenta);
  t[cave::Moss] = Over(CaveRock(4), {
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "..g.........g...",
      ".gGg..g....gGg..",
      "gGGGg.Gg..gGGGgg",
      "GGGGGgGGggGGGGGG",
      "gGgGGGGgGGGgGGgG",
  });
  t[cave::Drip] = Over(CaveRock(5), {
      "......ddd.......",
      ".......B........",
      ".......B........",
      "................",
      ".......B........",
      "................",
      "................",
      ".......B........",
      "......BBB.......",
      "......BBB.......",
      ".......B........",
  });
  t[cave::Roots] = Over(CaveRock(6), {
      "nnnnnnnnnnnnnnnn",
      ".nn..n...nn.nn..",
      "..n..n....n..n..",
      "..n...n...n..n..",
      ".n....n..n....n.",
      ".n.....n.n....n.",
      ".n.....n......n.",
      "n......n.......n",
      "n.......n......n",
      "........n.......",
  });
  t[cave::GlowShrooms] = Over(CaveRock(7), {
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "..CCC...........",
      ".CCwCC......CC..",
      "..lll......CwCC.",
      "...l...CC...ll..",
      "...l..CwCC..l...",
      "...l...ll...l...",
      "...l....l...l...",
      "dddddddddddddddd",
  });
  t[cave::Bones] = Over(CaveRock(8), {
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "..ww.......ww...",
      "..wwwwwwwwwww...",
      "..ww.......ww...",
      "................",
      "......www.......",
      ".....wkwkw......",
      ".....wwwww......",
  });
  // The faint tile ends at 22 percent red and LavaGlow starts at 25, so placing this one above the
  // other makes the glow grow steadily towards the lava.
  t[cave::LavaGlowFaint] = Glow(CaveRock(13), 3, 22, 14);
  t[cave::LavaGlow] = Glow(Solid(Black), 25, 60, 15);
  const Sprite hanging = FromMap({
      "dddddddddddddddd",
      "ddlddddddddddldd",
      ".ddddddddddddd..",
      ".ddlddddddddd...",
      "..dddddddddddd..",
      "...ddddlddddd...",
      "...dddddddddd...",
      "....ddddddd.....",
      "....ddddddd.....",
      ".....dddld......",
      "......ddd.......",
      "......dd........",
      ".......d........",
  });
  t[cave::Stalactite] = CaveRock(14);
  Stamp(t[cave::Stalactite], hanging);
  t[cave::Stalagmite] = CaveRock(15);
  // Mirroring in both directions turns the shape by half a turn, so the stalagmite is not simply
  // the stalactite's reflection.
  Stamp(t[cave::Stalagmite], MirrorTopBottom(MirrorLeftRight(hanging)));
  Sprite edge = CaveRock(9);
  for (int x = 0; x < kSprite; ++x) {
    // The sum of the sines stays below 4 and the cast drops its fraction, so the depth is 3 to 9
    // rows. The black line drawn at row depth therefore stays inside the tile.
    const int depth = 6 + static_cast<int>(2.5 * std::sin(x * 0.9) + 1.5 * std::sin(x * 2.3));
    for (int y = 0; y < depth; ++y) edge.at(x, y) = ((x * 7 + y * 5) % 11 == 0) ? Black : Brown;
    edge.at(x, depth) = Black;
  }
  t[cave::DirtEdge] = edge;
  t[cave::Vein] = Over(CaveRock(10), {
      "................",
      "..........y.....",
      ".........yy.....",
      "........y.......",
      "...yy..yy.......",
      "....yyyy........",
      "......y.........",
      "......y.........",
      ".....yy.........",
      "....y...........",
      "...........y....",
      "..........ywy...",
  });
  return t;
}

std::vector<Sprite> CastleSet() {
  std::vector<Sprite> t(castle::Count);
  t[castle::Stone] = CastleStone();
  t[castle::StoneAlt] = Bricks(Blue, Black, LightBlue, 22, 6, Black);
  Sprite panel = Solid(Brown);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      if (x % 8 == 0) panel.at(x, y) = Black;
      else if (x % 8 == 1) panel.at(x, y) = Yellow;
      // The bottom line is set after the stripes so that it runs across all of them.
      if (y == 15) panel.at(x, y) = Black;
    }
  }
  t[castle::Panel] = panel;
  Sprite paper = Solid(Magenta);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      if (x % 8 == 3 || x % 8 == 4) paper.at(x, y) = Red;
    }
  }
  // Assigned before Throne, which is stamped over this tile and so shows the same paper around its
  // edges.
  t[castle::Wallpaper] = Over(paper, {
      "................",
      "................",
      "................",
      "................",
      "......y.........",
      ".....yMy........",
      "......y.........",
      "................",
      "................",
      "................",
      "................",
      "................",
      "..............y.",
      ".............yMy",
      "..............y.",
      "................",
  });
  const Picture window = WindowPicture();
  t[castle::WindowTL] = window.Cut(0, 0);
  t[castle::WindowTR] = window.Cut(1, 0);
  t[castle::WindowBL] = window.Cut(0, 1);
  t[castle::WindowBR] = window.Cut(1, 1);
  t[castle::BannerTop] = Over(CastleStone(), {
      "..nnnnnnnnnnnn..",
      ".yyyyyyyyyyyyyy.",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRyyRRRr...",
      "...rRRyyyyRRr...",
      "...rRyyyyyyRr...",
      "...rRRyyyyRRr...",
      "...rRRRyyRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...ryyyyyyyyr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
  });
  t[castle::BannerBottom] = Over(CastleStone(), {
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRRRRRRr...",
      "...rRRRrrRRRr...",
      "...rRRr..rRRr...",
      "...rRr....rRr...",
      "...rr......rr...",
      "...r........r...",
  });
  t[castle::Torch] = Over(CastleStone(), {
      "................",
      ".......R........",
      "......RRR.......",
      ".....RRyRR......",
      ".....RyyyR......",
      "......ywy.......",
      ".....lllll......",
      "......nnn.......",
      "......nnn.......",
      ".......n........",
      ".......n........",
      "....lllllll.....",
      ".......l........",
      "................",
  });
  t[castle::ShelfTop] = Over(Solid(Brown), {
      "nnnnnnnnnnnnnnnn",
      "kkkkkkkkkkkkkkkk",
      "kRRBBkGGyyMMkwwk",
      "kRRBBkGGyyMMkwwk",
      "kRyBBkGwyyMMkwwk",
      "kRRBCkGGyyMwkwwk",
      "kRRBBkGGyyMMkwwk",
      "kRRBBkGGyyMMkwwk",
      "yyyyyyyyyyyyyyyy",
      "nnnnnnnnnnnnnnnn",
      "kkkkkkkkkkkkkkkk",
      "kGGkRRRkBBkyyMMk",
      "kGGkRwRkBBkyyMMk",
      "kGGkRRRkBCkyyMMk",
      "kGGkRRRkBBkyyMMk",
      "yyyyyyyyyyyyyyyy",
  });
  t[castle::ShelfBottom] = Over(Solid(Brown), {
      "nnnnnnnnnnnnnnnn",
      "kkkkkkkkkkkkkkkk",
      "kMMkyyBBkRRkGGGk",
      "kMwkyyBBkRRkGGGk",
      "kMMkyyBCkRRkGwGk",
      "kMMkyyBBkRRkGGGk",
      "kMMkyyBBkRRkGGGk",
      "yyyyyyyyyyyyyyyy",
      "nnnnnnnnnnnnnnnn",
      "nknnnnnnnnnnnnkn",
      "nknnnnnnnnnnnnkn",
      "nknnnnnnnnnnnnkn",
      "nknnnnnnnnnnnnkn",
      "nknnnnnnnnnnnnkn",
      "nnnnnnnnnnnnnnnn",
      "kkkkkkkkkkkkkkkk",
  });
  // One row shared by all three pillar tiles, so the shaft lines up when they are stacked. The top
  // uses twelve of them below its four rows of capital, and the base uses eleven above its five,
  // which makes 16 rows in either.
  const char* shaft = "...dlwwlllld....";
  t[castle::PillarTop] = Over(CastleStone(), {
      "..dddddddddddd..",
      "..lwwwwwwwwwwl..",
      "..dddddddddddd..",
      "...dlwwllllld...",
      shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft,
  });
  t[castle::Pillar] = Over(CastleStone(), {shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft,
                                   shaft, shaft, shaft, shaft, shaft});
  t[castle::PillarBase] = Over(CastleStone(), {
      shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft, shaft,
      "...dlwwllllld...",
      "..dddddddddddd..",
      "..lwwwwwwwwwwl..",
      ".dddddddddddddd.",
      ".llllllllllllll.",
  });
  t[castle::Painting] = Over(CastleStone(), {
      "................",
      ".nnnnnnnnnnnnnn.",
      ".nyyyyyyyyyyyyn.",
      ".nyBBBBBBBBBByn.",
      ".nyBBBBBByBBByn.",
      ".nyBBBBByyyBByn.",
      ".nyBBBBBByBBByn.",
      ".nyBBcBBBBBBByn.",
      ".nyBcccBBBBBByn.",
      ".nyccccccBBBByn.",
      ".nyGGccccccGGyn.",
      ".nyGGGGGGGGGGyn.",
      ".nyyyyyyyyyyyyn.",
      ".nnnnnnnnnnnnnn.",
  });
  t[castle::Chains] = Over(CastleStone(), {
      "...l.......l....",
      "..l.l.....l.l...",
      "...l.......l....",
      "..l.l.....l.l...",
      "...l.......l....",
      "..l.l.....l.l...",
      "...l.......l....",
      "..l.l.....l.l...",
      "...l.......l....",
      "..l.l.....l.l...",
      "...l.......l....",
      "..l.l.....l.l...",
      "...l.......l....",
      "..lll.....lll...",
      "..l.l.....l.l...",
      "..lll.....lll...",
  });
  t[castle::Cobweb] = Over(CastleStone(), {
      "wlwllwlllwllll..",
      "lw.l..l...l.....",
      "w.lw..l..l......",
      "ll.lwl.ll.......",
      "w..l.wl.........",
      "l..l.lw.........",
      "wlll.l..........",
      "l..ll...........",
      "w.l.............",
      "l.l.............",
      "ll..............",
      "w...............",
      "l...............",
  });
  Sprite curtain = Solid(Red);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      const int fold = x % 5;
      curtain.at(x, y) = fold == 0 ? Black : fold == 1 ? LightRed : Red;
    }
  }
  t[castle::Curtain] = curtain;
  t[castle::Throne] = Over(t[castle::Wallpaper], {
      "....yyyyyyyy....",
      "...yRRRRRRRRy...",
      "...yRRRyyRRRy...",
      "...yRRyRRyRRy...",
      "...yRRRyyRRRy...",
      "...yRRRRRRRRy...",
      "...yRRRRRRRRy...",
      "...yRRRRRRRRy...",
      "..yyyyyyyyyyyy..",
      "..ynnnnnnnnnny..",
      "..yRRRRRRRRRRy..",
      "..yyyyyyyyyyyy..",
      "..yn........ny..",
      "..yn........ny..",
      "..yn........ny..",
      "..yy........yy..",
  });
  t[castle::Arch] = Over(Solid(Black), {
      "llllllllllllllll",
      "lddddddddddddddl",
      "ld..........kkdl",
      "d............kkd",
      "d.............kd",
      "................",
  });
  // The arch's inside stays black below its top: a passage into the dark.
  Sprite bars = CastleStone();
  for (int y = 0; y < kSprite; ++y) {
    // Bars start in columns 1, 6 and 11 and are three pixels wide, so the last ends at column 13
    // and x + 2 stays inside the tile. The castle stone shows through between them.
    for (int x = 1; x < kSprite; x += 5) {
      bars.at(x, y) = Black;
      bars.at(x + 1, y) = LightGrey;
      bars.at(x + 2, y) = DarkGrey;
    }
  }
  t[castle::Bars] = bars;
  return t;
}

std::vector<Sprite> WaterSet() {
  std::vector<Sprite> t(water::Count);
  t[water::Water] = WaterTile(1);
  Sprite surface = WaterTile(2);
  for (int x = 0; x < kSprite; ++x) {
    // The factor is close to a quarter of pi, so the wave repeats every eight pixels and meets
    // itself at the tile's edge. The crest lies in rows 4 to 6, which leaves room for the two rows
    // written below it.
    const int crest = 5 + static_cast<int>(std::lround(1.2 * std::sin(x * 0.785)));
    // The rock is built again for each pixel, but its fixed seed gives the same tile every time,
    // so the pixels belong together.
    for (int y = 0; y < crest; ++y) surface.at(x, y) = CaveRock(12).at(x, y);
    surface.at(x, crest) = White;
    surface.at(x, crest + 1) = LightCyan;
    if (x % 4 == 1) surface.at(x, crest + 2) = LightCyan;
  }
  t[water::Surface] = surface;
  t[water::Bubbles] = Over(WaterTile(3), {
      "................",
      "..........CC....",
      ".........C..C...",
      ".........C..C...",
      "..........CC....",
      "................",
      "....C...........",
      "...C.C..........",
      "....C...........",
      "................",
      "...........C....",
      "..........C.C...",
      "...........C....",
      "......CC........",
      ".....C..C.......",
      "......CC........",
  });
  t[water::SeaweedTop] = Over(WaterTile(4), {
      "................",
      "................",
      "................",
      "................",
      "...G............",
      "...GG.......G...",
      "....G......GG...",
      "....GG.....G....",
      "...GG......GG...",
      "...G....G...G...",
      "...GG...GG..GG..",
      "....G...G...g...",
      "....GG..GG..G...",
      "...Gg....G.GG...",
      "...G....GG.G....",
      "...GG...G..GG...",
  });
  t[water::Seaweed] = Over(WaterTile(5), {
      "....G...G...G...",
      "....GG..GG..GG..",
      "...GG....G...G..",
      "...G....GG..GG..",
      "...GG...G...G...",
      "....G...GG..GG..",
      "....GG...G...G..",
      "...GG...GG..GG..",
      "...G....G...G...",
      "...GG...GG..GG..",
      "....G....G...G..",
      "....GG..GG..GG..",
      "...GG...G...G...",
      "...G....GG..GG..",
      "..gGg..gGg.gGGg.",
      "yynyyyynyyynyyny",
  });
  Sprite bed = WaterTile(6);
  for (int x = 0; x < kSprite; ++x) {
    // The sand begins in rows 8 to 10, and the water drawn before stays above it.
    const int top = 9 + static_cast<int>(std::lround(1.5 * std::sin(x * 0.5)));
    for (int y = top; y < kSprite; ++y) bed.at(x, y) = (x * 3 + y * 5) % 7 == 0 ? Brown : Yellow;
  }
  t[water::SandBed] = bed;
  Sprite deep = Solid(Blue);
  for (int y = 0; y < kSprite; ++y) {
    // Level 1 turns a quarter of the pixels black. The pattern has a period of two, so it joins up
    // between tiles.
    for (int x = 0; x < kSprite; ++x) deep.at(x, y) = Dither(x, y, 1, Blue, Black);
  }
  t[water::Deep] = deep;
  t[water::Factory] = FactoryWall();
  Sprite pipe_h = FactoryWall();
  for (int x = 0; x < kSprite; ++x) {
    // The pipe fills rows 5 to 10 at full width, so neighbouring tiles make one run. PipeV uses
    // the same profile in columns 5 to 10.
    pipe_h.at(x, 5) = Black;
    pipe_h.at(x, 6) = LightCyan;
    pipe_h.at(x, 7) = Cyan;
    pipe_h.at(x, 8) = Cyan;
    pipe_h.at(x, 9) = Cyan;
    pipe_h.at(x, 10) = Black;
  }
  t[water::PipeH] = pipe_h;
  Sprite pipe_v = FactoryWall();
  for (int y = 0; y < kSprite; ++y) {
    pipe_v.at(5, y) = Black;
    pipe_v.at(6, y) = LightCyan;
    pipe_v.at(7, y) = Cyan;
    pipe_v.at(8, y) = Cyan;
    pipe_v.at(9, y) = Cyan;
    pipe_v.at(10, y) = Black;
  }
  t[water::PipeV] = pipe_v;
  Sprite grate = Solid(Black);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      if (x % 4 == 0 || y % 4 == 0) grate.at(x, y) = DarkGrey;
    }
  }
  t[water::Grate] = grate;
  t[water::Gauge] = Over(FactoryWall(), {
      "................",
      "................",
      "................",
      ".....kkkkkk.....",
      "....kwwwwwwk....",
      "...kwwkwwwRwk...",
      "...kwwwwwRwwk...",
      "...kwkwwRwwkk...",
      "...kwwwwwwwwk...",
      "...kwwwwwwwwk...",
      "....kwwwwwwk....",
      ".....kkkkkk.....",
      ".......ll.......",
      ".......ll.......",
  });
  Sprite stripes = FactoryWall();
  for (int y = 5; y < 11; ++y) {
    // Bands three pixels wide along the diagonal: at row 5 column 0 gives 5 / 3 = 1 and is yellow,
    // at row 6 it gives 2 and is black. Rows outside 5 to 10 keep the wall.
    for (int x = 0; x < kSprite; ++x) stripes.at(x, y) = ((x + y) / 3) % 2 ? Yellow : Black;
  }
  t[water::Stripes] = stripes;
  return t;
}

std::vector<Sprite> EarthSet() {
  std::vector<Sprite> t(earth::Count);
  t[earth::GrassTop] = GrassOver(DirtTile(1), LightBlue, 0);
  t[earth::GrassLeft] = GrassOver(DirtTile(2), LightBlue, 1);
  t[earth::GrassRight] = GrassOver(DirtTile(3), LightBlue, 2);
  t[earth::Dirt] = DirtTile(4);
  Sprite stones = DirtTile(5);
  Stamp(stones, FromMap({
      "................",
      "................",
      "..lll...........",
      ".lwlld..........",
      ".llldd......ll..",
      "..ddd......lwld.",
      "...........lldd.",
      "............dd..",
      "................",
      "......lll.......",
      ".....lwllld.....",
      ".....llllld.....",
      "......dddd......",
  }));
  t[earth::DirtStones] = stones;
  t[earth::Rock] = RockTile(6);
  Sprite rock_top = RockTile(7);
  for (int x = 0; x < kSprite; ++x) {
    rock_top.at(x, 0) = White;
    rock_top.at(x, 1) = LightGrey;
    rock_top.at(x, 2) = x % 3 ? LightGrey : DarkGrey;
  }
  t[earth::RockTop] = rock_top;
  Sprite sand = Solid(Yellow);
  Rng rng(8);
  // Both passes and both sand tiles depend on this one generator. SandTop copies the finished
  // tile, so its grains match those of Sand.
  Speckle(sand, rng, Brown, 18);
  Speckle(sand, rng, White, 4);
  t[earth::Sand] = sand;
  Sprite sand_top = sand;
  for (int x = 0; x < kSprite; ++x) {
    const int top = 3 + static_cast<int>(std::lround(1.2 * std::sin(x * 0.6)));
    // The space above the sand is filled with water rather than air, so this tile belongs on the
    // floor of a pond. The fixed seed makes every call return the same water.
    for (int y = 0; y < top; ++y) sand_top.at(x, y) = WaterTile(9).at(x, y);
    sand_top.at(x, top) = White;
  }
  t[earth::SandTop] = sand_top;
  Sprite moss = RockTile(10);
  for (int x = 0; x < kSprite; ++x) {
    // The moss is at least two rows deep, with two more in columns 0, 5, 10 and 15 and one more
    // where x is a multiple of 3. Column 0 hangs down five rows, column 5 four and column 1 two.
    const int depth = 2 + (x * 7 % 5 == 0 ? 2 : 0) + (x % 3 == 0 ? 1 : 0);
    for (int y = 0; y < depth; ++y) moss.at(x, y) = y == 0 ? LightGreen : Green;
  }
  t[earth::MossRock] = moss;
  // The same grass as outdoors with black between the blades, for places where the cave's void is
  // behind it.
  t[earth::GrassCaveTop] = GrassOver(DirtTile(11), Black, 0);
  return t;
}

std::vector<Sprite> BrickSet() {
  std::vector<Sprite> t(brick::Count);
  t[brick::Red] = Bricks(LightRed, LightGrey, White, 1, 20, Red);
  t[brick::Grey] = GreyStone(2);
  Sprite battlement = GreyStone(3);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      // The gap is filled with the colour of SkyTile, so the tile fits in front of plain sky.
      // Columns 12 to 15 join columns 0 to 3 of the next tile into a merlon as wide as the gap,
      // eight pixels.
      if (x >= 4 && x < 12) battlement.at(x, y) = LightBlue;  // the gap between two merlons
    }
  }
  for (int x = 0; x < kSprite; ++x) {
    if (x < 4 || x >= 12) battlement.at(x, 0) = White;
  }
  t[brick::Battlement] = battlement;
  t[brick::Dark] = Bricks(Blue, Black, LightBlue, 4, 10, Black);
  Sprite mossy = GreyStone(5);
  Stamp(mossy, FromMap({
      "GGGgGGGGgGGGGGgG",
      ".GgG..GGg..GgGG.",
      "..G....G....gG..",
      "..g.........G...",
      "............g...",
  }));
  t[brick::Mossy] = mossy;
  Sprite cracked = GreyStone(6);
  Stamp(cracked, FromMap({
      "................",
      "........k.......",
      ".......k........",
      ".......k........",
      "........k.......",
      ".........kk.....",
      "........k.......",
      ".......k........",
      "......k.........",
  }));
  t[brick::Cracked] = cracked;
  Sprite marble = Solid(White);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      if (((x / 8) + (y / 8)) % 2) marble.at(x, y) = DarkGrey;
      // Set after the checks so that the top edge is one unbroken line over both colours.
      if (y == 0) marble.at(x, y) = LightGrey;
    }
  }
  t[brick::Marble] = marble;
  t[brick::Gold] = Block(Yellow, White, Brown);
  // The carpet takes rows 0 to 6 and the rows below stay exactly as in castle::Stone, so the floor
  // merges with the wall beneath it.
  Sprite carpet = CastleStone();
  for (int x = 0; x < kSprite; ++x) {
    carpet.at(x, 0) = Yellow;
    for (int y = 1; y < 5; ++y) carpet.at(x, y) = (x + y) % 4 == 0 ? Red : LightRed;
    carpet.at(x, 5) = Yellow;
    carpet.at(x, 6) = Black;
  }
  t[brick::Carpet] = carpet;
  Sprite wood = Solid(Brown);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      if (y % 4 == 3) wood.at(x, y) = Black;
      else if (y % 4 == 0) wood.at(x, y) = Yellow;
      // The upright joints move by five pixels from board to board: columns 0 and 11 on the first,
      // 6 on the second, 1 and 12 on the third and 7 on the fourth. Row 3 of a board is its black
      // seam already.
      if ((x + (y / 4) * 5) % 11 == 0 && y % 4 != 3) wood.at(x, y) = Black;
    }
  }
  t[brick::Wood] = wood;
  return t;
}

std::vector<Sprite> MetalSet() {
  std::vector<Sprite> t(metal::Count);
  // Pipes: a body seven pixels thick across the tile's middle, lit from the top left, on the works'
  // wall. Elbows are quarter rings around the corner they turn to.
  const int8_t shades[7] = {Black, White, LightGrey, LightGrey, DarkGrey, DarkGrey, Black};
  // Both directions use the same seven shades at offsets 4 to 10, so straight pieces join end to
  // end and the crossing below can combine them.
  auto across = [&](bool horizontal) {
    Sprite s = FactoryWall();
    for (int i = 0; i < kSprite; ++i) {
      for (int k = 0; k < 7; ++k) {
        if (horizontal) s.at(i, 4 + k) = shades[k];
        else s.at(4 + k, i) = shades[k];
      }
    }
    return s;
  };
  t[metal::PipeH] = across(true);
  t[metal::PipeV] = across(false);
  // The corner is the one between the two edges that the ring meets: (16, 16) connects the right
  // and bottom edges, and (0, 0) the left and top ones.
  auto elbow = [&](int corner_x, int corner_y) {
    Sprite s = FactoryWall();
    for (int y = 0; y < kSprite; ++y) {
      for (int x = 0; x < kSprite; ++x) {
        const double r = std::hypot(x + 0.5 - corner_x, y + 0.5 - corner_y);
        // The ring covers distances from 4.5 up to 11.5, one shade per pixel. floor matters here:
        // a distance of 4.2 gives -1 and is left out, while a plain cast would round -0.3 to 0 and
        // thicken the inner edge.
        const int k = static_cast<int>(std::floor(r - 4.5));
        if (k >= 0 && k < 7) s.at(x, y) = shades[corner_y == 0 ? 6 - k : k];
      }
    }
    return s;
  };
  t[metal::PipeDownRight] = elbow(16, 16);
  t[metal::PipeDownLeft] = elbow(0, 16);
  t[metal::PipeUpRight] = elbow(16, 0);
  t[metal::PipeUpLeft] = elbow(0, 0);
  Sprite cross = across(true);
  // Takes just the pipe's columns 4 to 10 from the vertical tile, so its piece of wall is not
  // copied over the horizontal pipe.
  Stamp(cross, [&] {
    Sprite v = across(false);
    Sprite only;
    for (int y = 0; y < kSprite; ++y) {
      for (int x = 4; x < 11; ++x) only.at(x, y) = v.at(x, y);
    }
    return only;
  }());
  // Three squares around the same centre, painted from large to small so that each leaves a border
  // of the one before. They hide the place where the two pipes overlap.
  Rect(cross, 3, 3, 10, 10, DarkGrey);
  Rect(cross, 4, 4, 8, 8, LightGrey);
  Rect(cross, 6, 6, 4, 4, Red);
  t[metal::PipeCross] = cross;
  Sprite end_left = across(true);
  // The flange replaces columns 0 to 5 of a horizontal pipe, so the pipe leaves it at column 6 and
  // runs on into the next tile. The later calls paint over parts of this rectangle and must follow
  // it.
  Rect(end_left, 0, 0, 6, 16, DarkGrey);
  for (int i = 0; i < kSprite; ++i) end_left.at(0, i) = Black;
  Rect(end_left, 2, 2, 4, 12, LightGrey);
  Rect(end_left, 2, 2, 1, 12, White);
  t[metal::PipeEndLeft] = end_left;
  // A left to right mirror leaves the rows alone, so the pipe stays in rows 4 to 10 and still
  // meets PipeH.
  t[metal::PipeEndRight] = MirrorLeftRight(end_left);
  t[metal::Girder] = Over(Solid(Red), {
      "RRRRRRRRRRRRRRRR",
      "rrrrrrrrrrrrrrrr",
      "kkkkkkkkkkkkkkkk",
      "..r....r....r...",
      ".rRr..rRr..rRr..",
      "rRkRr.RkRrrRkRr.",
      "rRkkRrRkkRRRkkRr",
      "rRkkRrRkkRRRkkRr",
      "rRkRr.RkRrrRkRr.",
      ".rRr..rRr..rRr..",
      "..r....r....r...",
      "kkkkkkkkkkkkkkkk",
      "RRRRRRRRRRRRRRRR",
      "rrrrrrrrrrrrrrrr",
      "rrrrrrrrrrrrrrrr",
      "kkkkkkkkkkkkkkkk",
  });
  t[metal::Plate] = Over(Solid(LightGrey), {
      "wwwwwwwwwwwwwwww",
      "................",
      "wlwdllllllllwdld",
      "wlddllllllllddld",
      "wlllllllllllllld",
      "wlllllllllllllld",
      "wlllllllllllllld",
      "wlllllllllllllld",
      "wlllllllllllllld",
      "wlllllllllllllld",
      "wlllllllllllllld",
      "wlllllllllllllld",
      "wlwdllllllllwdld",
      "wlddllllllllddld",
      "wlllllllllllllld",
      "dddddddddddddddd",
  });
  Sprite grate = Solid(DarkGrey);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      // Row 0 is light and row 1 stays dark grey, which gives a closed edge on top. The openings
      // begin at row 2, between bars at every fourth row and column.
      if (y == 0) grate.at(x, y) = LightGrey;
      else if (x % 4 != 0 && y % 4 != 0 && y > 1) grate.at(x, y) = Black;
    }
  }
  t[metal::Grate] = grate;
  Sprite hazard = Solid(Yellow);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      // Diagonal stripes four pixels wide, repeating every eight. As 16 is a multiple of eight,
      // they continue into neighbouring tiles sideways and downwards.
      if (((x + y) / 4) % 2) hazard.at(x, y) = Black;
    }
  }
  t[metal::Hazard] = hazard;
  return t;
}

std::vector<Sprite> SpecialSet() {
  std::vector<Sprite> t(special::Count);
  // The backgrounds are made by the same calls as outdoor::Sky, cave::Rock and castle::Stone, so
  // the platform tiles match them pixel for pixel. A new seed for cave::Rock has to be used here
  // and in LadderCave too.
  t[special::PlankSky] = PlankOver(SkyTile());
  t[special::PlankCave] = PlankOver(CaveRock(1));
  t[special::PlankCastle] = PlankOver(CastleStone());
  Sprite ice = Solid(LightCyan);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      // The dark right and bottom edges are tested first and so take the corners they share with
      // the light ones. Glass below tests them the other way round, and its shared corners are
      // white.
      if (x == 15 || y == 15) ice.at(x, y) = Cyan;
      else if (x == 0 || y == 0) ice.at(x, y) = White;
      else if ((x + 2 * y) % 13 == 0) ice.at(x, y) = White;
    }
  }
  t[special::Ice] = ice;
  Sprite ice_top = ice;
  for (int x = 0; x < kSprite; ++x) {
    // The snow is 3 to 6 rows deep: three at least, two more in columns 2, 7 and 12, and one more
    // in columns 0, 7 and 14. Column 7 gets both.
    const int depth = 3 + (x % 5 == 2 ? 2 : 0) + (x % 7 == 0 ? 1 : 0);
    for (int y = 0; y < depth; ++y) ice_top.at(x, y) = White;
  }
  t[special::IceTop] = ice_top;
  t[special::Lava] = LavaTile(1, false);
  t[special::LavaTop] = LavaTile(2, true);
  t[special::Crate] = Over(Solid(Brown), {
      "kkkkkkkkkkkkkkkk",
      "kyyyyyyyyyyyyyyk",
      "kynnnnnnnnnnnyyk",
      "kyynnnnnnnnnyyyk",
      "kynynnnnnnnynnyk",
      "kynnynnnnnynnnyk",
      "kynnnynnnynnnnyk",
      "kynnnnynynnnnnyk",
      "kynnnnnyynnnnnyk",
      "kynnnnynynnnnnyk",
      "kynnnynnnynnnnyk",
      "kynnynnnnnynnnyk",
      "kynynnnnnnnynnyk",
      "kyynnnnnnnnnyyyk",
      "kyyyyyyyyyyyyyyk",
      "kkkkkkkkkkkkkkkk",
  });
  Sprite glass = Solid(Cyan);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      if (x == 0 || y == 0) glass.at(x, y) = White;
      else if (x == 15 || y == 15) glass.at(x, y) = Blue;
      else if (x + y >= 5 && x + y <= 7) glass.at(x, y) = LightCyan;
      else if (x + y >= 10 && x + y <= 10) glass.at(x, y) = LightCyan;
    }
  }
  t[special::Glass] = glass;
  const Picture cap = MushroomCapPicture();
  // The cap is one tile high and three wide, so the row is 0 for each piece.
  t[special::MushroomCapLeft] = cap.Cut(0, 0);
  t[special::MushroomCap] = cap.Cut(1, 0);
  t[special::MushroomCapRight] = cap.Cut(2, 0);
  t[special::MushroomStem] = Over(CaveRock(3), {
      ".....wwwwww.....",
      ".....wwwwwl.....",
      ".....wwwwwl.....",
      "......wwwl......",
      "......wwwl......",
      "......wwwl......",
      "......wwwl......",
      "......wwwl......",
      "......wwwl......",
      "......wwwl......",
      "......wwwl......",
      "......wwwl......",
      ".....wwwwwl.....",
      "....wwwwwwwl....",
      "...lllllllllll..",
      "dddddddddddddddd",
  });
  t[special::CloudPlatform] = Over(SkyTile(), {
      "................",
      "...wwww...www...",
      "..wwwwwwwwwwwww.",
      ".wwwwwwwwwwwwwww",
      "wwwwwwwwwwwwwwww",
      "wwwwwwwwwwwwwwww",
      "wlwwwwlwwwwwlwww",
      "lllwwlllwwwllllw",
      ".llllllllllllll.",
      "...ll....lll....",
  });
  t[special::BlockRed] = Block(LightRed, White, Red);
  t[special::BlockBlue] = Block(LightBlue, LightCyan, Blue);
  t[special::BlockGreen] = Block(LightGreen, White, Green);
  t[special::BlockYellow] = Block(Yellow, White, Brown);
  t[special::LadderCastle] = LadderOver(CastleStone());
  t[special::LadderCave] = LadderOver(CaveRock(1));
  return t;
}

}  // namespace

std::array<std::vector<Sprite>, kTileSetCount> DemoTileSets() {
  // The position in this list is the set's number: the four background sets come first and the
  // four solid ones after them. Each builder seeds its own generators, so the sets do not
  // influence each other, but swapping two entries would swap their pictures in the level.
  std::array<std::vector<Sprite>, kTileSetCount> sets = {
      OutdoorSet(), CaveSet(), CastleSet(), WaterSet(), EarthSet(), BrickSet(), MetalSet(), SpecialSet(),
  };
  for (const auto& set : sets) {
    // The size comes from the Count of the set's enumeration, so adding too many enumerators shows
    // up at the first call, before any tiles are returned.
    if (set.size() > kMaxTilesPerSet) throw std::logic_error("a demo tile set holds more than 48 tiles");
  }
  return sets;
}

}  // namespace fenx::art
