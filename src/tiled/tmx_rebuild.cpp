// The rebuild of a level's words from a map's parts: the map and its tilesets checked, the tile
// layers' ids turned into cells, the facts of each cell weighed by RebuildCell, and the warnings.
#include "tiled/tmx_rebuild.h"

#include <algorithm>
#include <array>

#include "platform/printable_text.h"
#include "level/layers.h"
#include "level/level_report.h"
#include "level/tile_word.h"
#include "tiled/layer_data.h"

namespace fenx {
namespace {

std::string Plural(size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

// A number from the map as it stands when it is one, else quoted.
std::string Shown(std::string_view text) {
  // A test of characters, not a parse: "128" and "-5" stand bare, while "12.5", an absent
  // attribute's empty text and anything over 20 characters go through QuotedText.
  const bool number = !text.empty() && text.size() <= 20 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '-';
  });
  return number ? std::string(text) : QuotedText(text);
}

std::string CellText(int32_t cell) {
  const CellPosition at = PositionOf(cell);
  return "(" + std::to_string(at.column) + ", " + std::to_string(at.row) + ")";
}

// The cells a message names: the first few and how many more.
class CellList {
 public:
  // Only the first five cells are stored and the rest are counted, so a list stays small even when
  // all 11520 cells are added. Cells appear in the order they were added.
  void Add(int32_t cell) {
    if (shown_.size() < MaxShown) {
      shown_.push_back(cell);
    } else {
      ++more_;
    }
  }
  // Testing shown_ alone is enough, since more_ starts to count only once shown_ is full.
  bool empty() const { return shown_.empty(); }
  // "(3, 4), (5, 6) and 12 more cells"
  std::string Text() const {
    std::string text;
    for (size_t i = 0; i < shown_.size(); ++i) text += (i ? ", " : "") + CellText(shown_[i]);
    if (more_ > 0) text += " and " + std::to_string(more_) + " more cells";
    return text;
  }

