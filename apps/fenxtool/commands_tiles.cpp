// fenxtool tiles and encode-tiles: a planar tile file to a PNG strip of its tiles, and back. The
// strip records its tile height and mask choice in two PNG text entries, so that encode-tiles gives
// back the same file without repeating the options.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "level/level_file.h"
#include "planar/planar_encoder.h"
#include "planar/planar_tiles.h"
#include "platform/png.h"
#include "platform/pixel_rule.h"
#include "platform/png_text.h"
#include "platform/printable_text.h"

namespace fenx::tool {
namespace {

// The text entries of a strip that tiles writes.
inline constexpr const char* kTileHeightKey = "fenx:tile-height";  // "16": pixel rows per tile
inline constexpr const char* kMaskedKey = "fenx:masked";           // "yes" or "no"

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
};

// The pixels whose mask bit is 0 among the first dataBytes bytes after the header (every fifth byte,
// from the first, is a group's mask): a strip decoded opaque shows them opaque, so the file made
// from it again gives them mask bit 1.
int64_t MaskedOutPixels(TStream& stream, int64_t dataBytes) {
  if (dataBytes <= 0 || stream.Seek(3) != 3) return 0;
  int64_t pixels = 0;
  uint8_t chunk[40960];
  for (int64_t offset = 0; offset < dataBytes;) {
    const auto want = static_cast<int32_t>(std::min<int64_t>(sizeof chunk, dataBytes - offset));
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
  const std::vector<PngText> record = {{kTileHeightKey, std::to_string(height)}, {kMaskedKey, o.masked ? "yes" : "no"}};
  WritePicture(strip, name, "the tiles cannot be read", o.output, record);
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
  int64_t tileHeight = 0;
  CLI::Option* maskedOption = nullptr;
  CLI::Option* tileHeightOption = nullptr;
};

std::optional<std::string> RecordedText(const std::vector<PngText>& entries, const std::string& keyword) {
  for (const PngText& entry : entries) {
    if (entry.keyword == keyword) return entry.text;
  }
  return std::nullopt;
}

// The tile height: --tile-height, else the one recorded in the picture, else 16 for a strip 16
// pixels wide whose height is a multiple of 16 (with a note, as an editor may have dropped the
// record), else 0 (the whole picture is one tile).
int32_t ChooseTileHeight(const EncodeTilesOptions& o, const std::string& name, const std::vector<PngText>& record,
                         const TPixmap& picture) {
  if (o.tileHeightOption->count() > 0) return static_cast<int32_t>(o.tileHeight);
  if (const std::optional<std::string> text = RecordedText(record, kTileHeightKey)) {
    const std::optional<int64_t> height = ParseNumber(*text);
    if (height && *height >= 1 && *height <= 255) return static_cast<int32_t>(*height);
    Warn(name, "the recorded tile height " + QuotedText(*text) + " is not 1 to 255; it is not used");
  }
  // Without an option or a record, a strip one cell wide is read as tiles of the levels' cell size.
  if (picture.Width() == TileSize && picture.Height() % TileSize == 0) {
    Note(name, "no tile height recorded in the picture: read as tiles of 16 by 16 pixels (--tile-height to choose)");
    return TileSize;
  }
  return 0;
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

// Refuses a picture with colours the palette lacks, naming how many pixels and the first few.
void RefuseOffPalette(const std::string& name, const TPixmap& picture) {
  const OffPalettePixels off = FindOffPalettePixels(picture, kListedPixels);
  if (off.count == 0) return;
  std::string listed;
  for (const OffPalettePixel& pixel : off.first) {
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d) #%06X", pixel.x, pixel.y, static_cast<unsigned>(pixel.argb & 0xFFFFFF));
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
  const std::vector<uint8_t> png = ReadInputBytes(o.input);
  std::string error;
  const PixmapPtr picture = DecodePng(png.data(), png.size(), &error);
  if (!picture) throw ToolError(name, "is not a readable PNG: " + error);
  const std::vector<PngText> record = ReadPngText(png.data(), png.size());
  const int32_t tileHeight = ChooseTileHeight(o, name, record, *picture);
  const bool masked = ChooseMasked(o, record);

  int64_t changed = 0;
  if (o.nearest) changed = MapToNearestEgaColours(*picture);
  const PlanarTilesEncoding encoded = EncodePlanarTiles(*picture, masked, tileHeight);
  if (encoded.bad_x >= 0) RefuseOffPalette(name, *picture);  // the encoder names only the first
  if (!encoded.error.empty()) throw ToolError(name, encoded.error);
  if (changed > 0) Note(name, "--nearest gave " + Pixels(changed) + " the nearest palette colour");
  if (!masked) {
    if (const int64_t transparent = TransparentPixels(*picture); transparent > 0) {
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
                             "Decode a planar tile file (BACK0.FT1 and the like) into a PNG of its tiles, "
                             "one under another. The PNG records the tile height and --masked for "
                             "encode-tiles. A file shorter than its header asks for is drawn as zeros "
                             "where its data is missing, with a warning.",
                             [tiles] { RunTiles(*tiles); });
  t->add_option("FILE", tiles->input, "tile file, or - for standard input")->required();
  AddOutputOption(t, tiles->output, "PNG to write, or - for standard output");
  t->add_flag("--masked", tiles->masked, "make pixels with mask bit 0 transparent (default: all opaque)");
  AddNumberOption(t, "--count", tiles->count, "number of tiles (0: the header's)", kByteRange)->capture_default_str();
  AddNumberOption(t, "--width", tiles->width, "8-pixel groups per row (0: the header's)", kByteRange)
      ->capture_default_str();
  AddNumberOption(t, "--height", tiles->height, "pixel rows per tile (0: the header's)", kByteRange)
      ->capture_default_str();

  auto encode = std::make_shared<EncodeTilesOptions>();
  CLI::App* e = registry.Add(program, "encode-tiles",
                             "Make a planar tile file from a PNG drawn in the 16 EGA colours (width a "
                             "multiple of 8); the inverse of tiles, whose tile height and --masked it "
                             "takes from the PNG when the options do not say.",
                             [encode] { RunEncodeTiles(*encode); });
  e->add_option("IN", encode->input, "PNG to read, or - for standard input")->required();
  AddOutputArgument(e, "OUT", encode->output, "tile file to write, or - for standard output");
  encode->maskedOption =
      e->add_flag("--masked,!--no-masked", encode->masked,
                  "alpha below 128 gives mask bit 0; --no-masked: every mask bit 1 (default: as the PNG "
                  "from tiles records, else every mask bit 1, with a warning when pixels are transparent)");
  encode->tileHeightOption =
      AddNumberOption(e, "--tile-height", encode->tileHeight,
                      "the PNG is a strip of tiles this many rows high (default: as the PNG from tiles "
                      "records; else 16 for a strip 16 pixels wide, with a note; else one tile)",
                      NumberRange{1, 255});
  e->add_flag("--nearest", encode->nearest,
              "give each pixel of a colour the palette lacks the nearest palette colour (by distance in "
              "red, green and blue; a tie to the lower index) instead of refusing the PNG");
}

}  // namespace fenx::tool
