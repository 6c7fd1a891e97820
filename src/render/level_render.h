// A level drawn headless into a PNG by the viewer's own start-up and cell drawing on the banded
// canvas: the whole map at an exact scale, or exactly the 640 by 480 frame fenxview shows for a zoom
// and a scroll position. The picture is encoded a few rows at a time, never whole in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "platform/canvas.h"

namespace fenx {

// The cell at the window's top-left corner.
struct ScrollPosition {
  int32_t column, row;
};

// Rows [first, end) of the picture on their way to the encoder, in a pixmap's layout; a hook
// may mark them (the diff frames the changed cells).
using PictureRowsHook = std::function<void(int32_t first, int32_t end, uint8_t* pixels)>;

// What every level of one command is drawn with.
struct RenderSettings {
  uint8_t zoom = 1;
  std::optional<ScrollPosition> scroll;  // nothing: the whole map; else the viewer's frame there
  bool numbers = false;                  // objects written as numbers, as TAB does
  // Threads that encode one picture; 0: one per core. Batch work encodes each picture on its own
  // worker, as the workers already keep every core busy.
  int encode_threads = 0;
  // Made once the level is drawn, from the frame's top-left cell as the viewer clamped the scroll
  // ({0, 0} for the whole map); nothing: the rows go to the encoder as drawn.
  std::function<PictureRowsHook(ScrollPosition origin)> row_hook;
};

// The picture's size in pixels: the whole map at the zoom (2048*Z by 1440*Z), or the viewer's frame.
struct CanvasSize {
  int32_t width, height;
};
CanvasSize RenderCanvasSize(const RenderSettings& settings);

// What RenderLevelPng made: the PNG's bytes, or why there are none.
struct RenderedLevel {
  std::vector<uint8_t> png;   // empty on failure
  std::string level_error;    // the viewer's start-up message ("Error loading SOLID3.FT1")
  std::string failed_path;    // where the tile file of that message was looked for ("" for none)
  std::string picture_error;  // the picture's own failure: no memory for it, or it could not be encoded
};

// One level drawn into PNG bytes, from the viewer's start-up (StartViewer) on its words, its tile
// files looked up beside level_path. The sheet comes from object_sheet, called after the level was
// read (so that a bad level is reported before a bad sheet, as the viewer would); what it throws
// is thrown. The viewer's modules are left as the level set them (ResetViewerModules frees them).
RenderedLevel RenderLevelPng(const LevelGrid& words, const std::string& level_path, const RenderSettings& settings,
                             std::function<ImagePtr()> object_sheet);

}  // namespace fenx
