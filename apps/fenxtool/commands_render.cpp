// fenxtool render: a level drawn headless, by the viewer's own start-up and cell drawing on the
// software canvas: the whole map at an exact scale, or exactly the 640 by 480 frame fenxview shows
// for a zoom and a scroll position. The command line is here, then one call to the viewer's
// start-up (viewer.h), then its error.
//
// Many levels at once (batch work) are rendered by worker processes, as the module state of the
// viewer and the drawing layer is the process's: copies of fenxtool, one per core but one, each
// rendering one level at a time, a level handed to whichever is free; the parent renders levels
// too, from the start, so that the cores work while the copies start (a large part of a small
// batch's time under Wine). The worker protocol:
//   the worker is `fenxtool render-worker --zoom Z [--view COL,ROW] [--numbers] --objects SHEET`,
//   SHEET a path or "none" (the batch's own options, its sheet already found and checked);
//   for each level its parent writes LEVEL NUL OUTPUT NUL on the worker's standard input;
//   the worker renders it, writes the picture and answers with one line on its standard output,
//   "ok" or "failed " and the level's failure (naming the level);
//   at the end of its input the worker exits. A worker that ends without an answer fails its level,
//   and another is started for the levels after it. Standard error is the parent's.
// The parent keeps the progress bar and the failures on standard error, as a batch has them.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "commands.h"
#include "export/banded_canvas.h"
#include "export/parallel.h"
#include "export/png_write.h"
#include "level_input.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/process.h"
#include "viewer/map_view.h"
#include "viewer/tile_sets.h"
#include "tiled/tmx_export.h"
#include "viewer/view_state.h"
#include "viewer/viewer.h"

namespace fenx::tool {
namespace {

inline constexpr const char* kNoSheet = "none";
inline constexpr int64_t kMaxJobs = 1024;
inline constexpr const char* kWorkerCommand = "render-worker";

struct RenderOptions {
  std::vector<std::string> levels;
  std::string output;
  int64_t zoom = 1;
  std::string view;     // "COL,ROW"; empty: the whole map
  bool numbers = false;
  std::string objects;  // empty: objects.png beside the program
  int64_t jobs = 0;     // 0: one per core
};

struct ScrollPosition {
  int32_t column, row;
};

// What every level of one command is drawn with.
struct RenderSettings {
  uint8_t zoom = 1;
  std::optional<ScrollPosition> scroll;
  bool numbers = false;
  // Threads that encode one picture; 0: one per core. Batch work encodes each picture on its own
  // worker, as the workers already keep every core busy.
  int encode_threads = 0;
};

// "COL,ROW", each a number as fenxtool takes them and a cell of the map; a position past the
// zoom's scroll limits is clamped later, as the viewer clamps its scroll position. Nothing, and
// the problem, for any other text (the command line's check of --view).
std::optional<ScrollPosition> ParseView(const std::string& text, std::string& problem) {
  const size_t comma = text.find(',');
  const std::optional<int64_t> column = ParseNumber(text.substr(0, comma));
  const std::optional<int64_t> row = comma == std::string::npos ? std::nullopt : ParseNumber(text.substr(comma + 1));
  if (!column || !row) {
    problem = "\"" + text + "\" is not COL,ROW";
    return std::nullopt;
  }
  for (const auto& [name, value, count] : {std::tuple{"COL", *column, LevelColumns}, std::tuple{"ROW", *row, LevelRows}}) {
    const std::string outside = OutOfRange(value, {0, count - 1});
    if (!outside.empty()) {
      problem = std::string(name) + " " + outside;
      return std::nullopt;
    }
  }
  return ScrollPosition{static_cast<int32_t>(*column), static_cast<int32_t>(*row)};
}

// Where the sheet is looked for: the one named, or objects.png (in any letter case) beside the
// program (or installed), warning (when `warn`) about the files passed over for it.
std::string SheetPath(const std::string& requested, bool warn) {
  if (!requested.empty()) return requested;
  std::vector<CaseNote> notes;
  const std::string path = ObjectSheetPath(ExecutableDirectory(), &notes);
  if (warn) {
    for (const CaseNote& note : notes) Warn(note.path, note.text);
  }
  return path;
}

// What LoadSheet makes of the sheet loaded from path (null when it did not load).
ImagePtr CheckedSheet(ImagePtr sheet, const std::string& requested, const std::string& path) {
  if (!sheet && !requested.empty()) throw ObjectSheetError(path);
  if (!sheet) Warn(path, "no object sheet there; objects are written as numbers, as the viewer does");
  return sheet;
}

// The object sheet as the viewer would have it: the default one beside the program, or none when it
// is missing there (the viewer then writes numbers); a sheet named on the command line must load.
ImagePtr LoadSheet(const std::string& requested) {
  if (requested == kNoSheet) return nullptr;
  const std::string path = SheetPath(requested, /*warn=*/true);
  return CheckedSheet(LoadObjectSheetImage(path), requested, path);
}

// LoadSheet with the sheet's PNG decoded on a thread of its own from the moment it is made, so
// that the decoding overlaps the loading of the level; Take() waits for it and then cuts the cells
// on the calling thread (the drawing layer's state is not for other threads), as
// LoadObjectSheetImage does.
class SheetDecoder {
 public:
  explicit SheetDecoder(std::string requested) : requested_(std::move(requested)) {
    if (requested_ == kNoSheet) return;
    path_ = SheetPath(requested_, /*warn=*/true);
    try {
      decoder_ = std::jthread([this] { Decode(); });
    } catch (const std::system_error&) {
      // No thread to be had: Take() decodes.
    }
  }

