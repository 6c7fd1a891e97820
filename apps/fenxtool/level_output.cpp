// The refusals and the warning of level_output.h.
#include "level_output.h"

#include <array>
#include <filesystem>

#include "level/level_file.h"
#include "level/tile_files.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "tool.h"

namespace fenx::tool {
namespace {

// The file name a write to path lands on: that of the file a symbolic link there points to, else
// path's own.
std::string LandingFileName(const std::string& path) {
  std::error_code error;
  const std::filesystem::path native = FileSystemPath(path);
  // The error_code overload returns false instead of throwing, so a path that does not exist or
  // cannot be examined counts as no link and keeps its own name.
  if (!std::filesystem::is_symlink(native, error)) return PathFileName(path);
  const std::filesystem::path target = std::filesystem::weakly_canonical(native, error);
  return error ? PathFileName(path) : PathFileName(Utf8Path(target));
}

}  // namespace

void RefuseLevelUnderTileFileName(const std::string& output, bool force) {
  if (force || output == kStdio) return;
  std::string name = PathFileName(output);
  // Either name is enough to refuse. The link is followed only when the typed name is harmless:
  // NEW.FT1 linking to BACK0.FT1 ends up as BACK0.FT1.
  if (!IsTileFileName(name)) name = LandingFileName(output);
  if (!IsTileFileName(name)) return;
  // Both outcomes throw; the check only picks the wording, an overwrite or a new file under a
  // reserved name.
  if (GetFileType(output) == FileType::File) {
    throw ToolError(output, "writing a level there would overwrite the tile file " + name +
                                "; nothing was written (--force replaces it)");
  }
  throw ToolError(output, "writing a level there would give it a tile file's name (" + name +
                              "), which the viewer loads as tiles; nothing was written (--force writes it)");
}

void RefuseTileFileOverLevel(const std::string& output, bool force) {
  if (force || output == kStdio || GetFileType(output) != FileType::File) return;
  const StreamPtr stream = OpenReadStream(output);
  // Size is the whole test for a level. A file that cannot be opened for reading is let through
  // here, and the write itself has to report any trouble.
  if (!stream || stream->Size() != LevelFileSize) return;
  throw ToolError(output, "writing the tile file would overwrite a file of " + std::to_string(LevelFileSize) +
                              " bytes, a level's size; nothing was written (--force replaces it)");
}

void WarnAboutTileFilesMissingBeside(const std::string& output) {
  if (output == kStdio) return;
  std::string missing;
  // The missing names are gathered first so that one warning lists them all, separated by commas.
  for (const TileFileHeader& file : ReadTileFileHeaders(output)) {
    if (!file.present) missing += (missing.empty() ? "" : ", ") + file.file_name;
  }
  if (missing.empty()) return;
  const std::string folder = PathDirectory(output);
  // An output typed without a folder has an empty directory part, so the warning names the current
  // folder as ".".
  Warn(folder.empty() ? "." : folder, "the level " + PathFileName(output) + " was written without its tile files " +
                                          missing + " beside it; the viewer cannot show it until they are there");
}

}  // namespace fenx::tool
