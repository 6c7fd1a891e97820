// The map reader: a Tiled map's document and the .tsx documents it names, read with expat into the
// parts a level needs (map attributes, tilesets, our layers' data, points, the words property).
// What the parts mean for the level's words is tmx_rebuild.h's.
//
// Usage:
//   MapDocument map;
//   const std::string error = ReadTmxMap(bytes, read_tsx, map);   // "" or "line 3: declares an entity"
//
// Hostile input costs time and memory in proportion to its size: every document counts against one
// budget for the whole map, each .tsx is read once however many tilesets name it, an element has
// few attributes and a document few distinct names, and nothing is declared (no entity expands, no
// external DTD is opened).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fenx {

// The limits on outside documents (docs/limits.md).
inline constexpr size_t TmxMaxDocumentBytes = size_t{32} << 20;  // the map and its .tsx files together
inline constexpr int32_t TmxMaxDepth = 64;                       // nesting of elements
inline constexpr int32_t TmxMaxTilesets = 64;
inline constexpr int32_t TmxMaxLayers = 1024;
inline constexpr int32_t TmxMaxAttributes = 256;  // on one element
inline constexpr int32_t TmxMaxNames = 1024;      // distinct element and attribute names in a document

struct MapTileset {
  int64_t first_gid = 0;
  std::string name;
  int64_t tile_width = 0, tile_height = 0;
  int64_t tile_count = -1;
  int64_t frames = -1;  // the "frames" property, -1 when absent
  std::string source;   // an external tileset's file, "" when embedded
  int64_t line = 0;
  int32_t index = -1;  // ours (TmxTilesetIndexOf), or -1
};

enum class MapLayerKind { Tiles, Points, Image };

struct MapLayer {
  MapLayerKind kind = MapLayerKind::Tiles;
  std::string name;
  int64_t line = 0;
  int64_t width = -1, height = -1;
  bool ours = false;      // one of the names we read: its data is kept
  bool repeated = false;  // ours, after another layer of its name: its data is not kept
  std::string encoding, compression;
  bool has_data = false;
  std::string text;                 // the data element's text
  std::vector<uint32_t> xml_tiles;  // the tile elements of the old XML form, at most one more than a level's cells
  bool chunks = false;
  // Points, kept per cell (the last one in a cell counts): the word, or -1; empty when none.
  std::vector<int32_t> recorded;
  int64_t outside = 0;        // points outside the cells, or whose position is no number
  int64_t first_outside = 0;  // the line of the first of them
};

struct MapDocument {
  std::string root;
  std::vector<std::pair<std::string, std::string>> attributes;  // the root element's
  std::optional<std::string> level_words;
  // Deques: what the reader points into stays where it is while more is added.
  std::deque<MapTileset> tilesets;  // external ones with their .tsx document's name and tiles
  std::deque<MapLayer> layers;

  // The root element's attribute, "" when it has none.
  std::string_view Attribute(std::string_view name) const;
};

// Reads an external tileset's document given its source attribute (relative to the map's folder):
// the bytes (at most max_bytes, what is left of the map's budget), or nothing with `error` set.
using TsxReader =
    std::function<std::optional<std::string>(const std::string& source, size_t max_bytes, std::string& error)>;

// The parts of a map document, its external tilesets filled in from their documents: "" when the
// documents could be read, else the error (with its line) and `map` holds what was read before it.
std::string ReadTmxMap(std::string_view bytes, const TsxReader& read_tsx, MapDocument& map);

// The bytes of a map or .tsx file of at most max_bytes, or nothing with `error` set.
std::optional<std::string> ReadTmxFileBytes(const std::string& path, size_t max_bytes, std::string& error);

}  // namespace fenx
