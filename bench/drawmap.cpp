// bench_drawmap: the cost of one DrawMap at zoom 1 with every cell filled (a tile and an object in
// each of the 1200 visible cells: 2400 images), against the floor of one full-window textured quad,
// both on the viewer's own OpenGL window and presented without the 60 Hz pacing.
//   bench_drawmap DEMO.FT1 OBJECTS.PNG
// Prints "FRAME_MS FLOOR_MS": medians over batches of frames, each batch ended by glFinish so
// that the work of every frame is inside it.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "planar/palette.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "viewer/level.h"
#include "viewer/map_view.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"
#include "viewer/viewer.h"

namespace {

using Clock = std::chrono::steady_clock;
using FinishFunction = void (*)();

constexpr int kBatches = 21;
constexpr int kFramesPerBatch = 30;

template <class Draw>
double MedianFrameMs(Draw draw, FinishFunction finish) {
  for (int i = 0; i < kFramesPerBatch; ++i) draw();  // warm-up: uploads, shader compilation
  finish();
  std::vector<double> batches;
  for (int b = 0; b < kBatches; ++b) {
    const auto start = Clock::now();
    for (int i = 0; i < kFramesPerBatch; ++i) draw();
    finish();
    batches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFramesPerBatch);
  }
  std::sort(batches.begin(), batches.end());
  return batches[batches.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace fenx;
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_drawmap DEMO.FT1 OBJECTS.PNG\n");
    return 2;
  }
  SetSystemBackend(CreateDesktopBackend());
  ViewerStart start;
  start.level_path = argv[1];
  start.title = "bench_drawmap";
  start.refresh_hz = 0;  // Flip presents at once
  start.object_sheet = [&] { return LoadObjectSheetImage(argv[2]); };
  const std::string error = StartViewer(start);
  ViewerState& view = Viewer();
  if (!error.empty() || !view.ObjectSheet) {
    std::fprintf(stderr, "bench_drawmap: %s\n", error.empty() ? "cannot load the object sheet" : error.c_str());
    return 1;
  }
  // Every cell: a tile of one of the eight sets under an object of the sheet.
  for (int i = 0; i < LevelCells; ++i) {
    const int slot = i % TileSetCount;
    BackgroundLayer[i] = TileWord(slot, i / 8 % view.TileSets[slot]->count, 1);
    ObjectLayer[i] = ObjectCode(i % ObjectSheetFrames);
  }

  // The floor: one textured quad covering the window, cleared and presented the same way.
  PixmapPtr picture = CreatePixmap(ScreenWidth, ScreenHeight);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) picture->WritePixel(x, y, DefaultEgaPalette[(x / 16 + y / 16) % 16]);
  }
  ImagePtr quad = LoadCellImage(picture, ScreenWidth, ScreenHeight, 0, 1);
  auto finish = reinterpret_cast<FinishFunction>(SDL_GL_GetProcAddress("glFinish"));
  if (!quad || !finish) return 1;

  const double frame_ms = MedianFrameMs([] { DrawMap(); }, finish);
  const double floor_ms = MedianFrameMs(
      [&] {
        SetDrawScale(1, 1);
        ClearScreen();
        DrawImageFrame(quad, 0, 0, 0);
        Flip();
      },
      finish);
  std::printf("%.3f %.3f\n", frame_ms, floor_ms);
  return 0;
}
