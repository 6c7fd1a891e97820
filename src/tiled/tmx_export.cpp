// The Tiled map export: file names, tilesets and tile ids, the TMX document and the images.
#include "tiled/tmx_export.h"

#include <algorithm>
#include <cctype>

#include "export/png_write.h"
#include "platform/default_font.h"
#include "platform/path.h"
#include "level/layers.h"
#include "level/level_report.h"
#include "level/tile_files.h"
#include "platform/pixel_rule.h"

namespace fenx {
namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0 when the bytes there are none.
size_t Utf8SequenceLength(const std::string& text, size_t i) {
  // Bytes are read as unsigned because plain char may be signed, and a lead such as 0xE2 would
  // then compare as negative in the range tests below.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  size_t length = 0;
  uint32_t code = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII, so the
  // overlong test at the end needs to cover only lengths 3 and 4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
  } else {
    return 0;
  }
  // This must come before the loop, which reads up to text[i + length - 1]; a sequence cut off by
  // the end of the text counts as malformed.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82, then 0x20AC.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Shapes that pass the loop can still be invalid: E0 80 80 decodes to 0, which needs one byte,
  // and F4 90 80 80 decodes to 0x110000, past the last code point.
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
    // A malformed byte is replaced alone and the scan resumes at the next byte, so a broken
    // sequence does not swallow what follows: E2 82 41 gives two replacements and then "A". Below
    // 0x20 only the tab survives; line breaks are replaced too.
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
  // Going byte by byte is enough after XmlSafe: the bytes of multi-byte characters are all 0x80 or
  // above, match none of the ASCII cases and pass through unchanged.
  for (char c : XmlSafe(text, '?')) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // A literal tab in an attribute is normalised to a space by an XML parser; the character
      // reference keeps it a tab.
      case '\t': out += "&#9;"; break;
      default: out += c; break;
    }
  }
  return out;
}

bool EndsWithPng(const std::string& name) {
  // Without this test the subtraction below would wrap round for a short name and substr would
  // throw.
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
  // above 0x7F can be as plain char.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".png";
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  // Only A to Z are folded, independent of the locale; bytes of other characters must match
  // exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The sizes are compared first because this form of std::equal reads as many characters of b as
  // a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<TmxTileset> TilesetOf(const ImagePtr& image, std::string name, std::string file) {
  // This is the gate for every image-backed tileset: whatever passes has pixels, at least one
  // frame and cells of TileSize square. ExportTmx dereferences the images without further tests on
  // the strength of it.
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
  // The division drops a partial row at the bottom: 8 columns in an image 40 pixels high give 2
  // rows of 16 pixels and so 16 tiles.
  tileset.tiles = tileset.columns * (tileset.image_height / TileSize);
  tileset.first = image->first;
  tileset.frames = image->count;
  return tileset;
}

// A tile file's tileset: its frames `columns` across in an image of their own (TmxSlotPixmap).
std::optional<TmxTileset> SlotTilesetOf(const ImagePtr& image, std::string name, std::string file, int32_t columns) {
  std::optional<TmxTileset> tileset = TilesetOf(image, std::move(name), std::move(file));
  if (!tileset) return tileset;
  // From here on the fields describe the newly laid out image instead of the source picture, so
  // all that TilesetOf took from the source's geometry is overwritten. Frame f is cell f there,
  // hence a first of 0.
  tileset->first = 0;
  // The order matters, as each value is derived from the one before: 20 frames in 8 columns and 3
  // rows make 24 tiles and an image of 128 by 48 pixels. TmxSlotPixmap lays out the pixels from
  // the same frames and columns.
  tileset->columns = SheetColumnsFor(tileset->frames, columns);
  tileset->tiles = tileset->columns * SheetRowsFor(tileset->frames, tileset->columns);
  tileset->image_width = tileset->columns * TileSize;
  tileset->image_height = tileset->tiles / tileset->columns * TileSize;
  return tileset;
}

std::string Number(int64_t value) { return std::to_string(value); }

