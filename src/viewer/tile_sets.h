// Loading the level's eight tile sets (BACK0 to BACK3, SOLID0 to SOLID3, with the level's extension,
// beside the level) and the object sheet "objects.png", each cut into 16 by 16 frames. Images are
// loaded with the automatic image flags, which the viewer's start-up (viewer.h) sets to 0 first
// (no mask colour, no filtering).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level/tile_files.h"
#include "level/tile_word.h"
#include "platform/canvas.h"
#include "platform/png.h"

namespace fenx {

inline constexpr const char* ObjectSheetFile = "objects.png";

// The part of an object sheet of width by height pixels that holds its first ObjectSheetFrames
// cells of 16 by 16: the rows of cells they lie in and, when one row of cells holds them all, only
// their columns. A sheet of 23000 by 23000 pixels (2 GB decoded) is kept as 1536 by 16.
PngPart ObjectSheetPart(uint32_t width, uint32_t height);
// That part of the PNG file's picture (decoded row by row, only that part held; platform/png.h).
PixmapPtr ReadObjectSheetPixels(const std::string& path, std::string* error = nullptr);

// The first ObjectSheetFrames cells of 16 by 16 pixels of a PNG file, with the automatic image
// flags; null when the file is missing, unreadable, no PNG or holds fewer cells. Only the part of
// the picture that holds them is kept (ReadObjectSheetPixels). It is two steps, which a caller may
// run apart: the decoding (ReadObjectSheetPixels, on any thread) and the cutting into cells
// (ObjectSheetImage, on the drawing layer's thread).
ImagePtr LoadObjectSheetImage(const std::string& path);
// Pixels of a sheet cut into its cells, with the automatic image flags; null when there are none
// or they hold fewer than ObjectSheetFrames cells.
ImagePtr ObjectSheetImage(PixmapPtr pixels);
// The installed data folder relative to the program's folder, as the install puts them (bin/ and
// share/fenx/ under one prefix: "../share/fenx"), so that a moved installation still finds it.
extern const char* const InstalledDataDirectory;
// Where the object sheet is looked for: "objects.png" in the program's folder (in any letter case,
// FindGameFile, noting in `notes` the files passed over), or else in the installed data folder
// beside it; the first when neither exists. program_directory "" is the current directory.
std::string ObjectSheetPath(const std::string& program_directory, std::vector<CaseNote>* notes = nullptr);

// How much of each tile file's strip a tile set keeps. Addressable: the 16-pixel cell rows that
// frames 0 to AddressableFrames - 1 lie in, and only those frames, which is all a tile word can
// draw; only those rows are decoded, so a header of 255 tiles of 255 by 255 (a 530 MB strip) costs
// 16 rows. All: the whole strip, every tile a frame (what an export of the tile files shows).
enum class TileSetRows { Addressable, All };

// The first rows of a strip of width groups across that hold frames 0 to AddressableFrames - 1 of
// its 16 by 16 cells (all rows when it has fewer), out of rows.
int64_t RowsOfAddressableFrames(int32_t width, int32_t rows);

// What looking up the game's files found besides the files themselves.
struct GameFileLookup {
  std::string failed_path;      // the path tried for the tile file that could not be opened, or ""
  std::vector<CaseNote> notes;  // files passed over for one of the same name in other letter case
};

// Loads the eight tile files beside the level into slots, in the order BACK0 .. BACK3, SOLID0 ..
// SOLID3, and stops at the first that cannot be opened: its message ("Error loading SOLID3.FT1")
// comes back, and no later file is tried. "" when all eight were opened. A file whose whole strip
// holds fewer 16 by 16 cells than its tile count leaves its slot null, without a message, however
// much of it is kept. The files are found in any letter case (TileFilePath); `lookup`, when given,
// gets what was found on the way.
std::string LoadTileSetImages(const std::string& level_path, std::array<ImagePtr, TileSetCount>& slots,
                              TileSetRows rows = TileSetRows::Addressable, GameFileLookup* lookup = nullptr);

}  // namespace fenx
