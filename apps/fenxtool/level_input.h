// Reading a level file given on fenxtool's command line: exactly LevelFileSize bytes, or an error
// that names the file.
#pragma once

#include <string>

#include "tool.h"
#include "viewer/level.h"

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

}  // namespace fenx::tool