// A tile layer of 128 by 90 ids in the map's encoding, laid out as Tiled lays out its own.
// A hidden layer is locked as well.
void AppendLayer(std::string& xml, int32_t id, const char* name, const std::vector<uint32_t>& ids, bool visible,
                 TmxEncoding encoding) {
  // The name goes in without escaping, so it must be a constant free of XML's special characters.
  // The ids are expected row by row, one for each of the level's cells; their count is not checked
  // here.
  xml += " <layer id=\"" + Number(id) + "\" name=\"" + name + "\" width=\"" + Number(LevelColumns) +
         "\" height=\"" + Number(LevelRows) + "\"" + (visible ? "" : " visible=\"0\" locked=\"1\"") + ">\n";
  xml += std::string("  <data encoding=\"") + TmxDataEncoding(encoding) + "\"";
  // An empty compression name means none, and the attribute is then left out altogether.
  if (*TmxDataCompression(encoding)) xml += std::string(" compression=\"") + TmxDataCompression(encoding) + "\"";
  xml += ">\n";
  if (encoding == TmxEncoding::Csv) {
    for (int32_t row = 0; row < LevelRows; ++row) {
      for (int32_t column = 0; column < LevelColumns; ++column) {
        xml += Number(ids[row * LevelColumns + column]);
        // The comma follows every id but the very last, including the last one of each earlier
        // row: 11520 ids are parted by 11519 commas.
        if (column + 1 < LevelColumns || row + 1 < LevelRows) xml += ',';
      }
      xml += '\n';
    }
  } else {
    // The indentation and line breaks around the base64 do no harm when read back, since
    // DecodeBase64 skips whitespace.
    xml += "   " + EncodeTileIds(ids, encoding) + "\n  ";
  }
  xml += "</data>\n </layer>\n";
}

// A point at a cell's centre with integer properties, in a hidden point layer.
void AppendPoint(std::string& xml, int32_t id, int32_t cell, const std::string& name,
                 std::initializer_list<std::pair<const char*, int32_t>> properties) {
  const CellPosition at = PositionOf(cell);
  // Half a tile is added to reach the centre: column 2, row 1 gives x = 40 and y = 24. The name is
  // not escaped, which suits the callers' empty string and Hex text; an empty name leaves the
  // attribute out.
  xml += "  <object id=\"" + Number(id) + "\"" + (name.empty() ? "" : " name=\"" + name + "\"") + " x=\"" +
         Number(at.column * TileSize + TileSize / 2) + "\" y=\"" + Number(at.row * TileSize + TileSize / 2) + "\">\n";
  xml += "   <properties>\n";
  for (const auto& [property, value] : properties) {
    xml += std::string("    <property name=\"") + property + "\" type=\"int\" value=\"" + Number(value) + "\"/>\n";
  }
  xml += "   </properties>\n";
  xml += "   <point/>\n";
  xml += "  </object>\n";
}

std::string Hex(uint16_t word) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "0x";
  // Digits are taken from the highest four bits down, with leading zeros kept, so the text always
  // has the same length: 0x2F gives "0x002F".
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(word >> shift) & 15];
  return text;
}

}  // namespace

std::string TmxFileStem(const std::string& file_name) {
  // The folder is dropped first. The replacement is an underscore and not the question mark of
  // XmlAttribute, because the result names a file and Windows forbids "?" there.
  std::string stem = XmlSafe(PathFileName(file_name), '_');
  std::replace(stem.begin(), stem.end(), '.', '_');
  return stem;
}

