// Reading PNG files: any PNG (through libpng) into a pixmap with its values as stored (no gamma or
// colour-space conversion). A corrupt or truncated PNG gives null and a message, never a crash.
// Writing them is the export's (export/png_write.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/pixmap.h"
#include "platform/stream.h"

namespace fenx {

// Largest width or height accepted when reading; larger headers are refused before any allocation.
inline constexpr uint32_t kMaxPngSide = 1 << 16;

// The top-left part of a picture that a reader keeps: at most `width` columns and `height` rows.
struct PngPart {
  uint32_t width;
  uint32_t height;
};
// Chooses that part from the picture's size, once the header is read; null keeps the whole.
using PngPartKept = std::function<PngPart(uint32_t width, uint32_t height)>;

// The picture, or with `kept` only that part of it: every row is still decoded (so a file is
// refused, or not, as when it is read whole), but only the kept part is held, so that a large
// picture of which a corner is used costs that corner's memory.
PixmapPtr DecodePng(const uint8_t* data, size_t size, std::string* error = nullptr, const PngPartKept& kept = {});
PixmapPtr ReadPng(const StreamSource& source, std::string* error = nullptr, const PngPartKept& kept = {});

}  // namespace fenx
