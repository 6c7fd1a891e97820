// The plane-block, planar screen and CGA decoders, and the block decoders they share with the
// picture archive.
#include "planar/planar_decoders.h"

#include <algorithm>

#include "planar/decode_support.h"
#include "planar/palette.h"
#include "rle/rle_stream.h"

namespace fenx {
namespace {

bool ValidSize(int32_t width, int32_t rows) { return width >= 0 && rows >= 0; }

// DecodePlanarBlocks with the plane distance already decided; it may exceed 32 bits, in which case
// the positions it gives are refused.
PixmapPtr DecodeBlocksFrom(TStream& stream, uint8_t flags, int32_t width, int32_t rows, int32_t start,
                           int64_t planeSize) {
  // Such a distance puts plane 1 past every 32-bit position; refused here, before 3 * planeSize
  // (up to 3 * (2^31 - 1)^2 for DecodePlanarPicture) could overflow 64 bits.
  if (planeSize > INT32_MAX) return nullptr;
  const int64_t first = start == -1 ? int64_t{stream.Pos()} : start;
  const int64_t plane0 = first + ((flags & PlanarFlags::MaskPresent) ? planeSize : 0);
  return DecodeBlocksAt(stream, flags, width, rows, first,
                        {plane0, plane0 + planeSize, plane0 + 2 * planeSize, plane0 + 3 * planeSize});
}

// The bytes of one CGA screen field: field row r goes to pixmap row 2r + parity; rows past the
// pixmap's last (possible with an odd number of rows) are dropped.
void WriteCgaField(TPixmap& pixmap, const std::vector<uint8_t>& field, int32_t width, int parity,
                   const TCgaPixelTable& table) {
  const int64_t bytes = static_cast<int64_t>(field.size());
  for (int64_t field_row = 0; field_row * width < bytes; ++field_row) {
    const int64_t y = 2 * field_row + parity;
    if (y >= pixmap.Height()) break;
    const uint8_t* in = field.data() + field_row * width;
    const int64_t count = std::min<int64_t>(width, bytes - field_row * width);
    uint8_t* out = pixmap.Pixels() + y * pixmap.Pitch();
    for (int64_t j = 0; j < count; ++j)
      for (int shift = 6; shift >= 0; shift -= 2, out += 4) std::memcpy(out, &table[4 + ((in[j] >> shift) & 3)], 4);
  }
}

}  // namespace

PixmapPtr DecodeBlocksAt(TStream& stream, uint8_t flags, int32_t width, int32_t rows, int64_t mask_pos,
                         const std::array<int64_t, 4>& plane_pos) {
  const bool has_mask = flags & PlanarFlags::MaskPresent;
  if (!ValidSize(width, rows)) return nullptr;
  const int64_t n = int64_t{width} * rows;
  for (int64_t pos : plane_pos)
    if (pos < 0 || pos > INT32_MAX || BlockBeyondEnd(stream, pos, n)) return nullptr;
  if (has_mask && BlockBeyondEnd(stream, mask_pos, n)) return nullptr;
  PixmapPtr pixmap = CreatePixmap(int64_t{width} * 8, rows);
  if (!pixmap) return nullptr;

  std::vector<uint8_t> mask;
  if (has_mask) {
    if (!SeekTo(stream, mask_pos)) return nullptr;
    ReadBlock(stream, mask, n);
  }
  std::array<std::vector<uint8_t>, 4> planes;
  for (int p = 0; p < 4; ++p) {
    if (!SeekTo(stream, plane_pos[p])) return nullptr;
    ReadBlock(stream, planes[p], n);
  }
  WritePlaneBlocks(*pixmap, has_mask ? mask.data() : nullptr,
                   {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data()}, n, flags);
  return pixmap;
}

PixmapPtr DecodeCgaAt(TStream& stream, uint8_t flags, int32_t width, int32_t rows, std::optional<int64_t> position) {
  if (!ValidSize(width, rows)) return nullptr;
  const int64_t n = int64_t{width} * rows;
  if (position && (*position < 0 || *position > INT32_MAX || BlockBeyondEnd(stream, *position, n))) return nullptr;
  PixmapPtr pixmap = CreatePixmap(int64_t{width} * 4, rows);
  if (!pixmap) return nullptr;
  if (position && !SeekTo(stream, *position)) return nullptr;

  const bool has_mask = flags & PlanarFlags::MaskPresent;
  const bool force = flags & PlanarFlags::ForceOpaque;
  const bool inverted = flags & PlanarFlags::MaskInverted;
  std::vector<uint8_t> mask;
  std::vector<uint8_t> colours;
  if (has_mask) ReadBlock(stream, mask, n);
  ReadBlock(stream, colours, n);

  const TCgaPixelTable table = CgaPixelTable();
  uint8_t* out = pixmap->Pixels();
  for (int64_t i = 0; i < n; ++i) {
    const uint8_t m = has_mask ? mask[i] : 0xFF;
    for (int shift = 6; shift >= 0; shift -= 2, out += 4) {
      const bool set = ((m >> shift) & 3) != 0;
      const bool opaque = force || (set != inverted);
      std::memcpy(out, &table[(opaque ? 4 : 0) + ((colours[i] >> shift) & 3)], 4);
    }
  }
  return pixmap;
}

PixmapPtr DecodePlanarBlocks(const StreamPtr& stream, uint8_t flags, int32_t width, int32_t rows, int32_t start,
                             int32_t planeSize) {
  if (!stream || !ValidSize(width, rows) || start < -1 || planeSize < -1) return nullptr;
  return NullOnError<PixmapPtr>([&] {
    // Derived from the whole stream's size, wherever the picture starts.
    const int64_t step = planeSize != -1 ? planeSize : stream->Size() / ((flags & PlanarFlags::MaskPresent) ? 5 : 4);
    return DecodeBlocksFrom(*stream, flags, width, rows, start, step);
  });
}

PixmapPtr DecodePlanarPicture(const StreamPtr& stream, uint8_t flags, int32_t width, int32_t rows, int32_t start) {
  if (!stream || !ValidSize(width, rows) || start < -1) return nullptr;
  return NullOnError<PixmapPtr>(
      [&] { return DecodeBlocksFrom(*stream, flags, width, rows, start, int64_t{width} * rows); });
}

PixmapPtr DecodePlanarScreen(const StreamSource& source, int32_t width, int32_t rows) {
  if (!ValidSize(width, rows)) return nullptr;
  const StreamPtr stream = OpenReadStream(source);
  if (!stream) return nullptr;
  return NullOnError<PixmapPtr>([&]() -> PixmapPtr {
    PixmapPtr pixmap = CreatePixmap(int64_t{width} * 8, rows);
    if (!pixmap) return nullptr;
    const int64_t n = int64_t{width} * rows;
    // The gaps are read and dropped rather than seeked over, so any sequential stream will do.
    uint8_t gap[ScreenGapBytes];
    std::array<std::vector<uint8_t>, 4> planes;
    for (int p = 0; p < 4; ++p) {
      if (p > 0) stream->ReadFully(gap, ScreenGapBytes);
      ReadBlock(*stream, planes[p], n);
    }
    WritePlaneBlocks(*pixmap, nullptr, {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data()},
                     n, 0);
    return pixmap;
  });
}

PixmapPtr DecodeRLEPlanarScreen(const StreamSource& source, int32_t width, int32_t rows) {
  if (!ValidSize(width, rows)) return nullptr;
  return NullOnError<PixmapPtr>([&]() -> PixmapPtr {
    std::shared_ptr<TRLEStream> decoded = ReadRLEStream(source);
    if (!decoded) return nullptr;
    return DecodePlanarScreen(decoded, width, rows);
  });
}

PixmapPtr DecodeCgaPicture(const StreamPtr& stream, uint8_t flags, int32_t width, int32_t rows, int32_t position) {
  if (!stream || position < -1) return nullptr;
  return NullOnError<PixmapPtr>([&] {
    return DecodeCgaAt(*stream, flags, width, rows, position == -1 ? std::nullopt : std::optional<int64_t>(position));
  });
}

PixmapPtr DecodeCgaScreen(const StreamSource& source, int32_t width, int32_t rows) {
  if (!ValidSize(width, rows)) return nullptr;
  const StreamPtr stream = OpenReadStream(source);
  if (!stream) return nullptr;
  return NullOnError<PixmapPtr>([&]() -> PixmapPtr {
    PixmapPtr pixmap = CreatePixmap(int64_t{width} * 4, rows);
    if (!pixmap) return nullptr;
    const TCgaPixelTable table = CgaPixelTable();
    // With an odd number of rows the two fields of (width * rows) / 2 bytes leave pixels uncovered;
    // those are given colour 0, as the missing bytes of a short screen are, instead of staying
    // transparent in a picture that is otherwise opaque.
    if (rows % 2 != 0) {
      uint8_t* out = pixmap->Pixels();
      for (int64_t i = 0, count = int64_t{pixmap->Width()} * rows; i < count; ++i, out += 4)
        std::memcpy(out, &table[4], 4);
    }
    const int64_t field_bytes = int64_t{width} * rows / 2;
    uint8_t gap[ScreenGapBytes];
    std::vector<uint8_t> field;
    for (int parity = 0; parity < 2; ++parity) {
      if (parity > 0) stream->ReadFully(gap, ScreenGapBytes);
      ReadBlock(*stream, field, field_bytes);
      WriteCgaField(*pixmap, field, width, parity, table);
    }
    return pixmap;
  });
}

}  // namespace fenx
