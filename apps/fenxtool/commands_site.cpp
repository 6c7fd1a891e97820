// fenxtool site: the command line of the static web gallery (src/site/): the levels and folders
// given, the output folder and the object sheet; the writing is the library's.
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "level_input.h"
#include "object_sheet_option.h"
#include "platform/files.h"
#include "platform/process.h"
#include "progress_bar.h"
#include "site/site_error.h"
#include "site/site_writer.h"

namespace fenx::tool {
namespace {

// Turns the parsed command line into one call of the site library. AddSiteCommands binds the
// options to a shared SiteOptions, and the registered callback hands that to RunSite once the
// command runs. RunSite refuses standard streams, expands folders into level files, settles the
// object sheet, then passes a SiteInput to WriteSite, whose callback drives the progress display.
// Failures of the whole run and of single levels both end as a ToolError.
struct SiteOptions {
  std::vector<std::string> levels;
  std::string output;
  std::string objects;  // empty: objects.png beside fenxtool; "none": numbers
  int64_t size = 256;
};

void RunSite(const SiteOptions& o) {
  if (o.output == kStdio) throw ToolError("stdout", "cannot take a site; -o names its folder", kExitUsage);
  site::SiteInput input;
  for (const std::string& argument : o.levels) {
    if (argument == kStdio) throw ToolError("stdin", "a level must be a file: its tile files are looked up beside it");
    // A folder is expanded in place, so levels keep the order of the arguments. Any other path
    // goes on unchecked, and a level given both by name and through its folder is listed twice.
    if (GetFileType(argument) == FileType::Directory) {
      for (std::string& level : LevelsInFolder(argument)) input.levels.push_back(std::move(level));
    } else {
      input.levels.push_back(argument);
    }
  }
  input.output = o.output;
  // The narrowing loses nothing: --thumbnail-size is registered with the range 16 to 1024.
  input.thumbnail_size = static_cast<int32_t>(o.size);
  const ObjectSheetPlace sheet_place = ObjectSheetOption(o.objects);
  // The sheet is loaded here to check it; the library is given its path, and object_sheet stays
  // unset when no sheet is usable.
  if (CheckedObjectSheet(LoadObjectSheet(sheet_place), sheet_place, kWithoutSheetObjectsAreNumbers)) {
    input.object_sheet = sheet_place.path;
  }
  site::SiteResult result;
  // As a batch render shows it, but for the line per level off a terminal: the site is one output.
  Progress progress;
  progress.terminal = StandardErrorIsTerminal();
  progress.verb = "";
  const auto level_done = [&progress](const site::SiteLevelDone& done) {
    progress.total = done.total;
    ReportDone(progress, done.level, "", done.failure);
  };
  try {
    result = site::WriteSite(input, level_done);
  } catch (const site::SiteError& error) {
    // The throw skips the call after the try block, so the progress display has to be finished
    // here too.
    FinishProgress(progress);
    throw ToolError("", error.what());
  }
  FinishProgress(progress);
  // Thrown only after WriteSite has returned: with 2 failures among 5 levels the message starts "2
  // of 5 levels failed".
  if (!result.failures.empty()) {
    throw ToolError("", std::to_string(result.failures.size()) + " of " + std::to_string(input.levels.size()) +
                            " levels failed; the site holds the others");
  }
}

}  // namespace

void AddSiteCommands(CLI::App& program, CommandRegistry& registry) {
  // Shared because the parser fills these fields after this function has returned; the callback's
  // copy of the pointer keeps them alive until RunSite reads them.
  auto options = std::make_shared<SiteOptions>();
  CLI::App* site = registry.Add(
      program, "site",
      "Write a static web site of levels into a folder: index.html with a card for each level (its "
      "thumbnail, name, letters and counts, a filter box) and a page per level with a map viewer (pan, "
      "zoom 1 to 4 at exact pixels and fit, layers, each cell's word and its reading on hover, the place "
      "kept in the address). It works opened from disk or from any static host and loads nothing from "
      "elsewhere. A level that fails is reported and the others go on; the exit status is 1 when any failed.",
      [options] { RunSite(*options); });
  PathValue(site->add_option("LEVEL", options->levels,
                             "level file, its tile files beside it; or a folder: its files named *.FT1, *.FT2, "
                             "*.FT3 in any case, except the tile files"),
            kLevelValue)
      ->required();
  AddOutputOption(site, options->output, "the site's folder (made when missing); only files of the site are written",
                  kDirValue);
  PathValue(site->add_option("--objects", options->objects,
                             "object sheet PNG (default: objects.png beside fenxtool, in any letter case, or in the "
                             "installed share/fenx/); none: objects as numbers"),
            kSheetValue);
  AddNumberOption(site, "--thumbnail-size", options->size, "the cards' thumbnails fitted into N by N pixels",
                  NumberRange{16, 1024})
      ->capture_default_str();
}

}  // namespace fenx::tool
