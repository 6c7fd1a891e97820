// The planar tile file and its decoder: tiles of four EGA bit planes and a mask, stored group by
// group, decoded into one RGBA pixmap with the tiles stacked top to bottom.
//
// Usage:
//   uint8_t count = 0, width = 0, height = 0;     // 0: take the file header's value
//   PixmapPtr strip = LoadPlanarTiles("BACK0.FT1", count, width, height, /*opaque=*/true);
//   // strip is 8 * width pixels wide and count * height high; tile t fills rows t*height.. .
//
// Tile file: three unsigned bytes (tile count, width in 8-pixel groups, height in pixel rows), then
// count * height rows of width groups. A group is five bytes: mask, plane 0, plane 1, plane 2,
// plane 3. In every byte bit 7 is the leftmost of the group's eight pixels; plane p gives bit p of
// the colour index into the palette (plane 0 is blue, 3 intensity).
//
// Pixels: the pixmap layer's RGBA bytes, written from the palette's ARGB value. Alpha rule: with
// ForceOpaque every pixel is opaque; otherwise a pixel is opaque when (mask bit is 1) XOR
// MaskInverted. Without MaskPresent no mask byte is read and every mask bit is 1. An opaque pixel
// gets the palette entry unchanged (its own alpha included), a transparent one the entry with alpha 0.
//
// Short or bad data: bytes missing at the end of the data decode as 0 (colour 0, mask bit 0), so
// the pixmap always has its full size. Null comes back for a null stream, a source that cannot be
// opened, a negative size or position (other than -1 for "no position"), a picture whose pixel bytes
// would not fit in 32 bits or cannot be allocated, a position the stream cannot seek to, and a read
// after a seek beyond the end of the data. The stream's read error never leaves these functions.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pixmap.h"
#include "platform/stream.h"

namespace fenx {

// PlanarFlags: only the three low bits count.
namespace PlanarFlags {
inline constexpr uint8_t MaskPresent = 1;   // each group (or picture) has mask data
inline constexpr uint8_t MaskInverted = 2;  // opaque where the mask bit is 0
inline constexpr uint8_t ForceOpaque = 4;   // every pixel opaque; mask data is still read
}  // namespace PlanarFlags

// Reads the three header bytes, takes the header's value for each of count, width and height that
// is passed as 0 (each on its own; a non-zero value is kept and the data reinterpreted with it), and
// decodes count * height rows with flags MaskPresent + ForceOpaque when opaque, MaskPresent when not.
// Null when the source cannot be opened (count, width and height are then left alone), or as
// DecodePlanarTiles. A stream source is read from its current position.
PixmapPtr LoadPlanarTiles(const StreamSource& source, uint8_t& count, uint8_t& width, uint8_t& height,
                          bool opaque);
// The same, decoding only the top of the strip: rows_kept(width, count * height), given the width in
// groups and the strip's rows (both as used, after the header), says how many of its first rows a
// caller needs (clamped to 0 .. count * height). The pixmap is those rows of the whole strip's,
// and only their data is read: a caller that uses a few tiles of a large file pays for those.
using TileRowsKept = std::function<int64_t(int32_t width, int32_t rows)>;
PixmapPtr LoadPlanarTiles(const StreamSource& source, uint8_t& count, uint8_t& width, uint8_t& height,
                          bool opaque, const TileRowsKept& rows_kept);

// The bytes of a whole tile file with this header: the three header bytes and the data that
// LoadPlanarTiles reads after them. A file of fewer bytes decodes its missing part as zeros.
inline constexpr int64_t PlanarTileFileSize(uint8_t count, uint8_t width, uint8_t height) {
  return 3 + int64_t{count} * height * width * 5;
}

// Decodes rows rows of width groups from the stream, after seeking to position unless it is -1.
// Reads exactly width * rows * 5 bytes with MaskPresent, width * rows * 4 without.
PixmapPtr DecodePlanarTiles(const StreamPtr& stream, uint8_t flags, int32_t width, int32_t rows,
                            int32_t position);

}  // namespace fenx
