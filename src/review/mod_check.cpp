// The walk over a mod pack and its findings.
#include "review/mod_check.h"

#include <map>
#include <set>

#include "level/level_report.h"
#include "level/tile_files.h"
#include "planar/planar_tiles.h"
#include "platform/files.h"
#include "platform/path.h"
#include "review/review_files.h"

namespace fenx {

namespace {

// Walks the paths handed to CheckMod and gathers findings and counts in a ModCheck, which the
// functions at the end turn into text or JSON. Argument sends a folder to Folder and a file to
// TileFile or Level. Folder goes through the files and then calls itself for the subfolders, while
// Level also has the tile files it draws with checked. One Checker serves a whole run, so the set
// of seen tile files and the cached headers carry over from path to path. A given path that cannot
// be listed or sized goes to unreadable; problems met later become findings.
class Checker {
 public:
  explicit Checker(ModCheck& check) : check_(check) {}

  void Argument(const std::string& path) {
    const FileType type = GetFileType(path);
    if (type == FileType::Directory) {
      std::string problem;
      // Listed here just to see whether it can be, so that a bad argument lands in unreadable.
      // Folder lists it again and would report the failure as a finding.
      if (!ListFolder(path, problem)) {
        check_.unreadable.push_back(path + ": " + problem);
        return;
      }
      Folder(path, 0);
      return;
    }
    const std::optional<int64_t> size = RegularFileSize(path);
    if (!size) {
      check_.unreadable.push_back(path + ": " + (type == FileType::None ? "not found" : "is not a file"));
      return;
    }
    const std::string name = PathFileName(path);
    // A file given by itself is taken as a level whatever its extension, whereas the walk over a
    // folder skips files that are neither tile files nor named as levels.
    if (IsTileFileName(name)) {
      TileFile(path, *size);
    } else {
      Level(path, *size);
    }
  }

 private:
  // A cell of -1 marks a finding about the whole file; ModCheckJson then leaves out column and
  // row.
  void Add(const std::string& file, FindingClass finding_class, const std::string& text, int32_t cell = -1) {
    check_.findings.push_back(Finding{file, finding_class, text, cell});
  }

  void Folder(const std::string& folder, int32_t depth) {
    std::string problem;
    const auto files = ListFolder(folder, problem);
    if (!files) {
      Add(folder, FindingClass::Error, "cannot be read: " + problem);
      return;
    }
    // The extensions of the folder's levels, for the tile files that no level uses.
    std::set<std::string> level_extensions;
    // A pass of its own, because a tile file may be listed before the level that uses it.
    for (const auto& [key, entry] : *files) {
      if (IsLevelFileName(entry.name)) level_extensions.insert(CaseBlindKey(PathExtension(entry.name)));
    }
    for (const auto& [key, entry] : *files) {
      const bool tile_file = IsTileFileName(entry.name);
      const bool level = !tile_file && HasLevelExtension(entry.name);
      if (!tile_file && !level) continue;
      if (!entry.passed_over.empty()) {
        std::string others;
        for (const std::string& name : entry.passed_over) others += ", " + name;
        Add(JoinPath(folder, entry.name), FindingClass::Warning,
            "names that differ only in letter case: " + entry.name + others + "; the viewer takes " + entry.name +
                " and never reads the others");
      }
      if (tile_file) {
        TileFile(entry.path, entry.size);
        // The set covers this folder alone: a level in a subfolder does not count as a user of the
        // tile file.
        if (!level_extensions.count(CaseBlindKey(PathExtension(entry.name)))) {
          Add(entry.path, FindingClass::Warning,
              "no level uses it: no level here has the extension ." + PathExtension(entry.name));
        }
      } else {
        Level(entry.path, entry.size);
      }
    }
    for (const std::string& name : Subfolders(folder)) {
      const std::string sub = JoinPath(folder, name);
      // An argument has depth 0, so folders down to depth ModCheckMaxDepth are checked and those
      // one deeper get a note. This bounds the recursion.
      if (depth + 1 > ModCheckMaxDepth) {
        Add(sub, FindingClass::Note, "not checked: deeper than " + std::to_string(ModCheckMaxDepth) + " folders");
        continue;
      }
      Folder(sub, depth + 1);
    }
  }

