// fenxtool render's levels drawn into PNGs: one level file, and batch work with its file names.
#include "render_batch.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "export/parallel.h"
#include "level/tile_files.h"
#include "level_input.h"
#include "object_sheet_option.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "platform/process.h"
#include "progress_bar.h"
#include "tiled/tmx_export.h"
#include "viewer/viewer.h"
#include "worker_pool.h"

namespace fenx::tool {

std::vector<uint8_t> RenderLevelFile(const std::string& level, const RenderSettings& settings,
                                     const std::string& output_name, std::function<ImagePtr()> load_sheet) {
  if (level == kStdio) throw ToolError("stdin", "a level must be a file: its tile files are looked up beside it");
  const LevelGrid words = ReadLevelInput(level);
  RenderedLevel rendered = RenderLevelPng(words, level, settings, std::move(load_sheet));
  if (!rendered.picture_error.empty()) throw ToolError(output_name, rendered.picture_error);
  if (!rendered.level_error.empty()) throw TileFileError(level, rendered.failed_path, rendered.level_error);
  return std::move(rendered.png);
}

std::string RenderBatchLevel(const std::string& level, const std::string& output, const RenderSettings& settings,
                             const std::function<ImagePtr()>& sheet) {
  std::string failure;
  try {
    WriteOutput(output, RenderLevelFile(level, settings, output, sheet));
  } catch (const ToolError& error) {
    failure = error.what();
  } catch (const TStreamError& error) {
    failure = error.what();
  } catch (const std::bad_alloc&) {
    failure = "out of memory";
  } catch (const std::exception& error) {
    failure = error.what();
  }
  ResetViewerModules();  // this level's pictures freed before the next
  const std::string name = InputName(level);
  if (!failure.empty() && failure.compare(0, name.size() + 2, name + ": ") != 0) failure = name + ": " + failure;
  return failure;
}

std::function<ImagePtr()> KeptSheet(ObjectSheetPlace place) {
  auto kept = std::make_shared<std::optional<ImagePtr>>();
  return [kept, place = std::move(place)] {
    if (!*kept) *kept = CheckedObjectSheet(LoadObjectSheet(place), place, kWithoutSheetObjectsAreNumbers);
    return **kept;
  };
}

bool IsBatch(const std::vector<std::string>& levels, const std::string& output) {
  if (levels.size() != 1) return true;
  if (levels[0] != kStdio && GetFileType(levels[0]) == FileType::Directory) return true;
  if (output.empty() || output == kStdio) return false;
  const char last = output.back();
  return last == '/' || last == '\\' || GetFileType(output) == FileType::Directory;
}

namespace {

// --- the levels and their pictures ---------------------------------------------------------------

std::string AsciiLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct BatchLevel {
  std::string level;   // as given, or the folder joined with its name
  std::string output;  // the folder joined with NAME_EXT.png
  std::string failure; // set before rendering: why it is not rendered
};

// The levels of the arguments with their outputs. Two levels whose pictures would have the same
// name (compared without regard to case, as some file systems do) are not both written: the later
// one fails. Arguments that give no level are reported in `failures`.
std::vector<BatchLevel> CollectLevels(const RenderBatch& batch, std::vector<std::string>& failures) {
  std::vector<BatchLevel> levels;
  std::map<std::string, std::string> owner_of_output;  // lower-case picture name -> its level
  auto add = [&](const std::string& level) {
    const std::string picture = TmxFileStem(PathFileName(level)) + ".png";
    BatchLevel entry{level, JoinPath(batch.output, picture), ""};
    const auto [owner, fresh] = owner_of_output.emplace(AsciiLower(picture), level);
    if (!fresh) {
      entry.failure = InputName(level) + ": its picture " + picture + " would overwrite that of " + owner->second;
    }
    levels.push_back(std::move(entry));
  };
  for (const std::string& argument : batch.levels) {
    if (argument == kStdio || GetFileType(argument) != FileType::Directory) {
      add(argument);
      continue;
    }
    try {
      for (const std::string& level : LevelsInFolder(argument)) add(level);
    } catch (const ToolError& error) {
      failures.push_back(error.what());
    }
  }
  return levels;
}

}  // namespace

// --- the scheduling, here and on worker processes ------------------------------------------------

void RunRenderBatch(const RenderBatch& batch, RenderSettings settings) {
  if (batch.output == kStdio) {
    throw ToolError("stdout", "cannot take several pictures; with several levels or a folder, -o names a folder",
                    kExitUsage);
  }
  Progress progress;
  progress.terminal = StandardErrorIsTerminal();
  std::vector<std::string> failures;
  const std::vector<BatchLevel> levels = CollectLevels(batch, failures);
  progress.total = levels.size();
  for (const std::string& failure : failures) ReportFailure(progress, failure);

  // The sheet is found and checked once, before any level (its warning given once).
  ObjectSheetPlace sheet_place;
  std::function<ImagePtr()> sheet;
  ImagePtr checked;
  if (!levels.empty()) {
    SetAutoImageFlags(0);
    sheet_place = ObjectSheetOption(batch.objects);
    sheet = KeptSheet(sheet_place);
    checked = sheet();
    MakeDirectory(batch.output);
    std::vector<std::string> paths;
    for (const BatchLevel& level : levels) paths.push_back(level.level);
    WarnAboutTileFiles(paths);
  }

  // Each level is drawn and encoded on one thread, whether here or on a worker process: the workers
  // keep the cores busy, and --jobs 1 is then one core's work.
  settings.encode_threads = 1;
  SetWorkerLimit(1);
  const size_t cores = std::max<size_t>(std::thread::hardware_concurrency(), 1);
  const size_t at_once = std::min<size_t>(batch.jobs > 0 ? static_cast<size_t>(batch.jobs) : cores, levels.size());
  auto done = [&](size_t i, const std::string& failure) {
    ReportDone(progress, levels[i].level, levels[i].output, failure);
  };
  auto render_here = [&](size_t i) {
    const BatchLevel& level = levels[i];
    done(i, level.failure.empty() ? RenderBatchLevel(level.level, level.output, settings, sheet) : level.failure);
  };
  if (at_once > 1) {
    std::vector<WorkerTask> tasks;
    for (const BatchLevel& level : levels) {
      tasks.push_back(WorkerTask{{level.level, level.output}, level.failure,
                                 InputName(level.level) + ": its worker process ended before it was rendered"});
    }
    std::vector<std::string> args = batch.worker_args;
    args.insert(args.end(), {"--objects", checked ? sheet_place.path : std::string(NoObjectSheet)});
    RunOnWorkers(tasks, at_once - 1, args, done, render_here);
  } else {
    for (size_t i = 0; i < levels.size(); ++i) render_here(i);
  }

  FinishProgress(progress);
  if (progress.failed > 0) {
    const size_t levels_failed = progress.failed - failures.size();
    std::string summary = std::to_string(levels_failed) + " of " + std::to_string(levels.size()) + " levels failed";
    if (!failures.empty()) summary += "; " + std::to_string(failures.size()) + " of the arguments gave no level";
    throw ToolError("", summary);
  }
}

}  // namespace fenx::tool
