// A level as a Tiled map: the TMX document (orthogonal, 128 by 90 cells of 16 by 16, layer data in
// CSV or base64 with or without compression, as Tiled 1.8 reads and writes it) and the PNG images of
// its tilesets, so that Tiled shows what the viewer shows at zoom 1 and the map keeps every word.
//
// Usage:
//   TmxExport out = ExportTmx("DEMO.FT1", LevelWords, Viewer().TileSets, Viewer().ObjectSheet, "objects.png");
//   for (const ExportFile& f : out.files) write(dir / f.name, f.bytes);   // DEMO_FT1.tmx comes last
//
// The map, for a level NAME.EXT (the layers and properties: tiled/tmx_layout.h):
//   NAME_EXT.tmx     dots of the level's file name become underscores, so episodes never collide
//   tilesets         one per tile file with frames (BACK0 .. SOLID3, image "BACK0_EXT.png": the
//                    file's 16 by 16 cells in frame order, 8 across unless asked otherwise, the cells
//                    past the last frame showing the "no tile" pattern of export/tile_sheet.h), one
//                    for the object sheet (image: the sheet's file name, or "objects-" and that name
//                    when another image has it in any letter case), and "low-bits" (image
//                    "low-bits.png", the numbers 0 to 31); embedded in the map, images referred to by
//                    bare file names beside the map
//   "clear-colour"   a locked image layer under the others, "clear-colour.png": the map's 2048 by
//                    1440 pixels in the viewer's clear colour (#800080), so that empty cells look as in
//                    the viewer while the map has no background colour, and its edge shows in Tiled
//
// Tile ids follow the map view: a tile word's slot and frame (Tiled numbers a tileset's cells row by
// row, so frame f is the cell f of its image in any number of columns, and maps with tilesets of one
// column, as fenxtool wrote them before, read the same); the low byte of a word from 0x3000 up on the
// object sheet. A word whose image lacks its frame (a frame beyond the tile count, a slot
// without image, an object number of 96 or more, no object sheet at all) is an empty cell, as the
// viewer draws nothing there; such words are kept in the hidden point layers and the words property.
//
// Transparency: the viewer draws a pixel whose alpha is below 128 not at all and any other pixel
// opaque, without blending; Tiled blends. The images are written with each alpha made 0 or 255 by
// that rule, so that Tiled shows the viewer's pixels for every sheet. Images are exact palette PNGs
// where they have at most 256 colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/tile_sheet.h"
#include "platform/canvas.h"
#include "tiled/layer_data.h"
#include "tiled/tmx_layout.h"
#include "level/level_file.h"

namespace fenx {

// The viewer's clear colour, the colour of the "clear-colour" layer's image.
inline constexpr uint32_t TmxClearColour = 0xFF800080;
// A tileset of the map.
struct TmxTileset {
  std::string name;   // "BACK0.FT1", "objects"
  std::string image;  // file name beside the map
  int32_t image_width = 0;
  int32_t image_height = 0;
  int32_t columns = 0;   // whole 16 by 16 cells across the image
  int32_t tiles = 0;     // whole cells in the image: Tiled makes a tile of each
  int32_t first = 0;     // the cell of frame 0
  int32_t frames = 0;    // frames the viewer draws: cells first .. first + frames - 1
  uint32_t first_gid = 0;
};
// Slots 0 to 7, the object sheet, the low bits; an empty entry has no tileset (nothing of it is drawn).
using TmxTilesets = std::array<std::optional<TmxTileset>, TmxTilesetCount>;

// "DEMO.FT1" (or a path to it) gives "DEMO_FT1". Besides the dots, characters that cannot stand in
// the XML document (control characters, bytes that are no UTF-8) become underscores.
std::string TmxFileStem(const std::string& file_name);

// The tilesets for the viewer's images, with first gids in slot order from 1, and the low bits' after
// them. A null image, or one without frames, gets no tileset. A tile file's tileset is laid out
// `columns` across (fewer when it has fewer frames).
TmxTilesets MakeTmxTilesets(const std::string& level_file_name, const std::array<ImagePtr, TileSetCount>& tile_sets,
                            const ImagePtr& object_sheet, const std::string& sheet_file_name,
                            int32_t columns = DefaultSheetColumns);

// A tile file's tileset image: the frames of the slot's image, laid out as its tileset says, with
// the "no tile" pattern after them; each alpha made 0 or 255 as the viewer draws it.
PixmapPtr TmxSlotPixmap(const TImage& image, const TmxTileset& tileset);

// The "clear-colour" layer's image: the map's size in the clear colour.
PixmapPtr ClearColourPixmap();

// The global tile id of a word: 0 for an empty cell.
uint32_t TmxTileId(uint16_t word, const TmxTilesets& tilesets);

// The frames of each tileset (0 where there is none).
TmxFrames TmxFramesOf(const TmxTilesets& tilesets);

// The TMX document of a level's words.
std::string TmxDocument(const LevelGrid& words, const TmxTilesets& tilesets, TmxEncoding encoding = TmxEncoding::Csv);

// The low bits' tileset image: TmxLowBitsTiles cells of 16 by 16, TmxLowBitsColumns across, cell n
// showing the number n in the default font, white with a black shadow on transparent.
PixmapPtr LowBitsPixmap();

// A copy of a picture with each alpha made 0 (below 128) or 255, the colours kept.
PixmapPtr ViewerAlphaCopy(const TPixmap& pixmap);

struct ExportFile {
  std::string name;  // file name in the output folder
  std::vector<uint8_t> bytes;
};
struct TmxExport {
  std::vector<ExportFile> files;  // the images (tilesets, then the clear colour), then the map
  std::string error;              // why no export could be made; "" on success
};

// The whole export of a level's words with the viewer's images (a null sheet: none).
TmxExport ExportTmx(const std::string& level_file_name, const LevelGrid& words,
                    const std::array<ImagePtr, TileSetCount>& tile_sets, const ImagePtr& object_sheet,
                    const std::string& sheet_file_name, TmxEncoding encoding = TmxEncoding::Csv,
                    int32_t columns = DefaultSheetColumns);

}  // namespace fenx