 private:
  static constexpr size_t MaxShown = 5;
  std::vector<int32_t> shown_;
  size_t more_ = 0;
};

// Why a layer's tile id is no cell of the level. A problem's text is made once, for the first kind
// found in a layer, however many cells have it.
enum class CellProblem {
  None,
  Turned,          // Tiled's flip bits
  NoTileset,       // value: the tile id
  PastTileCount,   // value: the tile id
  ForeignTileset,  // a tileset of someone else's
  NoTile,          // a "no tile" cell after a tile file's frames; value: the tile
  PastFrames,      // value: the frame
  PastObjects,     // value: the tile
  PastLowBits,     // value: the tile
  NotLowBits,      // a tile of ours other than the low bits, in the low-bits layer
  LowBitsTile,     // a low-bits tile in another layer
};

// The outcome for one tile id. The tileset is null for Turned and NoTileset, which are found
// before an owner is known, and value stays 0 for the kinds that carry no number.
struct CellCheck {
  CellProblem problem = CellProblem::None;
  const MapTileset* tileset = nullptr;
  int64_t value = 0;
  // The value is left out on purpose: ids 9001 and 20520 with the same problem and tileset compare
  // equal, so ReadCells can gather them into one message with a range.
  bool operator==(const CellCheck& other) const { return problem == other.problem && tileset == other.tileset; }
};

// What CellOf needs to turn ids into cells, filled by ReadTilesets. The two arrays go by a
// tileset's index among ours, and an entry stays 0 or null when the map lacks that tileset.
struct Tilesets {
  TmxFrames frames{};
  std::array<const MapTileset*, TmxTilesetCount> ours{};
  std::vector<const MapTileset*> by_gid;  // every tileset, by first gid
};

// A layer's tile id as a cell, or the problem with it.
CellCheck CellOf(const Tilesets& tilesets, uint32_t gid, bool low_bits_layer, TmxCell& cell) {
  // Cleared first, so each early return below leaves the caller an empty cell and only the last
  // step fills it.
  cell = {};
  if (gid == 0) return {};
  // Tiled keeps its flip and rotation flags in the top four bits of an id. Testing them before the
  // owner is looked up keeps a flagged id from passing as a huge tile number.
  if (gid & 0xF0000000u) return {CellProblem::Turned};
  const MapTileset* owner = nullptr;
  // The last tileset starting at or before the id owns it, which holds only because by_gid is
  // sorted ascending. With first gids 1 and 769, id 800 matches both and ends with the second, as
  // its tile 31.
  for (const MapTileset* tileset : tilesets.by_gid) {
    if (tileset->first_gid <= gid) owner = tileset;
  }
  if (!owner) return {CellProblem::NoTileset, nullptr, gid};
  const int64_t tile = gid - owner->first_gid;
  // A count of -1 is unknown and is not checked. An id in a gap between two tilesets ends here
  // too, because the earlier one is its owner. The problem carries the id itself, not the tile, as
  // the message speaks of tile ids.
  if (owner->tile_count >= 0 && tile >= owner->tile_count) return {CellProblem::PastTileCount, owner, gid};
  // Must come before the checks below, which use the index to read frames and would read outside
  // the array with -1.
  if (owner->index < 0) return {CellProblem::ForeignTileset, owner};
  // Indexes below TileSetCount are the tile files. The image's own frame count is tested before
  // the limit of a tile word, so with 40 frames tile 50 is NoTile, and with 60 frames it passes
  // here and is PastFrames.
  if (owner->index < TileSetCount && tile >= tilesets.frames[owner->index]) return {CellProblem::NoTile, owner, tile};
  if (owner->index < TileSetCount && tile >= TmxSlotFrames) return {CellProblem::PastFrames, owner, tile};
  if (owner->index == TmxObjectSheetIndex && tile >= TmxObjectNumbers) return {CellProblem::PastObjects, owner, tile};
  if (owner->index == TmxLowBitsIndex && tile >= TmxLowBitsTiles) return {CellProblem::PastLowBits, owner, tile};
  // The layer is judged last, so a tile that is out of range in its own tileset is reported as
  // that, whichever layer holds it.
  if (low_bits_layer && owner->index != TmxLowBitsIndex) return {CellProblem::NotLowBits, owner};
  if (!low_bits_layer && owner->index == TmxLowBitsIndex) return {CellProblem::LowBitsTile, owner};
  cell = {owner->index, static_cast<int32_t>(tile)};
  return {};
}

// "tile id 9001" or "tile ids from 9001 to 20520"
std::string Values(const char* one, const char* many, int64_t low, int64_t high) {
  if (low == high) return std::string(one) + " " + std::to_string(low);
  return std::string(many) + " from " + std::to_string(low) + " to " + std::to_string(high);
}

// The range low to high is used only by the kinds that carry a value. The cases that read
// check.tileset are those CellOf returns with an owner.
std::string ProblemText(const CellCheck& check, int64_t low, int64_t high) {
  const std::string name = check.tileset ? QuotedText(check.tileset->name) : "";
  switch (check.problem) {
    case CellProblem::None:
      break;
    case CellProblem::Turned:
      return "a flipped or rotated tile (Tiled's flip bits); a level's tiles are never turned";
    case CellProblem::NoTileset:
      return Values("tile id", "tile ids", low, high) + ", which no tileset holds";
    case CellProblem::PastTileCount:
      return Values("tile id", "tile ids", low, high) + ", beyond the " + std::to_string(check.tileset->tile_count) +
             " tiles of tileset " + name;
    case CellProblem::ForeignTileset:
      return "a tile of tileset " + name + ", which is none of the level's";
    case CellProblem::NoTile:
      return "a \"no tile\" cell of tileset " + name + ": its image has " + std::to_string(check.tileset->frames) +
             " tiles, and the cells after them only fill its last row; paint with one of its tiles";
    case CellProblem::PastFrames:
      return Values("frame", "frames", low, high) + " of " + name + "; a tile word addresses frames 0 to 47";
    case CellProblem::PastObjects:
      return Values("tile", "tiles", low, high) + " of the object sheet; object numbers go from 0 to 255";
    case CellProblem::PastLowBits:
      return Values("tile", "tiles", low, high) + " of the low-bits tileset; low bits go from 0 to 31";
    case CellProblem::NotLowBits:
      return "a tile of " + name + "; this layer takes only the low-bits tiles";
    case CellProblem::LowBitsTile:
      return "a tile of the low-bits tileset, which only the low-bits layer takes";
  }
  return "";
}

// The painted word of a cell: what its tiles say (the decision table's second part).
uint16_t PaintedWord(const RebuildCellFacts& facts, int32_t bits, uint32_t& notes) {
  // A tile in the objects layer wins over the background, whatever either of them is. The
  // background counts only where the objects layer is empty.
  const bool front = facts.objects.tileset >= 0;
  const TmxCell& top = front ? facts.objects : facts.background;
  if (top.tileset == TmxObjectSheetIndex) {
    if (!front) notes |= ObjectInBackground;
    return ObjectCode(top.tile);
  }
  if (top.tileset < 0) return 0;
  if (front) notes |= TileInObjects;
  // Word 0 already means the empty cell, so a tile whose word comes out 0 would vanish from the
  // level. Returning 1 keeps the same tile and changes only its low bits.
  const uint16_t word = TileWord(top.tileset, top.tile, bits);
  if (word != 0) return word;
  notes |= FirstFrameLowBits;
  return 1;
}

// Builds one level in stages that share the members below: tilesets, layer pointers, recorded
// points and stored words are filled first, then BuildWords reads them all. It holds references to
// the document and the result, and pointers into the document's deques, so both must outlive it
// and the document must not change meanwhile.
class LevelBuilder {
 public:
  LevelBuilder(const MapDocument& document, TmxImport& out) : document_(document), out_(out) {}

