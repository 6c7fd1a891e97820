// PNG files: reading any PNG (through libpng) into a pixmap with its values as stored (no gamma or
// colour-space conversion), and writing a pixmap (with zlib, on several threads) as 8-bit RGBA, or
// as an exact palette PNG of 1, 2, 4 or 8 bits when it has at most 256 distinct colours. A corrupt
// or truncated PNG gives null and a message, never a crash.
#pragma once

#include <cstdint>
#include <functional>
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

struct PngWriteOptions {
  PngColour colour = PngColour::Rgba;
  int zlib_level = 6;  // 0 (stored) to 9 (smallest); values outside are clamped
  int threads = 0;     // workers for the colour scan and deflate; 0: one per core (parallel.h)
};

// Encodes the pixmap; an empty vector (and a message) when it has no pixels or memory runs out.
// The bytes depend on the pixmap and the colour and level alone, not on the thread count.
std::vector<uint8_t> EncodePng(const TPixmap& pixmap, const PngWriteOptions& options, std::string* error = nullptr);
std::vector<uint8_t> EncodePng(const TPixmap& pixmap, PngColour colour = PngColour::Rgba,
                               int zlib_level = 6, std::string* error = nullptr);

// A picture that is never whole in memory, handed to the writer a few rows at a time: draw(first,
// end, pixels) writes rows [first, end) into pixels, in a pixmap's layout (width * 4 bytes a row).
// It is called from several threads at once, for rows in any order and some rows more than once,
// and must give the same bytes every time; it may throw std::bad_alloc, which fails the encoding.
// colours, when given, tells what colours rows [first, end) may hold: it puts every colour that
// is there, and perhaps others (each as a pixel's four bytes in memory), into `colours` and
// returns true, or returns false when it cannot tell. The writer then leaves out of its colour
// scan the rows that can only repeat colours it has seen. A colour left out of the answer can be
// left out of the palette, which fails the encoding: the answer must err on the side of more.
// indexed, when given, is asked once, on the calling thread, with the palette (colours as above,
// in palette order) when the picture is written as a palette PNG of at most 254 colours; it may
// give a drawer of the rows as palette indices, one byte a pixel (width bytes a row), palette.size()
// for a colour the palette lacks (which fails the encoding), or nothing to have the rows drawn as
// pixels. It spares the writer looking up every pixel's colour.
struct PngRows {
  using IndexDrawer = std::function<void(int32_t first_row, int32_t end_row, uint8_t* indices)>;
  int32_t width = 0;
  int32_t height = 0;
  std::function<void(int32_t first_row, int32_t end_row, uint8_t* pixels)> draw;
  std::function<bool(int32_t first_row, int32_t end_row, std::vector<uint32_t>& colours)> colours;
  std::function<IndexDrawer(const std::vector<uint32_t>& palette)> indexed;
};

// The PNG of such a picture: the very bytes EncodePng gives for a pixmap of the same pixels.
std::vector<uint8_t> EncodePng(const PngRows& picture, const PngWriteOptions& options, std::string* error = nullptr);

}  // namespace fenx
