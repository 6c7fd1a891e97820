// The viewer's state beside the level grids: the window size, the loaded tile sets and object
// sheet, what the zoom derives (visible cells, scroll limits), the view position and the main
// loop's flags. One ViewerState for the process, set by the viewer's start-up (viewer.h).
#pragma once

#include <array>
#include <cstdint>

#include "level/level_file.h"
#include "platform/canvas.h"

namespace fenx {

// The size in pixels of the window's drawing area.
inline constexpr int32_t ScreenWidth = 640;
inline constexpr int32_t ScreenHeight = 480;
// TileSize, TileSetCount and ObjectSheetFrames: level/level_file.h.

struct ViewerState {
  std::array<ImagePtr, TileSetCount> TileSets;  // a slot may be null (too few cells)
  ImagePtr ObjectSheet;                         // null: objects are written as numbers

  // Derived by SetZoom.
  int32_t VisibleColumns = 0;  // cells drawn across, a partly visible last one included
  int32_t VisibleRows = 0;
  int32_t MaxScrollColumn = 0;
  int32_t MaxScrollRow = 0;

  // The main loop's: the cell at the window's top-left corner, and its flags.
  int32_t ScrollColumn = 0;
  int32_t ScrollRow = 0;
  bool RedrawNeeded = true;
  bool ShowObjectNumbers = false;
};

ViewerState& Viewer();
// Everything back to the start values (no images, no zoom derived yet), for start-up and tests.
void ResetViewerState();

}  // namespace fenx