  void Run() {
    // The order matters: ReadCells needs the sorted tilesets and the layer pointers these set. A
    // stage that returns false has already written the error, and Run stops there.
    if (!CheckMap() || !ReadTilesets() || !FindLayers()) return;
    // The low-bits entry stays empty when the map has no such layer, and FactsOf takes the empty
    // vector as that sign. The first two are filled by the time BuildWords runs, since FindLayers
    // demands their layers.
    std::array<std::vector<TmxCell>, 3> cells;  // background, objects, low bits
    const MapLayer* tile_layers[3] = {background_, objects_, low_bits_};
    for (int k = 0; k < 3; ++k) {
      if (tile_layers[k] && !ReadCells(*tile_layers[k], k == 2, cells[k])) return;
    }
    ReadPoints();
    if (!ReadStoredWords()) return;
    BuildWords(cells);
  }

 private:
  // Returns false so that a stage can report and stop in one statement.
  bool Error(std::string text) {
    out_.error = std::move(text);
    return false;
  }

  // Sizes are compared as text, so only the plain spelling passes: "128" does, "0128" does not. A
  // missing orientation counts as orthogonal and a missing "infinite" as finite, but a missing
  // size is an error.
  bool CheckMap() {
    if (document_.root != "map") return Error("is no Tiled map: its root element is <" + EscapedText(document_.root) + ">");
    const auto attribute = [&](const char* name) { return document_.Attribute(name); };
    const std::string_view orientation = attribute("orientation");
    if (!orientation.empty() && orientation != "orthogonal") {
      return Error("is a map of orientation " + QuotedText(orientation) + "; a level is an orthogonal map");
    }
    if (attribute("infinite") == "1") return Error("is an infinite map; a level is a map of 128 by 90 cells");
    if (attribute("width") != "128" || attribute("height") != "90") {
      return Error("is a map of " + Shown(attribute("width")) + " by " + Shown(attribute("height")) +
                   " cells; a level is 128 by 90");
    }
    if (attribute("tilewidth") != "16" || attribute("tileheight") != "16") {
      return Error("has tiles of " + Shown(attribute("tilewidth")) + " by " + Shown(attribute("tileheight")) +
                   " pixels; a level's are 16 by 16");
    }
    return true;
  }

