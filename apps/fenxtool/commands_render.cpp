// fenxtool render: a level drawn headless, by the viewer's own start-up and cell drawing on the
// software canvas (render/level_render.h): the whole map at an exact scale, or exactly the 640 by
// 480 frame fenxview shows for a zoom and a scroll position. Here are the command line and the
// batch's worker command; the drawing of a level file and batch work are in render_batch.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "commands.h"
#include "export/parallel.h"
#include "object_sheet_option.h"
#include "level/level_file.h"
#include "level_input.h"
#include "render_batch.h"
#include "worker_pool.h"

namespace fenx::tool {
namespace {

inline constexpr int64_t kMaxJobs = 1024;
inline constexpr const char* kWorkerCommand = "render-worker";

struct RenderOptions {
  std::vector<std::string> levels;
  std::string output;
  int64_t zoom = 1;
  std::string view;     // "COL,ROW"; empty: the whole map
  bool numbers = false;
  std::string objects;  // empty: objects.png beside the program; "none": no sheet
  int64_t jobs = 0;     // 0: one per core
};

// --view's cell as the render's scroll position (the command line's check of --view).
std::optional<ScrollPosition> ParseView(const std::string& text, std::string& problem) {
  const std::optional<std::pair<int32_t, int32_t>> cell = ParseCellPosition(text, problem);
  if (!cell) return std::nullopt;
  return ScrollPosition{cell->first, cell->second};
}

// --- the commands --------------------------------------------------------------------------------

// The settings of the options, which the command line has checked (zoom 1 to 4, the view a cell).
RenderSettings SettingsOf(const RenderOptions& o) {
  RenderSettings settings;
  settings.zoom = static_cast<uint8_t>(o.zoom);
  std::string unused;
  if (!o.view.empty()) settings.scroll = ParseView(o.view, unused);
  settings.numbers = o.numbers;
  return settings;
}

// The options that give a worker process the batch's settings (the batch adds its sheet).
std::vector<std::string> WorkerArguments(const RenderOptions& o) {
  std::vector<std::string> args = {kWorkerCommand, "--zoom", std::to_string(o.zoom)};
  if (!o.view.empty()) args.insert(args.end(), {"--view", o.view});
  if (o.numbers) args.push_back("--numbers");
  return args;
}

// The worker process of a batch (worker_pool.h): renders the levels its parent sends, each a task
// of two fields, the level and the picture to write.
void RunWorker(const RenderOptions& o) {
  RenderSettings settings = SettingsOf(o);
  settings.encode_threads = 1;
  SetWorkerLimit(1);  // one process of many: its canvas and its encoder stay on one thread
  const std::function<ImagePtr()> sheet = KeptSheet(ObjectSheetOption(o.objects));
  ServeWorkerTasks(2, [&](const std::vector<std::string>& task) {
    return RenderBatchLevel(task[0], task[1], settings, sheet);
  });
}

void RunRender(const RenderOptions& o) {
  const bool batch = IsBatch(o.levels, o.output);
  const std::string first = o.levels.empty() ? std::string(kStdio) : o.levels[0];
  if (!batch && first == kStdio) {
    throw ToolError("stdin", "a level must be a file: its tile files are looked up beside it");
  }
  const RenderSettings settings = SettingsOf(o);
  if (batch) {
    RunRenderBatch(RenderBatch{o.levels, o.output, o.objects, o.jobs, WorkerArguments(o)}, settings);
    return;
  }
  // The sheet's PNG is decoded while the level loads.
  const ObjectSheetPlace sheet_place = ObjectSheetOption(o.objects);
  ObjectSheetLoader sheet(sheet_place);
  const std::vector<uint8_t> png = RenderLevelFile(first, settings, OutputName(o.output), [&] {
    return CheckedObjectSheet(sheet.Take(), sheet_place, kWithoutSheetObjectsAreNumbers);
  });
  WriteOutput(o.output, png);
  WarnAboutTileFiles(first);
}

}  // namespace

void AddRenderCommands(CLI::App& program, CommandRegistry& registry) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* render = registry.Add(
      program, "render",
      "Draw a level as fenxview draws it, into a PNG: the whole map (2048*Z by 1440*Z pixels), or with "
      "--view exactly the 640 by 480 frame fenxview shows at that zoom and scroll position. With several "
      "levels, a folder of levels, or an -o that is a folder (existing, or ending in /), every level is "
      "drawn in parallel into that folder as NAME_EXT.png (the file name, dots made underscores); a "
      "level that fails is reported and the others go on; the exit status is 1 when any failed.",
      [options] { RunRender(*options); });
  PathValue(render->add_option("LEVEL", options->levels,
                               "level file (exactly 23040 bytes), its tile files beside it (names in any letter "
                               "case); or a folder: its files named *.FT1, *.FT2, *.FT3 in any case, except the "
                               "tile files"),
            kLevelValue)
      ->required();
  AddPngOutputOption(render, options->output,
                     "PNG to write, or - for standard output; in batch work the folder to write into "
                     "(made when missing)");
  AddNumberOption(render, "--zoom", options->zoom, "zoom factor 1 to 4, as F5 to F8", NumberRange{1, 4})
      ->capture_default_str()
      ->type_name(kZoomValue);
  render->add_option("--view", options->view,
                     "COL,ROW: the cell at the window's top-left corner, COL 0 to 127 and ROW 0 to 89 "
                     "(clamped to the zoom's scroll limits as the viewer clamps)")
      ->check(CLI::Validator(
          [](std::string& text) {
            std::string problem;
            ParseView(text, problem);
            return problem;
          },
          "", "COL,ROW"))
      ->type_name("COL,ROW");
  render->add_flag("--numbers", options->numbers, "write objects as numbers, as TAB does");
  PathValue(render->add_option("--objects", options->objects,
                               "object sheet PNG (default: objects.png beside fenxtool, in any letter case, or in "
                               "the installed share/fenx/); none: objects as numbers"),
            kSheetValue);
  AddNumberOption(render, "--jobs", options->jobs, "levels drawn at once in batch work (default: one per core)",
                  NumberRange{1, kMaxJobs});

  // The batch's worker process, for fenxtool's own use: not in the help.
  auto worker_options = std::make_shared<RenderOptions>();
  CLI::App* worker = registry.Add(program, kWorkerCommand, "", [worker_options] { RunWorker(*worker_options); });
  worker->group("");
  AddNumberOption(worker, "--zoom", worker_options->zoom, "", NumberRange{1, 4});
  worker->add_option("--view", worker_options->view, "");
  worker->add_flag("--numbers", worker_options->numbers, "");
  worker->add_option("--objects", worker_options->objects, "")->required();
}

}  // namespace fenx::tool
