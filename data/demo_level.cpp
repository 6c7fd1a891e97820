// The demo level's map, painted region by region: the sky and its mountains (rows 0 to 24, columns 0
// to 63), the castle above and below ground (columns 64 to 127, rows 2 to 59), the caves under the
// meadow (columns 0 to 63, rows 25 to 89) and the waterworks under the castle (rows 60 to 89).
#include "demo_level.h"

#include <algorithm>
#include <stdexcept>

#include "demo_tiles.h"
#include "level/layers.h"
#include "level/tile_files.h"
#include "planar/planar_encoder.h"
#include "platform/path.h"

namespace fenx::art {
namespace {

uint16_t Outdoor(int frame) { return TileWord(Back0, frame); }
uint16_t Cave(int frame) { return TileWord(Back1, frame); }
uint16_t Castle(int frame) { return TileWord(Back2, frame); }
uint16_t Water(int frame) { return TileWord(Back3, frame); }
uint16_t Earth(int frame) { return TileWord(Solid0, frame); }
uint16_t Brick(int frame) { return TileWord(Solid1, frame); }
uint16_t Metal(int frame) { return TileWord(Solid2, frame); }
uint16_t Special(int frame) { return TileWord(Solid3, frame); }

// Paints tiles and places objects, remembering the tile painted under each object so that the
// finished map can be checked against what the fill table makes of it.
class Painter {
 public:
  Painter() {
    words_.fill(0);
    painted_.fill(0);
    reserved_.fill(false);
  }

  void Tile(int c, int r, uint16_t word) {
    const int i = Index(c, r);
    words_[i] = word;
    painted_[i] = word;
  }
  // Columns c0 to c1 and rows r0 to r1, both inclusive.
  void Fill(int c0, int r0, int c1, int r1, uint16_t word) {
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) Tile(c, r, word);
    }
  }
  uint16_t Painted(int c, int r) const { return painted_[Index(c, r)]; }

  // An object over the tile painted there. demo marks the cells that show the fill table copying
  // another object or a distinct tile.
  void Object(int c, int r, int number, bool demo = false) {
    const int i = Index(c, r);
    words_[i] = ObjectCode(number);
    objects_.push_back({i, demo});
    reserved_[i] = true;
    const int source = FillSource(i, static_cast<uint8_t>(number));
    if (source >= 0 && source < LevelCells) reserved_[source] = true;
  }
  // True when neither an object nor the cell an object takes its background from stands there:
  // scenery added last goes only where it changes no object's background.
  bool Free(int c, int r) const { return !reserved_[Index(c, r)]; }

  LevelGrid Finish() const {
    LevelGrid background{};
    LevelGrid objects{};
    SplitLevelLayers(words_, background, objects);
    std::string faults;
    for (const Placed& p : objects_) {
      if (p.demo) continue;
      const uint16_t code = words_[p.index];
      const uint16_t shown = background[p.index];
      // Objects with an empty fill carry their own backdrop. An object code copied into the
      // background is drawn as a sprite, the clear colour around it, so it counts as another
      // background even under the same object.
      if (BackgroundFillOf(static_cast<uint8_t>(code & 0xFF)) == BackgroundFill::Empty) continue;
      if (shown == painted_[p.index]) continue;
      faults += "\n  object " + std::to_string(code & 0xFF) + " at column " + std::to_string(p.index % LevelColumns) +
                ", row " + std::to_string(p.index / LevelColumns);
    }
    if (!faults.empty()) throw std::logic_error("demo level: objects standing on another background:" + faults);
    return words_;
  }

 private:
  struct Placed {
    int index;
    bool demo;
  };
  static int FillSource(int i, uint8_t number) {
    switch (BackgroundFillOf(number)) {
      case BackgroundFill::Left: return i - 1;
      case BackgroundFill::Above: return i - LevelColumns;
      case BackgroundFill::Right: return i + 1;
      case BackgroundFill::Below: return i + LevelColumns;
      case BackgroundFill::Empty: return -1;
    }
    return -1;
  }
  static int Index(int c, int r) {
    if (c < 0 || r < 0 || c >= LevelColumns || r >= LevelRows) {
      throw std::logic_error("demo level: cell " + std::to_string(c) + "," + std::to_string(r) + " is off the map");
    }
    return r * LevelColumns + c;
  }

  LevelGrid words_;
  LevelGrid painted_;
  std::vector<Placed> objects_;
  std::array<bool, LevelCells> reserved_;
};

// --- the sky and the meadow ----------------------------------------------------------------------

constexpr int kGroundRow = 24;

