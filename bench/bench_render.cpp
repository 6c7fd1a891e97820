// The whole-map render of the demo level: `fenxtool render` (the real process) at zoom 1 and 4
// against its floor, libpng alone on one thread at its default level writing the same picture in
// the same PNG form (libpng_floor.h), measured in the same run; the drawing alone; and our PNG
// encoder on its own (threads, levels, the RGBA fallback). Prints, after the medians, one line per
// zoom:
//   render_vs_libpng zoom=Z render_ms=... libpng_ms=... ratio=...   (goal: ratio at most 1)
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "export/banded_canvas.h"
#include "export/png_write.h"
#include "libpng_floor.h"
#include "platform/graphics.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "viewer/level.h"
#include "viewer/map_view.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"
#include "viewer/viewer.h"

extern char** environ;

namespace fenx {
namespace {

const std::string kDemoLevel = std::string(FENX_DEMO_DIR) + "/DEMO.FT1";
const std::string kObjectSheet = std::string(FENX_BIN_DIR) + "/objects.png";
const std::filesystem::path kWork = std::filesystem::temp_directory_path() / ("fenx_bench_render_" + std::to_string(getpid()));

std::string OutputFor(int zoom) { return (kWork / ("map" + std::to_string(zoom) + ".png")).string(); }

// Runs fenxtool render on the demo level; false when it does not exit with status 0.
bool RunFenxtoolRender(int zoom) {
  const std::string zoom_text = std::to_string(zoom);
  const std::string output = OutputFor(zoom);
  std::vector<std::string> args = {FENX_TOOL, "render", kDemoLevel, "--zoom", zoom_text, "-o", output};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, FENX_TOOL, nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_FenxtoolRender(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!RunFenxtoolRender(zoom)) {
      state.SkipWithError("fenxtool render failed");
      return;
    }
  }
}

// The picture fenxtool render writes, decoded: the floor encodes exactly these pixels.
PixmapPtr RenderedPicture(int zoom) {
  static std::map<int, PixmapPtr> pictures;
  PixmapPtr& picture = pictures[zoom];
  if (!picture && RunFenxtoolRender(zoom)) picture = ReadPng(OutputFor(zoom));
  return picture;
}

void BM_LibpngWholeMap(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  bench::StoredPng picture;
  if (!RunFenxtoolRender(zoom) || !bench::ReadStoredPng(OutputFor(zoom), &picture)) {
    state.SkipWithError("no rendered picture");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) bytes = bench::WriteWithLibpng(picture).size();
  state.counters["png_bytes"] = static_cast<double>(bytes);
}

// The drawing alone, in this process and on one thread: the viewer's start-up once, then for each
// run a canvas, its clear and every cell, as fenxtool draws them, and every row drawn once.
void BM_DrawWholeMap(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  ViewerStart start;
  StreamPtr level = OpenReadStream(kDemoLevel);
  if (!level || !ReadLevelWords(*level, start.words)) {
    state.SkipWithError("cannot read the demo level");
    return;
  }
  start.level_path = kDemoLevel;
  start.object_sheet = [] { return LoadObjectSheetImage(kObjectSheet); };
  const int32_t width = LevelColumns * TileSize * zoom, height = LevelRows * TileSize * zoom;
  start.canvas = CreateBandedCanvas(width, height);
  if (!StartViewer(start).empty()) {
    state.SkipWithError("cannot load the demo tile files");
    return;
  }
  std::vector<uint8_t> rows(static_cast<size_t>(width) * 4 * 8);
  for (auto _ : state) {
    auto canvas = CreateBandedCanvas(width, height);
    UseCanvas(canvas);
    DrawWholeMap();
    const RowDrawer draw = canvas->Rows();
    for (int32_t y = 0; y < height; y += 8) draw(y, std::min(height, y + 8), rows.data());
    benchmark::DoNotOptimize(rows.data());
  }
  ResetViewerModules();
}

// A picture of more than 256 colours (the RGBA fallback): smooth gradients with a little noise.
PixmapPtr GradientPicture(int width, int height) {
  PixmapPtr p = CreatePixmap(width, height);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      p->WritePixel(x, y, 0xFF000000u | (x & 255) << 16 | (y & 255) << 8 | ((x + y) / 4 + (noise >> 29)) % 256);
    }
  return p;
}

// The encoder alone on the whole map: args are the zoom, the zlib level and the threads (0: one
// per core).
void BM_EncodePalette(benchmark::State& state) {
  const PixmapPtr picture = RenderedPicture(static_cast<int>(state.range(0)));
  if (!picture) {
    state.SkipWithError("no rendered picture");
    return;
  }
  const PngWriteOptions options{PngColour::Auto, static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
  size_t bytes = 0;
  for (auto _ : state) bytes = EncodePng(*picture, options).size();
  state.counters["png_bytes"] = static_cast<double>(bytes);
}

void BM_EncodeRgba(benchmark::State& state) {
  static const PixmapPtr picture = GradientPicture(2048, 1440);
  const PngWriteOptions options{PngColour::Auto, 6, static_cast<int>(state.range(0))};
  size_t bytes = 0;
  for (auto _ : state) bytes = EncodePng(*picture, options).size();
  state.counters["png_bytes"] = static_cast<double>(bytes);
}

constexpr int kRepetitions = 5;

BENCHMARK(BM_FenxtoolRender)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibpngWholeMap)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawWholeMap)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_EncodePalette)
    ->Args({1, 6, 1})->Args({1, 3, 0})->Args({1, 9, 0})
    ->Args({4, 6, 1})->Args({4, 3, 0})->Args({4, 9, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_EncodeRgba)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Keeps the medians, to print each render beside its floor at the end.
class TMedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median") medians[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;  // milliseconds
};

}  // namespace
}  // namespace fenx

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::filesystem::create_directories(fenx::kWork);
  fenx::TMedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* zoom : {"1", "4"}) {
    const auto render = reporter.medians.find(std::string("BM_FenxtoolRender/") + zoom);
    const auto libpng = reporter.medians.find(std::string("BM_LibpngWholeMap/") + zoom);
    if (render == reporter.medians.end() || libpng == reporter.medians.end()) continue;
    std::printf("render_vs_libpng zoom=%s render_ms=%.1f libpng_ms=%.1f ratio=%.2f\n", zoom, render->second,
                libpng->second, render->second / libpng->second);
  }
  std::error_code ignored;
  std::filesystem::remove_all(fenx::kWork, ignored);
  benchmark::Shutdown();
  return 0;
}