  bool ReadTilesets() {
    for (const MapTileset& tileset : document_.tilesets) {
      const std::string where = "line " + std::to_string(tileset.line) + ": tileset " + QuotedText(tileset.name) + ": ";
      // The upper bound is 0x0FFFFFFF, the largest id that leaves the four flag bits clear. A
      // first gid of 0 would claim the id that stands for an empty cell.
      if (tileset.first_gid < 1 || tileset.first_gid > 0x0FFFFFFF) {
        return Error(where + "its firstgid " + std::to_string(tileset.first_gid) + " is outside 1 to 268435455");
      }
      // With two equal first gids, the owner of an id would hang on how the sort happened to place
      // them.
      for (const MapTileset* other : tilesets_.by_gid) {
        if (other->first_gid == tileset.first_gid) {
          return Error(where + "has the same firstgid as tileset " + QuotedText(other->name));
        }
      }
      // Foreign tilesets are entered too, before the index is looked at. Without them their ids
      // would fall to the tileset before them and be reported, or even read, as its tiles.
      tilesets_.by_gid.push_back(&tileset);
      if (tileset.index < 0) continue;
      // Reached only for our tilesets; the tile size of a foreign one does not matter, as none of
      // its tiles can be used.
      if (tileset.tile_width != TileSize || tileset.tile_height != TileSize) {
        return Error(where + "has tiles of " + std::to_string(tileset.tile_width) + " by " +
                     std::to_string(tileset.tile_height) + " pixels; a level's are 16 by 16");
      }
      // The arrays have one place per image, so a second tileset for it would replace the first
      // one's frame count.
      if (tilesets_.ours[tileset.index]) {
        return Error(where + "stands for the same image as tileset " + QuotedText(tilesets_.ours[tileset.index]->name));
      }
      tilesets_.ours[tileset.index] = &tileset;
      // The "frames" property goes before the tile count, which may include cells that only fill
      // the image's last row. With neither known the result is 0 frames.
      const int64_t frames = tileset.frames >= 0 ? tileset.frames : std::max<int64_t>(tileset.tile_count, 0);
      // Capped while still 64 bits wide, so a huge count from the map cannot wrap when it is
      // narrowed.
      tilesets_.frames[tileset.index] = static_cast<int32_t>(std::min<int64_t>(frames, TmxObjectNumbers));
    }
    // CellOf relies on this order when it takes the last tileset that starts at or before an id.
    std::sort(tilesets_.by_gid.begin(), tilesets_.by_gid.end(),
              [](const MapTileset* a, const MapTileset* b) { return a->first_gid < b->first_gid; });
    return true;
  }

