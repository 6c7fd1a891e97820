// fenxtool render's work beside its command line: one level file drawn into a PNG with fenxtool's
// errors, and batch work, many levels drawn in parallel (here and on worker processes,
// worker_pool.h) into one folder as NAME_EXT.png, with its progress on standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "render/level_render.h"
#include "render/object_sheet.h"

namespace fenx::tool {

// One level file drawn into PNG bytes (RenderLevelPng), its failures ToolErrors that name the level,
// or output_name for the picture's own. The sheet comes from load_sheet, after the level was read.
std::vector<uint8_t> RenderLevelFile(const std::string& level, const RenderSettings& settings,
                                     const std::string& output_name, std::function<ImagePtr()> load_sheet);

// One level rendered and written to output, for batch work: its failure, or "". Every failure
// names the level; the viewer's modules are reset after it.
std::string RenderBatchLevel(const std::string& level, const std::string& output, const RenderSettings& settings,
                             const std::function<ImagePtr()>& sheet);

// The sheet of a place for batch work, loaded (and checked) at its first use and then kept for
// every level.
std::function<ImagePtr()> KeptSheet(ObjectSheetPlace place);

// Whether the arguments ask for batch work: more than one level, a level that is a folder, or an
// output that names an existing folder or ends with a path separator. One level file with any
// other output is the single render, its output a PNG file (or - for stdout).
bool IsBatch(const std::vector<std::string>& levels, const std::string& output);

struct RenderBatch {
  std::vector<std::string> levels;  // level files and folders of levels
  std::string output;               // the folder written into
  std::string objects;              // --objects: a path, "none", or "" for the default sheet
  int64_t jobs = 0;                 // levels drawn at once; 0: one per core
  // The worker process's command and options for the batch's settings; "--objects" and the batch's
  // sheet (its path, or "none") follow them.
  std::vector<std::string> worker_args;
};

// Renders every level of the batch into its folder; a ToolError that sums up the failures when any
// level failed or any argument gave no level.
void RunRenderBatch(const RenderBatch& batch, RenderSettings settings);

}  // namespace fenx::tool
