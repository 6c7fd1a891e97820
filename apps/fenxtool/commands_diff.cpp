// fenxtool diff and cells: what changed between two levels, two tile files or two folders (as text
// or JSON, and as a picture of the new level with the changed cells framed); and a level as text,
// one line a cell, for git's textconv.
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "diff_picture.h"
#include "platform/files.h"
#include "platform/path.h"
#include "review/folder_diff.h"
#include "review/level_diff.h"
#include "review/review_files.h"
#include "review/tile_file_diff.h"

namespace fenx::tool {
namespace {

struct DiffOptions {
  std::string old_path, new_path;
  bool json = false;
  bool cells = false;
  std::string output;  // the picture; empty: none
  DiffPictureOptions picture;
  std::string view;
};

// One side of a diff of files: its kind and its bytes (a tile file's header and data only).
struct DiffSide {
  std::string name;  // as messages show it
  ReviewFileKind kind = ReviewFileKind::Other;
  std::vector<uint8_t> bytes;
  int64_t size = 0;
};

DiffSide ReadSide(const std::string& path) {
  DiffSide side;
  side.name = InputName(path);
  if (path == kStdio) {
    side.bytes = ReadInputBytes(path);
    side.size = static_cast<int64_t>(side.bytes.size());
    side.kind = ReviewFileKindOf("", side.size);
  } else {
    const std::optional<int64_t> size = RegularFileSize(path);
    if (!size) throw ToolError(side.name, GetFileType(path) == FileType::None ? "not found" : "is not a file");
    side.size = *size;
    side.kind = ReviewFileKindOf(PathFileName(path), side.size);
    if (side.kind == ReviewFileKind::Other) {
      throw ToolError(side.name, "is " + std::to_string(side.size) +
                                     " bytes: neither a level (exactly 23040 bytes) nor a tile file (named BACK0 "
                                     "to BACK3 or SOLID0 to SOLID3)");
    }
    std::string problem;
    std::optional<std::vector<uint8_t>> bytes;
    if (side.kind == ReviewFileKind::Level) {
      bytes = ReadFilePrefix(path, LevelFileSize, problem);
    } else {
      const std::optional<std::vector<uint8_t>> head = ReadFilePrefix(path, 3, problem);
      if (head) bytes = ReadFilePrefix(path, TileFileBytesNeeded(*head), problem);
    }
    if (!bytes) throw ToolError(side.name, problem);
    side.bytes = std::move(*bytes);
  }
  if (side.kind == ReviewFileKind::Other) {
    throw ToolError(side.name, "is " + std::to_string(side.size) + " bytes: not a level (exactly 23040 bytes)");
  }
  return side;
}

void Print(const std::string& text) {
  OutputFile out(kStdio);
  out.Write(text);
  out.Commit();
}

std::string JsonText(const nlohmann::ordered_json& json) {
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void DiffTwoFolders(const DiffOptions& o) {
  const FolderDiff diff = DiffFolders(o.old_path, o.new_path);
  if (!diff.error.empty()) throw ToolError("", diff.error);
  if (o.json) {
    nlohmann::ordered_json json;
    json["kind"] = "folders";
    json["old"] = o.old_path;
    json["new"] = o.new_path;
    json.update(FolderDiffJson(diff, o.cells));
    Print(JsonText(json));
  } else {
    Print(FolderDiffText(diff, o.cells));
  }
  if (!diff.Same()) SetCommandStatus(kExitCheckFailed);
}

void RunDiff(const DiffOptions& o) {
  const bool old_folder = o.old_path != kStdio && GetFileType(o.old_path) == FileType::Directory;
  const bool new_folder = o.new_path != kStdio && GetFileType(o.new_path) == FileType::Directory;
  if (old_folder || new_folder) {
    if (!old_folder || !new_folder) {
      const std::string& file = old_folder ? o.new_path : o.old_path;
      throw ToolError(InputName(file), "is not a folder, and a folder is compared with a folder only");
    }
    if (!o.output.empty()) throw ToolError("", "-o: a picture is made of two levels only", kExitUsage);
    DiffTwoFolders(o);
    return;
  }
  const DiffSide a = ReadSide(o.old_path);
  const DiffSide b = ReadSide(o.new_path);
  if (a.kind != b.kind) {
    auto kind = [](const DiffSide& side) { return side.kind == ReviewFileKind::Level ? "a level" : "a tile file"; };
    throw ToolError(b.name, std::string("is ") + kind(b) + " and " + a.name + " " + kind(a) +
                                ": only two of one kind are compared");
  }
  if (a.kind == ReviewFileKind::TileFile) {
    if (!o.output.empty()) throw ToolError("", "-o: a picture is made of two levels only", kExitUsage);
    const TileFileDiff diff = DiffTileFiles(a.bytes, a.size, b.bytes, b.size);
    if (o.json) {
      nlohmann::ordered_json json;
      json["kind"] = "tile_files";
      json["old"] = a.name;
      json["new"] = b.name;
      json.update(TileFileDiffJson(diff));
      Print(JsonText(json));
    } else {
      Print(TileFileDiffText(diff));
    }
    if (!diff.Same()) SetCommandStatus(kExitCheckFailed);
    return;
  }
  const LevelGrid new_words = LevelWordsFromBytes(b.bytes);
  const LevelDiff diff = DiffLevels(LevelWordsFromBytes(a.bytes), new_words);
  // The picture first: nothing is printed when it cannot be made.
  if (!o.output.empty()) {
    if (o.new_path == kStdio) throw ToolError("stdin", "a level must be a file for a picture: its tile files are looked up beside it");
    std::vector<int32_t> cells;
    cells.reserve(diff.cells.size());
    for (const CellChange& change : diff.cells) cells.push_back(change.cell);
    DiffPictureOptions picture = o.picture;
    if (!o.view.empty()) {
      std::string unused;
      picture.view = ParseCellPosition(o.view, unused);
    }
    WriteOutput(o.output, DiffPicturePng(new_words, o.new_path, cells, picture));
  }
  if (o.json) {
    nlohmann::ordered_json json;
    json["kind"] = "levels";
    json["old"] = a.name;
    json["new"] = b.name;
    json.update(LevelDiffJson(diff));
    Print(JsonText(json));
  } else {
    Print(LevelDiffText(diff));
  }
  if (!diff.Same()) SetCommandStatus(kExitCheckFailed);
}

// The text of any input for git: a level's cells; for anything else one line that changes when its
// bytes change. Never fails: a failing textconv stops git diff.
std::string CellsText(const std::string& path) {
  if (path == kStdio) {
    const std::vector<uint8_t> bytes = ReadInputBytes(path);
    if (bytes.size() == static_cast<size_t>(LevelFileSize)) return LevelCellsText(LevelWordsFromBytes(bytes));
    return "not a level: " + std::to_string(bytes.size()) + " bytes, FNV-1a hash " + BytesHash(bytes.data(), bytes.size()) + "\n";
  }
  const std::optional<int64_t> size = RegularFileSize(path);
  if (size && *size == LevelFileSize) {
    std::string problem;
    const std::optional<LevelGrid> words = ReadLevelFile(path, problem);
    if (words) return LevelCellsText(*words);
  }
  int64_t bytes = 0;
  const std::optional<std::string> hash = FileHash(path, bytes);
  if (!hash) return std::string("not a level: cannot be read (") + (size ? "cannot be opened" : "not found") + ")\n";
  return "not a level: " + std::to_string(bytes) + " bytes, FNV-1a hash " + *hash + "\n";
}

void RunCells(const std::string& path) {
  std::string text;
  try {
    text = CellsText(path);
  } catch (const std::exception& error) {
    text = std::string("not a level: cannot be read (") + error.what() + ")\n";
  }
  try {
    Print(text);
  } catch (const std::exception&) {
    // Standard output closed: nothing more to say, and still status 0.
  }
}

}  // namespace

void AddDiffCommands(CLI::App& program, CommandRegistry& registry) {
  auto options = std::make_shared<DiffOptions>();
  CLI::App* diff = registry.Add(
      program, "diff",
      "Tell what changed from OLD to NEW: two levels (each changed cell with both words and their reading, "
      "then the count and the letters), two tile files (the header and the frames that differ), or two "
      "folders (levels and tile files added, removed and changed, names matched in any letter case). A tile "
      "file is known by its name, a level by its 23040 bytes. Exit status 0 when they are the same, 3 when "
      "they differ. With -o (two levels) a PNG of the new level as render draws it, each changed cell framed "
      "in black and white.",
      [options] { RunDiff(*options); });
  PathValue(diff->add_option("OLD", options->old_path, "the level, tile file or folder before (- for standard input)"),
            kFileValue)
      ->required();
  PathValue(diff->add_option("NEW", options->new_path, "the one after (- for standard input)"), kFileValue)->required();
  diff->add_flag("--json", options->json, "print JSON instead of text, with the same content");
  diff->add_flag("--cells", options->cells, "with two folders: every changed cell of each changed level");
  CLI::Option* output =
      PathValue(diff->add_option("-o,--output", options->output,
                                 "two levels: a PNG of NEW as render draws it, the changed cells framed (- for "
                                 "standard output; a name of another picture format, a.jpg, is refused)"),
                kFileValue)
          ->check(CLI::Validator(
              [](const std::string& path) {
                const std::string format = OtherPictureFormat(path);
                if (format.empty()) return std::string();
                return "\"" + path + "\" names a " + format + " picture, but fenxtool writes PNG: name it .png";
              },
              "", ""));
  // The picture's options mean nothing without the picture.
  AddNumberOption(diff, "--zoom", options->picture.zoom, "the picture's zoom factor 1 to 4, as F5 to F8", NumberRange{1, 4})
      ->capture_default_str()
      ->type_name(kZoomValue)
      ->needs(output);
  diff->add_option("--view", options->view,
                   "COL,ROW: the picture is the viewer's 640 by 480 frame with that cell at its top-left corner")
      ->check(CLI::Validator(
          [](std::string& text) {
            std::string problem;
            ParseCellPosition(text, problem);
            return problem;
          },
          "", "COL,ROW"))
      ->type_name("COL,ROW")
      ->needs(output);
  PathValue(diff->add_option("--objects", options->picture.objects,
                             "the picture's object sheet PNG (default: objects.png beside fenxtool); none: objects "
                             "as numbers"),
            kSheetValue)
      ->needs(output);

  auto level = std::make_shared<std::string>();
  CLI::App* cells = registry.Add(
      program, "cells",
      "Print a level as text, one line a cell in cell order (column, row, word, its reading), for git's "
      "textconv. Any other input gives one line with its size and a hash of its bytes. Always exit status 0.",
      [level] { RunCells(*level); });
  PathValue(cells->add_option("LEVEL", *level, "level file, or - for standard input"), kLevelValue)->required();
}

}  // namespace fenx::tool
