// The level viewer's main routine, from the choice of a level file to the end of the program, and
// its start-up on a chosen level: the one road from a level to a drawn map, which fenxtool's
// render, the fuzz target, the benchmarks and the tests take too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "viewer/level.h"
#include "viewer/tile_sets.h"

namespace fenx {

// What the viewer is started on, and how the level is first looked at.
struct ViewerStart {
  LevelGrid words{};       // the level file's words
  std::string level_path;  // the level file: its tile files are looked up beside it
  std::string title;       // the application title: the caption of the window and of every message box
  // Drawn on: a canvas (headless), or null to open the 640 by 480 window, paced at refresh_hz.
  CanvasPtr canvas;
  int32_t refresh_hz = 60;
  // The object sheet, loaded once the image flags are 0; null when there is none (objects are then
  // written as numbers). Unset: "objects.png" (in any letter case) in the current directory, the
  // viewer's own.
  std::function<ImagePtr()> object_sheet;
  uint8_t zoom = 1;
  int32_t scroll_column = 0;  // clamped to the zoom's limits, as the main loop clamps
  int32_t scroll_row = 0;
  bool show_object_numbers = false;
};

// Every module the viewer uses back to its start-up state, and initialised: the drawing layer (no
// canvas, the default flags), the palette, the virtual-resolution drawing, the key repeat, the
// level grids and the view state. The system backend and the input layer are the program's.
void ResetViewerModules();

// The viewer's start-up on a level, in the viewer's order: ResetViewerModules; the title; the words
// read into LevelWords and split into the layers; the window opened (or the canvas made current);
// image flags 0; SetZoom; the object sheet, then the eight tile files; the clear colour dark
// magenta; the scroll position clamped, the number toggle, a redraw asked for. Returns "" when the
// level is ready to draw (DrawMap, DrawWholeMap, or the main loop), else the message that ends
// the viewer: "Error opening the window" (nothing after the window is done then), or the first tile
// file that cannot be loaded ("Error loading SOLID3.FT1"; the files after it are not tried, the
// rest of the start-up is done). The game's files are found in any letter case; `lookup`, when
// given, gets what was found on the way (the tile file that failed, the files passed over).
std::string StartViewer(const ViewerStart& start, GameFileLookup* lookup = nullptr);

inline constexpr const char* ViewerTitle = "FENX TOLMAR Level Viewer v1.0";
inline constexpr const char* LevelDialogTitle = "Fenx Level File";
inline constexpr const char* LevelDialogFilter = "Fenx Data Files (*.FT1, FT2, FT3):FT1,FT2,FT3";
inline constexpr const char* ViewerProgram = "fenxview";

// Runs the viewer once: args is the process's command line, args[0] the program's own path, and a
// single further argument naming a regular file is the level to show (otherwise the open-file
// dialog asks for one). Returns on every way out (a rejected level, a missing tile file, the
// user's quit); the program then ends with exit status 0. Writes no file. Every way out that does
// not show the level, except a cancelled dialog, also says why in one line on stderr.
//
// Start-up: the level path; the level file, which must be exactly LevelFileSize bytes (anything
// else, or a path that cannot be opened, returns at once with no message and no window); then
// StartViewer with the title and " - " and the level's file name, at zoom 1, whose message (if any)
// is shown in a serious message box before the viewer ends; the main loop.
void RunViewer(const std::vector<std::string>& args);

// The level path: the single argument when it names a regular file (FindLevelArgument), else the
// open-file dialog's answer ("" when it was cancelled or could not be shown).
std::string ChooseLevelPath(const std::vector<std::string>& args);

// The level file a single command-line argument names: the argument itself, resolved in the
// current directory (the program's own), when a regular file is there; otherwise, for a relative
// argument, the regular file of that name in the directory the program was started from, as an
// absolute path; "" when neither lookup finds a regular file.
std::string FindLevelArgument(const std::string& argument);

// One line on stderr for a user who started the viewer from a terminal: "fenxview: PATH: TEXT",
// the path made absolute, or "fenxview: TEXT" for an empty path; control characters escaped
// (platform/printable_text.h).
void TellTerminal(const std::string& path, const std::string& text);
// Why no file can be read at path: "not found", "is a folder", "is a FIFO (named pipe), not a
// file", "is a link to a device, not a file", "is a link to nothing", "cannot be opened (REASON)".
std::string WhyNoFile(const std::string& path);

}  // namespace fenx
