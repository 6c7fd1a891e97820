// A mod pack's lint: the levels and tile files of folders (walked into their subfolders) and of
// files named one by one, each problem a finding of a class, for a person and for a mod's CI.
//
//   error    a file with a level's extension that is not 23040 bytes; a tile file of a level missing
//            or unopenable (the viewer cannot show the level); a tile file's name holding 23040 bytes
//   warning  tile data shorter than its header asks for; letters incomplete; tile words or object
//            numbers whose frame the images lack; names that differ only in letter case; tile files
//            that no level uses
//   note     a level without any letter
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fenx {

enum class FindingClass { Error, Warning, Note };

struct Finding {
  std::string file;     // the file (or folder) it is about, as reached from the argument
  FindingClass finding_class = FindingClass::Warning;
  std::string text;     // naming the cell where there is one: "at (12, 3)"
  int32_t cell = -1;    // the cell, or -1
};

struct ModCheck {
  std::vector<Finding> findings;  // in the order of the walk: arguments, then names in byte order
  int32_t levels = 0;             // levels checked (files with a level's extension, any size)
  int32_t tile_files = 0;         // tile files checked
  std::vector<std::string> unreadable;  // "PATH: problem" for each argument that could not be read at all
  int32_t Count(FindingClass finding_class) const;
};

// Folders are walked this deep into their subfolders (a folder's own files are depth 0); deeper
// ones are a note. Subfolders whose name starts with a dot (.git) and links to folders are passed.
inline constexpr int32_t ModCheckMaxDepth = 8;

// Checks each argument: a folder (walked), or a file (a tile file by its name, else a level).
ModCheck CheckMod(const std::vector<std::string>& paths);

// "FILE: error: text", one a line, then the summary line
// "checked 3 levels and 24 tile files: 1 error, 2 warnings, 1 note".
std::string ModCheckText(const ModCheck& check);
std::string ModCheckSummary(const ModCheck& check);
nlohmann::ordered_json ModCheckJson(const ModCheck& check);

}  // namespace fenx
