// fenxtool tiles and encode-tiles: a planar tile file to a PNG strip of its tiles, and back.
#include <memory>
#include <string>

#include "commands.h"
#include "planar/planar_encoder.h"
#include "planar/planar_tiles.h"
#include "platform/png.h"

namespace fenx::tool {
namespace {

struct TilesOptions {
  std::string input;
  std::string output;
  bool masked = false;
  int64_t count = 0;  // 0: the header's value
  int64_t width = 0;
  int64_t height = 0;
};

void RunTiles(const TilesOptions& o) {
  const std::string name = InputName(o.input);
  auto count = static_cast<uint8_t>(CheckRange(name, "--count", o.count, 0, 255));
  auto width = static_cast<uint8_t>(CheckRange(name, "--width", o.width, 0, 255));
  auto height = static_cast<uint8_t>(CheckRange(name, "--height", o.height, 0, 255));
  StreamPtr stream = OpenInput(o.input);
  const PixmapPtr strip = LoadPlanarTiles(stream, count, width, height, !o.masked);
  WritePicture(strip, name, "the tiles cannot be read", o.output);
}

struct EncodeTilesOptions {
  std::string input;
  std::string output;
  bool masked = false;
  int64_t tileHeight = 0;
  CLI::Option* tileHeightOption = nullptr;
};

void RunEncodeTiles(const EncodeTilesOptions& o) {
  const std::string name = InputName(o.input);
  int32_t tileHeight = 0;  // the whole picture is one tile
  if (o.tileHeightOption->count() > 0) {
    tileHeight = static_cast<int32_t>(CheckRange(name, "--tile-height", o.tileHeight, 1, 255));
  }
  std::string error;
  const PixmapPtr picture = ReadPng(OpenInput(o.input), &error);
  if (!picture) throw ToolError(name, "is not a readable PNG: " + error);
  const PlanarTilesEncoding encoded = EncodePlanarTiles(*picture, o.masked, tileHeight);
  if (!encoded.error.empty()) throw ToolError(name, encoded.error);
  WriteOutput(o.output, encoded.bytes);
}

}  // namespace

void AddTileCommands(CLI::App& program, CommandRegistry& registry) {
  auto tiles = std::make_shared<TilesOptions>();
  CLI::App* t = registry.Add(program, "tiles",
                             "Decode a planar tile file (BACK0.FT1 and the like) into a PNG of its tiles, "
                             "one under another.",
                             [tiles] { RunTiles(*tiles); });
  t->add_option("FILE", tiles->input, "tile file, or - for standard input")->required();
  t->add_option("-o,--output", tiles->output, "PNG to write, or - for standard output")->required();
  t->add_flag("--masked", tiles->masked, "make pixels with mask bit 0 transparent (default: all opaque)");
  AddNumberOption(t, "--count", tiles->count, "number of tiles (0: the header's)")->capture_default_str();
  AddNumberOption(t, "--width", tiles->width, "8-pixel groups per row (0: the header's)")->capture_default_str();
  AddNumberOption(t, "--height", tiles->height, "pixel rows per tile (0: the header's)")->capture_default_str();

  auto encode = std::make_shared<EncodeTilesOptions>();
  CLI::App* e = registry.Add(program, "encode-tiles",
                             "Make a planar tile file from a PNG drawn in the 16 EGA colours (width a "
                             "multiple of 8); the inverse of tiles.",
                             [encode] { RunEncodeTiles(*encode); });
  e->add_option("IN", encode->input, "PNG to read, or - for standard input")->required();
  e->add_option("OUT", encode->output, "tile file to write, or - for standard output")->required();
  e->add_flag("--masked", encode->masked, "alpha below 128 gives mask bit 0 (default: every mask bit 1)");
  encode->tileHeightOption = AddNumberOption(e, "--tile-height", encode->tileHeight,
                                             "the PNG is a strip of tiles this many rows high (default: one tile)");
}

}  // namespace fenx::tool