TmxTilesets MakeTmxTilesets(const std::string& level_file_name, const std::array<ImagePtr, TileSetCount>& tile_sets,
                            const ImagePtr& object_sheet, const std::string& sheet_file_name, int32_t columns) {
  TmxTilesets tilesets;
  const std::string extension = PathExtension(level_file_name);
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    const std::string tile_file = TileFileName(slot, extension);
    // The tileset keeps the tile file's own name with its dot, while the image takes the stem:
    // "BACK0.FT1" is drawn from "BACK0_FT1.png".
    tilesets[slot] = SlotTilesetOf(tile_sets[slot], tile_file, TmxFileStem(tile_file) + ".png", columns);
  }
  // The sheet's image keeps the sheet's name unless another image of the map has it, in any letter
  // case (a case-blind file system, where Tiled may open the map, would take them for one): then it
  // is "objects-NAME", which no other image's name begins with.
  std::string sheet_image = XmlSafe(PathFileName(sheet_file_name), '_');
  // The exported bytes are PNG whatever the sheet was loaded from, so another extension is kept
  // and extended: "objects.bmp" becomes "objects.bmp.png".
  if (!EndsWithPng(sheet_image)) sheet_image += ".png";
  bool taken = SameIgnoringAsciiCase(sheet_image, TmxLowBitsImage) || SameIgnoringAsciiCase(sheet_image, TmxClearColourImage);
  // This has to run after the slots are filled. A slot without a tileset writes no image, so its
  // name does not count as taken.
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    taken = taken || (tilesets[slot] && SameIgnoringAsciiCase(sheet_image, tilesets[slot]->image));
  }
  if (taken) sheet_image = "objects-" + sheet_image;
  // The sheet is exported in its own layout, so TilesetOf's geometry stands, including a first
  // cell that may not be 0.
  tilesets[TmxObjectSheetIndex] = TilesetOf(object_sheet, TmxObjectSheetTileset, sheet_image);

  // The low bits get their tileset unconditionally, whatever images are missing; TmxDocument
  // relies on this and dereferences the entry without a test.
  TmxTileset& low_bits = tilesets[TmxLowBitsIndex].emplace();
  low_bits.name = TmxLowBitsTileset;
  low_bits.image = TmxLowBitsImage;
  low_bits.image_width = TmxLowBitsColumns * TileSize;
  low_bits.image_height = TmxLowBitsTiles / TmxLowBitsColumns * TileSize;
  low_bits.columns = TmxLowBitsColumns;
  low_bits.tiles = low_bits.frames = TmxLowBitsTiles;

  // Ids start at 1 because 0 means an empty cell in TMX. Each tileset takes up as many ids as it
  // has tiles, not frames, since Tiled numbers the padding cells as well: after 20 frames padded
  // to 24 tiles from id 1, the next tileset starts at 25.
  uint32_t next_gid = 1;
  for (std::optional<TmxTileset>& tileset : tilesets) {
    if (!tileset) continue;
    tileset->first_gid = next_gid;
    next_gid += static_cast<uint32_t>(tileset->tiles);
  }
  return tilesets;
}

TmxFrames TmxFramesOf(const TmxTilesets& tilesets) {
  TmxFrames frames{};
  for (int32_t index = 0; index < TmxTilesetCount; ++index) frames[index] = tilesets[index] ? tilesets[index]->frames : 0;
  return frames;
}

uint32_t TmxTileId(uint16_t word, const TmxTilesets& tilesets) {
  // The frame counts let TmxDrawnCell answer with a negative tileset when nothing is drawn. The
  // dereference below depends on it never choosing a tileset whose count is 0, as that entry may
  // be empty.
  const TmxCell cell = TmxDrawnCell(word, TmxFramesOf(tilesets));
  if (cell.tileset < 0) return 0;
  const TmxTileset& tileset = *tilesets[cell.tileset];
  // With a first gid of 25 and a first cell of 1, frame 3 becomes id 29.
  return tileset.first_gid + static_cast<uint32_t>(tileset.first + cell.tile);
}