void Cloud(Painter& p, int c, int r) {
  using namespace outdoor;
  p.Tile(c, r, Outdoor(CloudTL));
  p.Tile(c + 1, r, Outdoor(CloudTM));
  p.Tile(c + 2, r, Outdoor(CloudTR));
  p.Tile(c, r + 1, Outdoor(CloudBL));
  p.Tile(c + 1, r + 1, Outdoor(CloudBM));
  p.Tile(c + 2, r + 1, Outdoor(CloudBR));
}

// A mountain whose two snowy peak tiles stand at columns c and c + 1 of row peak, widening by one
// column on each side per row down to row 23.
void Mountain(Painter& p, int c, int peak) {
  using namespace outdoor;
  for (int r = peak; r < kGroundRow; ++r) {
    const int k = r - peak;
    if (k == 0) {
      p.Tile(c, r, Outdoor(MountainSnowLeft));
      p.Tile(c + 1, r, Outdoor(MountainSnowRight));
      continue;
    }
    p.Tile(c - k, r, Outdoor(MountainLeft));
    p.Tile(c + 1 + k, r, Outdoor(MountainRight));
    for (int x = c - k + 1; x <= c + k; ++x) p.Tile(x, r, Outdoor(k == 1 ? MountainPeak : MountainBody));
  }
}

void Tree(Painter& p, int c, int ground) {
  using namespace outdoor;
  p.Tile(c, ground - 3, Outdoor(CanopyTL));
  p.Tile(c + 1, ground - 3, Outdoor(CanopyTR));
  p.Tile(c, ground - 2, Outdoor(CanopyBL));
  p.Tile(c + 1, ground - 2, Outdoor(CanopyBR));
  p.Tile(c, ground - 1, Outdoor(TrunkLeft));
  p.Tile(c + 1, ground - 1, Outdoor(TrunkRight));
}

// Grass on row r from column c0 to c1, rounded at the ends that meet the sky, dirt below down to
// row bottom.
void Meadow(Painter& p, int c0, int c1, int r, int bottom, bool round_left, bool round_right) {
  using namespace earth;
  for (int c = c0; c <= c1; ++c) {
    int top = GrassTop;
    if (c == c0 && round_left) top = GrassLeft;
    if (c == c1 && round_right) top = GrassRight;
    p.Tile(c, r, Earth(top));
    for (int y = r + 1; y <= bottom; ++y) p.Tile(c, y, Earth((c * 5 + y * 3) % 7 == 0 ? DirtStones : Dirt));
  }
}

void PaintOutdoors(Painter& p) {
  using namespace outdoor;
  p.Fill(0, 0, 127, 1, Outdoor(SkyDeep));
  p.Fill(0, 2, 127, 2, Outdoor(SkyBlend));
  p.Fill(0, 3, 127, kGroundRow - 1, Outdoor(Sky));

  Cloud(p, 2, 4);
  Cloud(p, 38, 3);
  Cloud(p, 52, 8);
  Cloud(p, 16, 6);
  Cloud(p, 84, 4);
  Cloud(p, 108, 3);
  Mountain(p, 10, 18);
  Mountain(p, 33, 19);
  Mountain(p, 50, 17);

  // The meadow: a low plateau, the shaft down into the caves, and the ground up to the castle.
  Meadow(p, 0, 19, kGroundRow, 27, false, false);
  Meadow(p, 20, 27, 21, 27, true, true);
  Meadow(p, 28, 39, kGroundRow, 27, false, true);
  Meadow(p, 42, 63, kGroundRow, 27, true, false);
  for (int r = kGroundRow; r <= 27; ++r) {
    p.Tile(40, r, Special(special::LadderCave));
    p.Tile(41, r, Cave(cave::Rock));
  }

  Tree(p, 17, kGroundRow);
  Tree(p, 22, 21);
  Tree(p, 25, 21);
  Tree(p, 59, kGroundRow);
  p.Tile(0, 23, Outdoor(Bush));
  p.Tile(1, 23, Outdoor(TallGrass));
  p.Tile(2, 22, Outdoor(Sky));
  p.Tile(28, 23, Outdoor(Fence));
  p.Tile(29, 23, Outdoor(Fence));
  p.Tile(39, 23, Outdoor(Flowers));
  p.Tile(42, 23, Outdoor(TallGrass));
  p.Tile(43, 23, Outdoor(Bush));
  p.Tile(62, 23, Outdoor(Flowers));
  p.Tile(63, 23, Outdoor(TallGrass));

  // Floating platforms: planks, cloud banks and coloured blocks.
  for (int c = 4; c <= 8; ++c) p.Tile(c, 15, Special(special::PlankSky));
  for (int c = 11; c <= 14; ++c) p.Tile(c, 12, Special(special::CloudPlatform));
  p.Tile(17, 10, Special(special::BlockRed));
  p.Tile(18, 10, Special(special::BlockBlue));
  p.Tile(19, 10, Special(special::BlockGreen));
  p.Tile(20, 10, Special(special::BlockYellow));
  for (int c = 26; c <= 31; ++c) p.Tile(c, 14, Special(special::PlankSky));
  for (int c = 35; c <= 38; ++c) p.Tile(c, 10, Special(special::CloudPlatform));
  for (int c = 45; c <= 50; ++c) p.Tile(c, 13, Special(special::PlankSky));
  for (int c = 54; c <= 57; ++c) p.Tile(c, 15, Special(c % 2 ? special::BlockBlue : special::BlockRed));

  // A background word that is no object code: the cloud sprite drawn as scenery.
  p.Tile(61, 5, 0x313E);

  // Objects of the meadow and the sky.
  p.Object(3, 23, 0);    // the hero, at the start
  p.Object(8, 23, 79);   // a signpost at the foot of the mountain
  for (int c = 4; c <= 8; ++c) p.Object(c, 14, 8);  // a run of coins
  p.Object(11, 11, 1);
  p.Object(12, 11, 2);
  p.Object(13, 11, 3);
  p.Object(14, 11, 17);
  p.Object(22, 10, 95);
  p.Object(24, 10, 95);
  p.Object(18, 9, 43);
  p.Object(29, 13, 55);  // the letter F
  p.Object(27, 13, 12);
  p.Object(31, 13, 8);
  p.Object(36, 9, 44);
  p.Object(37, 9, 17);
  p.Object(47, 12, 48);
  p.Object(49, 12, 4);
  p.Object(55, 14, 71);
  p.Object(20, 5, 29);
  p.Object(44, 6, 29);
  p.Object(33, 12, 89);  // a balloon, its background from the sky below
  p.Object(58, 4, 67);
  p.Object(10, 1, 63);   // lightning in the deep sky
  p.Object(47, 0, 63);
  p.Object(26, 4, 62);   // clouds with their own sky
  p.Object(27, 4, 62);
  p.Object(15, 23, 52);
  p.Object(13, 23, 21);
  p.Object(19, 23, 27);  // a snake in the grass
  p.Object(28, 13, 53);
  p.Object(36, 23, 34);
  p.Object(47, 23, 52);
  p.Object(48, 23, 83);
  p.Object(52, 23, 79);
  p.Object(56, 23, 60);
  p.Object(0, 1, 29);    // column 0 takes its background from column 127 of the row above
}

