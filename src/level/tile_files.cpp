// The tile files' names, their lookup and their headers.
#include "level/tile_files.h"

#include "platform/files.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace fenx {

std::string TileSlotName(int32_t slot) {
  const char* prefix = slot < 4 ? "BACK" : "SOLID";
  return std::string(prefix) + static_cast<char>('0' + slot % 4);
}

std::string TileFileName(int32_t slot, const std::string& extension) { return TileSlotName(slot) + "." + extension; }

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameButForCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace

bool HasLevelExtension(std::string_view file_name) {
  const std::string extension = PathExtension(std::string(file_name));
  return SameButForCase(extension, "FT1") || SameButForCase(extension, "FT2") || SameButForCase(extension, "FT3");
}

int32_t TileFileSlotOf(std::string_view file_name) {
  const std::string name(file_name);
  const std::string extension = PathExtension(name);
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    if (SameButForCase(name, TileFileName(slot, extension))) return slot;
  }
  return -1;
}

std::string FindGameFile(const std::string& directory, const std::string& name, std::vector<CaseNote>* notes) {
  std::vector<std::string> others;
  const std::string path = FindFileAnyCase(directory, name, &others);
  if (notes && !others.empty()) {
    std::string text = "taken for " + name + "; not used:";
    for (size_t i = 0; i < others.size(); ++i) text += (i ? ", " : " ") + others[i];
    notes->push_back(CaseNote{path, text});
  }
  return path;
}

std::string TileFilePath(const std::string& level_path, int32_t slot, std::vector<CaseNote>* notes) {
  return FindGameFile(PathDirectory(level_path), TileFileName(slot, PathExtension(level_path)), notes);
}

int32_t TileSetFramesOf(uint8_t count, uint8_t width, uint8_t height) {
  // The same count of whole cells as the image loader makes of the strip.
  const int64_t across = int64_t{width} * 8 / TileSize;
  const int64_t down = int64_t{height} * count / TileSize;
  return across * down >= count ? count : 0;
}

std::array<TileFileHeader, TileSetCount> ReadTileFileHeaders(const std::string& level_path,
                                                             std::vector<CaseNote>* notes) {
  const std::string extension = PathExtension(level_path);
  std::array<TileFileHeader, TileSetCount> headers;
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    TileFileHeader& header = headers[slot];
    header.file_name = TileFileName(slot, extension);
    header.path = TileFilePath(level_path, slot, notes);
    const StreamPtr stream = OpenReadStream(header.path);
    if (!stream) continue;
    uint8_t bytes[3] = {};
    try {
      stream->ReadFully(bytes, 3);
    } catch (const TStreamError&) {
      continue;  // opens but cannot be read (a directory): the tile decoder gives nothing either
    }
    header.present = true;
    header.file_size = stream->Size();
    header.count = bytes[0];
    header.width = bytes[1];
    header.height = bytes[2];
  }
  return headers;
}

}  // namespace fenx
