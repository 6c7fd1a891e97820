// fenxtool render: a level drawn headless, by the viewer's own cell drawing on the software canvas:
// the whole map at an exact scale, or exactly the 640 by 480 frame fenxview shows for a zoom and a
// scroll position.
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "level_input.h"
#include "planar/palette.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/software_canvas.h"
#include "vdraw/virtual_draw.h"
#include "viewer/map_view.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"

namespace fenx::tool {
namespace {

inline constexpr const char* kNoSheet = "none";
inline constexpr uint32_t kMapClearColor = 0x800080;  // the viewer's clear colour

struct RenderOptions {
  std::string level;
  std::string output;
  int64_t zoom = 1;
  std::string view;     // "COL,ROW"; empty: the whole map
  bool numbers = false;
  std::string objects;  // empty: objects.png beside the program
};

struct ScrollPosition {
  int32_t column, row;
};

// "COL,ROW", each a number as fenxtool takes them; values beyond the map are clamped later, as the
// viewer clamps its scroll position.
ScrollPosition ParseView(const std::string& text) {
  const size_t comma = text.find(',');
  const std::optional<int64_t> column = ParseNumber(text.substr(0, comma));
  const std::optional<int64_t> row = comma == std::string::npos ? std::nullopt : ParseNumber(text.substr(comma + 1));
  if (!column || !row) throw ToolError("--view", "\"" + text + "\" is not COL,ROW", kExitUsage);
  return {static_cast<int32_t>(CheckRange("--view", "COL", *column, INT32_MIN, INT32_MAX)),
          static_cast<int32_t>(CheckRange("--view", "ROW", *row, INT32_MIN, INT32_MAX))};
}

// The object sheet as the viewer would have it: the default one beside the program, or none when it
// is missing there (the viewer then writes numbers); a sheet named on the command line must load.
ImagePtr LoadSheet(const std::string& requested) {
  if (requested == kNoSheet) return nullptr;
  const std::string path = requested.empty() ? JoinPath(ExecutableDirectory(), ObjectSheetFile) : requested;
  ImagePtr sheet = LoadObjectSheetImage(path);
  if (!sheet && !requested.empty()) {
    throw ToolError(path, "is no object sheet (a PNG of at least 96 cells of 16 by 16 pixels)");
  }
  if (!sheet) Warn(path, "no object sheet there; objects are written as numbers, as the viewer does");
  return sheet;
}

void RunRender(const RenderOptions& o) {
  if (o.level == kStdio) throw ToolError("stdin", "a level must be a file: its tile files are looked up beside it");
  const auto zoom = static_cast<uint8_t>(CheckRange(InputName(o.level), "--zoom", o.zoom, 1, 4));
  std::optional<ScrollPosition> scroll;
  if (!o.view.empty()) scroll = ParseView(o.view);

  // The viewer's start-up, without a window: its modules, its level state, its image flags.
  InitPlanarGraphics();
  InitVirtualDrawing();
  ResetLevelState();
  ResetViewerState();
  LevelWords = ReadLevelInput(o.level);
  SplitLevelLayers();
  SetAutoImageFlags(0);
  ViewerState& view = Viewer();
  view.ObjectSheet = LoadSheet(o.objects);
  const std::string missing = LoadTileSetImages(o.level, view.TileSets);
  if (!missing.empty()) throw ToolError("", missing);
  view.ShowObjectNumbers = o.numbers;

  const int32_t width = scroll ? ScreenWidth : LevelColumns * TileSize * zoom;
  const int32_t height = scroll ? ScreenHeight : LevelRows * TileSize * zoom;
  std::shared_ptr<TSoftwareCanvas> canvas = CreateSoftwareCanvas(width, height);
  if (!canvas) throw ToolError(OutputName(o.output), "no memory for a picture of " + std::to_string(width) +
                                                         " by " + std::to_string(height) + " pixels");
  UseCanvas(canvas);
  SetPackedClearColor(kMapClearColor);
  if (scroll) {
    // Exactly the viewer's frame: its zoom, its clamp, its DrawMap.
    SetZoom(zoom);
    view.ScrollColumn = scroll->column;
    view.ScrollRow = scroll->row;
    ClampScroll();
    DrawMap();
  } else {
    // The whole grid: a virtual resolution of 2048 by 1440 on a canvas Z times that size.
    SetVirtualResolution(LevelColumns * TileSize, LevelRows * TileSize);
    ClearScreen();
    DrawMapCells(0, 0, LevelColumns, LevelRows);
  }

  std::string error;
  const std::vector<uint8_t> png = EncodePng(*canvas->Pixels(), PngColour::Auto, 6, &error);
  if (png.empty()) throw ToolError(OutputName(o.output), "cannot be encoded: " + error);
  WriteOutput(o.output, png);
}

}  // namespace

void AddRenderCommands(CLI::App& program, CommandRegistry& registry) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* render = registry.Add(
      program, "render",
      "Draw a level as fenxview draws it, into a PNG: the whole map (2048*Z by 1440*Z pixels), or with "
      "--view exactly the 640 by 480 frame fenxview shows at that zoom and scroll position.",
      [options] { RunRender(*options); });
  render->add_option("LEVEL", options->level, "level file (exactly 23040 bytes), its tile files beside it")
      ->required();
  render->add_option("-o,--output", options->output, "PNG to write, or - for standard output")->required();
  AddNumberOption(render, "--zoom", options->zoom, "zoom factor 1 to 4, as F5 to F8")->capture_default_str();
  render->add_option("--view", options->view,
                     "COL,ROW: the cell at the window's top-left corner (clamped as the viewer clamps)");
  render->add_flag("--numbers", options->numbers, "write objects as numbers, as TAB does");
  render->add_option("--objects", options->objects,
                     "object sheet PNG (default: objects.png beside fenxtool); none: objects as numbers");
}

}  // namespace fenx::tool
