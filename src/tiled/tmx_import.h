// A level's words from a Tiled map that `fenxtool tmx` wrote and Tiled then edited and saved: the
// TMX (and .tsx) documents read with expat, layer data in every encoding Tiled 1.8 saves, and the
// words rebuilt cell by cell (tiled/tmx_layout.h describes the map).
//
// Usage:
//   TmxImport in = ImportTmxFile("maps/DEMO_FT1.tmx");
//   if (!in.error.empty()) fail(in.error);   // what cannot become a level, and where
//   for (const std::string& w : in.warnings) warn(w);
//   write(in.words);
//
// The words: a cell whose visible tiles (background and objects layers) are what the map held when
// it was written keeps its stored word (from the "level-words" property), with low bits the modder
// changed in the "low-bits" layer, or the word a modder wrote into a point's "word" property where
// that word shows the same tiles. Any other cell is what its tiles say: a tile of slot s, frame f,
// gives s * 1536 + f * 32 + b, b from the low-bits layer where the modder set them there, else 0
// (BACK0's frame 0 with 0 would be the empty cell, so it gets 1, with a warning); an object-sheet
// tile n in the objects layer gives 0x3000 + n. A map without "level-words" is read from its layers
// and points alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_file.h"

namespace fenx {

// The limits on outside documents (docs/limits.md).
inline constexpr size_t TmxMaxDocumentBytes = size_t{32} << 20;  // a map or a .tsx file
inline constexpr int32_t TmxMaxDepth = 64;                       // nesting of elements
inline constexpr int32_t TmxMaxTilesets = 64;
inline constexpr int32_t TmxMaxLayers = 1024;

struct TmxImport {
  LevelGrid words{};
  std::vector<std::string> warnings;
  std::string error;  // "" when the words are whole
};

// Reads an external tileset's document given its source attribute (relative to the map's folder):
// the bytes, or nothing with `error` set.
using TsxReader = std::function<std::optional<std::string>(const std::string& source, std::string& error)>;

// The level of a TMX document.
TmxImport ImportTmxDocument(std::string_view document, const TsxReader& read_tsx);
// The level of a TMX file; its .tsx files are looked up beside it.
TmxImport ImportTmxFile(const std::string& path);

}  // namespace fenx
