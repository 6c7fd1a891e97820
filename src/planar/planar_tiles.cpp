// The tile file loader and the interleaved planar decoder.
#include "planar/planar_tiles.h"

#include <algorithm>

#include "planar/decode_support.h"

namespace fenx {

PixmapPtr LoadPlanarTiles(const StreamSource& source, uint8_t& count, uint8_t& width, uint8_t& height,
                          bool opaque) {
  return LoadPlanarTiles(source, count, width, height, opaque, nullptr);
}

PixmapPtr LoadPlanarTiles(const StreamSource& source, uint8_t& count, uint8_t& width, uint8_t& height,
                          bool opaque, const TileRowsKept& rows_kept) {
  const StreamPtr stream = OpenReadStream(source);
  if (!stream) return nullptr;
  return NullOnError<PixmapPtr>([&]() -> PixmapPtr {
    uint8_t header[3];
    stream->ReadFully(header, 3);  // all three are read, whatever the caller passed
    if (count == 0) count = header[0];
    if (width == 0) width = header[1];
    if (height == 0) height = header[2];
    // Every tile file carries mask bytes; opaque reads and ignores them.
    const uint8_t flags = opaque ? PlanarFlags::MaskPresent | PlanarFlags::ForceOpaque : PlanarFlags::MaskPresent;
    const int32_t rows = int32_t{height} * count;
    const int64_t kept = rows_kept ? std::clamp<int64_t>(rows_kept(width, rows), 0, rows) : rows;
    return DecodePlanarTiles(stream, flags, width, static_cast<int32_t>(kept), -1);
  });
}

PixmapPtr DecodePlanarTiles(const StreamPtr& stream, uint8_t flags, int32_t width, int32_t rows,
                            int32_t position) {
  if (!stream || width < 0 || rows < 0 || position < -1) return nullptr;
  return NullOnError<PixmapPtr>([&]() -> PixmapPtr {
    // The pixmap comes first: a picture too large to hold reads nothing.
    PixmapPtr pixmap = CreatePixmap(int64_t{width} * 8, rows);
    if (!pixmap) return nullptr;
    if (position != -1 && !SeekTo(*stream, position)) return nullptr;

    // The pixmap's pixels are the groups in file order, so the data is decoded in chunks straight
    // into it; no per-pixel buffers.
    const bool has_mask = flags & PlanarFlags::MaskPresent;
    const int64_t bytes_per_group = has_mask ? 5 : 4;
    const int64_t groups = int64_t{width} * rows;
    constexpr int64_t kChunkGroups = 8192;
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(groups, kChunkGroups) * bytes_per_group));
    const TEgaPixelTable table = EgaPixelTable();
    uint8_t* out = pixmap->Pixels();
    for (int64_t done = 0; done < groups;) {
      const int64_t n = std::min(kChunkGroups, groups - done);
      stream->ReadFully(chunk.data(), static_cast<int32_t>(n * bytes_per_group));
      const uint8_t* in = chunk.data();
      for (int64_t i = 0; i < n; ++i, out += 32) {
        const uint8_t mask = has_mask ? *in++ : 0xFF;
        WriteGroup(out, GroupLanes(OpaqueBits(flags, mask), in[0], in[1], in[2], in[3]), table);
        in += 4;
      }
      done += n;
    }
    return pixmap;
  });
}

}  // namespace fenx
