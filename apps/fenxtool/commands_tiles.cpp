// fenxtool tiles and encode-tiles: a planar tile file to a PNG sheet of its tiles in columns, and
// back. The sheet records its tile height, mask choice, columns and tile count in PNG text entries,
// so that encode-tiles gives back the same file without repeating the options.
#include <algorithm>
#include <bit>
#include <functional>
#include <utility>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "export/tile_sheet.h"
#include "level_output.h"
#include "level/level_file.h"
#include "planar/planar_encoder.h"
#include "planar/planar_tiles.h"
#include "platform/png.h"
#include "platform/pixel_rule.h"
#include "platform/png_text.h"
#include "platform/printable_text.h"

namespace fenx::tool {
namespace {

// The text entries of a sheet that tiles writes. A PNG from before sheets had columns records no
// columns or tile count: it is a strip, one tile under another.
inline constexpr const char* kTileHeightKey = "fenx:tile-height";  // "16": pixel rows per tile
inline constexpr const char* kMaskedKey = "fenx:masked";           // "yes" or "no"
inline constexpr const char* kColumnsKey = "fenx:columns";         // "8": tiles across
inline constexpr const char* kTileCountKey = "fenx:tile-count";    // "34": the tiles, row by row

// How many of the pixels of a colour the palette lacks a message lists.
inline constexpr size_t kListedPixels = 4;

std::string Pixels(int64_t n) { return std::to_string(n) + (n == 1 ? " pixel" : " pixels"); }

struct TilesOptions {
  std::string input;
  std::string output;
  bool masked = false;
  int64_t count = 0;  // 0: the header's value
  int64_t width = 0;
  int64_t height = 0;
  int64_t columns = DefaultSheetColumns;
};

// The pixels whose mask bit is 0 among the first data_bytes bytes after the header (every fifth byte,
// from the first, is a group's mask): a strip decoded opaque shows them opaque, so the file made
// from it again gives them mask bit 1.
int64_t MaskedOutPixels(TStream& stream, int64_t data_bytes) {
  if (data_bytes <= 0 || stream.Seek(3) != 3) return 0;
  int64_t pixels = 0;
  uint8_t chunk[40960];
  for (int64_t offset = 0; offset < data_bytes;) {
    const auto want = static_cast<int32_t>(std::min<int64_t>(sizeof chunk, data_bytes - offset));
    const int32_t got = stream.Read(chunk, want);
    if (got <= 0) break;
    for (int32_t i = static_cast<int32_t>((5 - offset % 5) % 5); i < got; i += 5) pixels += 8 - std::popcount(chunk[i]);
    offset += got;
  }
  return pixels;
}

void RunTiles(const TilesOptions& o) {
  const std::string name = InputName(o.input);
  // In range: the command line checked them.
  auto count = static_cast<uint8_t>(o.count);
  auto width = static_cast<uint8_t>(o.width);
  auto height = static_cast<uint8_t>(o.height);
  StreamPtr stream = OpenInput(o.input);
  const int64_t present = stream->Size();
  const PixmapPtr strip = LoadPlanarTiles(stream, count, width, height, !o.masked);
  const int32_t columns = SheetColumnsFor(count, static_cast<int32_t>(o.columns));
  // A strip without pixels is refused by WritePicture as it stands.
  const PixmapPtr sheet = strip && count > 0 && width > 0 && height > 0
                              ? LayOutCells(*strip, width * 8, height, 1, count, columns)
                              : strip;
  const std::vector<PngText> record = {{kTileHeightKey, std::to_string(height)},
                                       {kMaskedKey, o.masked ? "yes" : "no"},
                                       {kColumnsKey, std::to_string(columns)},
                                       {kTileCountKey, std::to_string(count)}};
  WritePicture(sheet, name, strip ? "the sheet of its tiles is too large" : "the tiles cannot be read", o.output,
               record);
  const int64_t needed = PlanarTileFileSize(count, width, height);
  WarnShortTileFile(name, present, needed);
  if (o.masked) return;
  if (const int64_t hidden = MaskedOutPixels(*stream, std::min(present, needed) - 3); hidden > 0) {
    Note(name, Pixels(hidden) + " with mask bit 0 " + (hidden == 1 ? "is" : "are") +
                   " drawn opaque, and encode-tiles would give them mask bit 1 (--masked keeps the mask)");
  }
}

struct EncodeTilesOptions {
  std::string input;
  std::string output;
  bool masked = false;
  bool nearest = false;
  bool force = false;
  int64_t tileHeight = 0;
  int64_t columns = 1;
  CLI::Option* maskedOption = nullptr;
  CLI::Option* tileHeightOption = nullptr;
  CLI::Option* columnsOption = nullptr;
};

std::optional<std::string> RecordedText(const std::vector<PngText>& entries, const std::string& keyword) {
  for (const PngText& entry : entries) {
    if (entry.keyword == keyword) return entry.text;
  }
  return std::nullopt;
}

// A recorded number from 1 to `most`, or nothing (with a warning when the entry is there but holds
// none).
std::optional<int32_t> RecordedNumber(const std::vector<PngText>& record, const std::string& keyword, int64_t most,
                                      const std::string& name, const char* what) {
  const std::optional<std::string> text = RecordedText(record, keyword);
  if (!text) return std::nullopt;
  const std::optional<int64_t> value = ParseNumber(*text);
  if (value && *value >= 1 && *value <= most) return static_cast<int32_t>(*value);
  Warn(name, std::string("the recorded ") + what + " " + QuotedText(*text) + " is not 1 to " + std::to_string(most) +
                 "; it is not used");
  return std::nullopt;
}

// How the picture holds its tiles: `columns` across, `tile_height` rows each (0: the whole picture is
// one tile), `count` of them row by row (-1: every cell but a run of "no tile" cells at the end).
struct SheetLayout {
  int32_t columns = 1;
  int32_t tile_height = 0;
  int32_t count = -1;
};

// The options, else what the picture records, else (for a picture whose width and height are
// multiples of 16, as an editor saves a sheet after dropping the record) tiles of 16 by 16 row by
// row with a note, else the whole picture as one tile. A picture that records a tile height but no
// columns is a strip from before sheets had columns.
SheetLayout ChooseLayout(const EncodeTilesOptions& o, const std::string& name, const std::vector<PngText>& record,
                         const TPixmap& picture) {
  SheetLayout layout;
  const bool height_given = o.tileHeightOption->count() > 0, columns_given = o.columnsOption->count() > 0;
  const std::optional<int32_t> recorded_height = RecordedNumber(record, kTileHeightKey, 255, name, "tile height");
  const std::optional<int32_t> recorded_columns = RecordedNumber(record, kColumnsKey, INT32_MAX, name, "columns");
  const bool cells_of_16 = picture.Width() % TileSize == 0 && picture.Height() % TileSize == 0;
  if (height_given || recorded_height) {
    layout.tile_height = height_given ? static_cast<int32_t>(o.tileHeight) : *recorded_height;
    layout.columns = columns_given ? static_cast<int32_t>(o.columns) : recorded_columns.value_or(1);
  } else if (columns_given) {
    if (!cells_of_16) {
      throw ToolError(name, "--columns needs a tile height: the picture records none and its height " +
                                std::to_string(picture.Height()) + " is no multiple of 16 (--tile-height to choose)");
    }
    layout.tile_height = TileSize;
    layout.columns = static_cast<int32_t>(o.columns);
  } else if (cells_of_16) {
    layout.tile_height = TileSize;
    layout.columns = picture.Width() / TileSize;
    Note(name, "no tile layout recorded in the picture: read as tiles of 16 by 16 pixels, " +
                   std::to_string(layout.columns) + " across, row by row (--columns and --tile-height to choose)");
  } else {
    return layout;  // one tile
  }
  // A strip's width is the encoder's to check.
  if (layout.columns > 1 && (picture.Width() % layout.columns != 0 || picture.Width() / layout.columns % 8 != 0)) {
    throw ToolError(name, "the picture is " + std::to_string(picture.Width()) + " pixels wide: " +
                              std::to_string(layout.columns) + " columns of tiles need a width that is a multiple of " +
                              std::to_string(8 * layout.columns) + " (--columns to choose)");
  }
  if (picture.Height() % layout.tile_height != 0) {
    throw ToolError(name, "the picture's height " + std::to_string(picture.Height()) + " is not a multiple of the tile "
                              "height " + std::to_string(layout.tile_height) + " (--tile-height to choose)");
  }
  if (!height_given && !columns_given) {
    const int64_t cells = int64_t{layout.columns} * (picture.Height() / layout.tile_height);
    layout.count = RecordedNumber(record, kTileCountKey, cells, name, "tile count").value_or(-1);
  }
  return layout;
}

// The tiles of a sheet one under another, as the encoder takes them, and how many there are.
struct SheetStrip {
  PixmapPtr strip;
  int32_t count = 0;
};

SheetStrip StripOfSheet(const std::string& name, const TPixmap& picture, const SheetLayout& layout) {
  const int32_t tile_width = picture.Width() / layout.columns;
  const int32_t rows = picture.Height() / layout.tile_height;
  const int32_t cells = layout.columns * rows;
  const auto cell_is_no_tile = [&](int32_t k) {
    return ShowsNoTile(picture, k % layout.columns * tile_width, k / layout.columns * layout.tile_height, tile_width,
                       layout.tile_height);
  };
  int32_t count = layout.count;
  if (count < 0) {
    // The "no tile" cells at the end are the sheet's filling, not tiles.
    count = cells;
    while (count > 0 && cell_is_no_tile(count - 1)) --count;
    if (count < cells) {
      Note(name, "the last " + std::to_string(cells - count) + (cells - count == 1 ? " cell shows" : " cells show") +
                     " the \"no tile\" pattern: left out");
    }
  } else {
    int32_t drawn = 0;
    for (int32_t k = count; k < cells; ++k) drawn += cell_is_no_tile(k) ? 0 : 1;
    if (drawn > 0) {
      Warn(name, std::to_string(drawn) + (drawn == 1 ? " cell" : " cells") + " past the " + std::to_string(count) +
                     " tiles the picture records " + (drawn == 1 ? "is" : "are") +
                     " drawn on; left out (a tile file holds the tiles the picture records)");
    }
  }
  if (count == 0) throw ToolError(name, "holds no tile: every cell shows the \"no tile\" pattern");
  if (count > 255) {
    throw ToolError(name, "holds " + std::to_string(count) + " tiles; a tile file holds at most 255");
  }
  PixmapPtr strip = LayOutCells(picture, tile_width, layout.tile_height, layout.columns, count, 1);
  if (!strip) throw ToolError(name, "its tiles cannot be laid out one under another: out of memory");
  return {strip, count};
}

// --masked or --no-masked, else the choice recorded in the picture, else no mask.
bool ChooseMasked(const EncodeTilesOptions& o, const std::vector<PngText>& record) {
  if (o.maskedOption->count() > 0) return o.masked;
  return RecordedText(record, kMaskedKey) == "yes";
}

int64_t TransparentPixels(const TPixmap& picture) {
  int64_t count = 0;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) count += !TexelDrawn(static_cast<uint8_t>(picture.ReadPixel(x, y) >> 24));
  }
  return count;
}