// --- the castle ----------------------------------------------------------------------------------

constexpr int kCastleLeft = 64;
constexpr int kCastleRight = 127;
constexpr int kInnerLeft = 66;
constexpr int kInnerRight = 125;

void Ladder(Painter& p, int c, int r0, int r1) {
  for (int r = r0; r <= r1; ++r) {
    p.Tile(c, r, Special(special::LadderCastle));
    p.Tile(c + 1, r, Special(special::LadderCastle));
  }
}

void Window(Painter& p, int c, int r) {
  using namespace castle;
  p.Tile(c, r, Castle(WindowTL));
  p.Tile(c + 1, r, Castle(WindowTR));
  p.Tile(c, r + 1, Castle(WindowBL));
  p.Tile(c + 1, r + 1, Castle(WindowBR));
}

void Pillar(Painter& p, int c, int r0, int r1) {
  p.Tile(c, r0, Castle(castle::PillarTop));
  for (int r = r0 + 1; r < r1; ++r) p.Tile(c, r, Castle(castle::Pillar));
  p.Tile(c, r1, Castle(castle::PillarBase));
}

void Shelf(Painter& p, int c0, int c1, int bottom) {
  for (int c = c0; c <= c1; ++c) {
    p.Tile(c, bottom - 1, Castle(castle::ShelfTop));
    p.Tile(c, bottom, Castle(castle::ShelfBottom));
  }
}

