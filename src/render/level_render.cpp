// The render of a level into a PNG: the viewer's start-up on the banded canvas, then the encoder.
#include "render/level_render.h"

#include <memory>
#include <utility>

#include "export/banded_canvas.h"
#include "export/parallel.h"
#include "export/png_write.h"
#include "viewer/map_view.h"
#include "viewer/view_state.h"
#include "viewer/viewer.h"

namespace fenx {

CanvasSize RenderCanvasSize(const RenderSettings& settings) {
  if (settings.scroll) return CanvasSize{ScreenWidth, ScreenHeight};
  return CanvasSize{LevelColumns * TileSize * settings.zoom, LevelRows * TileSize * settings.zoom};
}

RenderedLevel RenderLevelPng(const LevelGrid& words, const std::string& level_path, const RenderSettings& settings,
                             std::function<ImagePtr()> object_sheet) {
  // A whole map is encoded on every core: their threads start while the level loads and draws.
  if (!settings.scroll) PrepareWorkers(settings.encode_threads);

  RenderedLevel result;
  ViewerStart start;
  start.words = words;
  start.level_path = level_path;
  start.object_sheet = std::move(object_sheet);
  start.zoom = settings.zoom;
  if (settings.scroll) {
    start.scroll_column = settings.scroll->column;
    start.scroll_row = settings.scroll->row;
  }
  start.show_object_numbers = settings.numbers;
  const auto [width, height] = RenderCanvasSize(settings);
  std::shared_ptr<TBandedCanvas> canvas = CreateBandedCanvas(width, height);
  if (!canvas) {
    result.picture_error = "no memory for a picture of " + std::to_string(width) + " by " + std::to_string(height) + " pixels";
    return result;
  }
  start.canvas = canvas;
  GameFileLookup lookup;
  result.level_error = StartViewer(start, &lookup);
  if (!result.level_error.empty()) {
    result.failed_path = lookup.failed_path;
    return result;
  }
  if (settings.scroll) {
    DrawMap();  // exactly the viewer's frame
  } else {
    DrawWholeMap();
  }

  // The picture goes to the encoder a few rows at a time, drawn from the canvas's record, and is
  // never whole in memory (a whole map at zoom 4 would be 188 MB).
  std::string encode_error;
  PngWriteOptions encoding;
  encoding.colour = PngColour::Auto;
  encoding.zlib_level = 6;
  encoding.threads = settings.encode_threads;
  RowDrawer draw_rows = canvas->Rows();
  if (settings.row_hook) {
    const ScrollPosition origin = settings.scroll ? ScrollPosition{Viewer().ScrollColumn, Viewer().ScrollRow}
                                                  : ScrollPosition{0, 0};
    PictureRowsHook hook = settings.row_hook(origin);
    draw_rows = [draw = std::move(draw_rows), hook = std::move(hook)](int32_t first, int32_t end, uint8_t* pixels) {
      draw(first, end, pixels);
      hook(first, end, pixels);
    };
  }
  const PngRows rows{width, height, std::move(draw_rows)};
  result.png = EncodePng(rows, encoding, &encode_error);
  if (result.png.empty()) result.picture_error = "cannot be encoded: " + encode_error;
  return result;
}

}  // namespace fenx