  // A tile file is checked once, however it was reached: by the walk under its own name, or by a
  // level under the name it looks for (which on a file system blind to case is another spelling of
  // the same file; elsewhere the lookup takes the file the walk takes, the first in byte order).
  static std::string TileFileKey(const std::string& path) {
    // A zero byte cannot occur in a path, so directory and name cannot run together into the key
    // of another file. Only the name is folded; the directory keeps its letter case.
    return PathDirectory(path) + '\0' + CaseBlindKey(PathFileName(path));
  }

  void TileFile(const std::string& path, int64_t size) {
    // The insertion is both the test and the mark: a second visit changes neither the count nor
    // the findings.
    if (!seen_tile_files_.insert(TileFileKey(path)).second) return;
    ++check_.tile_files;
    // Tested before the header is read, because the first bytes of a level would give meaningless
    // dimensions.
    if (size == LevelFileSize) {
      Add(path, FindingClass::Error,
          "holds " + std::to_string(size) + " bytes, a level's size, under a tile file's name: a level saved over "
          "a tile file?");
      return;
    }
    std::string problem;
    const std::optional<std::vector<uint8_t>> head = ReadFilePrefix(path, 3, problem);
    if (!head) {
      Add(path, FindingClass::Error, problem + ": the levels that use it cannot be shown");
      return;
    }
    // A file may be shorter than its header; the bytes it lacks count as 0. A file of one byte
    // keeps its count and gets width and height 0.
    const uint8_t count = head->size() > 0 ? (*head)[0] : 0;
    const uint8_t width = head->size() > 1 ? (*head)[1] : 0;
    const uint8_t height = head->size() > 2 ? (*head)[2] : 0;
    const int64_t needed = PlanarTileFileSize(count, width, height);
    // Only a shortage is reported; bytes beyond the needed size pass without a finding.
    if (size < needed) {
      Add(path, FindingClass::Warning,
          std::to_string(size) + " of " + std::to_string(needed) + " bytes present; the rest drawn as zeros");
    }
  }

  // Counts the level before any test, so broken ones are in the total. A wrong size or a failed
  // read ends the check, since the tile files and the report are of use only with the words at
  // hand.
  void Level(const std::string& path, int64_t size) {
    ++check_.levels;
    if (size != LevelFileSize) {
      Add(path, FindingClass::Error,
          "is " + std::to_string(size) + " bytes; a level file is exactly " + std::to_string(LevelFileSize) + " bytes");
      return;
    }
    std::string problem;
    const std::optional<LevelGrid> words = ReadLevelFile(path, problem);
    if (!words) {
      Add(path, FindingClass::Error, problem);
      return;
    }
    const std::array<TileFileHeader, TileSetCount>& headers = TileFileHeaders(path);
    for (const TileFileHeader& file : headers) {
      if (!file.present) {
        // A file that is not present may be missing or may stand there unopened; the lookup picks
        // the wording.
        const bool there = GetFileType(file.path) != FileType::None;
        // Filed under the level and not the tile file, so each level that needs a missing file
        // gets its own error.
        Add(path, FindingClass::Error,
            "its tile file " + file.file_name + (there ? " cannot be opened" : " is missing") +
                ": the viewer stops with \"Error loading " + file.file_name + "\"");
      } else if (!seen_tile_files_.count(TileFileKey(file.path))) {
        // Brings in the tile files of a level given by itself. During a walk the level may come
        // before its tile file; the walk's own call then returns at once.
        TileFile(file.path, file.file_size);
      }
    }
    const LevelReport report = MakeLevelReport(*words, headers);
    // A level without letters gets a note, while one with an incomplete set gets a warning if the
    // letter check calls it serious.
    if (report.letter_check.bits == 0) {
      Add(path, FindingClass::Note, std::string("no letters at all: \"") + std::string(report.letter_check.message) + "\"");
    } else if (report.letter_check.serious) {
      std::string have;
      for (int letter = 0; letter < 4; ++letter) {
        if (!report.letters[letter].empty()) have += std::string(have.empty() ? "" : " ") + LevelLetters[letter];
      }
      Add(path, FindingClass::Warning,
          "letters incomplete (" + have + "): \"" + std::string(report.letter_check.message) + "\"");
    }
    // One finding for each lacking frame, not for each cell: it points at the first cell and gives
    // the number of cells.
    for (const LackingFrame& lacking : report.lacking) {
      std::string what;
      if (lacking.frame.source == WordFrame::Source::ObjectSheet) {
        what = "object " + std::to_string(lacking.frame.frame) + " (the object sheet has " +
               std::to_string(lacking.frames) + " frames)";
      } else {
        // The slot is used as an index only on this branch, where the frame comes from a tile file
        // and not from the object sheet.
        const TileFileHeader& file = report.tile_files[lacking.frame.slot];
        what = file.file_name + " frame " + std::to_string(lacking.frame.frame) + " (it has " +
               std::to_string(lacking.frames) + (lacking.frames == 1 ? " frame)" : " frames)");
      }
      std::string words_text;
      // At most four words are written out: six give four and " and 2 more".
      for (size_t i = 0; i < lacking.words.size() && i < 4; ++i) words_text += (i ? ", " : "") + WordHex(lacking.words[i]);
      if (lacking.words.size() > 4) words_text += " and " + std::to_string(lacking.words.size() - 4) + " more";
      Add(path, FindingClass::Warning,
          "at " + CellText(lacking.first_cell) + ": shows nothing: " + what + " in " + std::to_string(lacking.cells) +
              (lacking.cells == 1 ? " cell" : " cells") + " (" + words_text + ")",
          lacking.first_cell);
    }
  }

