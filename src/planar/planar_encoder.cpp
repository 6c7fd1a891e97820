// The planar tile encoder: pixmap to tile file bytes, group by group.
#include "planar/planar_encoder.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "planar/palette.h"
#include "platform/pixel_rule.h"

namespace fenx {
namespace {

// Turns a pixmap into tile file bytes by looking up each pixel's colour in a sixteen-entry palette
// and spreading the index over four plane bytes. The scans and the encoder take one copy of
// DecoderPalette per call, so every pixel of a picture is matched against the same colours.
// FindOffPalettePixels reports what the encoder would refuse for colour, and
// MapToNearestEgaColours changes those pixels in place, so running it first leaves no colour to
// refuse. Size checks come before any output, and a refusal carries a message and no bytes.
constexpr int32_t kMaxHeaderByte = 255;

PlanarTilesEncoding Refuse(std::string message) {
  PlanarTilesEncoding out;
  out.error = std::move(message);
  return out;
}

// Callers test whether a result is present, not its value: index 0 is a valid match and must not
// be read as a miss.
std::optional<uint8_t> IndexIn(const std::array<uint32_t, 16>& palette, uint32_t argb) {
  for (size_t i = 0; i < palette.size(); ++i) {
    if ((palette[i] & 0x00FFFFFF) == (argb & 0x00FFFFFF)) return static_cast<uint8_t>(i);
  }
  return std::nullopt;
}

uint8_t NearestIn(const std::array<uint32_t, 16>& palette, uint32_t argb) {
  uint8_t nearest = 0;
  int64_t best = INT64_MAX;
  for (size_t i = 0; i < palette.size(); ++i) {
    int64_t distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      // Both channels are widened to signed 64 bits before subtracting, since an unsigned
      // difference would wrap when the palette's channel is larger. For 0xFF0000B0 against default
      // entry 1 (0xFF0000AA), d is 176 - 170 = 6, giving distance 36.
      const int64_t d = int64_t{(argb >> shift) & 0xFF} - int64_t{(palette[i] >> shift) & 0xFF};
      distance += d * d;
    }
    if (distance < best) {  // strictly less: a tie keeps the lower index
      best = distance;
      nearest = static_cast<uint8_t>(i);
    }
  }
  return nearest;
}

}  // namespace

std::optional<uint8_t> EgaIndexOfColour(uint32_t argb) { return IndexIn(DecoderPalette(), argb); }

uint8_t NearestEgaIndex(uint32_t argb) { return NearestIn(DecoderPalette(), argb); }

OffPalettePixels FindOffPalettePixels(const TPixmap& pixmap, size_t keep) {
  const std::array<uint32_t, 16> palette = DecoderPalette();
  OffPalettePixels found;
  for (int32_t y = 0; y < pixmap.Height(); ++y) {
    for (int32_t x = 0; x < pixmap.Width(); ++x) {
      const uint32_t argb = pixmap.ReadPixel(x, y);
      if (IndexIn(palette, argb)) continue;
      // keep limits only the stored list; the count still covers the whole picture.
      if (found.first.size() < keep) found.first.push_back({x, y, argb});
      ++found.count;
    }
  }
  return found;
}

int64_t MapToNearestEgaColours(TPixmap& pixmap) {
  const std::array<uint32_t, 16> palette = DecoderPalette();
  int64_t changed = 0;
  for (int32_t y = 0; y < pixmap.Height(); ++y) {
    for (int32_t x = 0; x < pixmap.Width(); ++x) {
      const uint32_t argb = pixmap.ReadPixel(x, y);
      if (IndexIn(palette, argb)) continue;
      // The entry's alpha is cleared so that the OR below brings in the pixel's own alpha alone.
      const uint32_t colour = palette[NearestIn(palette, argb)] & 0x00FFFFFF;
      pixmap.WritePixel(x, y, (argb & 0xFF000000) | colour);
      ++changed;
    }
  }
  return changed;
}

