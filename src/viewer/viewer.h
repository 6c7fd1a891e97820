// The level viewer's main routine: from the choice of a level file to the end of the program.
#pragma once

#include <string>
#include <vector>

namespace fenx {

inline constexpr const char* ViewerTitle = "FENX TOLMAR Level Viewer v1.0";
inline constexpr const char* LevelDialogTitle = "Fenx Level File";
inline constexpr const char* LevelDialogFilter = "Fenx Data Files (*.FT1, FT2, FT3):FT1,FT2,FT3";

// Runs the viewer once: args is the process's command line, args[0] the program's own path, and a
// single further argument naming a regular file is the level to show (otherwise the open-file
// dialog asks for one). Returns on every way out (a rejected level, a missing tile file, the
// user's quit); the program then ends with exit status 0. Writes no file.
//
// Start-up: the modules' initialisation; the level path; the level file, which must be exactly
// LevelFileSize bytes (anything else, or a path that cannot be opened, returns at once with no
// message and no window); the title gets " - " and the level's file name; the level is read and
// split; the 640 by 480 window opens; image flags 0; zoom 1; the object sheet and the tile sets;
// the clear colour dark magenta; the main loop.
void RunViewer(const std::vector<std::string>& args);

// The level path: the single argument when it names a regular file, else the open-file dialog's
// answer ("" when it was cancelled).
std::string ChooseLevelPath(const std::vector<std::string>& args);

}  // namespace fenx
