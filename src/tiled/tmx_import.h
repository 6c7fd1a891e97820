// A level's words from a Tiled map that `fenxtool tmx` wrote and Tiled then edited and saved: the
// map reader (tmx_map_reader.h) gives the documents' parts, the rebuild (tmx_rebuild.h, where the
// rule for each cell's word is) turns them into words.
//
// Usage:
//   TmxImport in = ImportTmxFile("maps/DEMO_FT1.tmx");
//   if (!in.error.empty()) fail(in.error);   // what cannot become a level, and where
//   for (const std::string& w : in.warnings) warn(w);
//   write(in.words);
#pragma once

#include <string>
#include <string_view>

#include "tiled/tmx_map_reader.h"
#include "tiled/tmx_rebuild.h"

namespace fenx {

// The level of a TMX document.
TmxImport ImportTmxDocument(std::string_view document, const TsxReader& read_tsx);
// The level of a TMX file; its .tsx files are looked up beside it.
TmxImport ImportTmxFile(const std::string& path);

}  // namespace fenx
