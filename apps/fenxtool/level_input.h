// Reading a level file given on fenxtool's command line: exactly LevelFileSize bytes, or an error
// that names the file; the levels of a folder given; the error for a tile file beside a level that
// cannot be loaded; and the warnings about the tile files beside it.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "planar/planar_tiles.h"
#include "platform/files.h"
#include "platform/path.h"
#include "tool.h"
#include "level/level_file.h"
#include "level/tile_files.h"
#include "viewer/viewer.h"

namespace fenx::tool {

inline LevelGrid ReadLevelInput(const std::string& path) {
  const std::string name = InputName(path);
  StreamPtr stream = OpenInput(path);
  const int32_t size = stream->Size();
  if (size != LevelFileSize) {
    throw ToolError(name, "is " + std::to_string(size) + " bytes; a level file is exactly " +
                              std::to_string(LevelFileSize) + " bytes");
  }
  LevelGrid words{};
  if (!ReadLevelWords(*stream, words)) throw ToolError(name, "cannot be read to its end");
  return words;
}

// A folder's levels, for render and site: its files named *.FT1, *.FT2 or *.FT3 in any letter case
// except the tile files (IsLevelFileName), in the order of their names; a ToolError when the folder
// cannot be read or holds none. A file named on the command line is a level whatever its name.
inline std::vector<std::string> LevelsInFolder(const std::string& folder) {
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

// The error for the tile file that stopped the loading of a level's tile files (`message`, the
// viewer's "Error loading BACK0.FT1"; `failed_path`, where it was looked for): the level, the
// viewer's message, the full path looked for and why it gave nothing, so that the modder sees where
// the file must be. Any other message (no tile file failed) is the error as it is.
inline ToolError TileFileError(const std::string& level_path, const std::string& failed_path,
                               const std::string& message) {
  if (failed_path.empty()) return ToolError("", message);
  return ToolError(level_path, message + ": " + ResolvePath(CurrentDirectory(), failed_path) + " " +
                                   WhyNoFile(failed_path) + " (a level's tile files are looked for beside it, in any letter case)");
}

// Warns about the tile files beside a level: each one taken where several files have its name in
// other letter case (naming the others), and each one shorter than its header asks for (the
// viewer draws its missing data as zeros, black, without a word).
inline void WarnAboutTileFiles(const std::array<TileFileHeader, TileSetCount>& headers,
                               const std::vector<CaseNote>& notes) {
  for (const CaseNote& note : notes) Warn(note.path, note.text);
  for (const TileFileHeader& file : headers) {
    if (!file.present) continue;
    WarnShortTileFile(file.path, file.file_size, PlanarTileFileSize(file.count, file.width, file.height));
  }
}
inline void WarnAboutTileFiles(const std::string& level_path) {
  std::vector<CaseNote> notes;
  const std::array<TileFileHeader, TileSetCount> headers = ReadTileFileHeaders(level_path, &notes);
  WarnAboutTileFiles(headers, notes);
}
// The same for many levels, each tile file once (levels of one folder share them).
inline void WarnAboutTileFiles(const std::vector<std::string>& level_paths) {
  std::set<std::string> seen;
  for (const std::string& level : level_paths) {
    if (level == kStdio) continue;
    if (seen.insert(JoinPath(PathDirectory(level), "." + PathExtension(level))).second) WarnAboutTileFiles(level);
  }
}

}  // namespace fenx::tool
