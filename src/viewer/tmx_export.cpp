// The Tiled map export: file names, tilesets and tile ids, the TMX document and the images.
#include "viewer/tmx_export.h"

#include <algorithm>
#include <cctype>

#include "export/png_write.h"
#include "platform/path.h"
#include "viewer/level_report.h"
#include "viewer/tile_sets.h"

namespace fenx {
namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0 when the bytes there are none.
size_t Utf8SequenceLength(const std::string& text, size_t i) {
  // The cast to an unsigned byte matters: where char is signed, bytes from 0x80 up would be
  // negative and miss the ranges below.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  size_t length = 0;
  uint32_t code = 0;
  if (lead < 0x80) return 1;
  // Leads 0xC0 and 0xC1 are left out because they could only begin overlong forms, so the two-byte
  // case needs no overlong test further down. A continuation byte without a lead, 0x80 to 0xBF,
  // falls through to the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // For E2 82 AC the lead leaves 0x2, the second byte makes it 0x82 and the third 0x20AC.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // These need the whole code, not just the lead: E0 80 80 decodes to 0, ED A0 80 to the surrogate
  // 0xD800, and F4 90 80 80 to 0x110000.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

// The text with every character that XML 1.0 cannot hold (control characters other than tab, and
// bytes that are no UTF-8) replaced by `replacement`.
std::string XmlSafe(const std::string& text, char replacement) {
  std::string safe;
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(text, i);
    const auto lead = static_cast<uint8_t>(text[i]);
    // A refused byte costs one position, so the scan picks up again at the very next byte: E2 82
    // followed by "a" gives two replacements and then the "a". Line feeds and carriage returns are
    // replaced as well, which keeps the result on one line.
    if (length == 0 || (length == 1 && ((lead < 0x20 && lead != '\t') || lead == 0x7F))) {
      safe += replacement;
      ++i;
    } else {
      safe.append(text, i, length);
      i += length;
    }
  }
  return safe;
}

// An attribute value, quoted with double quotes.
std::string XmlAttribute(const std::string& text) {
  std::string out;
  // Escaping byte by byte leaves longer UTF-8 sequences whole, since their bytes are all 0x80 or
  // above and match none of the cases.
  for (char c : XmlSafe(text, '?')) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // An XML parser turns a literal tab in an attribute into a space; the character reference
      // keeps it a tab.
      case '\t': out += "&#9;"; break;
      default: out += c; break;
    }
  }
  return out;
}

bool EndsWithPng(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".png";
}

// An empty result marks a slot with nothing to export: it then gets no tile ids, no tileset
// element and no image file. A result with a value guarantees that the image and its pixels exist,
// which ExportTmx relies on when it dereferences them.
std::optional<TmxTileset> TilesetOf(const ImagePtr& image, std::string name, std::string file) {
  if (!image || !image->pixels || image->count <= 0 || image->cell_width != TileSize ||
      image->cell_height != TileSize) {
    return std::nullopt;
  }
  TmxTileset tileset;
  tileset.name = std::move(name);
  tileset.image = std::move(file);
  tileset.image_width = image->pixels->Width();
  tileset.image_height = image->pixels->Height();
  tileset.columns = image->cells_per_row;
  // This counts the whole grid of the picture, which may be more than the frames in use. A 256 by
  // 96 image with 16 cells per row has 16 * 6 = 96 tiles; a last strip lower than a tile is not
  // counted.
  tileset.tiles = tileset.columns * (tileset.image_height / TileSize);
  tileset.first = image->first;
  tileset.frames = image->count;
  return tileset;
}

// The name goes into the attribute unescaped, so it must contain no XML markup characters.
void AppendLayer(std::string& xml, int32_t id, const char* name, const LevelGrid& words, const TmxTilesets& tilesets) {
  xml += " <layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"" + std::to_string(LevelColumns) +
         "\" height=\"" + std::to_string(LevelRows) + "\">\n";
  xml += "  <data encoding=\"csv\">\n";
  for (int32_t row = 0; row < LevelRows; ++row) {
    for (int32_t column = 0; column < LevelColumns; ++column) {
      xml += std::to_string(TmxTileId(words[row * LevelColumns + column], tilesets));
      // The commas run on across line ends; only the layer's very last cell goes without one.
      if (column + 1 < LevelColumns || row + 1 < LevelRows) xml += ',';
    }
    xml += '\n';
  }
  xml += "</data>\n </layer>\n";
}

}  // namespace

