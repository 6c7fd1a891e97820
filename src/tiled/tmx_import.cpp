// The TMX reader: expat turns the documents into the parts a level needs (map attributes, tilesets,
// our layers' data, points, the words property), then the words are rebuilt from them.
#include "tiled/tmx_import.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <deque>
#include <map>
#include <memory>

#include "platform/path.h"
#include "platform/stream.h"
#include "tiled/layer_data.h"
#include "tiled/tmx_layout.h"
#include "level/layers.h"
#include "level/level_report.h"

namespace fenx {
namespace {

// --- the parts of a document ----------------------------------------------------------------------

struct Tileset {
  int64_t first_gid = 0;
  std::string name;
  int64_t tile_width = 0, tile_height = 0;
  int64_t tile_count = -1;
  int64_t frames = -1;  // the "frames" property, -1 when absent
  std::string source;   // an external tileset's file, "" when embedded
  int64_t line = 0;
  int32_t index = -1;  // ours, or -1
};

struct Point {
  double x = 0, y = 0;
  std::optional<int64_t> word;
  int64_t line = 0;
};

enum class LayerKind { Tiles, Points, Image };

struct Layer {
  LayerKind kind = LayerKind::Tiles;
  std::string name;
  int64_t line = 0;
  int64_t width = -1, height = -1;
  bool ours = false;  // one of the names we read: its data is kept
  std::string encoding, compression;
  bool has_data = false;
  std::string text;                 // the data element's text
  std::vector<uint32_t> xml_tiles;  // the tile elements of the old XML form
  bool chunks = false;
  // Points, kept per cell (the last one in a cell counts): the word, or -1.
  std::vector<int32_t> recorded;
  int64_t outside = 0;        // points outside the cells, or whose position is no number
  int64_t first_outside = 0;  // the line of the first of them
};

struct Document {
  std::string root;
  std::map<std::string, std::string> attributes;  // the root element's
  std::optional<std::string> level_words;
  // Deques: what the reader points into stays where it is while more is added.
  std::deque<Tileset> tilesets;
  std::deque<Layer> layers;
};

bool IsOurTileLayer(std::string_view name) {
  return name == TmxBackgroundLayer || name == TmxObjectLayer || name == TmxLowBitsLayer;
}
bool IsOurPointLayer(std::string_view name) { return name == TmxObjectCodesLayer || name == TmxWordsLayer; }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::optional<int64_t> Integer(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

std::optional<double> Decimal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// --- reading with expat ---------------------------------------------------------------------------

class Reader {
 public:
  explicit Reader(Document& document) : document_(document) {}

  // An error text with its line, or "".
  std::string Parse(std::string_view bytes) {
    if (bytes.size() > TmxMaxDocumentBytes) {
      return "is " + std::to_string(bytes.size()) + " bytes; a map or tileset document may have at most " +
             std::to_string(TmxMaxDocumentBytes);
    }
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) return "the XML parser cannot be started";
    parser_ = parser.get();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Reader::Start, &Reader::End);
    XML_SetCharacterDataHandler(parser_, &Reader::Text);
    // No entity is ever declared: a document that declares one is refused, so nothing expands.
    XML_SetEntityDeclHandler(parser_, &Reader::EntityDeclaration);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    const XML_Status status = XML_Parse(parser_, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    if (status != XML_STATUS_OK || !error_.empty()) {
      if (error_.empty()) error_ = std::string("is no well-formed XML: ") + XML_ErrorString(XML_GetErrorCode(parser_));
      return "line " + std::to_string(error_line_ ? error_line_ : XML_GetCurrentLineNumber(parser_)) + ": " + error_;
    }
    if (document_.root.empty()) return "holds no element";
    return "";
  }

 private:
  void Fail(std::string text) {
    if (!error_.empty()) return;
    error_ = std::move(text);
    error_line_ = static_cast<int64_t>(XML_GetCurrentLineNumber(parser_));
    XML_StopParser(parser_, XML_FALSE);
  }

  static void EntityDeclaration(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<Reader*>(self)->Fail("declares an entity; a map's documents declare none");
  }

  static void Start(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<Reader*>(self)->OnStart(name, attributes);
  }
  static void End(void* self, const XML_Char*) { static_cast<Reader*>(self)->OnEnd(); }
  static void Text(void* self, const XML_Char* text, int length) {
    Reader& reader = *static_cast<Reader*>(self);
    if (reader.text_) reader.text_->append(text, static_cast<size_t>(length));
  }

  static std::string_view Attribute(const XML_Char** attributes, std::string_view name) {
    for (size_t i = 0; attributes[i]; i += 2) {
      if (name == attributes[i]) return attributes[i + 1];
    }
    return {};
  }
  static bool HasAttribute(const XML_Char** attributes, std::string_view name) {
    for (size_t i = 0; attributes[i]; i += 2) {
      if (name == attributes[i]) return true;
    }
    return false;
  }
  int64_t Line() const { return static_cast<int64_t>(XML_GetCurrentLineNumber(parser_)); }

  const std::string& Parent(size_t up = 1) const {
    static const std::string none;
    return stack_.size() > up ? stack_[stack_.size() - 1 - up] : none;
  }

  // An integer attribute; a text that is no number is an error.
  int64_t Number(const XML_Char** attributes, std::string_view name, int64_t absent) {
    if (!HasAttribute(attributes, name)) return absent;
    const std::optional<int64_t> value = Integer(Attribute(attributes, name));
    if (!value) {
      Fail("<" + stack_.back() + "> has " + std::string(name) + "=" + Quoted(Attribute(attributes, name)) +
           ", which is no whole number");
      return absent;
    }
    return *value;
  }

  void OnStart(const std::string& name, const XML_Char** attributes) {
    stack_.push_back(name);
    if (static_cast<int32_t>(stack_.size()) > TmxMaxDepth) {
      return Fail("nests elements more than " + std::to_string(TmxMaxDepth) + " deep");
    }
    const std::string& parent = Parent();
    if (stack_.size() == 1) {
      document_.root = name;
      for (size_t i = 0; attributes[i]; i += 2) document_.attributes[attributes[i]] = attributes[i + 1];
      if (name == "tileset") StartTileset(attributes);  // a .tsx document
      return;
    }
    const bool in_map = stack_[0] == "map";
    if (name == "tileset" && parent == "map") return StartTileset(attributes);
    if (name == "property" && Parent() == "properties") return StartProperty(attributes);
    if (!in_map) return;
    if (parent == "map" || parent == "group") {
      if (name == "layer" || name == "objectgroup" || name == "imagelayer") {
        if (static_cast<int32_t>(document_.layers.size()) >= TmxMaxLayers) {
          return Fail("has more than " + std::to_string(TmxMaxLayers) + " layers");
        }
        // A layer inside another's data or object (a damaged map) ends those.
        text_ = nullptr;
        in_point_ = false;
        Layer& layer = document_.layers.emplace_back();
        layer.kind = name == "layer" ? LayerKind::Tiles : name == "objectgroup" ? LayerKind::Points : LayerKind::Image;
        layer.name = Attribute(attributes, "name");
        layer.line = Line();
        layer.width = Number(attributes, "width", -1);
        layer.height = Number(attributes, "height", -1);
        layer.ours = (layer.kind == LayerKind::Tiles && IsOurTileLayer(layer.name)) ||
                     (layer.kind == LayerKind::Points && IsOurPointLayer(layer.name));
        layer_ = &layer;
      }
      return;
    }
    if (!layer_ || !layer_->ours) return;
    if (name == "data" && parent == "layer") {
      layer_->has_data = true;
      layer_->encoding = Attribute(attributes, "encoding");
      layer_->compression = Attribute(attributes, "compression");
      text_ = &layer_->text;
    } else if (name == "tile" && parent == "data") {
      if (layer_->xml_tiles.size() <= static_cast<size_t>(LevelCells)) {
        const int64_t gid = Number(attributes, "gid", 0);
        if (gid < 0 || gid > 0xFFFFFFFFll) return Fail("<tile> has a gid outside 0 to 4294967295");
        layer_->xml_tiles.push_back(static_cast<uint32_t>(gid));
      }
    } else if (name == "chunk" && parent == "data") {
      layer_->chunks = true;
      text_ = nullptr;
    } else if (name == "object" && parent == "objectgroup") {
      point_ = Point{};
      point_.line = Line();
      const std::optional<double> x = Decimal(Attribute(attributes, "x"));
      const std::optional<double> y = Decimal(Attribute(attributes, "y"));
      // An object without a position stands at 0, 0 in Tiled; one whose position is no number, nowhere.
      point_.x = HasAttribute(attributes, "x") ? x.value_or(-1) : 0;
      point_.y = HasAttribute(attributes, "y") ? y.value_or(-1) : 0;
      in_point_ = true;
    }
  }

  void StartTileset(const XML_Char** attributes) {
    if (static_cast<int32_t>(document_.tilesets.size()) >= TmxMaxTilesets) {
      return Fail("has more than " + std::to_string(TmxMaxTilesets) + " tilesets");
    }
    Tileset& tileset = document_.tilesets.emplace_back();
    tileset.line = Line();
    tileset.first_gid = Number(attributes, "firstgid", 0);
    tileset.source = Attribute(attributes, "source");
    tileset.name = Attribute(attributes, "name");
    tileset.tile_width = Number(attributes, "tilewidth", 0);
    tileset.tile_height = Number(attributes, "tileheight", 0);
    tileset.tile_count = Number(attributes, "tilecount", -1);
  }

  // A property's value: the attribute, or the element's text (Tiled writes text with line breaks so).
  void StartProperty(const XML_Char** attributes) {
    // stack: ... OWNER properties property
    const std::string& owner = Parent(2);
    const std::string_view name = Attribute(attributes, "name");
    const bool has_value = HasAttribute(attributes, "value");
    const std::string_view value = Attribute(attributes, "value");
    if (owner == "map" && stack_.size() == 3 && name == TmxLevelWordsProperty) {
      document_.level_words = std::string(value);
      if (!has_value) text_ = &*document_.level_words;
    } else if (owner == "tileset" && !document_.tilesets.empty() && name == TmxFramesProperty &&
               (stack_.size() == 3 || Parent(3) == "map")) {
      document_.tilesets.back().frames = Integer(value).value_or(-1);
    } else if (owner == "object" && in_point_ && name == TmxWordProperty) {
      point_.word = Integer(value);
    }
  }

  // A point of one of our layers into its cell.
  void EndPoint() {
    in_point_ = false;
    if (!layer_ || !point_.word || *point_.word < 0 || *point_.word > 0xFFFF) return;
    const double column = std::floor(point_.x / TileSize), row = std::floor(point_.y / TileSize);
    if (!(column >= 0 && column < LevelColumns && row >= 0 && row < LevelRows)) {
      if (layer_->outside++ == 0) layer_->first_outside = point_.line;
      return;
    }
    if (layer_->recorded.empty()) layer_->recorded.assign(LevelCells, -1);
    layer_->recorded[static_cast<int32_t>(row) * LevelColumns + static_cast<int32_t>(column)] =
        static_cast<int32_t>(*point_.word);
  }

  void OnEnd() {
    const std::string& name = stack_.back();
    if (name == "data" || name == "property") text_ = nullptr;
    if (name == "object" && in_point_ && Parent() == "objectgroup") EndPoint();
    if ((name == "layer" || name == "objectgroup" || name == "imagelayer") &&
        (Parent() == "map" || Parent() == "group")) {
      layer_ = nullptr;
    }
    stack_.pop_back();
  }

  Document& document_;
  XML_Parser parser_ = nullptr;
  std::vector<std::string> stack_;
  Layer* layer_ = nullptr;
  Point point_;
  bool in_point_ = false;
  std::string* text_ = nullptr;
  std::string error_;
  int64_t error_line_ = 0;
};

// --- from the parts to cells ---------------------------------------------------------------------

std::string CellText(int32_t cell) {
  const CellPosition at = PositionOf(cell);
  return "(" + std::to_string(at.column) + ", " + std::to_string(at.row) + ")";
}

// "(3, 4), (5, 6) and 12 more cells"
std::string CellList(const std::vector<int32_t>& cells) {
  std::string text;
  const size_t shown = std::min<size_t>(cells.size(), 5);
  for (size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + CellText(cells[i]);
  if (cells.size() > shown) text += " and " + std::to_string(cells.size() - shown) + " more cells";
  return text;
}

// Finds the place of an error in a layer: the first cell and how many more.
struct CellErrors {
  std::string problem;
  std::vector<int32_t> cells;
};

struct Rebuild {
  TmxFrames frames{};
  std::array<const Tileset*, TmxTilesetCount> ours{};
  std::vector<const Tileset*> by_gid;  // every tileset, by first gid
};

// A layer's tile id as a cell, or an error problem for it.
std::string CellOf(const Rebuild& maps, uint32_t gid, TmxCell& cell) {
  cell = {};
  if (gid == 0) return "";
  if (gid & 0xF0000000u) return "a flipped or rotated tile (Tiled's flip bits); a level's tiles are never turned";
  const Tileset* owner = nullptr;
  for (const Tileset* tileset : maps.by_gid) {
    if (tileset->first_gid <= gid) owner = tileset;
  }
  if (!owner) return "tile id " + std::to_string(gid) + ", which no tileset holds";
  const int64_t tile = gid - owner->first_gid;
  if (owner->tile_count >= 0 && tile >= owner->tile_count) {
    return "tile id " + std::to_string(gid) + ", beyond the " + std::to_string(owner->tile_count) + " tiles of tileset " +
           Quoted(owner->name);
  }
  if (owner->index < 0) return "a tile of tileset " + Quoted(owner->name) + ", which is none of the level's";
  if (owner->index < TileSetCount && tile >= TmxSlotFrames) {
    return "frame " + std::to_string(tile) + " of " + Quoted(owner->name) + "; a tile word addresses frames 0 to 47";
  }
  if (owner->index == TmxObjectSheetIndex && tile >= TmxObjectNumbers) {
    return "tile " + std::to_string(tile) + " of the object sheet; object numbers go from 0 to 255";
  }
  if (owner->index == TmxLowBitsIndex && tile >= TmxLowBitsTiles) {
    return "tile " + std::to_string(tile) + " of the low-bits tileset; low bits go from 0 to 31";
  }
  cell = {owner->index, static_cast<int32_t>(tile)};
  return "";
}

std::string Plural(size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

class LevelBuilder {
 public:
  LevelBuilder(const Document& document, TmxImport& out) : document_(document), out_(out) {}

  void Run() {
    if (!CheckMap() || !ReadTilesets() || !FindLayers()) return;
    std::array<std::vector<TmxCell>, 3> cells;  // background, objects, low bits
    const Layer* tile_layers[3] = {background_, objects_, low_bits_};
    for (int k = 0; k < 3; ++k) {
      if (tile_layers[k] && !ReadCells(*tile_layers[k], k, cells[k])) return;
    }
    ReadPoints();
    if (!ReadStoredWords()) return;
    BuildWords(cells);
  }

 private:
  bool Error(std::string text) {
    out_.error = std::move(text);
    return false;
  }

  bool CheckMap() {
    if (document_.root != "map") return Error("is no Tiled map: its root element is <" + document_.root + ">");
    const auto attribute = [&](const char* name) -> std::string {
      const auto it = document_.attributes.find(name);
      return it == document_.attributes.end() ? "" : it->second;
    };
    const std::string orientation = attribute("orientation");
    if (!orientation.empty() && orientation != "orthogonal") {
      return Error("is a map of orientation " + Quoted(orientation) + "; a level is an orthogonal map");
    }
    if (attribute("infinite") == "1") return Error("is an infinite map; a level is a map of 128 by 90 cells");
    if (attribute("width") != "128" || attribute("height") != "90") {
      return Error("is a map of " + attribute("width") + " by " + attribute("height") +
                   " cells; a level is 128 by 90");
    }
    if (attribute("tilewidth") != "16" || attribute("tileheight") != "16") {
      return Error("has tiles of " + attribute("tilewidth") + " by " + attribute("tileheight") +
                   " pixels; a level's are 16 by 16");
    }
    return true;
  }

  bool ReadTilesets() {
    for (const Tileset& tileset : document_.tilesets) {
      const std::string where = "line " + std::to_string(tileset.line) + ": tileset " + Quoted(tileset.name) + ": ";
      if (tileset.first_gid < 1 || tileset.first_gid > 0x0FFFFFFF) {
        return Error(where + "its firstgid " + std::to_string(tileset.first_gid) + " is outside 1 to 268435455");
      }
      for (const Tileset* other : rebuild_.by_gid) {
        if (other->first_gid == tileset.first_gid) {
          return Error(where + "has the same firstgid as tileset " + Quoted(other->name));
        }
      }
      rebuild_.by_gid.push_back(&tileset);
      if (tileset.index < 0) continue;
      if (tileset.tile_width != TileSize || tileset.tile_height != TileSize) {
        return Error(where + "has tiles of " + std::to_string(tileset.tile_width) + " by " +
                     std::to_string(tileset.tile_height) + " pixels; a level's are 16 by 16");
      }
      if (rebuild_.ours[tileset.index]) {
        return Error(where + "stands for the same image as tileset " + Quoted(rebuild_.ours[tileset.index]->name));
      }
      rebuild_.ours[tileset.index] = &tileset;
      const int64_t frames = tileset.frames >= 0 ? tileset.frames : std::max<int64_t>(tileset.tile_count, 0);
      rebuild_.frames[tileset.index] = static_cast<int32_t>(std::min<int64_t>(frames, TmxObjectNumbers));
    }
    std::sort(rebuild_.by_gid.begin(), rebuild_.by_gid.end(),
              [](const Tileset* a, const Tileset* b) { return a->first_gid < b->first_gid; });
    return true;
  }

  bool FindLayers() {
    std::vector<std::string> others;
    for (const Layer& layer : document_.layers) {
      const Layer** slot = nullptr;
      if (layer.name == TmxBackgroundLayer) slot = &background_;
      if (layer.name == TmxObjectLayer) slot = &objects_;
      if (layer.name == TmxLowBitsLayer) slot = &low_bits_;
      if (layer.name == TmxObjectCodesLayer) slot = &object_codes_;
      if (layer.name == TmxWordsLayer) slot = &word_points_;
      if (!slot) {
        others.push_back(Quoted(layer.name));
        continue;
      }
      const std::string where = "line " + std::to_string(layer.line) + ": layer " + Quoted(layer.name) + ": ";
      if (!layer.ours) {
        const char* kind = layer.kind == LayerKind::Image   ? "an image layer"
                           : layer.kind == LayerKind::Tiles ? "a tile layer"
                                                            : "an object layer";
        return Error(where + "is " + kind + "; the map's layer of that name is " +
                     (IsOurTileLayer(layer.name) ? "a tile layer" : "an object layer of points"));
      }
      if (*slot) return Error(where + "the map has two layers of that name");
      *slot = &layer;
    }
    if (!others.empty()) {
      std::string list;
      for (size_t i = 0; i < others.size(); ++i) list += (i ? ", " : "") + others[i];
      out_.warnings.push_back(Plural(others.size(), "layer ", "layers ") + list +
                              (others.size() == 1 ? " is" : " are") + " none of the level's; left out");
    }
    if (!background_) return Error("has no tile layer named \"background\"");
    if (!objects_) return Error("has no tile layer named \"objects\"");
    return true;
  }

  bool ReadCells(const Layer& layer, int kind, std::vector<TmxCell>& cells) {
    const std::string where = "line " + std::to_string(layer.line) + ": layer " + Quoted(layer.name) + ": ";
    if (layer.chunks) return Error(where + "its data is in chunks, as in an infinite map; a level is a map of 128 by 90 cells");
    if (layer.width != LevelColumns || layer.height != LevelRows) {
      return Error(where + "is " + std::to_string(layer.width) + " by " + std::to_string(layer.height) +
                   " cells; a level's layers are 128 by 90");
    }
    if (!layer.has_data) return Error(where + "has no data");
    std::vector<uint32_t> ids;
    if (layer.encoding.empty() && !layer.xml_tiles.empty()) {
      if (layer.xml_tiles.size() != static_cast<size_t>(LevelCells)) {
        return Error(where + "has " + (layer.xml_tiles.size() > static_cast<size_t>(LevelCells) ? "more than " : "") +
                     std::to_string(std::min<size_t>(layer.xml_tiles.size(), LevelCells)) + " tile elements, not 11520");
      }
      ids = layer.xml_tiles;
    } else {
      TileIdsResult decoded = DecodeTileIds(layer.text, layer.encoding, layer.compression, LevelCells);
      if (!decoded.error.empty()) return Error(where + decoded.error);
      ids = std::move(decoded.ids);
    }
    cells.resize(LevelCells);
    std::map<std::string, std::vector<int32_t>> problems;
    std::string first_problem;
    for (int32_t cell = 0; cell < LevelCells; ++cell) {
      std::string problem = CellOf(rebuild_, ids[cell], cells[cell]);
      const int32_t tileset = cells[cell].tileset;
      if (problem.empty() && kind == 2 && tileset >= 0 && tileset != TmxLowBitsIndex) {
        problem = "a tile of " + Quoted(rebuild_.ours[tileset]->name) + "; this layer takes only the low-bits tiles";
      } else if (problem.empty() && kind != 2 && tileset == TmxLowBitsIndex) {
        problem = "a tile of the low-bits tileset, which only the low-bits layer takes";
      }
      if (problem.empty()) continue;
      if (first_problem.empty()) first_problem = problem;
      problems[problem].push_back(cell);
    }
    if (first_problem.empty()) return true;
    const std::vector<int32_t>& at = problems[first_problem];
    return Error(where + "at " + CellList(at) + ": " + first_problem);
  }

  void ReadPoints() {
    recorded_.fill(-1);
    for (const Layer* layer : {object_codes_, word_points_}) {
      if (!layer) continue;
      for (int32_t cell = 0; cell < static_cast<int32_t>(layer->recorded.size()); ++cell) {
        if (layer->recorded[cell] >= 0) recorded_[cell] = layer->recorded[cell];
      }
      if (layer->outside > 0) {
        out_.warnings.push_back("layer " + Quoted(layer->name) + ": " + std::to_string(layer->outside) +
                                Plural(static_cast<size_t>(layer->outside), " point", " points") +
                                " outside the level's cells (the first on line " + std::to_string(layer->first_outside) +
                                ") left out");
      }
    }
  }

  bool ReadStoredWords() {
    if (!document_.level_words) {
      out_.warnings.push_back("the map has no \"level-words\" property (it was not written by fenxtool tmx, or the "
                              "property was removed): every cell is read from its tiles, low bits and points");
      return true;
    }
    std::vector<uint8_t> packed, bytes;
    std::string error = DecodeBase64(*document_.level_words, TmxMaxBase64Bytes, packed);
    if (error.empty()) error = DecompressBytes(Compression::Zlib, packed.data(), packed.size(), LevelFileSize, bytes);
    if (!error.empty()) return Error("the map property \"level-words\" is damaged: " + error);
    stored_ = LevelWordsFromBytes(bytes);
    return true;
  }

  // Whether a word shows the cell's tiles: an object code the objects layer's tile (the background
  // under an object is the fill table's), any other word the background layer's tile and no object.
  bool Shows(uint16_t word, const TmxCell& back, const TmxCell& front) const {
    if (IsObjectCode(word)) return TmxDrawnCell(word, rebuild_.frames) == front;
    return TmxDrawnCell(word, rebuild_.frames) == back && front.tileset < 0;
  }

  void BuildWords(const std::array<std::vector<TmxCell>, 3>& cells) {
    const std::vector<TmxCell>& back = cells[0];
    const std::vector<TmxCell>& front = cells[1];
    const bool have_low_bits = !cells[2].empty();
    // What the map held when it was written; without the stored words, what it holds now.
    LevelGrid stored_back{}, stored_objects{};
    if (stored_) SplitLevelLayers(*stored_, stored_back, stored_objects);

    std::vector<int32_t> first_frame_cells, background_objects, object_layer_tiles, stray_bits;
    for (int32_t cell = 0; cell < LevelCells; ++cell) {
      const int32_t bits_now = have_low_bits && cells[2][cell].tileset >= 0 ? cells[2][cell].tile : -1;
      const int32_t recorded = recorded_[cell];
      uint16_t word = 0;
      bool from_tiles = true;
      int32_t bits = bits_now < 0 ? 0 : bits_now;
      if (stored_) {
        const uint16_t was = (*stored_)[cell];
        const int32_t bits_then = LowBitsOf(was) != 0 ? LowBitsOf(was) : -1;
        const bool bits_changed = have_low_bits && bits_now != bits_then;
        const bool unchanged =
            IsObjectCode(was) ? front[cell] == TmxDrawnCell(stored_objects[cell], rebuild_.frames)
                              : back[cell] == TmxDrawnCell(stored_back[cell], rebuild_.frames) && front[cell].tileset < 0;
        if (unchanged) {
          from_tiles = false;
          word = was;
          // A point's word the modder changed, where it shows the same tiles.
          if (recorded >= 0 && recorded != was && Shows(static_cast<uint16_t>(recorded), back[cell], front[cell])) {
            word = static_cast<uint16_t>(recorded);
          }
          if (bits_changed && LowBitsOf(word) == LowBitsOf(was) && IsTileWord(word)) {
            word = static_cast<uint16_t>((word & ~TileWordLowBitsMask) | bits);
            if (word == 0) {
              word = 1;
              first_frame_cells.push_back(cell);
            }
          }
        } else if (!bits_changed) {
          bits = 0;  // the low bits recorded were those of the word painted over
        }
      } else if (recorded >= 0 && Shows(static_cast<uint16_t>(recorded), back[cell], front[cell])) {
        from_tiles = false;
        word = static_cast<uint16_t>(recorded);
      }
      if (from_tiles) {
        const TmxCell& top = front[cell].tileset >= 0 ? front[cell] : back[cell];
        if (top.tileset == TmxObjectSheetIndex) {
          word = static_cast<uint16_t>(FirstObjectCode + top.tile);
          if (&top == &back[cell]) background_objects.push_back(cell);
        } else if (top.tileset >= 0) {
          if (&top == &front[cell]) object_layer_tiles.push_back(cell);
          word = TileWord(top.tileset, top.tile, bits);
          if (word == 0) {
            word = 1;
            first_frame_cells.push_back(cell);
          }
        }
      }
      if (bits_now > 0 && !IsTileWord(word)) stray_bits.push_back(cell);
      out_.words[cell] = word;
    }

    // The background under each object is the fill table's: say where the map shows another.
    LevelGrid new_back{}, new_objects{};
    SplitLevelLayers(out_.words, new_back, new_objects);
    std::vector<int32_t> hidden_backgrounds;
    for (int32_t cell = 0; cell < LevelCells; ++cell) {
      if (new_objects[cell] != 0 && back[cell] != TmxDrawnCell(new_back[cell], rebuild_.frames)) {
        hidden_backgrounds.push_back(cell);
      }
    }
    if (!first_frame_cells.empty()) {
      out_.warnings.push_back("BACK0's frame 0 with low bits 0 would be word 0, the empty cell: given low bits 1 at " +
                              CellList(first_frame_cells));
    }
    if (!background_objects.empty()) {
      out_.warnings.push_back("object-sheet tiles in the background layer become objects (the objects layer is "
                              "where they belong) at " + CellList(background_objects));
    }
    if (!object_layer_tiles.empty()) {
      out_.warnings.push_back("tiles of the tile files in the objects layer stand in for the cell's tile at " +
                              CellList(object_layer_tiles));
    }
    if (!stray_bits.empty()) {
      out_.warnings.push_back("low bits on cells that hold no tile are left out at " + CellList(stray_bits));
    }
    if (!hidden_backgrounds.empty()) {
      out_.warnings.push_back("the background under an object cannot be stored (a cell holds one word: the object; "
                              "the fill table gives the background), so it differs from the map at " +
                              CellList(hidden_backgrounds));
    }
  }

  const Document& document_;
  TmxImport& out_;
  Rebuild rebuild_;
  const Layer* background_ = nullptr;
  const Layer* objects_ = nullptr;
  const Layer* low_bits_ = nullptr;
  const Layer* object_codes_ = nullptr;
  const Layer* word_points_ = nullptr;
  std::array<int32_t, LevelCells> recorded_{};
  std::optional<LevelGrid> stored_;
};

std::optional<std::string> ReadFileText(const std::string& path, std::string& error) {
  const StreamPtr stream = OpenReadStream(path);
  if (!stream) {
    error = "cannot be opened";
    return std::nullopt;
  }
  const int32_t size = stream->Size();
  if (size < 0 || static_cast<size_t>(size) > TmxMaxDocumentBytes) {
    error = "is " + std::to_string(size) + " bytes; a map or tileset document may have at most " +
            std::to_string(TmxMaxDocumentBytes);
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  try {
    stream->ReadFully(reinterpret_cast<uint8_t*>(bytes.data()), size);
  } catch (const TStreamError&) {
    error = "cannot be read to its end";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

TmxImport ImportTmxDocument(std::string_view bytes, const TsxReader& read_tsx) {
  TmxImport out;
  Document document;
  if (std::string error = Reader(document).Parse(bytes); !error.empty()) {
    out.error = error;
    return out;
  }
  // External tilesets: their own documents give the name and the tile size.
  for (Tileset& tileset : document.tilesets) {
    if (!tileset.source.empty()) {
      std::string error;
      const std::optional<std::string> tsx = read_tsx ? read_tsx(tileset.source, error) : std::nullopt;
      const std::string where = "line " + std::to_string(tileset.line) + ": tileset " + Quoted(tileset.source) + ": ";
      if (!tsx) {
        out.error = where + (error.empty() ? "cannot be read" : error);
        return out;
      }
      Document external;
      if (error = Reader(external).Parse(*tsx); !error.empty()) {
        out.error = where + error;
        return out;
      }
      if (external.root != "tileset" || external.tilesets.size() != 1) {
        out.error = where + "is no tileset document (its root element is <" + external.root + ">)";
        return out;
      }
      const int64_t first_gid = tileset.first_gid, line = tileset.line;
      const std::string source = tileset.source;
      tileset = external.tilesets.front();
      tileset.first_gid = first_gid;
      tileset.line = line;
      tileset.source = source;
    }
    tileset.index = TmxTilesetIndexOf(tileset.name);
  }
  LevelBuilder(document, out).Run();
  if (!out.error.empty()) out.words = {};
  return out;
}

TmxImport ImportTmxFile(const std::string& path) {
  TmxImport out;
  std::string error;
  const std::optional<std::string> bytes = ReadFileText(path, error);
  if (!bytes) {
    out.error = error;
    return out;
  }
  const std::string directory = PathDirectory(path);
  return ImportTmxDocument(*bytes, [&](const std::string& source, std::string& why) -> std::optional<std::string> {
    // Tiled writes a path relative to the map; an absolute one (a modder's hand) is taken as it is.
    const bool absolute = (!source.empty() && (source[0] == '/' || source[0] == '\\')) ||
                          (source.size() > 1 && source[1] == ':');
    return ReadFileText(absolute ? source : JoinPath(directory, source), why);
  });
}

}  // namespace fenx
