// RunViewer: the choice and check of the level file, the start-up on it, and the main loop.
#include "viewer/viewer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "keyrepeat/key_repeat.h"
#include "planar/palette.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "platform/printable_text.h"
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

// Why the command line gave no level, for the line that says so when no dialog could ask either.
std::string WhyNoLevelArgument(const std::vector<std::string>& args) {
  if (args.size() <= 1) return "no level file given";
  if (args.size() > 2) return "one level file is taken, not " + std::to_string(args.size() - 1) + " arguments";
  const std::string& argument = args[1];
  if (argument.empty()) return "an empty argument names no level file";
  const std::string here = ResolvePath(CurrentDirectory(), argument);
  std::string text = here + ": " + WhyNoFile(argument);
  const std::string from_start = ResolvePath(StartDirectory(), argument);
  if (from_start != argument && from_start != here) text += "; " + from_start + ": " + WhyNoFile(from_start);
  return text;
}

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

std::string StartViewer(const ViewerStart& start, GameFileLookup* lookup) {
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
  view.ObjectSheet = start.object_sheet ? start.object_sheet()
                                         : LoadObjectSheetImage(ObjectSheetPath("", lookup ? &lookup->notes : nullptr));
  const std::string missing = LoadTileSetImages(start.level_path, view.TileSets, TileSetRows::Addressable, lookup);

  SetPackedClearColor(MapClearColor);
  view.ScrollColumn = start.scroll_column;
  view.ScrollRow = start.scroll_row;
  ClampScroll();
  view.RedrawNeeded = true;
  view.ShowObjectNumbers = start.show_object_numbers;
  return missing;
}

void TellTerminal(const std::string& path, const std::string& text) {
  // Names from the command line or a folder may hold line breaks or terminal controls: escaped.
  const std::string line = path.empty() ? text : ResolvePath(CurrentDirectory(), path) + ": " + text;
  std::fprintf(stderr, "%s: %s\n", ViewerProgram, EscapedText(line).c_str());
}

std::string WhyNoFile(const std::string& path) {
  switch (GetFileType(path)) {
    case FileType::None: {
      const OtherFile other = LookAtOtherFile(path);
      const std::string link = other.through_link ? "is a link to " : "is ";
      switch (other.kind) {
        case OtherFileKind::Nothing: return other.through_link ? "is a link to nothing" : "not found";
        case OtherFileKind::Fifo: return link + "a FIFO (named pipe), not a file";
        case OtherFileKind::Device: return link + "a device, not a file";
        case OtherFileKind::Socket: return link + "a socket, not a file";
        case OtherFileKind::Other: return link + "no regular file";
      }
      return "not found";
    }
    case FileType::Directory:
      return "is a folder";
    case FileType::File:
      break;
  }
  errno = 0;
  if (std::FILE* file = OpenNativeFile(path, /*write=*/false)) {
    std::fclose(file);
    return "cannot be read";
  }
  return std::string("cannot be opened (") + (errno ? std::strerror(errno) : "unknown reason") + ")";
}

std::string FindLevelArgument(const std::string& argument) {
  if (argument.empty()) return "";
  if (GetFileType(argument) == FileType::File) return argument;
  // Only when the program's own directory has no such file: the folder the user started it from.
  const std::string from_start = ResolvePath(StartDirectory(), argument);
  if (from_start != argument && GetFileType(from_start) == FileType::File) return from_start;
  return "";
}

std::string ChooseLevelPath(const std::vector<std::string>& args) {
  if (args.size() == 2) {
    const std::string found = FindLevelArgument(args[1]);
    if (!found.empty()) return found;
  }
  // An argument that was not taken is named, with why, before the dialog asks instead.
  const bool argument_given = args.size() > 1;
  if (argument_given) TellTerminal("", WhyNoLevelArgument(args) + "; the open-file dialog asks for a level");
  const std::optional<std::string> chosen = RequestFile(LevelDialogTitle, LevelDialogFilter, "");
  if (chosen) return *chosen;  // "" when cancelled, which needs no word
  TellTerminal("", argument_given ? "no open-file dialog could be shown"
                                  : WhyNoLevelArgument(args) + ", and no open-file dialog could be shown");
  return "";
}

void RunViewer(const std::vector<std::string>& args) {
  SetAppTitle(ViewerTitle);
  const std::string level_path = ChooseLevelPath(args);
  // Nothing that is not exactly a level file gets a window or a message box: the cancelled dialog's
  // empty path, a path that cannot be opened, a file of any other size (kept: docs/faithful.md).
  // Only a line on stderr says why, except after the user's own cancel.
  if (level_path.empty()) return;
  ViewerStart start;
  {
    StreamPtr level = OpenReadStream(level_path);
    if (!level) {
      TellTerminal(level_path, WhyNoFile(level_path));
      return;
    }
    if (level->Size() != LevelFileSize) {
      TellTerminal(level_path, std::to_string(level->Size()) + " bytes, where a level file has exactly " +
                                   std::to_string(LevelFileSize) + ": not a level");
      return;
    }
    // The size was checked, so every word is there.
    ReadLevelWords(*level, start.words);
  }  // the level stream is not needed any more
  start.level_path = level_path;
  start.title = AppTitle() + " - " + PathFileName(level_path);
  GameFileLookup lookup;
  const std::string error = StartViewer(start, &lookup);
  for (const CaseNote& note : lookup.notes) TellTerminal(note.path, note.text);
  if (!error.empty()) {
    if (lookup.failed_path.empty()) {
      TellTerminal(level_path, "no window could be opened to show it");
    } else {
      TellTerminal(lookup.failed_path, "tile file " + WhyNoFile(lookup.failed_path));
    }
    ShowMessageBox(error, /*serious=*/true);
    return;
  }
  RunMainLoop();
}

}  // namespace fenx
