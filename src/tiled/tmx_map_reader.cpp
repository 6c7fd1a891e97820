// The map reader: a look over the markup that bounds what expat will keep, then expat's events
// gathered into a MapDocument, then the external tilesets' documents, each read once.
#include "tiled/tmx_map_reader.h"

#include <expat.h>

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

#include "platform/printable_text.h"
#include "platform/stream.h"
#include "tiled/tmx_layout.h"

namespace fenx {
namespace {

bool IsOurTileLayer(std::string_view name) {
  return name == TmxBackgroundLayer || name == TmxObjectLayer || name == TmxLowBitsLayer;
}
bool IsOurPointLayer(std::string_view name) { return name == TmxObjectCodesLayer || name == TmxWordsLayer; }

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

std::string BudgetError(size_t size, size_t max_bytes) {
  std::string text = "is " + std::to_string(size) + " bytes; a map and its .tsx files may have at most " +
                     std::to_string(TmxMaxDocumentBytes) + " bytes together";
  if (max_bytes < TmxMaxDocumentBytes) {
    text += ", of which the map and the .tsx files before it have " + std::to_string(TmxMaxDocumentBytes - max_bytes);
  }
  return text;
}

// --- the names of the markup ----------------------------------------------------------------------

// Expat takes all of an element's attributes at once, and keeps every distinct element and attribute
// name for as long as the parser lives: a start tag of millions of attributes, or millions of
// distinct names, cost hundreds of megabytes before a handler sees any of them. This look over the
// markup counts them first. It skips comments, CDATA sections, processing instructions and
// declarations as XML does, so that no start tag hides from it where expat would read one; where the
// markup is no XML it stops, and expat says what is wrong.
class MarkupNames {
 public:
  explicit MarkupNames(std::string_view bytes) : bytes_(bytes) {}

  // "" or the error with its line.
  std::string Check() {
    size_t at = 0;
    while ((at = bytes_.find('<', at)) != std::string_view::npos) {
      if (Starts(at, "<!--")) {
        at = After(at + 4, "-->");
      } else if (Starts(at, "<![CDATA[")) {
        at = After(at + 9, "]]>");
      } else if (Starts(at, "<?")) {
        at = After(at + 2, "?>");
      } else if (Starts(at, "<!")) {
        at = AfterDeclaration(at + 2);
      } else if (Starts(at, "</")) {
        at += 2;
      } else {
        const size_t tag = at;
        at = AfterStartTag(at + 1);
        if (!error_.empty()) return "line " + std::to_string(LineOf(tag)) + ": " + error_;
      }
      if (at == std::string_view::npos) break;
    }
    return "";
  }

 private:
  bool Starts(size_t at, std::string_view text) const { return bytes_.substr(at, text.size()) == text; }
  size_t After(size_t from, std::string_view end) const {
    const size_t at = bytes_.find(end, from);
    return at == std::string_view::npos ? at : at + end.size();
  }
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  size_t SkipSpace(size_t at) const {
    while (at < bytes_.size() && IsSpace(bytes_[at])) ++at;
    return at;
  }
  std::string_view NameAt(size_t at) const {
    size_t end = at;
    while (end < bytes_.size() && !IsSpace(bytes_[end]) && std::string_view("=>/<\"'").find(bytes_[end]) == std::string_view::npos) {
      ++end;
    }
    return bytes_.substr(at, end - at);
  }
  int64_t LineOf(size_t at) const {
    int64_t line = 1;
    for (size_t i = 0; i < at; ++i) line += bytes_[i] == '\n';
    return line;
  }
  void AddName(std::string_view name) {
    if (static_cast<int32_t>(names_.size()) >= TmxMaxNames && !names_.count(name)) {
      error_ = "holds more than " + std::to_string(TmxMaxNames) + " distinct names of elements and attributes";
      return;
    }
    names_.insert(name);
  }

