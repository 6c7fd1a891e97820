// The kinds of files, their reading and hashing, and the listing of folders.
#include "review/review_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "level/tile_files.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace fenx {

// Tells a file's kind from its name and size, and reads, hashes and lists files, with failure
// reported as an empty optional and, where there is a problem parameter, its reason. ListFolder
// sizes each name with RegularFileSize and groups the names by CaseBlindKey. FileHash and
// BytesHash share Fnv and Hex64, so a file and the same bytes in memory give the same text. No
// state is kept between calls. The name is tested before the size, so a tile file's name holding
// LevelFileSize bytes still counts as a tile file.
ReviewFileKind ReviewFileKindOf(const std::string& file_name, int64_t size) {
  if (IsTileFileName(file_name)) return ReviewFileKind::TileFile;
  return size == LevelFileSize ? ReviewFileKind::Level : ReviewFileKind::Other;
}

std::optional<int64_t> RegularFileSize(const std::string& path) {
  if (GetFileType(path) != FileType::File) return std::nullopt;
  // The error_code form does not throw when the file vanishes or becomes unreadable after the type
  // test.
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(FileSystemPath(path), error);
  if (error) return std::nullopt;
  return static_cast<int64_t>(size);
}

std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& path, int64_t max_bytes, std::string& problem) {
  StreamPtr stream = OpenReadStream(path);
  if (!stream) {
    problem = GetFileType(path) == FileType::None ? "not found" : "cannot be opened";
    return std::nullopt;
  }
  const int64_t size = std::max<int64_t>(stream->Size(), 0);
  // max_bytes must not be negative, as the cast would make it a huge count. A 100-byte file with
  // max_bytes 3 gives 3 bytes, a 2-byte file gives 2.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min(size, max_bytes)));
  try {
    // An empty file is a success with an empty vector; Read is skipped because data() may then be
    // null.
    const int32_t got = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (got != static_cast<int32_t>(bytes.size())) {
      problem = "cannot be read to its end";
      return std::nullopt;
    }
  } catch (const TStreamError& error) {
    problem = std::string("cannot be read: ") + error.what();
    return std::nullopt;
  }
  return bytes;
}

std::optional<LevelGrid> ReadLevelFile(const std::string& path, std::string& problem) {
  StreamPtr stream = OpenReadStream(path);
  if (!stream) {
    problem = GetFileType(path) == FileType::None ? "not found" : "cannot be opened";
    return std::nullopt;
  }
  const int32_t size = stream->Size();
  // The size is tested before any word is read, so a longer file is refused too, not cut to its
  // first LevelFileSize bytes.
  if (size != LevelFileSize) {
    problem = "is " + std::to_string(size) + " bytes; a level file is exactly " + std::to_string(LevelFileSize) + " bytes";
    return std::nullopt;
  }
  LevelGrid words{};
  try {
    // A false result and a thrown stream error both fall through to the same problem text.
    if (ReadLevelWords(*stream, words)) return words;
  } catch (const TStreamError&) {
  }
  problem = "cannot be read to its end";
  return std::nullopt;
}

namespace {

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

// Takes the hash so far and returns the next, so a file hashed chunk by chunk ends at the same
// value as in one piece. The multiplication wraps modulo 2^64, as FNV needs.
uint64_t Fnv(uint64_t hash, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

std::string Hex64(uint64_t value) {
  // 16 digits and the terminating zero; %016llx keeps leading zeros, so the text has a fixed
  // length.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::string BytesHash(const uint8_t* bytes, size_t count) { return Hex64(Fnv(kFnvOffset, bytes, count)); }

std::optional<std::string> FileHash(const std::string& path, int64_t& size) {
  std::FILE* file = OpenNativeFile(path, /*write=*/false);
  if (!file) return std::nullopt;
  uint64_t hash = kFnvOffset;
  size = 0;
  std::vector<uint8_t> chunk(1 << 16);
  size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
    hash = Fnv(hash, chunk.data(), got);
    size += static_cast<int64_t>(got);
  }
  // fread returns 0 both at the end and on an error, so ferror tells them apart, and it must be
  // asked before fclose. On a failure size holds only the bytes read until then.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return Hex64(hash);
}

std::string CaseBlindKey(const std::string& name) {
  std::string key = name;
  // Only ASCII letters change: "back0.dat" becomes "BACK0.DAT", while the bytes of other UTF-8
  // characters stay as they are.
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

std::optional<std::map<std::string, FolderEntry>> ListFolder(const std::string& folder, std::string& problem) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(FileSystemPath(folder), error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    names.push_back(Utf8Path(entries->path().filename()));
  }
  // Catches a folder that could not be opened as well as a walk that broke off, so a partial
  // listing is never returned.
  if (error) {
    problem = "cannot be read: " + error.message();
    return std::nullopt;
  }
  std::sort(names.begin(), names.end());  // byte order: the first of a key is the one taken
  std::map<std::string, FolderEntry> files;
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    const std::optional<int64_t> size = RegularFileSize(path);
    // Skipped before the key is entered, so a subfolder cannot take the place of a file whose name
    // differs only in case.
    if (!size) continue;
    // With "BACK0.dat" and "back0.dat" the capitals sort first and make the entry; the second
    // finds the key present and goes to passed_over.
    const auto [entry, fresh] = files.try_emplace(CaseBlindKey(name));
    if (fresh) {
      entry->second = FolderEntry{name, path, *size, {}};
    } else {
      entry->second.passed_over.push_back(name);
    }
  }
  return files;
}

std::vector<std::string> Subfolders(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(FileSystemPath(folder), error);
  // An error only ends the loop: the names found so far are returned, and an unreadable folder
  // looks like one without subfolders.
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = Utf8Path(entries->path().filename());
    if (name.empty() || name[0] == '.') continue;
    std::error_code kind_error;
    // Links to folders are not followed, so that a walk cannot go round in a loop.
    if (entries->is_directory(kind_error) && !entries->is_symlink(kind_error)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string CellText(int32_t cell) {
  // Cells are numbered row by row from 0, so cell LevelColumns + 2 prints as "(2, 1)".
  return "(" + std::to_string(cell % LevelColumns) + ", " + std::to_string(cell / LevelColumns) + ")";
}

std::string WordHex(uint16_t word) {
  // "0x", four digits and the terminating zero take 7 of the 8 chars.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", word);
  return text;
}

}  // namespace fenx
