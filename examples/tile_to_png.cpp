// A tile file (BACK0.FT1 and the like) as a PNG strip of its tiles, through the installed fenx library:
//   tile_to_png BACK0.FT1 back0.png
#include <cstdio>

#include "export/png_write.h"
#include "planar/planar_tiles.h"
#include "platform/stream.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tile_to_png TILEFILE OUT.png\n");
    return 2;
  }
  uint8_t count = 0, width = 0, height = 0;  // 0: the file's header decides
  const fenx::PixmapPtr tiles = fenx::LoadPlanarTiles(std::string(argv[1]), count, width, height, /*opaque=*/true);
  const std::vector<uint8_t> png = tiles ? fenx::EncodePng(*tiles) : std::vector<uint8_t>();
  fenx::StreamPtr out = png.empty() ? nullptr : fenx::OpenWriteStream(std::string(argv[2]));
  if (!out) {
    std::fprintf(stderr, "tile_to_png: %s: %s\n", tiles ? argv[2] : argv[1], tiles ? "cannot be written" : "no tile file");
    return 1;
  }
  out->WriteBytes(png);
  out->Close();
  std::printf("%s: %d tiles of %d by %d pixels\n", argv[1], count, width * 8, height);
  return 0;
}
