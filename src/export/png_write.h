// Writing PNG files with zlib, on several threads: a picture as 8-bit RGBA, or as an exact palette
// PNG of 1, 2, 4 or 8 bits when it has at most 256 distinct colours. The picture is a pixmap, or
// rows drawn on request (a banded canvas's, export/banded_canvas.h), which is then never whole in
// memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pixmap.h"

namespace fenx {

enum class PngColour {
  Rgba,  // 8-bit RGBA, every pixel as it is
  Auto,  // an exact palette PNG (with transparency) when at most 256 distinct ARGB values, else RGBA
};

struct PngWriteOptions {
  PngColour colour = PngColour::Rgba;
  int zlib_level = 6;  // 0 (stored) to 9 (smallest); values outside are clamped
  int threads = 0;     // workers for the colour count and deflate; 0: one per core (parallel.h)
};

// Encodes the pixmap; an empty vector (and a message) when it has no pixels or memory runs out.
// The bytes depend on the pixmap and the colour and level alone, not on the thread count.
std::vector<uint8_t> EncodePng(const TPixmap& pixmap, const PngWriteOptions& options, std::string* error = nullptr);
std::vector<uint8_t> EncodePng(const TPixmap& pixmap, PngColour colour = PngColour::Rgba,
                               int zlib_level = 6, std::string* error = nullptr);

// A picture handed to the writer a few rows at a time: draw(first, end, pixels) writes rows
// [first, end) into pixels, in a pixmap's layout (width * 4 bytes a row). It is called from several
// threads at once, for rows in any order and every row more than once (the colours are counted
// before the rows are written), and must give the same bytes every time; it may throw
// std::bad_alloc, which fails the encoding.
struct PngRows {
  int32_t width = 0;
  int32_t height = 0;
  std::function<void(int32_t first_row, int32_t end_row, uint8_t* pixels)> draw;
};

// The PNG of such a picture: the very bytes EncodePng gives for a pixmap of the same pixels.
std::vector<uint8_t> EncodePng(const PngRows& picture, const PngWriteOptions& options, std::string* error = nullptr);

}  // namespace fenx
