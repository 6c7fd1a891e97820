// The diff's picture: the level drawn as render draws it, each changed cell framed on the rows' way
// to the PNG encoder, never whole in memory.
#include "diff_picture.h"

#include <memory>
#include <utility>

#include "level_input.h"
#include "object_sheet_option.h"
#include "render/level_render.h"
#include "review/changed_cells_frame.h"
#include "tool.h"

namespace fenx::tool {

std::vector<uint8_t> DiffPicturePng(const LevelGrid& words, const std::string& level_path,
                                    const std::vector<int32_t>& changed_cells, const DiffPictureOptions& options) {
  RenderSettings settings;
  settings.zoom = static_cast<uint8_t>(options.zoom);
  if (options.view) settings.scroll = ScrollPosition{options.view->first, options.view->second};
  const CanvasSize size = RenderCanvasSize(settings);
  settings.row_hook = [&](ScrollPosition origin) -> PictureRowsHook {
    auto frame = std::make_shared<ChangedCellsFrame>(changed_cells, settings.zoom, origin.column, origin.row,
                                                     size.width, size.height);
    return [frame](int32_t first, int32_t end, uint8_t* pixels) { frame->Apply(first, end, pixels); };
  };
  // The sheet as render takes it, through the one loader: named (it must load), none, or the default.
  const auto load_sheet = [&options] {
    const ObjectSheetPlace place = ObjectSheetOption(options.objects);
    return CheckedObjectSheet(LoadObjectSheet(place), place, kWithoutSheetObjectsAreNumbers);
  };
  RenderedLevel rendered = RenderLevelPng(words, level_path, settings, load_sheet);
  if (!rendered.level_error.empty()) throw TileFileError(level_path, rendered.failed_path, rendered.level_error);
  if (!rendered.picture_error.empty()) throw ToolError("", "the picture " + rendered.picture_error);
  return std::move(rendered.png);
}

}  // namespace fenx::tool
