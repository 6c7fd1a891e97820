// Reading PNG files: any PNG (through libpng) into a pixmap with its values as stored (no gamma or
// colour-space conversion). A corrupt or truncated PNG gives null and a message, never a crash.
// Writing them is the export's (export/png_write.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/pixmap.h"
#include "platform/stream.h"

namespace fenx {

// Largest width or height accepted when reading; larger headers are refused before any allocation.
inline constexpr uint32_t kMaxPngSide = 1 << 16;

PixmapPtr DecodePng(const uint8_t* data, size_t size, std::string* error = nullptr);
PixmapPtr ReadPng(const StreamSource& source, std::string* error = nullptr);

}  // namespace fenx