std::string TmxDocument(const LevelGrid& words, const TmxTilesets& tilesets, TmxEncoding encoding) {
  LevelGrid background{};
  LevelGrid objects{};
  SplitLevelLayers(words, background, objects);
  const TmxFrames frames = TmxFramesOf(tilesets);
  // The vectors start as zeros, so a cell that gets no id below stays empty.
  std::vector<uint32_t> back_ids(LevelCells), object_ids(LevelCells), low_ids(LevelCells);
  int32_t points = 0;
  for (int32_t cell = 0; cell < LevelCells; ++cell) {
    back_ids[cell] = TmxTileId(background[cell], tilesets);
    object_ids[cell] = TmxTileId(objects[cell], tilesets);
    // The bits come from the original word, not from the split layers. Tile n of this tileset
    // shows the number n, so the bits are added directly: 5 on a first gid of 100 gives 105. Zero
    // is left empty instead of showing a "0" in the cell.
    if (const int32_t bits = LowBitsOf(words[cell]); bits != 0) low_ids[cell] = tilesets[TmxLowBitsIndex]->first_gid + bits;
    points += objects[cell] != 0 || TmxWordNeedsPoint(words[cell], frames) ? 1 : 0;
  }

  std::string xml;
  xml.reserve(320000);
  xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The next layer id is one above the highest used below, 6 for the clear colour; a further layer
  // needs a new id and a higher number here.
  xml += "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
         Number(LevelColumns) + "\" height=\"" + Number(LevelRows) + "\" tilewidth=\"" + Number(TileSize) +
         "\" tileheight=\"" + Number(TileSize) + "\" infinite=\"0\" nextlayerid=\"7\" nextobjectid=\"" +
         Number(points + 1) + "\">\n";
  // The words as stored: what the reader compares the layers with to find the edited cells.
  const std::vector<uint8_t> stored = LevelBytesFromWords(words);
  // The stored words are packed with zlib in every map, independent of the encoding chosen for the
  // layers. Base64 has no characters that need escaping in an attribute.
  const std::vector<uint8_t> packed = CompressBytes(Compression::Zlib, stored.data(), stored.size());
  xml += " <properties>\n";
  xml += std::string("  <property name=\"") + TmxLevelWordsProperty + "\" value=\"" +
         EncodeBase64(packed.data(), packed.size()) + "\"/>\n";
  xml += " </properties>\n";
  for (const std::optional<TmxTileset>& tileset : tilesets) {
    if (!tileset) continue;
    xml += " <tileset firstgid=\"" + Number(tileset->first_gid) + "\" name=\"" + XmlAttribute(tileset->name) +
           "\" tilewidth=\"" + Number(TileSize) + "\" tileheight=\"" + Number(TileSize) + "\" tilecount=\"" +
           Number(tileset->tiles) + "\" columns=\"" + Number(tileset->columns) + "\">\n";
    // The frame count is written only where it differs from the tile count, as with 20 frames in
    // 24 tiles; without the property the two are equal.
    if (tileset->frames != tileset->tiles) {
      xml += "  <properties>\n";
      xml += std::string("   <property name=\"") + TmxFramesProperty + "\" type=\"int\" value=\"" +
             Number(tileset->frames) + "\"/>\n";
      xml += "  </properties>\n";
    }
    xml += "  <image source=\"" + XmlAttribute(tileset->image) + "\" width=\"" + Number(tileset->image_width) +
           "\" height=\"" + Number(tileset->image_height) + "\"/>\n";
    xml += " </tileset>\n";
  }
  // Under the tiles, the clear colour the viewer draws where they leave a pixel undrawn; locked, so
  // that a click in the map never moves it.
  xml += std::string(" <imagelayer id=\"6\" name=\"") + TmxClearColourLayer + "\" locked=\"1\">\n";
  xml += std::string("  <image source=\"") + TmxClearColourImage + "\" width=\"" + Number(LevelColumns * TileSize) +
         "\" height=\"" + Number(LevelRows * TileSize) + "\"/>\n";
  xml += " </imagelayer>\n";
  // Tiled draws layers in document order, not by id, so the background must be written before the
  // objects that lie over it.
  AppendLayer(xml, 1, TmxBackgroundLayer, back_ids, true, encoding);
  AppendLayer(xml, 2, TmxObjectLayer, object_ids, true, encoding);
  // Hidden, so that the map looks as in the viewer; Tiled lists them to be shown at will.
  AppendLayer(xml, 4, TmxLowBitsLayer, low_ids, false, encoding);

  // One counter runs through both point layers, because object ids must be unique in the whole
  // map. It is raised before use, so the first id is 1.
  int32_t id = 0;
  xml += std::string(" <objectgroup id=\"3\" name=\"") + TmxObjectCodesLayer + "\" visible=\"0\" locked=\"1\">\n";
  for (int32_t cell = 0; cell < LevelCells; ++cell) {
    const uint16_t word = objects[cell];
    if (word != 0) AppendPoint(xml, ++id, cell, "", {{TmxWordProperty, word}, {TmxObjectProperty, ObjectNumberOf(word)}});
  }
  xml += " </objectgroup>\n";
  xml += std::string(" <objectgroup id=\"5\" name=\"") + TmxWordsLayer + "\" visible=\"0\" locked=\"1\">\n";
  for (int32_t cell = 0; cell < LevelCells; ++cell) {
    // The whole word is taken here, before any split into layers, and its hexadecimal form becomes
    // the point's name so that it can be read in Tiled.
    const uint16_t word = words[cell];
    if (TmxWordNeedsPoint(word, frames)) AppendPoint(xml, ++id, cell, Hex(word), {{TmxWordProperty, word}});
  }
  xml += " </objectgroup>\n";
  xml += "</map>\n";
  return xml;
}

