// The picture of a diff of two levels: the new level drawn as `render` draws it, each changed cell
// framed (review/changed_cells_frame.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/level_file.h"

namespace fenx::tool {

struct DiffPictureOptions {
  int64_t zoom = 1;
  std::optional<std::pair<int32_t, int32_t>> view;  // COL,ROW: the viewer's frame there
  std::string objects;                              // as render's --objects: "" the default, "none"
};

// The PNG of the level at level_path (its words given, its tile files beside it) with the cells
// framed; a ToolError naming the file when it cannot be drawn.
std::vector<uint8_t> DiffPicturePng(const LevelGrid& words, const std::string& level_path,
                                    const std::vector<int32_t>& changed_cells, const DiffPictureOptions& options);

}  // namespace fenx::tool