  // A declaration (a DOCTYPE with its internal subset, or one inside it): to its '>', past quoted
  // literals, and past the comments, processing instructions and declarations of a subset. The
  // nesting alternates (a declaration opens a subset with '[', a subset holds declarations "<!") and
  // is kept as a count, not as recursion, so that no input can exhaust the stack.
  size_t AfterDeclaration(size_t at) const {
    size_t level = 0;  // even: inside a declaration; odd: inside a subset
    while (at < bytes_.size()) {
      if (level % 2 == 0) {
        const char c = bytes_[at];
        if (c == '"' || c == '\'') {
          at = bytes_.find(c, at + 1);
          if (at == std::string_view::npos) return at;
          ++at;
        } else if (c == '[') {
          ++level;
          ++at;
        } else if (c == '>') {
          ++at;
          if (level == 0) return at;
          --level;
        } else {
          ++at;
        }
      } else {
        if (Starts(at, "<!--")) {
          at = After(at + 4, "-->");
        } else if (Starts(at, "<?")) {
          at = After(at + 2, "?>");
        } else if (Starts(at, "<!")) {
          at += 2;
          ++level;
        } else if (bytes_[at] == ']') {
          ++at;
          --level;
        } else {
          ++at;
        }
        if (at == std::string_view::npos) return at;
      }
    }
    return std::string_view::npos;
  }

  // A start tag's name and attributes, counted; returns where the tag ends, or where its markup
  // stops being XML.
  size_t AfterStartTag(size_t at) {
    const std::string_view element = NameAt(at);
    if (element.empty()) return at;
    AddName(element);
    at += element.size();
    int32_t attributes = 0;
    while (error_.empty()) {
      at = SkipSpace(at);
      const std::string_view name = NameAt(at);
      if (name.empty()) return at;
      at = SkipSpace(at + name.size());
      if (at >= bytes_.size() || bytes_[at] != '=') return at;
      at = SkipSpace(at + 1);
      if (at >= bytes_.size() || (bytes_[at] != '"' && bytes_[at] != '\'')) return at;
      at = bytes_.find(bytes_[at], at + 1);
      if (at == std::string_view::npos) return at;
      ++at;
      if (++attributes > TmxMaxAttributes) {
        error_ = "<" + EscapedText(element.substr(0, QuotedTextBytes)) + "> has more than " +
                 std::to_string(TmxMaxAttributes) + " attributes";
      } else {
        AddName(name);
      }
    }
    return at;
  }

  std::string_view bytes_;
  std::unordered_set<std::string_view> names_;
  std::string error_;
};

// --- reading with expat ---------------------------------------------------------------------------

class Reader {
 public:
  explicit Reader(MapDocument& document) : document_(document) {}

  // An error text with its line, or "".
  std::string Parse(std::string_view bytes) {
    if (std::string error = MarkupNames(bytes).Check(); !error.empty()) return error;
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) return "the XML parser cannot be started";
    parser_ = parser.get();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Reader::Start, &Reader::End);
    XML_SetCharacterDataHandler(parser_, &Reader::Text);
    // No entity is ever declared: a document that declares one is refused, so nothing expands. No
    // external DTD or parameter entity is read either (expat opens no file by itself in any case).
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
      Fail("<" + stack_.back() + "> has " + std::string(name) + "=" + QuotedText(Attribute(attributes, name)) +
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
      for (size_t i = 0; attributes[i]; i += 2) document_.attributes.emplace_back(attributes[i], attributes[i + 1]);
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
        MapLayer& layer = document_.layers.emplace_back();
        layer.kind = name == "layer"         ? MapLayerKind::Tiles
                     : name == "objectgroup" ? MapLayerKind::Points
                                             : MapLayerKind::Image;
        layer.name = Attribute(attributes, "name");
        layer.line = Line();
        layer.width = Number(attributes, "width", -1);
        layer.height = Number(attributes, "height", -1);
        layer.ours = (layer.kind == MapLayerKind::Tiles && IsOurTileLayer(layer.name)) ||
                     (layer.kind == MapLayerKind::Points && IsOurPointLayer(layer.name));
        // A second layer of one of our names makes the map no level: what it holds is not kept, so
        // that a thousand of them cost no more than one.
        if (layer.ours && !ours_seen_.insert(layer.name).second) layer.repeated = true;
        layer_ = &layer;
      }
      return;
    }
    if (!layer_ || !layer_->ours || layer_->repeated) return;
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
    MapTileset& tileset = document_.tilesets.emplace_back();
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