void PaintCastle(Painter& p) {
  using namespace castle;
  // Outer walls, roof, battlements and three towers.
  p.Fill(kCastleLeft, 8, kCastleRight, 8, Brick(brick::Grey));
  p.Fill(kCastleLeft, 7, kCastleRight, 7, Brick(brick::Battlement));
  p.Fill(kCastleLeft, 8, kCastleLeft + 1, 59, Brick(brick::Grey));
  p.Fill(kCastleRight - 1, 8, kCastleRight, 59, Brick(brick::Grey));
  for (int tower : {kCastleLeft, 92, 122}) {
    const int width = tower == 92 ? 8 : 6;
    p.Fill(tower, 4, tower + width - 1, 7, Brick(brick::Grey));
    p.Fill(tower, 3, tower + width - 1, 3, Brick(brick::Battlement));
    p.Tile(tower + 2, 5, Brick(brick::Cracked));
  }
  for (int r = 27; r <= 57; r += 6) p.Tile(kCastleLeft, r, Brick(brick::Mossy));
  p.Object(66, 2, 78);
  p.Object(124, 2, 78);
  p.Object(95, 2, 78);

  // The throne room, rows 9 to 15.
  p.Fill(kInnerLeft, 9, kInnerRight, 15, Castle(Wallpaper));
  p.Fill(kInnerLeft, 9, kInnerLeft + 1, 15, Castle(Curtain));
  p.Fill(kInnerRight - 1, 9, kInnerRight, 15, Castle(Curtain));
  p.Tile(95, 15, Castle(Throne));
  p.Object(95, 14, 44);  // the crown above the throne
  p.Tile(80, 15, Brick(brick::Gold));
  p.Tile(110, 15, Brick(brick::Gold));
  p.Object(80, 14, 48);
  p.Object(110, 14, 48);
  for (int c : {84, 88, 102, 106}) p.Object(c, 15, 76);
  p.Object(91, 15, 31);
  p.Object(99, 15, 31);
  p.Object(93, 12, 87);
  p.Object(97, 12, 87);
  p.Object(95, 10, 45);
  p.Object(74, 12, 5);
  p.Object(116, 12, 6);
  Ladder(p, 122, 12, 16);
  p.Fill(kInnerLeft, 16, kInnerRight, 16, Brick(brick::Carpet));
  Ladder(p, 122, 16, 16);

  // The great hall on the ground floor, rows 17 to 23, its door on the meadow.
  p.Fill(kInnerLeft, 17, kInnerRight, 23, Castle(Stone));
  p.Fill(kCastleLeft, 21, kCastleLeft + 1, 23, Castle(Stone));
  p.Object(65, 23, 16);  // the door to the meadow
  for (int c : {72, 84, 108, 116}) Window(p, c, 18);
  for (int c : {76, 88, 100, 112}) Pillar(p, c, 17, 23);
  for (int c : {80, 92, 104, 120}) {
    p.Tile(c, 18, Castle(BannerTop));
    p.Tile(c, 19, Castle(BannerBottom));
  }
  for (int c : {70, 82, 94, 106, 118}) p.Tile(c, 20, Castle(Torch));
  p.Object(93, 18, 7);    // a lamp hanging from the ceiling
  p.Object(79, 23, 18);   // a run of potions
  p.Object(80, 23, 19);
  p.Object(81, 23, 20);
  p.Object(86, 23, 13);
  p.Object(98, 23, 14);
  p.Object(110, 23, 15);
  p.Object(74, 21, 9);    // a key with its background from the right
  p.Object(90, 21, 10);
  p.Object(114, 21, 11);
  p.Object(96, 20, 46);
  p.Object(97, 20, 47);
  p.Object(102, 22, 25);  // two ghosts
  p.Object(104, 21, 25);
  p.Object(118, 23, 17);
  p.Object(119, 23, 84);
  Ladder(p, 68, 20, 24);
  p.Fill(kInnerLeft, 24, kInnerRight, 24, Brick(brick::Marble));
  Ladder(p, 68, 24, 24);

  // The gallery, rows 25 to 37: every object of the sheet, sixteen to a row.
  p.Fill(kInnerLeft, 25, kInnerRight, 37, Castle(Panel));
  Ladder(p, 68, 25, 37);
  for (int n = 0; n < 96; ++n) p.Object(72 + (n % 16) * 2, 26 + (n / 16) * 2, n);
  // Beyond a pillar, the fill table at work.
  p.Fill(105, 25, kInnerRight, 37, Castle(Stone));
  Pillar(p, 104, 25, 37);
  p.Tile(107, 27, Castle(Chains));     // a run of left fills: all four coins get the chains
  for (int c = 108; c <= 111; ++c) p.Object(c, 27, 8, true);
  p.Tile(114, 26, Castle(Chains));     // a column of above fills: three lamps on the chain
  for (int r = 27; r <= 29; ++r) p.Object(114, r, 7, true);
  for (int c = 117; c <= 119; ++c) p.Object(c, 27, 9, c < 119);  // right fills: each key over the next
  p.Object(117, 31, 22, true);        // a bat whose right neighbour is a coin: the coin behind it
  p.Object(118, 31, 8, true);
  p.Object(108, 33, 36, true);        // an arrow over the gem below it
  p.Object(108, 34, 1);
  p.Object(112, 32, 89, true);        // three balloons filled from below
  p.Object(112, 33, 89, true);
  p.Object(112, 34, 89);
  p.Object(115, 36, 40);              // objects that take no background at all
  p.Object(116, 36, 61);
  p.Object(117, 36, 62);
  p.Object(118, 36, 63);
  p.Tile(121, 35, Castle(Torch));
  p.Object(122, 35, 45, true);        // a ring over a copy of the torch
  Ladder(p, 122, 37, 37);
  p.Fill(kInnerLeft, 38, kInnerRight, 38, Brick(brick::Wood));
  Ladder(p, 122, 38, 38);

  // The library and the pantry, rows 39 to 47.
  p.Fill(kInnerLeft, 39, kInnerRight, 47, Castle(Stone));
  Ladder(p, 122, 39, 47);
  Shelf(p, 72, 75, 47);
  Shelf(p, 80, 83, 47);
  Shelf(p, 96, 99, 47);
  Shelf(p, 104, 107, 47);
  Window(p, 89, 40);
  p.Tile(78, 41, Castle(Painting));
  p.Tile(102, 41, Castle(Painting));
  p.Tile(86, 43, Castle(Torch));
  p.Tile(93, 43, Castle(Torch));
  for (int c = 112; c <= 116; ++c) p.Tile(c, 44, Special(special::PlankCastle));
  p.Object(113, 43, 53);
  p.Object(114, 43, 54);
  p.Object(115, 43, 53);
  p.Object(87, 47, 75);
  p.Object(88, 47, 74);
  p.Object(90, 47, 70);
  p.Object(92, 47, 65);
  p.Object(94, 45, 64);
  p.Object(85, 40, 7);
  p.Object(101, 45, 73);
  p.Object(101, 47, 19);
  p.Object(118, 47, 49);
  p.Object(119, 47, 49);
  p.Object(120, 47, 50);
  p.Object(120, 46, 50);
  p.Object(110, 47, 21);
  p.Object(68, 45, 81);
  Ladder(p, 68, 45, 48);
  p.Fill(kInnerLeft, 48, kInnerRight, 48, Brick(brick::Grey));
  Ladder(p, 68, 48, 48);

  // The dungeon, rows 49 to 58; its tile words carry low bits, which play no part.
  p.Fill(kInnerLeft, 49, kInnerRight, 58, Castle(Stone) | 0x11);
  Ladder(p, 68, 49, 58);
  p.Tile(70, 49, Castle(Cobweb) | 0x05);
  p.Tile(105, 49, Castle(Cobweb) | 0x1F);
  for (int c : {74, 82}) p.Fill(c, 49, c, 51, Castle(Chains) | 0x11);
  p.Tile(86, 52, Castle(Torch) | 0x11);
  p.Tile(104, 52, Castle(Torch) | 0x11);
  p.Fill(110, 52, 120, 58, Castle(Bars));
  p.Fill(110, 51, 120, 51, Brick(brick::Dark));
  p.Object(115, 58, 56);  // the letter E, behind bars
  p.Object(112, 58, 26);
  p.Object(118, 58, 42);
  p.Object(78, 49, 23);   // spiders on their threads
  p.Object(95, 49, 23);
  p.Object(88, 55, 22);   // two bats
  p.Object(91, 53, 22);
  for (int c = 90; c <= 93; ++c) p.Object(c, 58, 40);  // a pit of spikes
  p.Object(76, 58, 26);
  p.Object(80, 58, 82);
  p.Object(84, 58, 49);
  p.Object(98, 54, 32);
  p.Object(100, 58, 24);
  p.Object(106, 56, 80);
  p.Object(123, 58, 61);
  p.Fill(kInnerLeft, 59, kInnerRight, 59, Brick(brick::Dark));
  p.Fill(100, 59, 101, 59, Metal(metal::Grate));
}