  // Points each named layer's member at its layer. Layers of other names only give a warning,
  // while a known name on the wrong kind of layer, or used twice, is an error.
  bool FindLayers() {
    std::vector<const MapLayer*> others;
    for (const MapLayer& layer : document_.layers) {
      const MapLayer** slot = nullptr;
      if (layer.name == TmxBackgroundLayer) slot = &background_;
      if (layer.name == TmxObjectLayer) slot = &objects_;
      if (layer.name == TmxLowBitsLayer) slot = &low_bits_;
      if (layer.name == TmxObjectCodesLayer) slot = &object_codes_;
      if (layer.name == TmxWordsLayer) slot = &word_points_;
      // The clear colour under the tiles: nothing of the level.
      if (layer.name == TmxClearColourLayer && layer.kind == MapLayerKind::Image) continue;
      // A layer with the clear colour's name that is not an image layer also lands here and is
      // named in the warning.
      if (!slot) {
        others.push_back(&layer);
        continue;
      }
      const std::string where = "line " + std::to_string(layer.line) + ": layer " + QuotedText(layer.name) + ": ";
      if (!layer.ours) {
        const char* kind = layer.kind == MapLayerKind::Image   ? "an image layer"
                           : layer.kind == MapLayerKind::Tiles ? "a tile layer"
                                                               : "an object layer";
        const bool tiles = layer.name == TmxBackgroundLayer || layer.name == TmxObjectLayer || layer.name == TmxLowBitsLayer;
        return Error(where + "is " + kind + "; the map's layer of that name is " +
                     (tiles ? "a tile layer" : "an object layer of points"));
      }
      // The reader keeps no data for a repeated layer, so there would be nothing to choose
      // between; the map is refused instead.
      if (*slot) return Error(where + "the map has two layers of that name");
      *slot = &layer;
    }
    if (!others.empty()) {
      // The first few by name, and how many more.
      constexpr size_t named = 5;
      std::string list;
      // With seven such layers the text has five names and then "and 2 more".
      for (size_t i = 0; i < std::min(others.size(), named); ++i) list += (i ? ", " : "") + QuotedText(others[i]->name);
      if (others.size() > named) list += " and " + std::to_string(others.size() - named) + " more";
      out_.warnings.push_back(Plural(others.size(), "layer ", "layers ") + list +
                              (others.size() == 1 ? " is" : " are") + " none of the level's; left out");
    }
    // Only these two layers are required. The other three pointers may stay null, and the later
    // stages test them before use.
    if (!background_) return Error("has no tile layer named \"background\"");
    if (!objects_) return Error("has no tile layer named \"objects\"");
    return true;
  }

  // Turns one layer's ids into cells, decoding first and then checking each id with CellOf.
  // Returns true only when no cell has a problem; after false, the cells may be partly filled and
  // must not be used.
  bool ReadCells(const MapLayer& layer, bool low_bits_layer, std::vector<TmxCell>& cells) {
    const std::string where = "line " + std::to_string(layer.line) + ": layer " + QuotedText(layer.name) + ": ";
    if (layer.chunks) return Error(where + "its data is in chunks, as in an infinite map; a level is a map of 128 by 90 cells");
    if (layer.width != LevelColumns || layer.height != LevelRows) {
      return Error(where + "is " + std::to_string(layer.width) + " by " + std::to_string(layer.height) +
                   " cells; a level's layers are 128 by 90");
    }
    if (!layer.has_data) return Error(where + "has no data");
    std::vector<uint32_t> ids;
    // The old XML form is taken only when no encoding is named and tile elements were found.
    // Otherwise the text goes to DecodeTileIds, even with an empty encoding.
    if (layer.encoding.empty() && !layer.xml_tiles.empty()) {
      // The reader stops at one more than a level's cells, so 11521 entries mean "more than 11520"
      // and not an exact count. That is why the number shown is capped at 11520.
      if (layer.xml_tiles.size() != static_cast<size_t>(LevelCells)) {
        return Error(where + "has " + (layer.xml_tiles.size() > static_cast<size_t>(LevelCells) ? "more than " : "") +
                     std::to_string(std::min<size_t>(layer.xml_tiles.size(), LevelCells)) + " tile elements, not 11520");
      }
      ids = layer.xml_tiles;
    } else {
      // The loop below reads LevelCells ids without looking at the size, so it depends on a result
      // without an error holding exactly that many.
      TileIdsResult decoded = DecodeTileIds(layer.text, layer.encoding, layer.compression, LevelCells);
      if (!decoded.error.empty()) return Error(where + decoded.error);
      ids = std::move(decoded.ids);
    }
    cells.resize(LevelCells);
    // The first kind of problem in the layer, the cells that have it and the range of its values.
    CellCheck first;
    CellList at;
    int64_t low = 0, high = 0;
    for (int32_t cell = 0; cell < LevelCells; ++cell) {
      const CellCheck check = CellOf(tilesets_, ids[cell], low_bits_layer, cells[cell]);
      if (check.problem == CellProblem::None) continue;
      // The first bad cell fixes the kind and tileset to report, and starts the range at its own
      // value.
      if (first.problem == CellProblem::None) {
        first = check;
        low = high = check.value;
      }
      // Cells with another kind of problem, or the same kind in another tileset, are passed over:
      // the message covers one kind and shows its cells and range only.
      if (!(check == first)) continue;
      at.Add(cell);
      low = std::min(low, check.value);
      high = std::max(high, check.value);
    }
    if (at.empty()) return true;
    // The cells and the layer first, as a modder looks for them; the line for those who read the map.
    return Error("at " + at.Text() + " in layer " + QuotedText(layer.name) + ": " + ProblemText(first, low, high) +
                 " (line " + std::to_string(layer.line) + ")");
  }

