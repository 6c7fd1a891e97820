// fenxtool site: the command line of the static web gallery (src/site/): the levels and folders
// given, the output folder and the object sheet; the writing is the library's.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "object_sheet_option.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/process.h"
#include "site/site_error.h"
#include "site/site_writer.h"
#include "level/tile_files.h"

namespace fenx::tool {
namespace {

struct SiteOptions {
  std::vector<std::string> levels;
  std::string output;
  std::string objects;  // empty: objects.png beside fenxtool; "none": numbers
  int64_t size = 256;
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A folder's levels: its files named *.FT1, *.FT2 or *.FT3 in any letter case, except the tile
// files, as render takes them.
std::vector<std::string> LevelsIn(const std::string& folder) {
  std::vector<std::string> levels;
  std::error_code error;
  std::filesystem::directory_iterator entries(FileSystemPath(folder), error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = Utf8Path(entries->path().filename());
    const std::string extension = Lower(PathExtension(name));
    if (extension != "ft1" && extension != "ft2" && extension != "ft3") continue;
    const std::string path = JoinPath(folder, name);
    if (!IsTileFileName(name) && GetFileType(path) == FileType::File) levels.push_back(path);
  }
  if (error) throw ToolError(folder, "cannot be read: " + error.message());
  if (levels.empty()) throw ToolError(folder, "holds no level files (names ending in .FT1, .FT2 or .FT3)");
  return levels;
}

// The progress on standard error: on a terminal one redrawn line, "[#####...............] 12/64
// LEVEL.FT1", as a batch render draws it; a failure is a line of its own, there and elsewhere.
class SiteProgress {
 public:
  // A name's control characters as '?', so that a file name cannot move the terminal's cursor.
  static std::string Printable(std::string text) {
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return text;
  }

  void Level(const site::SiteLevelDone& done) {
    if (!done.failure.empty()) {
      Clear();
      std::fprintf(stderr, "fenxtool: %s\n", Printable(done.failure).c_str());
    }
    if (!terminal_) return;
    constexpr size_t kCells = 20, kLineMax = 79;
    const size_t filled = done.total == 0 ? kCells : done.done * kCells / done.total;
    std::string line = "[" + std::string(filled, '#') + std::string(kCells - filled, '.') + "] " +
                       std::to_string(done.done) + "/" + std::to_string(done.total) + " ";
    std::string name = Printable(done.level);
    const size_t room = line.size() < kLineMax ? kLineMax - line.size() : 0;
    if (name.size() > room) name = room > 3 ? "..." + name.substr(name.size() - (room - 3)) : "";
    line += name;
    const size_t length = line.size();
    if (length < shown_) line += std::string(shown_ - length, ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    shown_ = length;
  }
  void End() {
    if (shown_ > 0) std::fprintf(stderr, "\n");
    shown_ = 0;
  }

 private:
  void Clear() {
    if (shown_ == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(shown_, ' ').c_str());
    shown_ = 0;
  }
  bool terminal_ = StandardErrorIsTerminal();
  size_t shown_ = 0;  // characters of the bar now on the terminal
};

void RunSite(const SiteOptions& o) {
  if (o.output == kStdio) throw ToolError("stdout", "cannot take a site; -o names its folder", kExitUsage);
  site::SiteInput input;
  for (const std::string& argument : o.levels) {
    if (argument == kStdio) throw ToolError("stdin", "a level must be a file: its tile files are looked up beside it");
    if (GetFileType(argument) == FileType::Directory) {
      for (std::string& level : LevelsIn(argument)) input.levels.push_back(std::move(level));
    } else {
      input.levels.push_back(argument);
    }
  }
  input.output = o.output;
  input.thumbnail_size = static_cast<int32_t>(o.size);
  const ObjectSheetPlace sheet_place = ObjectSheetOption(o.objects);
  if (CheckedObjectSheet(LoadObjectSheet(sheet_place), sheet_place, kWithoutSheetObjectsAreNumbers)) {
    input.object_sheet = sheet_place.path;
  }
  site::SiteResult result;
  SiteProgress progress;
  try {
    result = site::WriteSite(input, [&progress](const site::SiteLevelDone& done) { progress.Level(done); });
  } catch (const site::SiteError& error) {
    progress.End();
    throw ToolError("", error.what());
  }
  progress.End();
  if (!result.failures.empty()) {
    throw ToolError("", std::to_string(result.failures.size()) + " of " + std::to_string(input.levels.size()) +
                            " levels failed; the site holds the others");
  }
}

}  // namespace

void AddSiteCommands(CLI::App& program, CommandRegistry& registry) {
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