// --- the caves -----------------------------------------------------------------------------------

constexpr int kCaveRight = 63;

struct Box {
  int c0, r0, c1, r1;
};

// Which cells of the cave region are open (air or water); the rest is rock.
class CaveShape {
 public:
  CaveShape() { open_.fill(false); }
  void Open(const Box& b, bool value = true) {
    for (int r = b.r0; r <= b.r1; ++r) {
      for (int c = b.c0; c <= b.c1; ++c) open_[r * LevelColumns + c] = value;
    }
  }
  bool IsOpen(int c, int r) const {
    if (c < 0 || r < 0 || c >= LevelColumns || r >= LevelRows) return false;
    return open_[r * LevelColumns + c];
  }

 private:
  std::array<bool, LevelCells> open_;
};

void PaintCaves(Painter& p) {
  CaveShape shape;
  // The upper cavern, rows 29 to 39, with rock pillars.
  shape.Open({1, 29, 62, 39});
  shape.Open({14, 29, 15, 32}, false);
  shape.Open({47, 29, 48, 31}, false);
  shape.Open({29, 36, 33, 39}, false);
  shape.Open({40, 24, 41, 28});  // the shaft from the meadow
  shape.Open({56, 40, 58, 41});  // down to the middle cave
  // The middle cave, rows 42 to 57: crystals on the left, a pond on the right.
  shape.Open({1, 42, 62, 57});
  shape.Open({31, 51, 33, 57}, false);
  shape.Open({55, 51, 57, 57}, false);
  shape.Open({3, 58, 5, 59});    // down to the lava cave
  // The lava cave, rows 60 to 88, and the tunnel into the waterworks.
  shape.Open({1, 60, 61, 88});
  shape.Open({62, 68, 63, 70});
  auto island = [&shape](int c0, int c1, int r, int depth) {
    // Rock that narrows downwards, two columns a row on each side.
    for (int k = 0; k < depth && c0 + 2 * k <= c1 - 2 * k; ++k) shape.Open({c0 + 2 * k, r + k, c1 - 2 * k, r + k}, false);
  };
  island(4, 13, 66, 3);
  island(17, 27, 73, 3);
  island(35, 45, 64, 3);
  shape.Open({47, 71, 63, 71}, false);
  island(49, 63, 72, 4);
  island(58, 63, 60, 4);
  island(1, 6, 76, 2);

  // Rock and air.
  for (int r = 25; r < LevelRows; ++r) {
    for (int c = 0; c <= kCaveRight; ++c) {
      if (r < 28 && !(c >= 40 && c <= 41)) continue;  // the meadow's dirt stays
      if (shape.IsOpen(c, r)) {
        if (r == 28 || (c >= 40 && c <= 41 && r < 29)) continue;
        p.Tile(c, r, Cave(cave::Rock));
      } else if (r == 28) {
        p.Tile(c, r, Earth(earth::Dirt));
      } else {
        const bool surface = shape.IsOpen(c, r - 1);
        int frame = earth::Rock;
        if (surface) frame = r < 42 ? earth::MossRock : earth::RockTop;
        p.Tile(c, r, Earth(frame));
      }
    }
  }
  for (int c = 0; c <= kCaveRight; ++c) {
    if (shape.IsOpen(c, 29) && !(c >= 40 && c <= 41)) p.Tile(c, 28, Cave(cave::DirtEdge));
  }
  for (int r = 28; r <= 39; ++r) p.Tile(40, r, Special(special::LadderCave));
  p.Tile(41, 28, Cave(cave::Rock));

  // The upper cavern: roots, mushrooms, planks, moss and a vein of gold.
  for (int c : {3, 9, 22, 27, 36, 52, 60}) p.Tile(c, 29, Cave(cave::Roots));
  p.Tile(20, 35, Special(special::MushroomCapLeft));
  p.Tile(21, 35, Special(special::MushroomCap));
  p.Tile(22, 35, Special(special::MushroomCapRight));
  for (int r = 36; r <= 39; ++r) p.Tile(21, r, Special(special::MushroomStem));
  p.Tile(43, 33, Special(special::MushroomCapLeft));
  p.Tile(44, 33, Special(special::MushroomCap));
  p.Tile(45, 33, Special(special::MushroomCapRight));
  for (int r = 34; r <= 39; ++r) p.Tile(44, r, Special(special::MushroomStem));
  for (int c = 5; c <= 9; ++c) p.Tile(c, 35, Special(special::PlankCave));
  for (int c = 50; c <= 54; ++c) p.Tile(c, 36, Special(special::PlankCave));
  for (int c : {2, 12, 26, 37, 59}) p.Tile(c, 39, Cave(cave::Moss));
  p.Tile(18, 31, Cave(cave::Vein));
  p.Tile(34, 30, Cave(cave::Drip));
  p.Tile(57, 33, Cave(cave::Vein));
  p.Object(7, 34, 3);
  p.Object(8, 34, 2);
  p.Object(21, 34, 20);
  p.Object(44, 32, 5);
  p.Object(12, 38, 92);
  p.Object(17, 39, 24);
  p.Object(25, 30, 23);
  p.Object(38, 31, 22);
  p.Object(52, 35, 42);
  p.Object(34, 35, 51);
  p.Object(55, 39, 30);
  p.Object(6, 30, 88);   // stalactites a row below the roots
  p.Object(31, 32, 88);
  p.Object(50, 30, 88);

  // The middle cave: crystals, glowing mushrooms, bones, and the pond with its fish.
  for (int c : {3, 8, 13, 19, 24}) p.Tile(c, 57, Cave(c % 2 ? cave::CrystalBlue : cave::CrystalMagenta));
  for (int c : {28, 29, 59, 60}) p.Tile(c, 57, Cave(cave::GlowShrooms));
  p.Tile(16, 57, Cave(cave::Bones));
  p.Tile(44, 43, Cave(cave::Drip));
  for (int c = 34; c <= 54; ++c) {
    p.Tile(c, 50, Water(water::Surface));
    for (int r = 51; r <= 56; ++r) p.Tile(c, r, Water(r == 56 && c % 6 == 1 ? water::SeaweedTop : water::Water));
    p.Tile(c, 57, Earth(earth::SandTop));
  }
  p.Tile(40, 53, Water(water::Bubbles));
  p.Tile(48, 52, Water(water::Bubbles));
  p.Object(11, 56, 57);  // the letter N among the crystals
  p.Object(6, 56, 6);
  p.Object(21, 56, 87);
  p.Object(26, 50, 32);
  p.Object(15, 46, 80);
  p.Object(36, 54, 28);  // a column of fish, each filled from above
  p.Object(36, 55, 28);
  p.Object(44, 54, 28);
  p.Object(51, 52, 28);
  p.Object(32, 50, 83);
  p.Object(56, 50, 24);
  p.Object(2, 53, 77);
  p.Object(61, 56, 41);

  // The lava cave: a glowing lake, rock islands and a plank bridge.
  for (int c = 1; c <= 61; ++c) {
    if (!shape.IsOpen(c, 84)) continue;
    for (int r = 80; r <= 83; ++r) p.Tile(c, r, Cave(r < 82 ? cave::LavaGlowFaint : cave::LavaGlow));
    p.Tile(c, 84, Special(special::LavaTop));
    for (int r = 85; r <= 88; ++r) p.Tile(c, r, Special(special::Lava));
  }
  for (int c = 28; c <= 34; ++c) p.Tile(c, 76, Special(special::PlankCave));
  for (int c : {9, 40}) p.Tile(c, 63, Cave(cave::Drip));
  p.Tile(20, 72, Cave(cave::Bones));
  p.Object(6, 65, 1);
  p.Object(8, 65, 87);
  p.Object(10, 65, 4);
  p.Object(22, 72, 47);
  p.Object(24, 72, 42);
  p.Object(31, 75, 66);
  p.Object(39, 63, 69);
  p.Object(42, 63, 68);
  for (int c : {12, 13, 27, 45}) p.Object(c, 83, 41);  // fire over the lava
  p.Object(55, 70, 34);
  p.Object(57, 70, 34);
  p.Object(14, 70, 22);
  p.Object(33, 68, 80);
  p.Object(44, 77, 25);
  p.Object(9, 79, 26);
  p.Object(23, 79, 26);
  p.Object(52, 69, 5);
  p.Object(2, 75, 48);
  p.Object(30, 62, 80);
  p.Object(7, 47, 23);
  p.Object(23, 44, 22);
  p.Object(42, 45, 81);
  p.Object(48, 44, 23);
  p.Object(20, 52, 3);
  p.Object(47, 38, 82);
  p.Object(28, 38, 1);
  p.Object(58, 38, 87);

  // Scenery last, only where it changes no object's background: rock hanging from the ceilings
  // and rising from the floors, roots under the meadow, moss, drips and veins here and there.
  for (int r = 29; r < LevelRows - 1; ++r) {
    for (int c = 1; c < kCaveRight - 1; ++c) {
      if (!shape.IsOpen(c, r) || p.Painted(c, r) != Cave(cave::Rock) || !p.Free(c, r)) continue;
      const uint32_t h = (static_cast<uint32_t>(c) * 73856093u) ^ (static_cast<uint32_t>(r) * 19349663u);
      const bool ceiling = !shape.IsOpen(c, r - 1);
      const bool floor = !shape.IsOpen(c, r + 1) && p.Painted(c, r + 1) != Special(special::LavaTop);
      if (r == 29 && h % 3 == 0) {
        p.Tile(c, r, Cave(cave::Roots));
      } else if (ceiling && r > 29 && h % 3 == 0) {
        p.Tile(c, r, Cave(cave::Stalactite));
      } else if (floor && h % 4 == 0) {
        p.Tile(c, r, Cave(h % 8 == 0 ? cave::Stalagmite : cave::Moss));
      } else if (h % 97 == 0) {
        p.Tile(c, r, Cave(h % 2 ? cave::Vein : cave::Drip));
      } else if (h % 11 == 0) {
        p.Tile(c, r, Cave(cave::RockAlt));
      }
    }
  }
}