// Refuses a picture with colours the palette lacks, naming how many pixels and the first few, where
// they are in the picture (`place` turns a strip's position into the picture's).
void RefuseOffPalette(const std::string& name, const TPixmap& strip,
                      const std::function<std::pair<int32_t, int32_t>(int32_t, int32_t)>& place) {
  const OffPalettePixels off = FindOffPalettePixels(strip, kListedPixels);
  if (off.count == 0) return;
  std::string listed;
  for (const OffPalettePixel& pixel : off.first) {
    const auto [x, y] = place(pixel.x, pixel.y);
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d) #%06X", x, y, static_cast<unsigned>(pixel.argb & 0xFFFFFF));
    listed += (listed.empty() ? "" : ", ") + std::string(text);
  }
  if (off.count > static_cast<int64_t>(off.first.size())) {
    listed += " and " + std::to_string(off.count - static_cast<int64_t>(off.first.size())) + " more";
  }
  throw ToolError(name, Pixels(off.count) + (off.count == 1 ? " has a colour" : " have colours") +
                            " not in the palette: " + listed + " (--nearest maps them to the nearest palette colour)");
}

void RunEncodeTiles(const EncodeTilesOptions& o) {
  const std::string name = InputName(o.input);
  RefuseTileFileOverLevel(o.output, o.force);
  const std::vector<uint8_t> png = ReadInputBytes(o.input);
  std::string error;
  const PixmapPtr picture = DecodePng(png.data(), png.size(), &error);
  if (!picture) throw ToolError(name, "is not a readable PNG: " + error);
  const std::vector<PngText> record = ReadPngText(png.data(), png.size());
  const SheetLayout layout = ChooseLayout(o, name, record, *picture);
  const bool masked = ChooseMasked(o, record);

  int64_t changed = 0;
  if (o.nearest) changed = MapToNearestEgaColours(*picture);
  // A sheet becomes the strip the encoder takes; a single tile is taken as it is.
  const PixmapPtr strip = layout.tile_height > 0 ? StripOfSheet(name, *picture, layout).strip : picture;
  const int32_t tile_width = picture->Width() / layout.columns;
  const auto place = [&](int32_t x, int32_t y) -> std::pair<int32_t, int32_t> {
    if (strip == picture) return {x, y};
    const int32_t tile = y / layout.tile_height;
    return {tile % layout.columns * tile_width + x, tile / layout.columns * layout.tile_height + y % layout.tile_height};
  };
  const PlanarTilesEncoding encoded = EncodePlanarTiles(*strip, masked, layout.tile_height);
  if (encoded.bad_x >= 0) RefuseOffPalette(name, *strip, place);  // the encoder names only the first
  if (!encoded.error.empty()) throw ToolError(name, encoded.error);
  if (changed > 0) Note(name, "--nearest gave " + Pixels(changed) + " the nearest palette colour");
  if (!masked) {
    if (const int64_t transparent = TransparentPixels(*strip); transparent > 0) {
      Warn(name, Pixels(transparent) + (transparent == 1 ? " is" : " are") +
                     " transparent; without --masked every pixel of the tile file is opaque, so the "
                     "transparency is dropped");
    }
  }
  WriteOutput(o.output, encoded.bytes);
}

}  // namespace