  void ReadPoints() {
    // The mark for "no point" is -1 because 0 is itself a word a point may record.
    recorded_.fill(-1);
    // The words layer comes second, so its point wins in a cell where both layers have one.
    for (const MapLayer* layer : {object_codes_, word_points_}) {
      if (!layer) continue;
      // A layer without points has an empty vector, so the loop does nothing and the cells keep
      // their marks.
      for (int32_t cell = 0; cell < static_cast<int32_t>(layer->recorded.size()); ++cell) {
        if (layer->recorded[cell] >= 0) recorded_[cell] = layer->recorded[cell];
      }
      if (layer->outside > 0) {
        out_.warnings.push_back("layer " + QuotedText(layer->name) + ": " + std::to_string(layer->outside) +
                                Plural(static_cast<size_t>(layer->outside), " point", " points") +
                                " outside the level's cells (the first on line " + std::to_string(layer->first_outside) +
                                ") left out");
      }
    }
  }

  // A missing property is only a warning, as the level can still be read from its layers. A
  // damaged one is an error, since reading on would quietly drop what the stored words hold.
  bool ReadStoredWords() {
    if (!document_.level_words) {
      out_.warnings.push_back("the map has no \"level-words\" property (it was not written by fenxtool tmx, or the "
                              "property was removed): every cell is read from its tiles, low bits and points");
      return true;
    }
    std::vector<uint8_t> packed, bytes;
    std::string error = DecodeBase64(*document_.level_words, TmxMaxBase64Bytes, packed);
    // Runs only if the base64 step succeeded. Both steps are given a size limit, so a small
    // property cannot unpack into far more than a level file.
    if (error.empty()) error = DecompressBytes(Compression::Zlib, packed.data(), packed.size(), LevelFileSize, bytes);
    if (!error.empty()) return Error("the map property \"level-words\" is damaged: " + error);
    stored_ = LevelWordsFromBytes(bytes);
    return true;
  }

  // Whether a word shows the cell's tiles: an object code the objects layer's tile (the background
  // under an object is the fill table's), any other word the background layer's tile and no object.
  bool Shows(uint16_t word, const TmxCell& back, const TmxCell& front) const {
    if (IsObjectCode(word)) return TmxDrawnCell(word, tilesets_.frames) == front;
    return TmxDrawnCell(word, tilesets_.frames) == back && front.tileset < 0;
  }