// --- the waterworks ------------------------------------------------------------------------------

void PaintWaterworks(Painter& p) {
  using namespace metal;
  p.Fill(kCastleLeft, 60, kCastleRight, 74, Water(water::Factory));
  for (int c = 64; c <= 127; ++c) p.Tile(c, 61, Water(water::PipeH));
  p.Fill(112, 62, 112, 74, Water(water::PipeV));
  for (int c : {70, 74, 106}) p.Tile(c, 62, Water(water::Gauge));
  p.Fill(104, 66, 124, 66, Water(water::Stripes));

  // A pipe from the left wall, down, and across to the right.
  p.Tile(66, 64, Metal(PipeEndLeft));
  p.Fill(67, 64, 99, 64, Metal(PipeH));
  p.Tile(100, 64, Metal(PipeDownLeft));
  p.Fill(100, 65, 100, 71, Metal(PipeV));
  p.Tile(100, 72, Metal(PipeUpRight));
  p.Fill(101, 72, 115, 72, Metal(PipeH));
  p.Tile(116, 72, Metal(PipeCross));
  p.Fill(117, 72, 124, 72, Metal(PipeH));
  p.Tile(125, 72, Metal(PipeEndRight));
  p.Tile(116, 71, Metal(PipeV));
  p.Tile(116, 70, Metal(PipeDownRight));
  p.Fill(117, 70, 120, 70, Metal(PipeH));
  p.Tile(121, 70, Metal(PipeEndRight));
  p.Tile(116, 73, Metal(PipeV));
  p.Tile(116, 74, Metal(PipeV));
  p.Fill(78, 68, 83, 68, Metal(Girder));
  p.Fill(88, 69, 92, 69, Metal(Plate));

  // The walkway over the tank, and the tank with its sandy floor.
  p.Fill(kCastleLeft, 75, kCastleRight, 75, Metal(Grate));
  p.Fill(90, 75, 93, 75, Metal(Hazard));
  p.Fill(kCastleLeft, 76, kCastleRight, 87, Water(water::Water));
  p.Fill(kCastleLeft, 76, kCastleLeft + 1, 89, Metal(Plate));
  p.Fill(kCastleRight - 1, 76, kCastleRight, 89, Metal(Plate));
  p.Fill(kCastleLeft + 2, 88, kCastleRight - 2, 88, Earth(earth::SandTop));
  p.Fill(kCastleLeft + 2, 89, kCastleRight - 2, 89, Earth(earth::Sand));
  for (int c : {70, 71, 95, 109, 119}) {
    p.Tile(c, 85, Water(water::SeaweedTop));
    p.Tile(c, 86, Water(water::Seaweed));
    p.Tile(c, 87, Water(water::Seaweed));
  }
  for (int c = 66; c <= 125; c += 9) p.Tile(c, 78 + c % 4, Water(water::Bubbles));

  p.Object(64, 69, 61);   // the way back to the caves
  p.Object(67, 69, 34);
  p.Object(90, 64, 93);   // a valve on the pipe
  p.Object(72, 70, 90);
  p.Object(73, 70, 90);
  p.Object(80, 67, 37);   // a platform on the girder
  p.Object(90, 68, 91);
  p.Object(80, 74, 31);
  p.Object(110, 74, 31);
  p.Object(84, 74, 59);
  p.Object(86, 74, 60);
  p.Object(88, 74, 39);   // a spring with its background from the right
  p.Object(104, 70, 38);
  p.Object(122, 74, 94);
  p.Object(95, 74, 33);
  p.Object(97, 74, 35);
  p.Object(90, 79, 28);   // a school of fish: a column of above fills
  p.Object(90, 80, 28);
  p.Object(90, 81, 28);
  p.Object(100, 84, 28);
  p.Object(112, 78, 28);
  p.Object(75, 87, 6);
  p.Object(104, 87, 48);
  p.Object(105, 87, 87);
  p.Object(123, 87, 58);  // the letter X, at the bottom of the tank
  p.Object(80, 83, 68);
  p.Object(66, 74, 77);
}

}  // namespace

