// The diff's picture: the render's start-up and drawing of the level, its rows framed on their way
// to the PNG encoder, never whole in memory.
#include "diff_picture.h"

#include <memory>
#include <tuple>

#include "export/banded_canvas.h"
#include "export/parallel.h"
#include "export/png_write.h"
#include "object_sheet_option.h"
#include "platform/files.h"
#include "review/changed_cells_frame.h"
#include "tool.h"
#include "viewer/map_view.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"
#include "viewer/viewer.h"

namespace fenx::tool {

namespace {

// The object sheet as render takes it, through the one loader: named (it must load), none, or the
// default beside fenxtool.
ImagePtr LoadSheet(const std::string& requested) {
  const ObjectSheetPlace place = ObjectSheetOption(requested);
  return CheckedObjectSheet(LoadObjectSheet(place), place, kWithoutSheetObjectsAreNumbers);
}

}  // namespace

std::vector<uint8_t> DiffPicturePng(const LevelGrid& words, const std::string& level_path,
                                    const std::vector<int32_t>& changed_cells, const DiffPictureOptions& options) {
  const auto zoom = static_cast<uint8_t>(options.zoom);
  if (!options.view) PrepareWorkers(0);
  ViewerStart start;
  start.words = words;
  start.level_path = level_path;
  start.object_sheet = [&options] { return LoadSheet(options.objects); };
  start.zoom = zoom;
  if (options.view) std::tie(start.scroll_column, start.scroll_row) = *options.view;
  const int32_t width = options.view ? ScreenWidth : LevelColumns * TileSize * zoom;
  const int32_t height = options.view ? ScreenHeight : LevelRows * TileSize * zoom;
  std::shared_ptr<TBandedCanvas> canvas = CreateBandedCanvas(width, height);
  if (!canvas) throw ToolError("", "no memory for a picture of " + std::to_string(width) + " by " + std::to_string(height) + " pixels");
  start.canvas = canvas;
  const std::string error = StartViewer(start);
  if (!error.empty()) throw ToolError("", error);
  if (options.view) {
    DrawMap();
  } else {
    DrawWholeMap();
  }
  // The frame's origin is the scroll position as the viewer clamped it.
  const int32_t origin_column = options.view ? Viewer().ScrollColumn : 0;
  const int32_t origin_row = options.view ? Viewer().ScrollRow : 0;
  const ChangedCellsFrame frame(changed_cells, zoom, origin_column, origin_row, width, height);
  const RowDrawer rows = canvas->Rows();
  PngWriteOptions encoding;
  encoding.colour = PngColour::Auto;
  encoding.zlib_level = 6;
  std::string encode_error;
  const PngRows picture{width, height, [&](int32_t first, int32_t end, uint8_t* pixels) {
                          rows(first, end, pixels);
                          frame.Apply(first, end, pixels);
                        }};
  std::vector<uint8_t> png = EncodePng(picture, encoding, &encode_error);
  if (png.empty()) throw ToolError("", "the picture cannot be encoded: " + encode_error);
  return png;
}

}  // namespace fenx::tool
