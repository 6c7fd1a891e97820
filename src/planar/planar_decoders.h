// The other planar and CGA decoders: EGA pictures stored as whole plane blocks, full-screen plane
// dumps (also run-length compressed), CGA pictures with an optional mask block, and the interlaced
// CGA screen.
//
// Usage:
//   PixmapPtr title = DecodePlanarScreen("TITLE.EGA", 40, 200);         // 320 by 200
//   PixmapPtr logo = DecodePlanarPicture(stream, PlanarFlags::MaskPresent, 4, 32, -1);
//
// EGA plane block: width * rows bytes; byte i holds pixels 8i to 8i+7 in row-major order, bit 7
// leftmost; plane p gives bit p of the palette index (DecoderPalette). A mask block has the same
// shape. Flags and the alpha rule are those of the tile decoder (planar_tiles.h).
// CGA byte: four 2-bit pixels, bits 7-6 leftmost; colours from CgaPalette. A CGA mask pixel counts
// as set when its 2-bit field is not 0. CGA pictures are 4 * width pixels wide.
// ScreenGapBytes (192) are skipped between the plane blocks of a planar screen and between the two
// fields of a CGA screen; they are read and discarded, so those sources need not be seekable.
//
// Pixels: RGBA bytes written from ARGB values; "opaque" writes the table's value unchanged,
// "transparent" the value with alpha 0.
//
// Short or bad data: bytes missing at the end of the data read as 0 (colour 0, mask 0). Null comes
// back for a null stream or a source that cannot be opened, a negative size, position or plane size
// (other than -1 where -1 means "none"), a position past 32 bits, a picture whose pixel bytes would
// not fit in 32 bits or cannot be allocated, a position the stream cannot seek to, and a read after
// a seek beyond the end of the data. The stream's read error never leaves these functions.
#pragma once

#include <cstdint>

#include "planar/planar_tiles.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

namespace fenx {

inline constexpr int32_t ScreenGapBytes = 192;

// An optional mask block at start, then planes 0 to 3 at planeSize steps: plane p lies at
// start + (p + 1) * planeSize with MaskPresent, at start + p * planeSize without. start -1: the
// stream's current position. planeSize -1: the stream's whole size divided by 5 with MaskPresent,
// by 4 without. Each block is read from its own start; bytes past its first width * rows are unread.
PixmapPtr DecodePlanarBlocks(const StreamPtr& stream, uint8_t flags, int32_t width, int32_t rows, int32_t start,
                             int32_t planeSize);

// DecodePlanarBlocks with the blocks one after another: planeSize = width * rows.
PixmapPtr DecodePlanarPicture(const StreamPtr& stream, uint8_t flags, int32_t width, int32_t rows, int32_t start);

// Four plane blocks of width * rows bytes with ScreenGapBytes between them, read from where the
// source stands; every pixel opaque. A 320 by 200 screen (40, 200) reads 32576 bytes.
PixmapPtr DecodePlanarScreen(const StreamSource& source, int32_t width, int32_t rows);

// DecodePlanarScreen on the decoded bytes of the run-length byte stream opened on source; null when
// that stream cannot be opened.
PixmapPtr DecodeRLEPlanarScreen(const StreamSource& source, int32_t width, int32_t rows);

// After seeking to position (unless -1): width * rows mask bytes with MaskPresent (else every mask
// value is set), then width * rows colour bytes.
PixmapPtr DecodeCgaPicture(const StreamPtr& stream, uint8_t flags, int32_t width, int32_t rows, int32_t position);

// Interlaced CGA screen: (width * rows) / 2 bytes of even rows, ScreenGapBytes skipped, as many bytes
// of odd rows; every pixel opaque. A 320 by 200 screen is (80, 200). With an odd number of rows the
// fields do not cover the picture exactly: what falls outside is dropped, and pixels that no byte
// covers are CgaPalette[0], as if their bytes were missing.
PixmapPtr DecodeCgaScreen(const StreamSource& source, int32_t width, int32_t rows);

}  // namespace fenx