PixmapPtr LowBitsPixmap() {
  PixmapPtr pixmap = CreatePixmap(TmxLowBitsColumns * TileSize, TmxLowBitsTiles / TmxLowBitsColumns * TileSize);
  if (!pixmap) return nullptr;
  // The cells start fully transparent, because the drawing below writes only the pixels of digits
  // and shadows.
  for (int32_t y = 0; y < pixmap->Height(); ++y) {
    for (int32_t x = 0; x < pixmap->Width(); ++x) pixmap->WritePixel(x, y, 0);
  }
  const auto glyph_pixel = [](char c, int32_t x, int32_t y) {
    // Positions outside the glyph count as blank, so the loops below may ask for any offset, even
    // a negative one, without reading beyond the font's rows.
    if (x < 0 || x >= kDefaultFontWidth || y < 0 || y >= kDefaultFontHeight) return false;
    // The leftmost pixel of a row is its highest bit: x = 0 tests bit 7.
    return ((kDefaultFontRows[c - kDefaultFontFirstCode][y] >> (7 - x)) & 1) != 0;
  };
  for (int32_t n = 0; n < TmxLowBitsTiles; ++n) {
    const std::string text = Number(n);
    // The number is centred by its width: with glyphs 8 pixels wide, one digit starts 4 pixels
    // into the cell and two digits fill it.
    const int32_t left = (n % TmxLowBitsColumns) * TileSize + (TileSize - kDefaultFontWidth * static_cast<int32_t>(text.size())) / 2;
    const int32_t top = (n / TmxLowBitsColumns) * TileSize;
    for (int32_t y = 0; y < TileSize; ++y) {
      for (int32_t x = 0; x < TileSize; ++x) {
        const int32_t gx = (n % TmxLowBitsColumns) * TileSize + x - left;
        bool ink = false, shadow = false;
        // Every digit is tested for every pixel, since the shadow of one digit can fall within the
        // box of the next.
        for (size_t k = 0; k < text.size(); ++k) {
          const int32_t kx = gx - static_cast<int32_t>(k) * kDefaultFontWidth;
          ink = ink || glyph_pixel(text[k], kx, y);
          // Looking one pixel up and to the left puts the shadow one pixel down and to the right:
          // ink at (3, 2) darkens (4, 3).
          shadow = shadow || glyph_pixel(text[k], kx - 1, y - 1);
        }
        // Ink wins where it meets a shadow. As the loops stay within the cell, a shadow reaching
        // past its edge is cut off and cannot mark the neighbouring tile.
        if (ink || shadow) {
          pixmap->WritePixel((n % TmxLowBitsColumns) * TileSize + x, top + y, ink ? 0xFFFFFFFFu : 0xFF000000u);
        }
      }
    }
  }
  return pixmap;
}