LevelGrid BuildDemoLevel() {
  Painter p;
  PaintOutdoors(p);
  PaintCastle(p);
  PaintCaves(p);
  PaintWaterworks(p);
  return p.Finish();
}

std::vector<FillDemoCell> FillDemoCells() {
  return {{108, 27}, {114, 27}, {117, 31}, {108, 33}, {112, 32}, {122, 35}, {0, 1}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoLevelFiles() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  const LevelGrid level = BuildDemoLevel();
  files.emplace_back(kDemoLevelName, LevelBytesFromWords(level));

  const auto sets = DemoTileSets();
  for (int slot = 0; slot < kTileSetCount; ++slot) {
    const auto& tiles = sets[slot];
    PixmapPtr strip = CreatePixmap(kSprite, kSprite * static_cast<int>(tiles.size()));
    for (size_t t = 0; t < tiles.size(); ++t) {
      for (const auto& row : tiles[t].px) {
        for (int8_t c : row) {
          if (c == kClear) throw std::logic_error("demo tile set " + std::to_string(slot) + ": tile " +
                                                  std::to_string(t) + " has a transparent pixel");
        }
      }
      Blit(*strip, tiles[t], 0, kSprite * static_cast<int>(t));
    }
    PlanarTilesEncoding encoded = EncodePlanarTiles(*strip, /*masked=*/false, kSprite);
    if (!encoded.error.empty()) throw std::logic_error("demo tile set " + std::to_string(slot) + ": " + encoded.error);
    files.emplace_back(TileFileName(slot, PathExtension(kDemoLevelName)), std::move(encoded.bytes));
  }
  return files;
}

}  // namespace fenx::art