PlanarTilesEncoding EncodePlanarTiles(const TPixmap& pixmap, bool masked, int32_t tile_height) {
  const int32_t width = pixmap.Width();
  const int32_t height = pixmap.Height();
  if (width <= 0 || height <= 0) return Refuse("the picture has no pixels");
  if (width % 8 != 0) {
    return Refuse("the picture is " + std::to_string(width) + " pixels wide, not a multiple of 8");
  }
  const int32_t groups = width / 8;
  if (groups > kMaxHeaderByte) {
    return Refuse("the picture is " + std::to_string(width) + " pixels wide; a tile file holds at most " +
                  std::to_string(kMaxHeaderByte * 8));
  }
  if (tile_height < 0) return Refuse("the tile height " + std::to_string(tile_height) + " is negative");
  // height is already known to be above 0, so this is never 0 and the remainder and division below
  // are defined.
  const int32_t rows_per_tile = tile_height == 0 ? height : tile_height;
  if (rows_per_tile > kMaxHeaderByte) {
    return Refuse("the tile height " + std::to_string(rows_per_tile) + " is above " +
                  std::to_string(kMaxHeaderByte));
  }
  if (height % rows_per_tile != 0) {
    return Refuse("the picture's height " + std::to_string(height) + " is not a multiple of the tile height " +
                  std::to_string(rows_per_tile));
  }
  const int32_t count = height / rows_per_tile;
  if (count > kMaxHeaderByte) {
    return Refuse("the picture holds " + std::to_string(count) + " tiles; a tile file holds at most " +
                  std::to_string(kMaxHeaderByte));
  }

  // At most 255 * 255 rows of 255 groups: about 83 MB, well inside size_t.
  const std::array<uint32_t, 16> palette = DecoderPalette();
  PlanarTilesEncoding out;
  // Three header bytes plus five per group: a 16 by 32 picture with tile height 16 has count 2 and
  // 2 groups per row, so 3 + 32 * 2 * 5 = 323 bytes.
  out.bytes.reserve(3 + static_cast<size_t>(height) * groups * 5);
  // The order count, width, height is the one LoadPlanarTiles reads back.
  out.bytes.push_back(static_cast<uint8_t>(count));
  out.bytes.push_back(static_cast<uint8_t>(groups));
  out.bytes.push_back(static_cast<uint8_t>(rows_per_tile));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t g = 0; g < groups; ++g) {
      std::array<uint8_t, 5> group{};  // mask, plane 0, 1, 2, 3
      for (int32_t k = 0; k < 8; ++k) {
        const int32_t x = g * 8 + k;
        const uint32_t argb = pixmap.ReadPixel(x, y);
        // Looked up before the mask is considered, so a transparent pixel of a foreign colour also
        // refuses the picture.
        const std::optional<uint8_t> index = IndexIn(palette, argb);
        if (!index) {
          char text[120];
          std::snprintf(text, sizeof text, "pixel (%d, %d) has the colour #%06X, which is not in the palette", x, y,
                        static_cast<unsigned>(argb & 0x00FFFFFF));
          // A fresh result is returned, which drops the groups already written to out.
          PlanarTilesEncoding refused = Refuse(text);
          refused.bad_x = x;
          refused.bad_y = y;
          return refused;
        }
        const uint8_t bit = static_cast<uint8_t>(0x80 >> k);
        const bool opaque = !masked || TexelDrawn(static_cast<uint8_t>(argb >> 24));
        if (opaque) group[0] |= bit;
        // Plane bits are set for masked-out pixels too, keeping their colour. Index 6 at k = 3
        // sets bit 0x10 in planes 1 and 2.
        for (int p = 0; p < 4; ++p) {
          if (*index & (1 << p)) group[1 + p] |= bit;
        }
      }
      out.bytes.insert(out.bytes.end(), group.begin(), group.end());
    }
  }
  return out;
}

}  // namespace fenx