PixmapPtr ViewerAlphaCopy(const TPixmap& pixmap) {
  PixmapPtr copy = CreatePixmap(pixmap.Width(), pixmap.Height());
  if (!copy) return nullptr;
  for (int32_t y = 0; y < pixmap.Height(); ++y) {
    for (int32_t x = 0; x < pixmap.Width(); ++x) {
      const uint32_t argb = pixmap.ReadPixel(x, y);
      // The viewer's own rule decides, so the export cannot drift from it. With the limit at 128,
      // 0x80123456 becomes 0xFF123456 and 0x7F123456 becomes 0x00123456.
      const uint32_t alpha = TexelDrawn(static_cast<uint8_t>(argb >> 24)) ? 0xFF000000u : 0u;
      copy->WritePixel(x, y, (argb & 0x00FFFFFFu) | alpha);
    }
  }
  return copy;
}

// The tileset must be the one made for this same image: its frames and columns set the size of the
// result, which has to match the width and height the document states.
PixmapPtr TmxSlotPixmap(const TImage& image, const TmxTileset& tileset) {
  if (!image.pixels) return nullptr;
  // The frames first: of a large strip, only they are copied again.
  const PixmapPtr sheet = LayOutCells(*image.pixels, TileSize, TileSize, image.cells_per_row, tileset.frames,
                                      tileset.columns);
  // A failed layout is passed on as null, which ExportTmx turns into an error.
  return sheet ? ViewerAlphaCopy(*sheet) : nullptr;
}

PixmapPtr ClearColourPixmap() {
  // The pixmap may start uninitialised because the loops write every pixel of it.
  PixmapPtr pixmap = CreateUninitialisedPixmap(LevelColumns * TileSize, LevelRows * TileSize);
  if (!pixmap) return nullptr;
  for (int32_t y = 0; y < pixmap->Height(); ++y) {
    for (int32_t x = 0; x < pixmap->Width(); ++x) pixmap->WritePixel(x, y, TmxClearColour);
  }
  return pixmap;
}

TmxExport ExportTmx(const std::string& level_file_name, const LevelGrid& words,
                    const std::array<ImagePtr, TileSetCount>& tile_sets, const ImagePtr& object_sheet,
                    const std::string& sheet_file_name, TmxEncoding encoding, int32_t columns) {
  TmxExport out;
  // The images and the document are made from this one set of tilesets, so file names, sizes and
  // ids agree between them.
  const TmxTilesets tilesets = MakeTmxTilesets(level_file_name, tile_sets, object_sheet, sheet_file_name, columns);
  // Each image as PNG, or false with the error set.
  const auto add_image = [&](const std::string& what, const std::string& file, const PixmapPtr& pixels) {
    std::string error;
    // A null pixmap is treated like a failed encoding: both leave the bytes empty, but only the
    // encoder can add a reason to the message.
    std::vector<uint8_t> png = pixels ? EncodePng(*pixels, PngColour::Auto, 6, &error) : std::vector<uint8_t>{};
    if (png.empty()) {
      // Images already made are dropped, so a failed export holds an error and no files.
      out.files.clear();
      out.error = what + ": its image cannot be encoded as PNG" + (error.empty() ? "" : ": " + error);
      return false;
    }
    out.files.push_back({file, std::move(png)});
    return true;
  };
  for (int32_t index = 0; index < TmxTilesetCount; ++index) {
    if (!tilesets[index]) continue;
    PixmapPtr pixels;
    if (index == TmxLowBitsIndex) {
      pixels = LowBitsPixmap();
    } else if (index == TmxObjectSheetIndex) {
      // The sheet and, below, the slot images can be dereferenced here because an entry exists
      // only for an image that passed TilesetOf.
      pixels = ViewerAlphaCopy(*object_sheet->pixels);
    } else {
      pixels = TmxSlotPixmap(*tile_sets[index], *tilesets[index]);
    }
    if (!add_image(tilesets[index]->name, tilesets[index]->image, pixels)) return out;
  }
  if (!add_image(std::string("layer ") + TmxClearColourLayer, TmxClearColourImage, ClearColourPixmap())) return out;
  // The document is built only once every image has been encoded, and goes last in the list.
  const std::string xml = TmxDocument(words, tilesets, encoding);
  out.files.push_back({TmxFileStem(level_file_name) + ".tmx", std::vector<uint8_t>(xml.begin(), xml.end())});
  return out;
}

}  // namespace fenx
