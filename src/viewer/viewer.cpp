// RunViewer: the choice and check of the level file, the start-up on it, and the main loop.
#include "viewer/viewer.h"

#include "keyrepeat/key_repeat.h"
#include "planar/palette.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "platform/system.h"
#include "vdraw/virtual_draw.h"
#include "viewer/main_loop.h"
#include "viewer/map_view.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"

namespace fenx {
namespace {

constexpr uint32_t MapClearColor = 0x800080;  // red 128, green 0, blue 128

}  // namespace

void ResetViewerModules() {
  ResetGraphics();
  ResetPalette();
  ResetVirtualDrawing();
  ResetKeyRepeat();
  ResetLevelState();
  ResetViewerState();
  InitPlanarGraphics();
  InitVirtualDrawing();
  InitKeyRepeat();
}

std::string StartViewer(const ViewerStart& start) {
  ResetViewerModules();
  SetAppTitle(start.title);
  LevelWords = start.words;
  SplitLevelLayers();

  if (start.canvas) {
    UseCanvas(start.canvas, start.refresh_hz);
  } else if (!OpenGraphics(ScreenWidth, ScreenHeight, start.refresh_hz)) {
    // A viewer without a window cannot show anything; say so instead of vanishing.
    return "Error opening the window";
  }
  SetAutoImageFlags(0);  // unmasked, unfiltered, not mipmapped
  SetZoom(start.zoom);
  ViewerState& view = Viewer();
  view.ObjectSheet = start.object_sheet ? start.object_sheet() : LoadObjectSheetImage(ObjectSheetPath(""));
  const std::string missing = LoadTileSetImages(start.level_path, view.TileSets);

  SetPackedClearColor(MapClearColor);
  view.ScrollColumn = start.scroll_column;
  view.ScrollRow = start.scroll_row;
  ClampScroll();
  view.RedrawNeeded = true;
  view.ShowObjectNumbers = start.show_object_numbers;
  return missing;
}

std::string ChooseLevelPath(const std::vector<std::string>& args) {
  if (args.size() == 2 && GetFileType(args[1]) == FileType::File) return args[1];
  return RequestFile(LevelDialogTitle, LevelDialogFilter, "");
}

void RunViewer(const std::vector<std::string>& args) {
  SetAppTitle(ViewerTitle);
  const std::string level_path = ChooseLevelPath(args);
  // Nothing that is not exactly a level file gets a window or a message: the cancelled dialog's
  // empty path, a path that cannot be opened, a file of any other size (kept: docs/faithful.md).
  if (level_path.empty()) return;
  ViewerStart start;
  {
    StreamPtr level = OpenReadStream(level_path);
    if (!level || level->Size() != LevelFileSize) return;
    // The size was checked, so every word is there.
    ReadLevelWords(*level, start.words);
  }  // the level stream is not needed any more
  start.level_path = level_path;
  start.title = AppTitle() + " - " + PathFileName(level_path);
  const std::string error = StartViewer(start);
  if (!error.empty()) {
    ShowMessageBox(error, /*serious=*/true);
    return;
  }
  RunMainLoop();
}

}  // namespace fenx
