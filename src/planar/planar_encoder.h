// The planar tile encoder: the inverse of LoadPlanarTiles. Turns a pixmap drawn in the palette's
// colours into the bytes of a tile file (header, then groups of mask and four planes).
//
// Usage:
//   PlanarTilesEncoding out = EncodePlanarTiles(*strip, /*masked=*/false, /*tile_height=*/16);
//   if (!out.error.empty()) { report(out.error); }      // e.g. a pixel of a colour not in the palette
//   else write(out.bytes);                              // 3 header bytes + count*height*width*5
//
// Colours: every pixel's red, green and blue must equal one of the sixteen colours the decoders use
// now (DecoderPalette(); the first matching index wins when entries repeat). Its alpha plays no
// part in the choice, since the decoders give a transparent pixel its colour bits too. A pixel of any
// other colour refuses the whole picture, and the error names its position (the first one met, row
// by row from the top left).
//
// Mask: with masked, a pixel that the drawing layer's alpha test passes over (TexelDrawn of
// platform/pixel_rule.h: alpha below 128) gets mask bit 0 and every other pixel 1, so that the tile
// file masks what the picture showed; without it every mask bit is 1.
//
// Layout: the pixmap's width must be a multiple of 8 (width field = width / 8). tile_height 0 makes
// the whole picture one tile (count 1, height = the pixmap's height); a tile height H cuts it into a
// strip of count = height / H tiles one under another, so the height must be a multiple of H. The
// three header fields are bytes: a count, width or height above 255 is refused, and so is a picture
// without pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pixmap.h"

namespace fenx {

struct PlanarTilesEncoding {
  std::vector<uint8_t> bytes;  // the whole tile file; empty when refused
  std::string error;           // why the picture was refused; empty on success
  int32_t bad_x = -1;          // the refused pixel, when a colour refused the picture
  int32_t bad_y = -1;
};

PlanarTilesEncoding EncodePlanarTiles(const TPixmap& pixmap, bool masked, int32_t tile_height = 0);

// The palette index whose colour (red, green, blue) the ARGB value has, alpha ignored; nothing when
// none has it.
std::optional<uint8_t> EgaIndexOfColour(uint32_t argb);

// The palette index whose colour is nearest to the ARGB value's, alpha ignored: the least
// Euclidean distance in red, green and blue, a tie going to the lower index.
uint8_t NearestEgaIndex(uint32_t argb);

// The pixels whose colour no palette entry has (the ones EncodePlanarTiles refuses): how many, and
// the first few of them, row by row from the top left.
struct OffPalettePixel {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t argb = 0;
};
struct OffPalettePixels {
  int64_t count = 0;
  std::vector<OffPalettePixel> first;
};
OffPalettePixels FindOffPalettePixels(const TPixmap& pixmap, size_t keep);

// Gives every such pixel the colour of its nearest palette entry (NearestEgaIndex), keeping its
// alpha; how many pixels changed.
int64_t MapToNearestEgaColours(TPixmap& pixmap);

}  // namespace fenx