  // The facts of one cell for RebuildCell.
  RebuildCellFacts FactsOf(int32_t cell, const std::array<std::vector<TmxCell>, 3>& cells, const LevelGrid& stored_back,
                           const LevelGrid& stored_objects) const {
    RebuildCellFacts facts;
    facts.background = cells[0][cell];
    facts.objects = cells[1][cell];
    const bool have_low_bits = !cells[2].empty();
    // Here -1 stands for "no low-bits tile", whether the layer or just the tile is missing, and is
    // kept apart from a painted tile 0. RebuildCell is given 0 for both.
    const int32_t bits_now = have_low_bits && cells[2][cell].tileset >= 0 ? cells[2][cell].tile : -1;
    facts.low_bits = std::max(bits_now, 0);
    if (recorded_[cell] >= 0) {
      facts.point = static_cast<uint16_t>(recorded_[cell]);
      facts.point_shows_layers = Shows(*facts.point, facts.background, facts.objects);
    }
    if (stored_) {
      const uint16_t was = (*stored_)[cell];
      facts.stored = was;
      // What the stored word draws: an object its sheet's tile over the fill, any other word its tile alone.
      facts.layers_show_stored =
          IsObjectCode(was) ? facts.objects == TmxDrawnCell(stored_objects[cell], tilesets_.frames)
                            : facts.background == TmxDrawnCell(stored_back[cell], tilesets_.frames) &&
                                  facts.objects.tileset < 0;
      // Stored low bits of 0 are matched with an empty low-bits cell. If the word had 3, tile 3 is
      // no change, while an erased tile gives -1 against 3 and is one.
      const int32_t bits_then = LowBitsOf(was) != 0 ? LowBitsOf(was) : -1;
      // Without a low-bits layer nothing counts as changed, so deleting the whole layer keeps the
      // stored low bits, while erasing single tiles clears them.
      facts.low_bits_changed = have_low_bits && bits_now != bits_then;
    }
    return facts;
  }

  // Works in two passes: the first makes each cell's word from its own facts, the second compares
  // the backgrounds under objects and needs the finished words of the whole level.
  void BuildWords(const std::array<std::vector<TmxCell>, 3>& cells) {
    // What the map held when it was written, split as the viewer draws it.
    LevelGrid stored_back{}, stored_objects{};
    // Without stored words both grids stay zero, which does no harm because FactsOf reads them
    // only when stored_ is set.
    if (stored_) SplitLevelLayers(*stored_, stored_back, stored_objects);
    CellList first_frame, background_objects, object_layer_tiles, stray_bits;
    for (int32_t cell = 0; cell < LevelCells; ++cell) {
      const RebuildCellWord rebuilt = RebuildCell(FactsOf(cell, cells, stored_back, stored_objects));
      out_.words[cell] = rebuilt.word;
      // The notes are separate bits, so one cell can enter several lists and be named in several
      // warnings.
      if (rebuilt.notes & FirstFrameLowBits) first_frame.Add(cell);
      if (rebuilt.notes & ObjectInBackground) background_objects.Add(cell);
      if (rebuilt.notes & TileInObjects) object_layer_tiles.Add(cell);
      if (rebuilt.notes & StrayLowBits) stray_bits.Add(cell);
    }

    // The background under each object is the fill table's: say where the map shows another, in
    // words a modder knows.
    LevelGrid new_back{}, new_objects{};
    // The new words are split, not the stored ones, since the tile under an object is copied from
    // a neighbour that may itself have changed.
    SplitLevelLayers(out_.words, new_back, new_objects);
    CellList hidden_backgrounds;
    for (int32_t cell = 0; cell < LevelCells; ++cell) {
      if (new_objects[cell] != 0 && cells[0][cell] != TmxDrawnCell(new_back[cell], tilesets_.frames)) {
        hidden_backgrounds.Add(cell);
      }
    }
    const std::pair<const CellList*, const char*> warnings[] = {
        {&first_frame, "BACK0's frame 0 with low bits 0 would be word 0, the empty cell: given low bits 1 at "},
        {&background_objects,
         "object-sheet tiles in the background layer become objects (the objects layer is where they belong) at "},
        {&object_layer_tiles, "tiles of the tile files in the objects layer stand in for the cell's tile at "},
        {&stray_bits, "low bits on cells that hold no tile are left out at "},
        {&hidden_backgrounds,
         "the tile painted under an object is not stored: a cell holds the object alone, and the tile under it is "
         "copied from a neighbouring cell (which one depends on the object), so the level shows another tile under "
         "the object at "},
    };
    for (const auto& [list, text] : warnings) {
      // One warning for each kind, however many cells it concerns; the list names five and counts
      // the others.
      if (!list->empty()) out_.warnings.push_back(text + list->Text());
    }
  }

