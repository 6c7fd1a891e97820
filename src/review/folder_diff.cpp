// The diff of two folders' levels and tile files.
#include "review/folder_diff.h"

#include <array>
#include <map>
#include <set>

#include "level/tile_files.h"
#include "planar/planar_tiles.h"

namespace fenx {

namespace {

// Whether a file of a folder takes part: a tile file by name, a level by size, or a file with a
// level's extension (meant as a level, whatever its size).
bool Reviewed(const FolderEntry& entry) {
  return ReviewFileKindOf(entry.name, entry.size) != ReviewFileKind::Other || HasLevelExtension(entry.name);
}

// Starts with the verb because callers put a file name in front of it.
std::string SizeProblem(int64_t size) {
  return "is " + std::to_string(size) + " bytes; a level file is exactly " + std::to_string(LevelFileSize) + " bytes";
}

// The bytes of a tile file that a diff compares: its header and its data.
bool ReadTileFile(const FolderEntry& entry, std::vector<uint8_t>& bytes, std::string& error) {
  std::string problem;
  // The three header bytes come first, because TileFileBytesNeeded works out from them how much of
  // the file counts. The second read starts at the beginning again, so header and data end up in
  // one buffer. If the first read fails, the second is skipped and problem still holds the reason.
  std::optional<std::vector<uint8_t>> head = ReadFilePrefix(entry.path, 3, problem);
  std::optional<std::vector<uint8_t>> all;
  if (head) all = ReadFilePrefix(entry.path, TileFileBytesNeeded(*head), problem);
  if (!all) {
    error = entry.path + ": " + problem;
    return false;
  }
  bytes = std::move(*all);
  return true;
}

// Compares two files of the same key; false (and error set) when one cannot be read.
bool Compare(const FolderEntry& a, const FolderEntry& b, FolderFileChange& change, std::string& error) {
  // The new side decides the kind for both files. They share a key, so their names differ at most
  // in letter case.
  change.kind = ReviewFileKindOf(b.name, b.size);
  if (change.kind == ReviewFileKind::TileFile) {
    std::vector<uint8_t> old_bytes, new_bytes;
    if (!ReadTileFile(a, old_bytes, error) || !ReadTileFile(b, new_bytes, error)) return false;
    // The sizes go along with the bytes because the buffers hold at most the part of each file
    // that its header calls for.
    change.tiles = DiffTileFiles(old_bytes, a.size, new_bytes, b.size);
    return true;
  }
  // ReviewFileKindOf can also answer Other here, for a file that takes part by its extension
  // alone. It is handled as a level from this point on, so that its wrong size gets reported.
  change.kind = ReviewFileKind::Level;
  if (a.size != LevelFileSize || b.size != LevelFileSize) {
    // When both sizes are wrong, the message names the old file.
    change.not_a_level = a.size != LevelFileSize ? a.name + " " + SizeProblem(a.size) : b.name + " " + SizeProblem(b.size);
    // Files of different sizes cannot hold the same bytes, so the change stands without reading
    // them. Two files of the same wrong size go on to the comparison of bytes below.
    if (a.size != b.size) return true;
  }
  std::string problem;
  const std::optional<std::vector<uint8_t>> old_bytes = ReadFilePrefix(a.path, a.size, problem);
  if (!old_bytes) {
    error = a.path + ": " + problem;
    return false;
  }
  const std::optional<std::vector<uint8_t>> new_bytes = ReadFilePrefix(b.path, b.size, problem);
  if (!new_bytes) {
    error = b.path + ": " + problem;
    return false;
  }
  // An empty message means that both files have exactly LevelFileSize bytes, which is what makes
  // it right to read them as level words.
  if (change.not_a_level.empty()) {
    change.level = DiffLevels(LevelWordsFromBytes(*old_bytes), LevelWordsFromBytes(*new_bytes));
  } else if (*old_bytes == *new_bytes) {
    change.not_a_level.clear();  // the same bytes: no change
  }
  return true;
}

// The message has to be tested first: when it is set, level was never filled in, and an empty
// LevelDiff counts as the same.
bool IsChange(const FolderFileChange& change) {
  if (!change.not_a_level.empty()) return true;
  return change.kind == ReviewFileKind::TileFile ? !change.tiles.Same() : !change.level.Same();
}

const char* KindName(ReviewFileKind kind) { return kind == ReviewFileKind::TileFile ? "tile file" : "level"; }

std::string ChangeSummary(const FolderFileChange& change) {
  if (!change.not_a_level.empty()) return change.not_a_level;
  if (change.kind == ReviewFileKind::TileFile) return TileFileSummary(change.tiles);
  return CellCountText(change.level) + "; " + LettersText(change.level);
}

std::string Plural(int32_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

// Lists both folders, joins their keys and sorts each key into added, removed, changed or the
// same. A failure sets error and returns at once with whatever was gathered so far, possibly
// nothing, so a caller must look at error before it trusts Same() or the counts.
FolderDiff DiffFolders(const std::string& old_folder, const std::string& new_folder) {
  FolderDiff diff;
  std::string problem;
  const auto old_files = ListFolder(old_folder, problem);
  if (!old_files) {
    diff.error = old_folder + ": " + problem;
    return diff;
  }
  const auto new_files = ListFolder(new_folder, problem);
  if (!new_files) {
    diff.error = new_folder + ": " + problem;
    return diff;
  }
  // A set takes a key found in both folders once and keeps the keys sorted, which gives the
  // changes their order.
  std::set<std::string> keys;
  for (const auto& [key, entry] : *old_files) {
    if (Reviewed(entry)) keys.insert(key);
  }
  for (const auto& [key, entry] : *new_files) {
    if (Reviewed(entry)) keys.insert(key);
  }
  for (const std::string& key : keys) {
    const auto a = old_files->find(key);
    const auto b = new_files->find(key);
    // A file that stands in the folder but does not take part counts as absent. Say a file without
    // a level's extension has a level's size in the old folder and 100 bytes in the new one: it is
    // reported as removed.
    const bool in_old = a != old_files->end() && Reviewed(a->second);
    const bool in_new = b != new_files->end() && Reviewed(b->second);
    FolderFileChange change;
    if (in_old) change.old_name = a->second.name;
    if (in_new) change.new_name = b->second.name;
    if (!in_old || !in_new) {
      const FolderEntry& there = in_old ? a->second : b->second;
      change.change = in_old ? FolderFileChange::Change::Removed : FolderFileChange::Change::Added;
      // Other is turned into Level here as in Compare, so that the kind of a change is one of two
      // values.
      change.kind = ReviewFileKindOf(there.name, there.size) == ReviewFileKind::TileFile ? ReviewFileKind::TileFile
                                                                                         : ReviewFileKind::Level;
      diff.changes.push_back(std::move(change));
      continue;
    }
    // One unreadable file ends the whole diff; the remaining keys are not compared.
    if (!Compare(a->second, b->second, change, diff.error)) return diff;
    if (IsChange(change)) {
      diff.changes.push_back(std::move(change));
    } else {
      ++diff.same;
    }
  }
  return diff;
}

std::string FolderDiffText(const FolderDiff& diff, bool cells) {
  std::string text;
  // added, removed, changed for levels and for tile files
  std::array<std::array<int32_t, 3>, 2> counts{};
  for (const FolderFileChange& change : diff.changes) {
    const int kind = change.kind == ReviewFileKind::TileFile ? 1 : 0;
    // The enum's order (Added, Removed, Changed) is the index into the inner array, and the
    // summary line below reads the counts by the same positions. A new order would swap the
    // numbers.
    ++counts[kind][static_cast<int>(change.change)];
    switch (change.change) {
      case FolderFileChange::Change::Added:
        text += std::string("added ") + KindName(change.kind) + ": " + change.new_name + "\n";
        break;
      case FolderFileChange::Change::Removed:
        text += std::string("removed ") + KindName(change.kind) + ": " + change.old_name + "\n";
        break;
      case FolderFileChange::Change::Changed: {
        std::string name = change.new_name;
        // Names under one key can differ only in letter case, so the arrow shows a change of
        // spelling.
        if (change.old_name != change.new_name) name = change.old_name + " \xE2\x86\x92 " + change.new_name;
        text += std::string("changed ") + KindName(change.kind) + ": " + name + ": " + ChangeSummary(change) + "\n";
        if (cells && change.not_a_level.empty()) {
          if (change.kind == ReviewFileKind::Level) {
            for (const CellChange& cell : change.level.cells) text += "  " + CellChangeText(cell) + "\n";
          } else {
            std::string detail = TileFileDiffText(change.tiles);
            // The search starts before the final newline and finds the one that ends the line
            // before the last. With "a\nb\n" it starts at index 2, finds index 1 and erases from
            // 2, leaving "a\n". If the summary is the only line, rfind gives npos, npos + 1 wraps
            // to 0 and nothing is left.
            detail.erase(detail.rfind('\n', detail.size() - 2) + 1);  // the summary is on the line above
            for (size_t at = 0; at < detail.size();) {
              const size_t end = detail.find('\n', at);
              text += "  " + detail.substr(at, end - at) + "\n";
              at = end + 1;
            }
          }
        }
        break;
      }
    }
  }
  text += "levels: " + std::to_string(counts[0][0]) + " added, " + std::to_string(counts[0][1]) + " removed, " +
          std::to_string(counts[0][2]) + " changed; tile files: " + std::to_string(counts[1][0]) + " added, " +
          std::to_string(counts[1][1]) + " removed, " + std::to_string(counts[1][2]) + " changed; " +
          Plural(diff.same, "file", "files") + " the same\n";
  return text;
}

nlohmann::ordered_json FolderDiffJson(const FolderDiff& diff, bool cells) {
  nlohmann::ordered_json changes = nlohmann::ordered_json::array();
  // Indexed by the enum's value, so the names must stay in the order of FolderFileChange::Change.
  static constexpr const char* kChangeNames[] = {"added", "removed", "changed"};
  for (const FolderFileChange& change : diff.changes) {
    nlohmann::ordered_json entry;
    entry["change"] = kChangeNames[static_cast<int>(change.change)];
    entry["kind"] = change.kind == ReviewFileKind::TileFile ? "tile_file" : "level";
    // A default-made JSON value is null, so the side that lacks the file reads as null and not as
    // an empty string.
    entry["old"] = change.old_name.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(change.old_name);
    entry["new"] = change.new_name.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(change.new_name);
    // Added and removed files were never compared, so they carry neither a summary nor a diff. A
    // changed one has exactly one of not_a_level, level and tile_file.
    if (change.change == FolderFileChange::Change::Changed) {
      entry["summary"] = ChangeSummary(change);
      if (!change.not_a_level.empty()) {
        entry["not_a_level"] = change.not_a_level;
      } else if (change.kind == ReviewFileKind::Level) {
        entry["level"] = LevelDiffJson(change.level, cells);
      } else {
        // The cells flag has no effect here, unlike in the text form, where it also governs the
        // lines of tile files.
        entry["tile_file"] = TileFileDiffJson(change.tiles);
      }
    }
    changes.push_back(entry);
  }
  nlohmann::ordered_json json;
  json["same"] = diff.Same();
  json["changes"] = changes;
  json["unchanged"] = diff.same;
  return json;
}

}  // namespace fenx
