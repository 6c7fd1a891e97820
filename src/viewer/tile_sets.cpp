// Loading the tile sets and the object sheet.
#include "viewer/tile_sets.h"

#include "planar/planar_tiles.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "platform/system.h"

namespace fenx {

ImagePtr LoadObjectSheetImage(const std::string& path) {
  return LoadCellImage(StreamSource(path), TileSize, TileSize, 0, ObjectSheetFrames);
}

void LoadObjectSheet() { Viewer().ObjectSheet = LoadObjectSheetImage(ObjectSheetFile); }

std::string TileFileName(int32_t slot, const std::string& extension) {
  const char* prefix = slot < 4 ? "BACK" : "SOLID";
  return std::string(prefix) + static_cast<char>('0' + slot % 4) + "." + extension;
}

std::string LoadTileSetImages(const std::string& level_path, std::array<ImagePtr, TileSetCount>& slots) {
  const std::string extension = PathExtension(level_path);
  const std::string directory = PathDirectory(level_path);
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    const std::string name = TileFileName(slot, extension);
    uint8_t count = 0, width = 0, height = 0;  // 0: the file's header decides
    PixmapPtr strip = LoadPlanarTiles(JoinPath(directory, name), count, width, height, /*opaque=*/true);
    if (!strip) return "Error loading " + name;
    // Always 16 by 16 frames, whatever tile size the header gives; a strip of fewer cells than its
    // count leaves the tile set empty, without a message (kept: docs/faithful.md).
    slots[slot] = LoadCellImage(strip, TileSize, TileSize, 0, count);
  }
  return "";
}

bool LoadTileSets(const std::string& level_path) {
  const std::string error = LoadTileSetImages(level_path, Viewer().TileSets);
  if (error.empty()) return true;
  ShowMessageBox(error, /*serious=*/true);
  return false;
}

}  // namespace fenx