std::string TmxFileStem(const std::string& file_name) {
  std::string stem = XmlSafe(PathFileName(file_name), '_');
  // The extension's dot is replaced too, so DEMO.FT1 and DEMO.FT2 give the distinct stems DEMO_FT1
  // and DEMO_FT2.
  std::replace(stem.begin(), stem.end(), '.', '_');
  return stem;
}

TmxTilesets MakeTmxTilesets(const std::string& level_file_name, const std::array<ImagePtr, TileSetCount>& tile_sets,
                            const ImagePtr& object_sheet, const std::string& sheet_file_name) {
  TmxTilesets tilesets;
  const std::string extension = PathExtension(level_file_name);
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    const std::string tile_file = TileFileName(slot, extension);
    tilesets[slot] = TilesetOf(tile_sets[slot], tile_file, TmxFileStem(tile_file) + ".png");
  }
  std::string sheet_image = XmlSafe(PathFileName(sheet_file_name), '_');
  // An ending already there in any letter case is kept as it is; "sheet.bmp" becomes
  // "sheet.bmp.png".
  if (!EndsWithPng(sheet_image)) sheet_image += ".png";
  tilesets[TmxObjectSheetIndex] = TilesetOf(object_sheet, "objects", sheet_image);

  // Ids start at 1 because 0 means an empty cell in TMX. Each set reserves its full grid of tiles
  // and an absent one reserves nothing: sets of 48 and 40 tiles start at 1 and 49, and the next at
  // 89.
  uint32_t next_gid = 1;
  for (std::optional<TmxTileset>& tileset : tilesets) {
    if (!tileset) continue;
    tileset->first_gid = next_gid;
    next_gid += static_cast<uint32_t>(tileset->tiles);
  }
  return tilesets;
}

uint32_t TmxTileId(uint16_t word, const TmxTilesets& tilesets) {
  const WordFrame frame = WordFrameOf(word);
  if (frame.source == WordFrame::Source::None) return 0;
  const int32_t index = frame.source == WordFrame::Source::ObjectSheet ? TmxObjectSheetIndex : frame.slot;
  const std::optional<TmxTileset>& tileset = tilesets[index];
  // Without the frame test, a word past the end of its set could yield an id from the next set's
  // range.
  if (!tileset || frame.frame >= tileset->frames) return 0;
  return tileset->first_gid + static_cast<uint32_t>(tileset->first + frame.frame);
}