  const MapDocument& document_;
  TmxImport& out_;
  Tilesets tilesets_;
  // Each points into document_.layers and is null until FindLayers meets a layer of that name.
  const MapLayer* background_ = nullptr;
  const MapLayer* objects_ = nullptr;
  const MapLayer* low_bits_ = nullptr;
  const MapLayer* object_codes_ = nullptr;
  const MapLayer* word_points_ = nullptr;
  std::array<int32_t, LevelCells> recorded_{};
  std::optional<LevelGrid> stored_;
};

}  // namespace

// Depends on nothing but the facts of its cell, so each row of the rule can be tried alone.
// FactsOf has already compared the layers with the stored and recorded words.
RebuildCellWord RebuildCell(const RebuildCellFacts& facts) {
  RebuildCellWord out;
  if (facts.stored && facts.layers_show_stored) {
    out.word = *facts.stored;
    out.rule = RebuildRule::Kept;
    // A point whose word draws something other than the layers is ignored, so the visible tiles
    // outrank it.
    if (facts.point && *facts.point != *facts.stored && facts.point_shows_layers) {
      out.word = *facts.point;
      out.rule = RebuildRule::PointWord;
    }
    // If the point brought low bits of its own, they outrank the layer. With stored low bits 3 and
    // layer tile 9, a point with low bits 7 stays at 7, and one with 3 becomes 9.
    if (facts.low_bits_changed && IsTileWord(out.word) && LowBitsOf(out.word) == LowBitsOf(*facts.stored)) {
      // Slot and frame stay and only the low bits are replaced: 0x0103 with new low bits 9 gives
      // 0x0109. CellOf has refused low-bits tiles past the limit, so the value cannot spill into
      // the frame.
      out.word = static_cast<uint16_t>((out.word & ~TileWordLowBitsMask) | facts.low_bits);
      out.rule = RebuildRule::NewLowBits;
      // Happens when word 1 has its low-bits tile erased: the result would be 0, the empty cell,
      // so it goes back to 1 with a note.
      if (out.word == 0) {
        out.word = 1;
        out.notes |= FirstFrameLowBits;
      }
    }
  } else if (!facts.stored && facts.point && facts.point_shows_layers) {
    // Taken only when the map keeps no stored words. If it does and the layers differ from them,
    // the cell was painted over and its point is not consulted.
    out.word = *facts.point;
    out.rule = RebuildRule::PointWord;
  } else {
    // Painted. With the stored words, low bits that did not change were those of the word painted over.
    const bool new_bits = !facts.stored || facts.low_bits_changed;
    // Low bits left as they were belong to the old tile. If the stored word had 3 and the layer
    // still shows 3 under a newly painted tile, the new word gets 0.
    out.rule = new_bits ? RebuildRule::PaintedLowBits : RebuildRule::Painted;
    out.word = PaintedWord(facts, new_bits ? facts.low_bits : 0, out.notes);
  }
  // Tested on the final word and for each rule, so low bits beside a kept object code are noted as
  // well as those beside a painted one.
  if (facts.low_bits > 0 && !IsTileWord(out.word)) out.notes |= StrayLowBits;
  return out;
}

TmxImport RebuildLevel(const MapDocument& map) {
  TmxImport out;
  LevelBuilder(map, out).Run();
  // Whoever gets an error also gets an all-zero grid, never part of a level. Warnings gathered
  // before the error are kept.
  if (!out.error.empty()) out.words = {};
  return out;
}

}  // namespace fenx
