// RunViewer: start-up, the choice and check of the level file, loading, and the main loop.
#include "viewer/viewer.h"

#include "keyrepeat/key_repeat.h"
#include "planar/palette.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "platform/system.h"
#include "vdraw/virtual_draw.h"
#include "viewer/level.h"
#include "viewer/main_loop.h"
#include "viewer/map_view.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"

namespace fenx {
namespace {

constexpr int32_t RefreshRate = 60;
constexpr uint32_t MapClearColor = 0x800080;  // red 128, green 0, blue 128

}  // namespace

std::string ChooseLevelPath(const std::vector<std::string>& args) {
  if (args.size() == 2 && GetFileType(args[1]) == FileType::File) return args[1];
  return RequestFile(LevelDialogTitle, LevelDialogFilter, "");
}

void RunViewer(const std::vector<std::string>& args) {
  InitPlanarGraphics();
  InitVirtualDrawing();
  InitKeyRepeat();
  ResetLevelState();
  ResetViewerState();
  SetAppTitle(ViewerTitle);

  const std::string level_path = ChooseLevelPath(args);
  // Nothing that is not exactly a level file gets a window or a message: the cancelled dialog's
  // empty path, a path that cannot be opened, a file of any other size (kept: docs/faithful.md).
  if (level_path.empty()) return;
  {
    StreamPtr level = OpenReadStream(level_path);
    if (!level || level->Size() != LevelFileSize) return;
    SetAppTitle(AppTitle() + " - " + PathFileName(level_path));
    // The size was checked, so every word is there.
    ReadLevelWords(*level);
    SplitLevelLayers();
  }  // the level stream is not needed any more

  if (!OpenGraphics(ScreenWidth, ScreenHeight, RefreshRate)) {
    // A viewer without a window cannot show anything; say so instead of vanishing.
    ShowMessageBox("Error opening the window", /*serious=*/true);
    return;
  }
  SetAutoImageFlags(0);  // unmasked, unfiltered, not mipmapped
  SetZoom(1);
  LoadObjectSheet();
  if (!LoadTileSets(level_path)) return;

  SetPackedClearColor(MapClearColor);
  ViewerState& view = Viewer();
  view.ScrollColumn = 0;
  view.ScrollRow = 0;
  view.RedrawNeeded = true;
  view.ShowObjectNumbers = false;
  RunMainLoop();
}

}  // namespace fenx
