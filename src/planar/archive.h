// The picture archive (a 48-byte header of block positions and counts, then image and sprite
// entries) and the single-picture PIC file, with their decoders.
//
// Usage:
//   std::shared_ptr<TPicsStructure> pics = ReadPicsStructure("GAME.PIC");
//   const TImageEntry& title = pics->Images[0];
//   // base and stride are the caller's choice, for instance from the plane start fields:
//   PixmapPtr picture = DecodeArchiveImage(stream, title, pics->BluePlaneStart,
//                                          pics->GreenPlaneStart - pics->BluePlaneStart);
//   PixmapPtr one = LoadPicFile("LOGO.PIC");
//
// Archive header (little-endian): 2 bytes unread; nine 32-bit start fields (FontStart, TileStart,
// ImageStart, SpriteStart, ImageEntriesStart, SpriteEntriesStart, BluePlaneStart, GreenPlaneStart,
// RedPlaneStart) and a 16-bit IntensityPlaneStart, all in 16-byte units and held here as byte
// positions (value * 16, in 32 bits); 16-bit FontCount, TileCount, ImageCount, SpriteCount. The image
// entries (16 bytes) and then the sprite entries (32 bytes) follow directly after the header,
// whatever ImageEntriesStart and SpriteEntriesStart say. Names keep all their bytes, zeros included.
//
// PIC file: "PIC" and a zero byte, 16-bit width (bytes per plane row) and rows, then four plane
// blocks of width * rows bytes; every pixel opaque.
//
// Pixels: archive images are EGA plane blocks (8 * Width by Height, colours from DecoderPalette, no
// mask) or CGA bytes (4 * Width by Height, CgaPalette, opaque); the caller chooses base and stride.
//
// Short or bad data: nothing is validated; numbers past the end of the data read as 0, so a cut
// directory gives entries with zero sizes and code-0 names. Null comes back for a source that cannot
// be opened, a wrong magic, a negative base or stride, a read position outside 0..2^31-1, a picture
// too large to allocate, a position the stream cannot seek to, and a read after a seek beyond the end.
// The stream's read error never leaves these functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixmap.h"
#include "platform/stream.h"

namespace fenx {

struct TImageEntry {
  uint16_t Width = 0;   // bytes per row of one plane: pixels / 8 for EGA, pixels / 4 for CGA
  uint16_t Height = 0;  // pixel rows
  int32_t Offset = 0;   // from the base position given to the decoder, as stored
  std::string Name;     // 8 characters
};

struct TSpriteEntry {
  uint16_t Width = 0;
  uint16_t Height = 0;
  int32_t Offset = 0;
  int32_t MaskOffset = 0;
  int64_t HitBox = 0;  // the entry's 8 hit-box bytes as one little-endian number
  std::string Name;    // 12 characters
};

struct TPicsStructure {
  int32_t FontStart = 0;  // every ...Start is a byte position
  int32_t TileStart = 0;
  int32_t ImageStart = 0;
  int32_t SpriteStart = 0;
  int32_t ImageEntriesStart = 0;
  int32_t SpriteEntriesStart = 0;
  int32_t BluePlaneStart = 0;
  int32_t GreenPlaneStart = 0;
  int32_t RedPlaneStart = 0;
  int32_t IntensityPlaneStart = 0;
  uint16_t FontCount = 0;
  int32_t TileCount = 0;    // 0 to 65535
  int32_t ImageCount = 0;   // 0 to 65535
  int32_t SpriteCount = 0;  // 0 to 65535
  std::vector<TImageEntry> Images;    // ImageCount entries in file order
  std::vector<TSpriteEntry> Sprites;  // SpriteCount entries in file order
};

// The header and the whole directory, read from where the source stands; null when the source
// cannot be opened or the header lies beyond the end of the data.
std::shared_ptr<TPicsStructure> ReadPicsStructure(const StreamSource& source);
// One 16-byte image entry or 32-byte sprite entry from the current position; null for a null
// stream or a read beyond the end of the data.
std::shared_ptr<TImageEntry> ReadImageEntry(const StreamPtr& stream);
std::shared_ptr<TSpriteEntry> ReadSpriteEntry(const StreamPtr& stream);

// Plane p (0 to 3) is Width * Height bytes at base + p * stride + Offset.
PixmapPtr DecodeArchiveImage(const StreamPtr& stream, const TImageEntry& entry, int32_t base, int32_t stride);
// Width * Height CGA bytes at base + Offset.
PixmapPtr DecodeArchiveCgaImage(const StreamPtr& stream, const TImageEntry& entry, int32_t base);

// Checks the 4-byte magic and decodes the rest with ReadPicBody; null on a wrong magic.
PixmapPtr LoadPicFile(const StreamSource& source);
// Reads width and rows and the four plane blocks after them, from where the source stands.
PixmapPtr ReadPicBody(const StreamSource& source);

}  // namespace fenx