  ImagePtr Take() {
    if (requested_ == kNoSheet) return nullptr;
    if (decoder_.joinable()) {
      decoder_.join();
    } else {
      Decode();
    }
    if (failure_) std::rethrow_exception(failure_);
    ImagePtr sheet = pixels_ ? LoadCellImage(pixels_, TileSize, TileSize, 0, ObjectSheetFrames) : nullptr;
    return CheckedSheet(std::move(sheet), requested_, path_);
  }

 private:
  void Decode() {
    try {
      pixels_ = ReadObjectSheetPixels(path_);
    } catch (...) {
      failure_ = std::current_exception();  // thrown where the sheet is taken, as LoadSheet would
    }
  }

  std::string requested_, path_;
  PixmapPtr pixels_;
  std::exception_ptr failure_;
  std::jthread decoder_;  // joined on the way out, whatever happens
};

// One level drawn into PNG bytes, from the viewer's start-up on it. The sheet comes from loadSheet,
// called after the level was read (so that a bad level is reported before a bad sheet, as the
// viewer would).
std::vector<uint8_t> RenderLevelPng(const std::string& level, const RenderSettings& settings,
                                    const std::string& outputName, std::function<ImagePtr()> loadSheet) {
  if (level == kStdio) throw ToolError("stdin", "a level must be a file: its tile files are looked up beside it");

  // A whole map is encoded on every core: their threads start while the level loads and draws.
  if (!settings.scroll) PrepareWorkers(settings.encode_threads);

  ViewerStart start;
  start.words = ReadLevelInput(level);
  start.level_path = level;
  start.object_sheet = std::move(loadSheet);
  start.zoom = settings.zoom;
  if (settings.scroll) {
    start.scroll_column = settings.scroll->column;
    start.scroll_row = settings.scroll->row;
  }
  start.show_object_numbers = settings.numbers;
  const int32_t width = settings.scroll ? ScreenWidth : LevelColumns * TileSize * settings.zoom;
  const int32_t height = settings.scroll ? ScreenHeight : LevelRows * TileSize * settings.zoom;
  std::shared_ptr<TBandedCanvas> canvas = CreateBandedCanvas(width, height);
  if (!canvas) throw ToolError(outputName, "no memory for a picture of " + std::to_string(width) +
                                               " by " + std::to_string(height) + " pixels");
  start.canvas = canvas;
  GameFileLookup lookup;
  const std::string error = StartViewer(start, &lookup);
  if (!error.empty()) throw TileFileError(level, lookup.failed_path, error);
  if (settings.scroll) {
    DrawMap();  // exactly the viewer's frame
  } else {
    DrawWholeMap();
  }

  // The picture goes to the encoder a few rows at a time, drawn from the canvas's record, and is
  // never whole in memory (a whole map at zoom 4 would be 188 MB).
  std::string encodeError;
  PngWriteOptions encoding;
  encoding.colour = PngColour::Auto;
  encoding.zlib_level = 6;
  encoding.threads = settings.encode_threads;
  const PngRows rows{width, height, canvas->Rows()};
  std::vector<uint8_t> png = EncodePng(rows, encoding, &encodeError);
  if (png.empty()) throw ToolError(outputName, "cannot be encoded: " + encodeError);
  return png;
}

// --- batch work: the levels and their pictures ---------------------------------------------------

// Batch work writes NAME_EXT.png for each level into a folder. It is chosen by more than one LEVEL,
// a LEVEL that is a folder, or an -o that names an existing folder or ends with a path separator;
// one level file with any other -o is the single render, its output a PNG file (or - for stdout).
bool IsBatch(const RenderOptions& o) {
  if (o.levels.size() != 1) return true;
  if (o.levels[0] != kStdio && GetFileType(o.levels[0]) == FileType::Directory) return true;
  if (o.output.empty() || o.output == kStdio) return false;
  const char last = o.output.back();
  return last == '/' || last == '\\' || GetFileType(o.output) == FileType::Directory;
}

std::string AsciiLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A folder's levels are its files named NAME.FT1, NAME.FT2 or NAME.FT3 in any letter case, except
// the tile files (BACK0 to BACK3 and SOLID0 to SOLID3 with those extensions), which lie beside
// the levels. Other files are not taken even when they are 23040 bytes long: a level's tile files
// are found by its extension, so only these extensions make a level set, and a game's folder holds
// other files that could have that size by chance. Any file named on the command line is a level.
bool IsLevelFileName(const std::string& name) {
  const std::string extension = AsciiLower(PathExtension(name));
  if (extension != "ft1" && extension != "ft2" && extension != "ft3") return false;
  return !IsTileFileName(name);
}

// A folder's levels in the order of their names; a ToolError when the folder cannot be read or
// holds none.
std::vector<std::string> LevelsInFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(FileSystemPath(folder), error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = Utf8Path(entries->path().filename());
    if (IsLevelFileName(name) && GetFileType(JoinPath(folder, name)) == FileType::File) names.push_back(name);
  }
  if (error) throw ToolError(folder, "cannot be read: " + error.message());
  if (names.empty()) throw ToolError(folder, "holds no level files (names ending in .FT1, .FT2 or .FT3)");
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = JoinPath(folder, name);
  return names;
}

struct BatchLevel {
  std::string level;   // as given, or the folder joined with its name
  std::string output;  // the folder joined with NAME_EXT.png
  std::string failure; // set before rendering: why it is not rendered
};

// The levels of the arguments with their outputs. Two levels whose pictures would have the same
// name (compared without regard to case, as some file systems do) are not both written: the later
// one fails. Arguments that give no level are reported in `failures`.
std::vector<BatchLevel> CollectLevels(const RenderOptions& o, std::vector<std::string>& failures) {
  std::vector<BatchLevel> levels;
  std::map<std::string, std::string> owner_of_output;  // lower-case picture name -> its level
  auto add = [&](const std::string& level) {
    const std::string picture = TmxFileStem(PathFileName(level)) + ".png";
    BatchLevel entry{level, JoinPath(o.output, picture), ""};
    const auto [owner, fresh] = owner_of_output.emplace(AsciiLower(picture), level);
    if (!fresh) {
      entry.failure = InputName(level) + ": its picture " + picture + " would overwrite that of " + owner->second;
    }
    levels.push_back(std::move(entry));
  };
  for (const std::string& argument : o.levels) {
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

// --- batch work: the progress bar ----------------------------------------------------------------

// The progress of a batch on standard error, written by the workers under one lock. On a terminal
// one line is redrawn: "[#####...............] 12/64 LEVEL.FT1"; elsewhere each level gives a line
// "rendered 12/64: LEVEL.FT1 -> DIR/LEVEL_FT1.png". A failure is its own line in both.
struct Progress {
  std::mutex lock;
  bool terminal = false;
  size_t total = 0;
  size_t done = 0;
  size_t failed = 0;
  size_t bar_length = 0;  // characters of the bar line now on the terminal
};

inline constexpr size_t kBarCells = 20;
inline constexpr size_t kBarLineMax = 79;  // so the line never wraps on a terminal 80 wide

void ClearBar(Progress& p) {
  if (p.bar_length == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(p.bar_length, ' ').c_str());
  p.bar_length = 0;
}

void DrawBar(Progress& p, const std::string& level) {
  const size_t filled = p.total == 0 ? kBarCells : p.done * kBarCells / p.total;
  std::string line = "[" + std::string(filled, '#') + std::string(kBarCells - filled, '.') + "] " +
                     std::to_string(p.done) + "/" + std::to_string(p.total) + " ";
  std::string name = DisplayPath(InputName(level));
  const size_t room = line.size() < kBarLineMax ? kBarLineMax - line.size() : 0;
  if (name.size() > room) name = room > 3 ? "..." + name.substr(name.size() - (room - 3)) : "";
  line += name;
  // Spaces over the rest of a longer line before.
  const size_t length = line.size();
  if (length < p.bar_length) line += std::string(p.bar_length - length, ' ');
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
  p.bar_length = length;
}

// A failure before any level was rendered, or one level's failure ("" for success).
void Report(Progress& p, const BatchLevel* level, const std::string& failure) {
  std::lock_guard<std::mutex> hold(p.lock);
  if (level) ++p.done;
  if (!failure.empty()) {
    ++p.failed;
    if (p.terminal) ClearBar(p);
    std::fprintf(stderr, "fenxtool: %s\n", failure.c_str());
  } else if (!p.terminal) {
    // Both paths in the system's separators: a level given as demo/A.FT1 beside an -o of pics\.
    std::fprintf(stderr, "rendered %zu/%zu: %s -> %s\n", p.done, p.total, DisplayPath(InputName(level->level)).c_str(),
                 DisplayPath(level->output).c_str());
  }
  if (p.terminal && level) DrawBar(p, level->level);
  std::fflush(stderr);
}

// --- batch work: the scheduling, here and on worker processes ------------------------------------

// Renders and writes one level; its failure, or "". Every failure names the level.
std::string RenderBatchLevel(const BatchLevel& level, const RenderSettings& settings,
                             const std::function<ImagePtr()>& sheet) {
  std::string failure;
  try {
    WriteOutput(level.output, RenderLevelPng(level.level, settings, level.output, sheet));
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
  const std::string name = InputName(level.level);
  if (!failure.empty() && failure.compare(0, name.size() + 2, name + ": ") != 0) failure = name + ": " + failure;
  return failure;
}

// The sheet of a batch, loaded (and checked) at its first use and then kept for every level.
std::function<ImagePtr()> KeptSheet(const std::string& objects) {
  auto kept = std::make_shared<std::optional<ImagePtr>>();
  return [kept, objects] {
    if (!*kept) *kept = LoadSheet(objects);
    return **kept;
  };
}

// The options of a worker process for the batch's settings and its sheet (null: none).
std::vector<std::string> WorkerArguments(const RenderOptions& o, const ImagePtr& sheet) {
  std::vector<std::string> args = {kWorkerCommand, "--zoom", std::to_string(o.zoom)};
  if (!o.view.empty()) args.insert(args.end(), {"--view", o.view});
  if (o.numbers) args.push_back("--numbers");
  args.insert(args.end(), {"--objects", sheet ? SheetPath(o.objects, /*warn=*/false) : std::string(kNoSheet)});
  return args;
}

// A worker process and what it has written but not yet been read as an answer.
struct Worker {
  ProgramCopyPtr copy;
  std::string pending;
};

// The worker's answer to one level: "" for success, else its failure; nothing when it ended
// without answering (its end is waited for).
std::optional<std::string> RenderOnWorker(Worker& worker, const BatchLevel& level) {
  std::string answer;
  if (WriteToProgramCopy(*worker.copy, level.level + '\0' + level.output + '\0')) {
    for (size_t end; (end = worker.pending.find('\n')) == std::string::npos;) {
      char buffer[512];
      const int32_t got = ReadFromProgramCopy(*worker.copy, buffer, sizeof buffer);
      if (got == 0) break;
      worker.pending.append(buffer, got);
    }
    const size_t end = worker.pending.find('\n');
    if (end != std::string::npos) {
      answer = worker.pending.substr(0, end);
      worker.pending.erase(0, end + 1);
      if (answer == "ok") return "";
      if (answer.rfind("failed ", 0) == 0) return answer.substr(7);
    }
  }
  EndProgramCopy(std::move(worker.copy));
  worker.pending.clear();
  return std::nullopt;
}

// Hands the levels, one at a time, to worker processes, one thread of this process looking after
// each and starting it, while the calling thread renders levels here. A level whose worker ended
// without answering fails, and the thread starts another worker for its next level; a thread that
// cannot start one renders that level here and stops, so that the others take the remaining levels.
// What is rendered here is rendered one level at a time (render_here serialises it).
void RenderOnWorkers(const std::vector<BatchLevel>& levels, size_t workers, const std::vector<std::string>& args,
                     const std::function<void(size_t level, const std::string& failure)>& done,
                     const std::function<void(size_t level)>& render_here) {
  std::atomic<size_t> next{0};
  auto look_after = [&] {
    Worker worker;
    for (size_t i = next++; i < levels.size(); i = next++) {
      const BatchLevel& level = levels[i];
      if (!level.failure.empty()) {
        done(i, level.failure);
        continue;
      }
      if (!worker.copy) worker.copy = StartProgramCopy(args);
      if (!worker.copy) {
        render_here(i);
        return;
      }
      const std::optional<std::string> failure = RenderOnWorker(worker, level);
      done(i, failure ? *failure : InputName(level.level) + ": its worker process ended before it was rendered");
    }
  };
  std::vector<std::thread> threads;
  try {
    for (size_t w = 0; w < workers; ++w) threads.emplace_back(look_after);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started share the work.
  }
  for (size_t i = next++; i < levels.size(); i = next++) render_here(i);
  for (std::thread& thread : threads) thread.join();
}

void RunBatch(const RenderOptions& o, RenderSettings settings) {
  if (o.output == kStdio) {
    throw ToolError("stdout", "cannot take several pictures; with several levels or a folder, -o names a folder",
                    kExitUsage);
  }
  Progress progress;
  progress.terminal = StandardErrorIsTerminal();
  std::vector<std::string> failures;
  const std::vector<BatchLevel> levels = CollectLevels(o, failures);
  progress.total = levels.size();
  for (const std::string& failure : failures) Report(progress, nullptr, failure);

  // The sheet is found and checked once, before any level (its warning given once).
  std::function<ImagePtr()> sheet = KeptSheet(o.objects);
  ImagePtr checked;
  if (!levels.empty()) {
    SetAutoImageFlags(0);
    checked = sheet();
    MakeDirectory(o.output);
    std::vector<std::string> paths;
    for (const BatchLevel& level : levels) paths.push_back(level.level);
    WarnAboutTileFiles(paths);
  }

  // Each level is drawn and encoded on one thread, whether here or on a worker process: the workers
  // keep the cores busy, and --jobs 1 is then one core's work.
  settings.encode_threads = 1;
  SetWorkerLimit(1);
  const size_t cores = std::max<size_t>(std::thread::hardware_concurrency(), 1);
  const size_t at_once = std::min<size_t>(o.jobs > 0 ? static_cast<size_t>(o.jobs) : cores, levels.size());
  std::mutex rendering_here;  // the process's module state draws one level at a time
  auto render_here = [&](size_t i) {
    const BatchLevel& level = levels[i];
    std::lock_guard<std::mutex> hold(rendering_here);
    Report(progress, &level, level.failure.empty() ? RenderBatchLevel(level, settings, sheet) : level.failure);
  };
  if (at_once > 1) {
    RenderOnWorkers(levels, at_once - 1, WorkerArguments(o, checked),
                    [&](size_t i, const std::string& failure) { Report(progress, &levels[i], failure); },
                    render_here);
  } else {
    for (size_t i = 0; i < levels.size(); ++i) render_here(i);
  }

  {
    std::lock_guard<std::mutex> hold(progress.lock);
    if (progress.terminal && progress.bar_length > 0) std::fprintf(stderr, "\n");
  }
  if (progress.failed > 0) {
    const size_t levels_failed = progress.failed - failures.size();
    std::string summary = std::to_string(levels_failed) + " of " + std::to_string(levels.size()) + " levels failed";
    if (!failures.empty()) summary += "; " + std::to_string(failures.size()) + " of the arguments gave no level";
    throw ToolError("", summary);
  }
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

// The worker process of a batch (see the top of this file): renders the levels its parent sends.
void RunWorker(const RenderOptions& o) {
  RenderSettings settings = SettingsOf(o);
  settings.encode_threads = 1;
  SetWorkerLimit(1);  // one process of many: its canvas and its encoder stay on one thread
  const std::function<ImagePtr()> sheet = KeptSheet(o.objects);
  BatchLevel level;
  while (std::getline(std::cin, level.level, '\0') && std::getline(std::cin, level.output, '\0')) {
    std::string failure = RenderBatchLevel(level, settings, sheet);
    std::replace(failure.begin(), failure.end(), '\n', ' ');
    std::cout << (failure.empty() ? "ok" : "failed " + failure) << '\n' << std::flush;
  }
}

void RunRender(const RenderOptions& o) {
  const bool batch = IsBatch(o);
  const std::string first = o.levels.empty() ? std::string(kStdio) : o.levels[0];
  if (!batch && first == kStdio) {
    throw ToolError("stdin", "a level must be a file: its tile files are looked up beside it");
  }
  const RenderSettings settings = SettingsOf(o);
  if (batch) {
    RunBatch(o, settings);
    return;
  }
  SheetDecoder sheet(o.objects);
  const std::vector<uint8_t> png = RenderLevelPng(first, settings, OutputName(o.output), [&] { return sheet.Take(); });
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