  // The tile files' headers of a level, read once for all the levels of a folder that share an
  // extension (a pack of 64 levels reads its eight tile files once).
  const std::array<TileFileHeader, TileSetCount>& TileFileHeaders(const std::string& level_path) {
    // Unlike in TileFileKey, the extension keeps its letter case, so two spellings of it are read
    // separately.
    const std::string key = PathDirectory(level_path) + '\0' + PathExtension(level_path);
    auto found = headers_.find(key);
    // The reference returned stays valid when later levels add entries, because a std::map does
    // not move its elements.
    if (found == headers_.end()) found = headers_.emplace(key, ReadTileFileHeaders(level_path)).first;
    return found->second;
  }

  ModCheck& check_;
  std::set<std::string> seen_tile_files_;
  std::map<std::string, std::array<TileFileHeader, TileSetCount>> headers_;
};

const char* ClassName(FindingClass finding_class) {
  switch (finding_class) {
    case FindingClass::Error: return "error";
    case FindingClass::Warning: return "warning";
    case FindingClass::Note: return "note";
  }
  // Reached only by a value outside the enum.
  return "note";
}

std::string Plural(int32_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

int32_t ModCheck::Count(FindingClass finding_class) const {
  int32_t n = 0;
  for (const Finding& finding : findings) n += finding.finding_class == finding_class;
  return n;
}

// The checker holds a reference to check and writes straight into it. A tile file reached again
// under the same directory is counted once, but a level given twice is checked and counted twice.
ModCheck CheckMod(const std::vector<std::string>& paths) {
  ModCheck check;
  Checker checker(check);
  for (const std::string& path : paths) checker.Argument(path);
  return check;
}

std::string ModCheckSummary(const ModCheck& check) {
  return "checked " + Plural(check.levels, "level", "levels") + " and " + Plural(check.tile_files, "tile file", "tile files") +
         ": " + Plural(check.Count(FindingClass::Error), "error", "errors") + ", " +
         Plural(check.Count(FindingClass::Warning), "warning", "warnings") + ", " +
         Plural(check.Count(FindingClass::Note), "note", "notes");
}

// One line for each finding, in the order they were met, then the summary. The paths in unreadable
// are not part of this text, so the caller has to report them; the JSON includes them.
std::string ModCheckText(const ModCheck& check) {
  std::string text;
  for (const Finding& finding : check.findings) {
    text += finding.file + ": " + ClassName(finding.finding_class) + ": " + finding.text + "\n";
  }
  return text + ModCheckSummary(check) + "\n";
}

nlohmann::ordered_json ModCheckJson(const ModCheck& check) {
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  for (const Finding& finding : check.findings) {
    nlohmann::ordered_json entry;
    entry["file"] = finding.file;
    entry["class"] = ClassName(finding.finding_class);
    entry["message"] = finding.text;
    // Cell 0 is a real position, so the test is against negative values and not against zero.
    if (finding.cell >= 0) {
      entry["column"] = finding.cell % LevelColumns;
      entry["row"] = finding.cell / LevelColumns;
    }
    findings.push_back(entry);
  }
  nlohmann::ordered_json json;
  json["findings"] = findings;
  json["levels"] = check.levels;
  json["tile_files"] = check.tile_files;
  json["errors"] = check.Count(FindingClass::Error);
  json["warnings"] = check.Count(FindingClass::Warning);
  json["notes"] = check.Count(FindingClass::Note);
  json["unreadable"] = check.unreadable;
  json["summary"] = ModCheckSummary(check);
  return json;
}

}  // namespace fenx
