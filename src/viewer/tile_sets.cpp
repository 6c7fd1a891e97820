// Loading the tile sets and the object sheet.
#include "viewer/tile_sets.h"

#include <algorithm>
#include <utility>

#include "planar/planar_tiles.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "platform/png.h"

namespace fenx {

PngPart ObjectSheetPart(uint32_t width, uint32_t height) {
  const uint32_t cells_across = width / TileSize;
  if (cells_across == 0) return {width, height};  // no cell at all: refused once read, as it is
  if (cells_across >= ObjectSheetFrames) return {ObjectSheetFrames * TileSize, std::min<uint32_t>(height, TileSize)};
  const uint32_t cell_rows = (ObjectSheetFrames + cells_across - 1) / cells_across;
  return {width, std::min<uint32_t>(height, cell_rows * TileSize)};
}

PixmapPtr ReadObjectSheetPixels(const std::string& path, std::string* error) {
  return ReadPng(StreamSource(path), error, ObjectSheetPart);
}

ImagePtr ObjectSheetImage(PixmapPtr pixels) {
  return LoadCellImage(std::move(pixels), TileSize, TileSize, 0, ObjectSheetFrames);
}

ImagePtr LoadObjectSheetImage(const std::string& path) { return ObjectSheetImage(ReadObjectSheetPixels(path)); }

#ifndef FENX_DATA_FROM_PROGRAM
#define FENX_DATA_FROM_PROGRAM "../share/fenx"
#endif
const char* const InstalledDataDirectory = FENX_DATA_FROM_PROGRAM;

std::string ObjectSheetPath(const std::string& program_directory, std::vector<CaseNote>* notes) {
  const std::string beside = FindGameFile(program_directory, ObjectSheetFile, notes);
  if (GetFileType(beside) != FileType::None) return beside;
  const std::string installed = JoinPath(JoinPath(program_directory, InstalledDataDirectory), ObjectSheetFile);
  return GetFileType(installed) == FileType::File ? installed : beside;
}

int64_t RowsOfAddressableFrames(int32_t width, int32_t rows) {
  const int64_t cells_across = int64_t{width} * 8 / TileSize;
  if (cells_across == 0) return 0;
  const int64_t cell_rows = (AddressableFrames + cells_across - 1) / cells_across;
  return std::min<int64_t>(rows, cell_rows * TileSize);
}

std::string LoadTileSetImages(const std::string& level_path, std::array<ImagePtr, TileSetCount>& slots,
                              TileSetRows rows, GameFileLookup* lookup) {
  const TileRowsKept kept = rows == TileSetRows::Addressable ? RowsOfAddressableFrames : TileRowsKept{};
  std::vector<CaseNote>* notes = lookup ? &lookup->notes : nullptr;
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    const std::string path = TileFilePath(level_path, slot, notes);
    uint8_t count = 0, width = 0, height = 0;  // 0: the file's header decides
    PixmapPtr strip = LoadPlanarTiles(path, count, width, height, /*opaque=*/true, kept);
    if (!strip) {
      if (lookup) lookup->failed_path = path;
      // The message names the file as the viewer looks for it, whatever case was tried.
      return "Error loading " + TileFileName(slot, PathExtension(level_path));
    }
    // Whether the slot gets an image follows the whole strip the header describes, decoded or not; a
    // strip of fewer cells than its count leaves the tile set empty, without a message (kept:
    // docs/faithful.md).
    const int32_t frames = TileSetFramesOf(count, width, height);
    if (frames < count) {
      slots[slot] = nullptr;
      continue;
    }
    // Always 16 by 16 frames, whatever tile size the header gives.
    const int32_t kept_frames = rows == TileSetRows::Addressable ? std::min(frames, AddressableFrames) : frames;
    slots[slot] = LoadCellImage(strip, TileSize, TileSize, 0, kept_frames);
  }
  return "";
}

}  // namespace fenx
