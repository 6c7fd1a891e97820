// The files a review looks at: which kind a file is (level, tile file or neither), reading one
// within the readers' limits, the hash that stands for a file that is no level, and the listing of
// a folder with its names matched in any letter case, as the viewer finds them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "level/level_file.h"

namespace fenx {

// A tile file by its name (BACK0 to SOLID3 with any extension, in any letter case), else a level
// when it is exactly LevelFileSize bytes, else neither.
enum class ReviewFileKind { Level, TileFile, Other };
ReviewFileKind ReviewFileKindOf(const std::string& file_name, int64_t size);


// The size of a regular file, or nothing when there is none at the path or it cannot be had.
std::optional<int64_t> RegularFileSize(const std::string& path);

// The bytes of a file, at most max_bytes of them (the rest are not read); nothing, and why, when it
// cannot be opened or read. Files of 2 GiB and more cannot be opened (the streams count in 32 bits).
std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& path, int64_t max_bytes, std::string& problem);

// The words of a level file: nothing, and why, unless it is a file of exactly LevelFileSize bytes.
std::optional<LevelGrid> ReadLevelFile(const std::string& path, std::string& problem);

// The 64-bit FNV-1a hash of a file's bytes, read in chunks (any size), as 16 lower-case hex digits;
// nothing when the file cannot be read.
std::optional<std::string> FileHash(const std::string& path, int64_t& size);
std::string BytesHash(const uint8_t* bytes, size_t count);

// The upper-case form of a name's letters A to Z, the key by which names match in any case.
std::string CaseBlindKey(const std::string& name);

// One file of a folder as the viewer finds it by name: the name it is taken under, where several
// differ only in letter case the one FindFileAnyCase takes (first in byte order), and the others.
struct FolderEntry {
  std::string name;                  // as it stands in the folder
  std::string path;                  // the folder joined with the name
  int64_t size = 0;
  std::vector<std::string> passed_over;  // names of the same key in other case, not taken
};

// The regular files of a folder (not its subfolders), by CaseBlindKey; nothing, and why, when the
// folder cannot be read.
std::optional<std::map<std::string, FolderEntry>> ListFolder(const std::string& folder, std::string& problem);

// The subfolders of a folder, sorted, without those whose name starts with a dot (.git).
std::vector<std::string> Subfolders(const std::string& folder);

// "(12, 3)": a cell's column and row as every review prints it.
std::string CellText(int32_t cell);
// "0x3037": a word in four upper-case hex digits.
std::string WordHex(uint16_t word);

}  // namespace fenx
