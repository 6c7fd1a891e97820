// The changes between two folders (a mod against the game it changes): the levels and tile files
// added, removed and changed, their names matched in any letter case as the viewer finds them, each
// changed one with its diff. Other files are not looked at.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "review/level_diff.h"
#include "review/review_files.h"
#include "review/tile_file_diff.h"

namespace fenx {

struct FolderFileChange {
  enum class Change { Added, Removed, Changed };
  Change change = Change::Changed;
  ReviewFileKind kind = ReviewFileKind::Level;  // Level or TileFile (a changed file: the new side's)
  std::string old_name, new_name;               // as they stand ("" on the side that lacks it)
  LevelDiff level;                              // two levels
  TileFileDiff tiles;                           // two tile files
  // A file with a level's extension that is no level on one side: "is 100 bytes; a level file is
  // exactly 23040 bytes" (then compared by its bytes only).
  std::string not_a_level;
};

struct FolderDiff {
  std::vector<FolderFileChange> changes;  // by name, without regard to case
  int32_t same = 0;                       // levels and tile files in both and the same
  std::string error;                      // "FILE: problem" of a file or folder that cannot be read
  bool Same() const { return changes.empty(); }
};

FolderDiff DiffFolders(const std::string& old_folder, const std::string& new_folder);

// One line a change, its per-level summary beside it; with `cells` each changed level's cells (and
// each tile file's frames) below it, indented; then a summary line.
std::string FolderDiffText(const FolderDiff& diff, bool cells);
nlohmann::ordered_json FolderDiffJson(const FolderDiff& diff, bool cells);

}  // namespace fenx
