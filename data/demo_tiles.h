// The demo level's eight tile sets, drawn in code: outdoor, cave, castle and water backgrounds
// (BACK0 to BACK3) and earth, brick, metal and special solid tiles (SOLID0 to SOLID3), each tile
// 16 by 16 pixels and fully opaque.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "level/level_file.h"
#include "level/tile_word.h"
#include "pixel_art.h"

namespace fenx::art {

inline constexpr int kTileSetCount = TileSetCount;
inline constexpr int kMaxTilesPerSet = AddressableFrames;  // frames a tile word can address in one set

// Tile set slots, as the level's tile words address them.
enum TileSlot : int { Back0, Back1, Back2, Back3, Solid0, Solid1, Solid2, Solid3 };

// The tiles of each set, in frame order. Names are frames of their set.
namespace outdoor {  // BACK0
enum : int {
  SkyDeep, SkyBlend, Sky, Horizon, HorizonLow,
  CloudTL, CloudTM, CloudTR, CloudBL, CloudBM, CloudBR,
  MountainPeak, MountainLeft, MountainRight, MountainBody, MountainSnowLeft, MountainSnowRight,
  HillLeft, HillRight, HillTop, HillBody,
  CanopyTL, CanopyTR, CanopyBL, CanopyBR, TrunkLeft, TrunkRight,
  Bush, Fence, TallGrass, Flowers,
  NightSky, NightStars, Moonlit,
  Count
};
}
namespace cave {  // BACK1
enum : int {
  Rock, RockAlt, Void, CrystalBlue, CrystalMagenta, Moss, Drip, Roots, GlowShrooms, Bones,
  LavaGlow, DirtEdge, Vein, Stalactite, Stalagmite, LavaGlowFaint,
  Count
};
}
namespace castle {  // BACK2
enum : int {
  Stone, StoneAlt, Panel, Wallpaper,
  WindowTL, WindowTR, WindowBL, WindowBR,
  BannerTop, BannerBottom, Torch, ShelfTop, ShelfBottom,
  PillarTop, Pillar, PillarBase, Painting, Chains, Cobweb, Curtain, Throne, Arch, Bars,
  Count
};
}
namespace water {  // BACK3
enum : int {
  Water, Surface, Bubbles, SeaweedTop, Seaweed, SandBed, Deep,
  Factory, PipeH, PipeV, Grate, Gauge, Stripes,
  Count
};
}
namespace earth {  // SOLID0
enum : int {
  GrassTop, GrassLeft, GrassRight, Dirt, DirtStones, Rock, RockTop, Sand, SandTop, MossRock,
  GrassCaveTop, Count
};
}
namespace brick {  // SOLID1
enum : int {
  Red, Grey, Battlement, Dark, Mossy, Cracked, Marble, Gold, Carpet, Wood, Count
};
}
namespace metal {  // SOLID2
enum : int {
  PipeH, PipeV, PipeDownRight, PipeDownLeft, PipeUpRight, PipeUpLeft, PipeCross, PipeEndLeft, PipeEndRight,
  Girder, Plate, Grate, Hazard, Count
};
}
namespace special {  // SOLID3
enum : int {
  PlankSky, PlankCave, PlankCastle, Ice, IceTop, Lava, LavaTop, Crate, Glass, MushroomCap, MushroomCapLeft,
  MushroomCapRight, MushroomStem, CloudPlatform, BlockRed, BlockBlue, BlockGreen, BlockYellow,
  LadderCastle, LadderCave, Count
};
}

// The tile word of a frame of a slot, low bits 0. Word 0 is the empty cell, so BACK0's frame 0 is
// addressed with low bits 1 (word 1): the five low bits play no part in the frame.
constexpr uint16_t TileWord(int slot, int frame) {
  return fenx::TileWord(slot, frame, slot == 0 && frame == 0 ? 1 : 0);
}

// The tiles of all eight sets, slot by slot.
std::array<std::vector<Sprite>, kTileSetCount> DemoTileSets();

}  // namespace fenx::art