  struct Point {
    double x = 0, y = 0;
    std::optional<int64_t> word;
    int64_t line = 0;
  };

  MapDocument& document_;
  XML_Parser parser_ = nullptr;
  std::vector<std::string> stack_;
  std::set<std::string> ours_seen_;  // the names of our layers met so far
  MapLayer* layer_ = nullptr;
  Point point_;
  bool in_point_ = false;
  std::string* text_ = nullptr;
  std::string error_;
  int64_t error_line_ = 0;
};

// An external tileset's document, read once however many tilesets name it.
struct TsxRead {
  std::string error;  // "" when `tileset` holds its name and tiles
  MapTileset tileset;
};

TsxRead ReadTsx(const std::string& source, const TsxReader& read_tsx, size_t& budget) {
  TsxRead read;
  std::string error;
  const std::optional<std::string> bytes = read_tsx ? read_tsx(source, budget, error) : std::nullopt;
  if (!bytes) {
    read.error = error.empty() ? "cannot be read" : error;
    return read;
  }
  if (bytes->size() > budget) {
    read.error = BudgetError(bytes->size(), budget);
    return read;
  }
  budget -= bytes->size();
  MapDocument external;
  if (read.error = Reader(external).Parse(*bytes); !read.error.empty()) return read;
  if (external.root != "tileset" || external.tilesets.size() != 1) {
    read.error = "is no tileset document (its root element is <" + EscapedText(external.root) + ">)";
    return read;
  }
  read.tileset = external.tilesets.front();
  return read;
}

}  // namespace

std::string_view MapDocument::Attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes) {
    if (key == name) return value;
  }
  return {};
}

std::string ReadTmxMap(std::string_view bytes, const TsxReader& read_tsx, MapDocument& map) {
  if (bytes.size() > TmxMaxDocumentBytes) return BudgetError(bytes.size(), TmxMaxDocumentBytes);
  if (std::string error = Reader(map).Parse(bytes); !error.empty()) return error;
  size_t budget = TmxMaxDocumentBytes - bytes.size();
  std::map<std::string, TsxRead> documents;  // by source
  for (MapTileset& tileset : map.tilesets) {
    if (!tileset.source.empty()) {
      auto found = documents.find(tileset.source);
      if (found == documents.end()) {
        found = documents.emplace(tileset.source, ReadTsx(tileset.source, read_tsx, budget)).first;
      }
      const TsxRead& tsx = found->second;
      if (!tsx.error.empty()) {
        return "line " + std::to_string(tileset.line) + ": tileset " + QuotedText(tileset.source) + ": " + tsx.error;
      }
      // The map's own attributes say where the tileset's ids start and where it was named.
      const int64_t first_gid = tileset.first_gid, line = tileset.line;
      const std::string source = tileset.source;
      tileset = tsx.tileset;
      tileset.first_gid = first_gid;
      tileset.line = line;
      tileset.source = source;
    }
    tileset.index = TmxTilesetIndexOf(tileset.name);
  }
  return "";
}

std::optional<std::string> ReadTmxFileBytes(const std::string& path, size_t max_bytes, std::string& error) {
  const StreamPtr stream = OpenReadStream(path);
  if (!stream) {
    error = "cannot be opened";
    return std::nullopt;
  }
  const int32_t size = stream->Size();
  if (size < 0 || static_cast<size_t>(size) > max_bytes) {
    error = size < 0 ? "cannot be read" : BudgetError(static_cast<size_t>(size), max_bytes);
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

}  // namespace fenx
