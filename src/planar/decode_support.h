// Shared by the planar, CGA and archive decoders: pixel tables in the pixmap's memory order, the
// bit-spread table that turns eight plane bits into eight pixel lanes, the alpha rule, checked
// seeking, the block decoders behind the public ones, and the guard that turns stream and memory
// errors into a null result.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "planar/planar_tiles.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

namespace fenx {

// The four bytes red, green, blue, alpha of an ARGB value, as one word to copy into a pixmap.
inline uint32_t PixelWord(uint32_t argb) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                            static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
  uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// Table of 32 pixel words: index = colour (bits 0-3) + 16 when opaque. Transparent entries keep the
// colour bits and have alpha 0.
using TEgaPixelTable = std::array<uint32_t, 32>;
TEgaPixelTable EgaPixelTable();
// The same for the four CGA colours: index = value (bits 0-1) + 4 when opaque.
using TCgaPixelTable = std::array<uint32_t, 8>;
TCgaPixelTable CgaPixelTable();

// BitSpread[b] holds bit 7 - k of b in bits 8k of the word (k = 0 leftmost pixel), so the planes of
// a group combine into eight one-byte lanes with shifts and ORs.
inline constexpr std::array<uint64_t, 256> BitSpread = [] {
  std::array<uint64_t, 256> table{};
  for (int b = 0; b < 256; ++b)
    for (int k = 0; k < 8; ++k)
      if (b & (0x80 >> k)) table[b] |= uint64_t{1} << (8 * k);
  return table;
}();

// The mask byte's bits turned into "opaque" bits by the flags (mask is 0xFF when none is read).
inline uint8_t OpaqueBits(uint8_t flags, uint8_t mask) {
  if (flags & PlanarFlags::ForceOpaque) return 0xFF;
  return (flags & PlanarFlags::MaskInverted) ? static_cast<uint8_t>(~mask) : mask;
}

// Writes the eight pixels of one group: lane k of the word is the table index of pixel k.
inline void WriteGroup(uint8_t* out, uint64_t lanes, const TEgaPixelTable& table) {
  for (int k = 0; k < 8; ++k) std::memcpy(out + 4 * k, &table[(lanes >> (8 * k)) & 31], 4);
}

inline uint64_t GroupLanes(uint8_t opaque, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
  return BitSpread[p0] | (BitSpread[p1] << 1) | (BitSpread[p2] << 2) | (BitSpread[p3] << 3) |
         (BitSpread[opaque] << 4);
}

// Moves the stream to pos; a stream already there is not asked to seek, so sequential streams work
// wherever no jump is needed. False when pos does not fit a stream position or the stream refuses.
bool SeekTo(TStream& stream, int64_t pos);

// True when reading n bytes (n > 0) at pos must fail: pos is not where the stream stands and lies
// past the end of its data, where a seekable stream's read raises the read error and a sequential
// stream refuses the seek. Checked before a pixmap is allocated, so that a header pointing anywhere
// costs no memory.
bool BlockBeyondEnd(TStream& stream, int64_t pos, int64_t n);

// n bytes from the stream into buf (n <= INT32_MAX), under the stream's end-of-data rule.
void ReadBlock(TStream& stream, std::vector<uint8_t>& buf, int64_t n);

// Plane blocks (and an optional mask block, null for none) of n bytes each into the first 8n pixels
// of the pixmap, under the flags' alpha rule.
void WritePlaneBlocks(TPixmap& pixmap, const uint8_t* mask, const std::array<const uint8_t*, 4>& planes,
                      int64_t n, uint8_t flags);

// Plane blocks of width * rows bytes at the four positions, after a mask block at mask_pos when the
// flags have MaskPresent; null for a position outside 0..INT32_MAX or one the stream refuses.
PixmapPtr DecodeBlocksAt(TStream& stream, uint8_t flags, int32_t width, int32_t rows, int64_t mask_pos,
                         const std::array<int64_t, 4>& plane_pos);
// A CGA picture (mask block with MaskPresent, then colour block), after seeking to position if given.
PixmapPtr DecodeCgaAt(TStream& stream, uint8_t flags, int32_t width, int32_t rows, std::optional<int64_t> position);

// Runs a decoder body; a stream read error or a failed allocation gives null.
template <class Result, class Body>
Result NullOnError(Body&& body) {
  try {
    return body();
  } catch (const TStreamError&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace fenx