void AddTileCommands(CLI::App& program, CommandRegistry& registry) {
  auto tiles = std::make_shared<TilesOptions>();
  CLI::App* t = registry.Add(program, "tiles",
                             "Decode a planar tile file (BACK0.FT1 and the like) into a PNG of its tiles in "
                             "columns, tile 0 top left and row by row; cells past the last tile show a "
                             "\"no tile\" pattern. The PNG records the tile height, --masked, the columns "
                             "and the tile count for encode-tiles. A file shorter than its header asks for "
                             "is drawn as zeros where its data is missing, with a warning.",
                             [tiles] { RunTiles(*tiles); });
  PathValue(t->add_option("FILE", tiles->input, "tile file, or - for standard input"), kFileValue)->required();
  AddPngOutputOption(t, tiles->output, "PNG to write, or - for standard output");
  t->add_flag("--masked", tiles->masked, "make pixels with mask bit 0 transparent (default: all opaque)");
  AddNumberOption(t, "--count", tiles->count, "number of tiles (0: the header's)", kByteRange)->capture_default_str();
  AddNumberOption(t, "--width", tiles->width, "8-pixel groups per row (0: the header's)", kByteRange)
      ->capture_default_str();
  AddNumberOption(t, "--height", tiles->height, "pixel rows per tile (0: the header's)", kByteRange)
      ->capture_default_str();
  AddNumberOption(t, "--columns", tiles->columns,
                  "tiles across (fewer for a file of fewer tiles; 1: a strip, one tile under another)",
                  NumberRange{1, 255})
      ->capture_default_str();

  auto encode = std::make_shared<EncodeTilesOptions>();
  CLI::App* e = registry.Add(program, "encode-tiles",
                             "Make a planar tile file from a PNG drawn in the 16 EGA colours (tile width a "
                             "multiple of 8); the inverse of tiles, whose layout and --masked it takes from "
                             "the PNG when the options do not say.",
                             [encode] { RunEncodeTiles(*encode); });
  PathValue(e->add_option("IN", encode->input, "PNG to read, or - for standard input"), kPngValue)->required();
  AddOutputArgument(e, "OUT", encode->output,
                    "tile file to write, or - for standard output; never over a file of 23040 bytes (a level's "
                    "size) without --force");
  encode->maskedOption =
      e->add_flag("--masked,!--no-masked", encode->masked,
                  "alpha below 128 gives mask bit 0; --no-masked: every mask bit 1 (default: as the PNG "
                  "from tiles records, else every mask bit 1, with a warning when pixels are transparent)");
  encode->tileHeightOption =
      AddNumberOption(e, "--tile-height", encode->tileHeight,
                      "the PNG's tiles are this many rows high (default: as the PNG from tiles records; "
                      "else 16 for a PNG whose width and height are multiples of 16, with a note; else "
                      "the whole PNG is one tile)",
                      NumberRange{1, 255});
  encode->columnsOption =
      AddNumberOption(e, "--columns", encode->columns,
                      "the PNG holds its tiles this many across, row by row (default: as the PNG from tiles "
                      "records; else 1 with --tile-height or a recorded tile height; else width / 16 for a "
                      "PNG whose width and height are multiples of 16); cells at the end that show the "
                      "\"no tile\" pattern are left out",
                      NumberRange{1, 255});
  e->add_flag("--force", encode->force, "replace even a file of a level's size");
  e->add_flag("--nearest", encode->nearest,
              "give each pixel of a colour the palette lacks the nearest palette colour (by distance in "
              "red, green and blue; a tie to the lower index) instead of refusing the PNG");
}

}  // namespace fenx::tool
