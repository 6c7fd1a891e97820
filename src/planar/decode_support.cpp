// The pixel tables, stream helpers and block decoders shared by the decoders.
#include "planar/decode_support.h"

#include "planar/palette.h"

namespace fenx {

// Reads the palette afresh on each call, so a table shows the colours in force when it was built
// and does not follow a later SetPalette.
TEgaPixelTable EgaPixelTable() {
  const std::array<uint32_t, 16> colours = DecoderPalette();
  TEgaPixelTable table{};
  for (int i = 0; i < 16; ++i) {
    table[i] = PixelWord(colours[i] & 0x00FFFFFF);
    table[i + 16] = PixelWord(colours[i]);
  }
  return table;
}

TCgaPixelTable CgaPixelTable() {
  TCgaPixelTable table{};
  for (int i = 0; i < 4; ++i) {
    table[i] = PixelWord(CgaPalette[i] & 0x00FFFFFF);
    table[i + 4] = PixelWord(CgaPalette[i]);
  }
  return table;
}

bool SeekTo(TStream& stream, int64_t pos) {
  if (pos < 0 || pos > INT32_MAX) return false;
  if (stream.Pos() == pos) return true;
  // The range check above keeps the narrowing cast exact; a stream that ends up anywhere else
  // counts as having refused.
  return stream.Seek(static_cast<int32_t>(pos)) == pos;
}

bool BlockBeyondEnd(TStream& stream, int64_t pos, int64_t n) {
  return n > 0 && pos != stream.Pos() && pos > stream.Size();
}

void ReadBlock(TStream& stream, std::vector<uint8_t>& buf, int64_t n) {
  buf.resize(static_cast<size_t>(n));
  stream.ReadFully(buf.data(), static_cast<int32_t>(n));
}

void WritePlaneBlocks(TPixmap& pixmap, const uint8_t* mask, const std::array<const uint8_t*, 4>& planes,
                      int64_t n, uint8_t flags) {
  const TEgaPixelTable table = EgaPixelTable();
  uint8_t* out = pixmap.Pixels();
  // The pitch is not consulted: each group fills 8 pixels of 4 bytes, so rows must lie back to
  // back.
  for (int64_t i = 0; i < n; ++i, out += 32) {
    // Without a mask block, MaskInverted turns 0xFF into 0, so all pixels come out transparent
    // unless ForceOpaque is set too.
    const uint8_t opaque = OpaqueBits(flags, mask ? mask[i] : 0xFF);
    WriteGroup(out, GroupLanes(opaque, planes[0][i], planes[1][i], planes[2][i], planes[3][i]), table);
  }
}

}  // namespace fenx
