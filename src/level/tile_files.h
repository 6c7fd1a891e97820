// The level's eight tile files: their names (BACK0 to BACK3, SOLID0 to SOLID3 with the level's
// extension), the test of whether a file name is one, their lookup beside the level in any letter
// case, and their three header bytes.
//
// Usage:
//   std::array<TileFileHeader, TileSetCount> headers = ReadTileFileHeaders("levels/L1.FT1");
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_file.h"

namespace fenx {

// The name of a slot's tile file without its extension: "BACK0" to "BACK3" for slots 0 to 3,
// "SOLID0" to "SOLID3" for slots 4 to 7.
std::string TileSlotName(int32_t slot);
// The tile file name of a slot for a level's extension: "BACK2.FT1", "SOLID0.ft2", "BACK0." (no
// extension).
std::string TileFileName(int32_t slot, const std::string& extension);

// The slot whose tile file `file_name` (a name, no folder) is, in any letter case of the letters A
// to Z and with any extension: TileFileName(slot, its extension) but for case. -1 for any other
// name ("BACK4.FT1", "BACK0" without a dot, "BACK0.FT1.bak").
int32_t TileFileSlotOf(std::string_view file_name);
inline bool IsTileFileName(std::string_view file_name) { return TileFileSlotOf(file_name) >= 0; }

// Whether a name ends in .FT1, .FT2 or .FT3 in any letter case: the extensions of the levels, which
// their tile files share.
bool HasLevelExtension(std::string_view file_name);
// A level's name among a folder's files: a level's extension, and not a tile file's name. Other
// files are not levels even at 23040 bytes: a level's tile files are found by its extension, and a
// game's folder holds other files that could have that size by chance.
inline bool IsLevelFileName(std::string_view file_name) {
  return HasLevelExtension(file_name) && !IsTileFileName(file_name);
}

// A file of the game taken where several in that folder have its name but for letter case: the
// one taken and what was passed over, for a warning ("taken for BACK0.FT1; not used: Back0.FT1").
struct CaseNote {
  std::string path;
  std::string text;
};

// The game's file `name` in `directory` without regard to letter case (FindFileAnyCase of
// platform/files.h), since a game folder copied from DOS or Windows may hold back0.ft1 or
// Back0.FT1; a note is added to `notes` (when given) when several files matched.
std::string FindGameFile(const std::string& directory, const std::string& name, std::vector<CaseNote>* notes);

// Where a level's tile file lies: its name in the level's directory, in any letter case
// (FindGameFile).
std::string TileFilePath(const std::string& level_path, int32_t slot, std::vector<CaseNote>* notes);

// A tile file's three header bytes, or why it cannot be had. A file shorter than three bytes reads
// 0 for the missing ones, as the decoder does.
struct TileFileHeader {
  std::string file_name;  // "BACK0.FT1", as the viewer looks for it
  std::string path;       // where it was looked for, in any letter case: "levels/back0.ft1"
  bool present = false;   // the viewer could open it
  uint8_t count = 0;
  uint8_t width = 0;   // 8-pixel groups per row
  uint8_t height = 0;  // pixel rows per tile
  int64_t file_size = 0;  // the file's bytes: fewer than PlanarTileFileSize means data missing
};

// The frames of the viewer's image of a tile file: its tile count, when the decoded strip (8 * width
// by height * count pixels) holds that many whole 16 by 16 cells; otherwise 0, since the slot then
// gets no image and none of its words draws anything.
int32_t TileSetFramesOf(uint8_t count, uint8_t width, uint8_t height);

// The headers of the eight tile files beside a level (BACK0 .. SOLID3 with the level's extension,
// in any letter case as TileFilePath finds them), each read on its own: a missing file is noted,
// not fatal. Files passed over for one of the same name in other case are noted in `notes`.
std::array<TileFileHeader, TileSetCount> ReadTileFileHeaders(const std::string& level_path,
                                                             std::vector<CaseNote>* notes = nullptr);

}  // namespace fenx