std::string TmxDocument(const LevelGrid& background, const LevelGrid& objects, const TmxTilesets& tilesets) {
  // Counted ahead of the objects themselves because the map's opening tag must state the next free
  // object id: three objects take ids 1 to 3, and the tag says 4.
  int32_t object_cells = 0;
  for (uint16_t word : objects) object_cells += word != 0 ? 1 : 0;

  std::string xml;
  xml.reserve(160000);
  xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
         std::to_string(LevelColumns) + "\" height=\"" + std::to_string(LevelRows) + "\" tilewidth=\"" +
         std::to_string(TileSize) + "\" tileheight=\"" + std::to_string(TileSize) +
         "\" infinite=\"0\" backgroundcolor=\"" + TmxBackgroundColour + "\" nextlayerid=\"4\" nextobjectid=\"" +
         std::to_string(object_cells + 1) + "\">\n";
  for (const std::optional<TmxTileset>& tileset : tilesets) {
    if (!tileset) continue;
    xml += " <tileset firstgid=\"" + std::to_string(tileset->first_gid) + "\" name=\"" + XmlAttribute(tileset->name) +
           "\" tilewidth=\"" + std::to_string(TileSize) + "\" tileheight=\"" + std::to_string(TileSize) +
           "\" tilecount=\"" + std::to_string(tileset->tiles) + "\" columns=\"" + std::to_string(tileset->columns) +
           "\">\n";
    xml += "  <image source=\"" + XmlAttribute(tileset->image) + "\" width=\"" +
           std::to_string(tileset->image_width) + "\" height=\"" + std::to_string(tileset->image_height) + "\"/>\n";
    xml += " </tileset>\n";
  }
  // Tiled draws layers in document order, so the background has to come first to lie under the
  // objects.
  AppendLayer(xml, 1, TmxBackgroundLayer, background, tilesets);
  AppendLayer(xml, 2, TmxObjectLayer, objects, tilesets);

  // Hidden, so that the map looks as in the viewer; Tiled lists it to be shown at will.
  xml += std::string(" <objectgroup id=\"3\" name=\"") + TmxObjectCodesLayer + "\" visible=\"0\">\n";
  int32_t id = 0;
  for (int32_t cell = 0; cell < LevelCells; ++cell) {
    const uint16_t word = objects[cell];
    if (word == 0) continue;
    const CellPosition at = PositionOf(cell);
    // The point lies in the middle of its cell: column 3, row 2 gives x 56 and y 40.
    xml += "  <object id=\"" + std::to_string(++id) + "\" x=\"" + std::to_string(at.column * TileSize + TileSize / 2) +
           "\" y=\"" + std::to_string(at.row * TileSize + TileSize / 2) + "\">\n";
    xml += "   <properties>\n";
    xml += "    <property name=\"word\" type=\"int\" value=\"" + std::to_string(word) + "\"/>\n";
    xml += "    <property name=\"object\" type=\"int\" value=\"" + std::to_string(word & 0xFF) + "\"/>\n";
    xml += "   </properties>\n";
    xml += "   <point/>\n";
    xml += "  </object>\n";
  }
  xml += " </objectgroup>\n";
  xml += "</map>\n";
  return xml;
}

PixmapPtr ViewerAlphaCopy(const TPixmap& pixmap) {
  PixmapPtr copy = CreatePixmap(pixmap.Width(), pixmap.Height());
  if (!copy) return nullptr;
  for (int32_t y = 0; y < pixmap.Height(); ++y) {
    for (int32_t x = 0; x < pixmap.Width(); ++x) {
      const uint32_t argb = pixmap.ReadPixel(x, y);
      // Alpha becomes all or nothing: 128 and above turns opaque, 127 and below clear. The colour
      // bits stay even where the pixel ends up clear.
      const uint32_t alpha = (argb >> 24) >= 128 ? 0xFF000000u : 0u;
      copy->WritePixel(x, y, (argb & 0x00FFFFFFu) | alpha);
    }
  }
  return copy;
}

TmxExport ExportTmx(const std::string& level_file_name, const LevelGrid& words,
                    const std::array<ImagePtr, TileSetCount>& tile_sets, const ImagePtr& object_sheet,
                    const std::string& sheet_file_name) {
  TmxExport out;
  const TmxTilesets tilesets = MakeTmxTilesets(level_file_name, tile_sets, object_sheet, sheet_file_name);
  for (int32_t index = 0; index < TmxTilesetCount; ++index) {
    if (!tilesets[index]) continue;
    const ImagePtr& image = index == TmxObjectSheetIndex ? object_sheet : tile_sets[index];
    const PixmapPtr pixels = ViewerAlphaCopy(*image->pixels);
    std::string error;
    std::vector<uint8_t> png = pixels ? EncodePng(*pixels, PngColour::Auto, 6, &error) : std::vector<uint8_t>{};
    // An empty result stands for a failed copy as well as a failed encoding. The files gathered so
    // far are dropped, so a caller gets either the complete export or only an error.
    if (png.empty()) {
      out.files.clear();
      out.error = tilesets[index]->name + ": its image cannot be encoded as PNG" + (error.empty() ? "" : ": " + error);
      return out;
    }
    // The file takes the same name that the document writes as the image source, which is how the
    // map finds it.
    out.files.push_back({tilesets[index]->image, std::move(png)});
  }
  LevelGrid background{};
  LevelGrid objects{};
  SplitLevelLayers(words, background, objects);
  const std::string xml = TmxDocument(background, objects, tilesets);
  out.files.push_back({TmxFileStem(level_file_name) + ".tmx", std::vector<uint8_t>(xml.begin(), xml.end())});
  return out;
}

}  // namespace fenx
