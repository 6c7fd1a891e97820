// Loading the level's eight tile sets (BACK0 to BACK3, SOLID0 to SOLID3, with the level's extension,
// beside the level) and the object sheet "objects.png", each cut into 16 by 16 frames. Images are
// loaded with the automatic image flags, which the viewer's start-up (viewer.h) sets to 0 first
// (no mask colour, no filtering).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "viewer/view_state.h"

namespace fenx {

inline constexpr const char* ObjectSheetFile = "objects.png";

// A file of the game taken where several in that folder have its name but for letter case: the
// one taken and what was passed over, for a warning ("taken for BACK0.FT1; not used: Back0.FT1").
struct CaseNote {
  std::string path;
  std::string text;
};

// The game's file `name` in `directory` without regard to letter case (FindFileAnyCase), since a
// game folder copied from DOS or Windows may hold back0.ft1 or Back0.FT1; a note is added to
// `notes` (when given) when several files matched.
std::string FindGameFile(const std::string& directory, const std::string& name, std::vector<CaseNote>* notes);

// The first ObjectSheetFrames cells of 16 by 16 pixels of a PNG file, with the automatic image
// flags; null when the file is missing, unreadable, no PNG or holds fewer cells. It is the two steps
// below, which a caller may run apart: the decoding (on any thread) and the cutting into cells (on
// the drawing layer's thread).
ImagePtr LoadObjectSheetImage(const std::string& path);
// The sheet's pixels as the cells need them; null when the file is missing, unreadable or no PNG.
PixmapPtr ReadObjectSheetPixels(const std::string& path);
// Those pixels cut into the sheet's cells, with the automatic image flags; null when there are none
// or they hold fewer than ObjectSheetFrames cells.
ImagePtr ObjectSheetImage(PixmapPtr pixels);
// The installed data folder relative to the program's folder, as the install puts them (bin/ and
// share/fenx/ under one prefix: "../share/fenx"), so that a moved installation still finds it.
extern const char* const InstalledDataDirectory;
// Where the object sheet is looked for: "objects.png" in the program's folder (in any letter case,
// FindGameFile, noting in `notes` the files passed over), or else in the installed data folder
// beside it; the first when neither exists. program_directory "" is the current directory.
std::string ObjectSheetPath(const std::string& program_directory, std::vector<CaseNote>* notes = nullptr);

// The tile file name of a slot for a level's extension: "BACK2.FT1", "SOLID0.ft2", "BACK0." (no
// extension).
std::string TileFileName(int32_t slot, const std::string& extension);

// A tile word addresses frames 0 to 47 of its slot (frame = (word mod 1536) div 32).
inline constexpr int32_t AddressableFrames = 48;

// How much of each tile file's strip a tile set keeps. Addressable: the 16-pixel cell rows that
// frames 0 to AddressableFrames - 1 lie in, and only those frames, which is all a tile word can
// draw; only those rows are decoded, so a header of 255 tiles of 255 by 255 (a 530 MB strip) costs
// 16 rows. All: the whole strip, every tile a frame (what an export of the tile files shows).
enum class TileSetRows { Addressable, All };

// The first rows of a strip of width groups across that hold frames 0 to AddressableFrames - 1 of
// its 16 by 16 cells (all rows when it has fewer), out of rows.
int64_t RowsOfAddressableFrames(int32_t width, int32_t rows);

// Where a level's tile file lies: its name in the level's directory, in any letter case
// (FindGameFile).
std::string TileFilePath(const std::string& level_path, int32_t slot, std::vector<CaseNote>* notes);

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
