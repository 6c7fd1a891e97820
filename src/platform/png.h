// PNG files through libpng: reading any PNG into a pixmap with its values as stored (no gamma or
// colour-space conversion), and writing a pixmap as 8-bit RGBA, or as an exact palette PNG when it
// has at most 256 distinct colours. A corrupt or truncated PNG gives null and a message, never a crash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixmap.h"
#include "platform/stream.h"

namespace fenx {

// Largest width or height accepted when reading; larger headers are refused before any allocation.
inline constexpr uint32_t kMaxPngSide = 1 << 16;

PixmapPtr DecodePng(const uint8_t* data, size_t size, std::string* error = nullptr);
PixmapPtr ReadPng(const StreamSource& source, std::string* error = nullptr);

enum class PngColour {
  Rgba,  // 8-bit RGBA, every pixel as it is
  Auto,  // an exact palette PNG (with transparency) when at most 256 distinct ARGB values, else RGBA
};

// Encodes the pixmap; an empty vector (and a message) when it has no pixels.
std::vector<uint8_t> EncodePng(const TPixmap& pixmap, PngColour colour = PngColour::Rgba,
                               int zlib_level = 6, std::string* error = nullptr);

}  // namespace fenx
