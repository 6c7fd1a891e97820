// PNG reading with libpng's classic interface (writing is the export's, export/png_write.cpp).
// libpng reports errors by longjmp; each call that can fail runs in a small function of its own
// that holds no C++ object, so a jump never crosses a destructor. Values are read as stored: no
// gamma or colour-space transform is requested.
#include "platform/png.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstring>

namespace fenx {
namespace {

struct ReadSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

struct ErrorSink {
  char message[200];
};

void OnPngError(png_structp png, png_const_charp msg) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  if (sink) std::snprintf(sink->message, sizeof sink->message, "%s", msg);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  if (count > src->size - src->pos) png_error(png, "unexpected end of PNG data");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

// Reads the header and sets up the transforms to 8-bit RGBA; stored_bits is the bits per pixel of
// the file's own scanlines, passes the interlace passes to read. False on a libpng error.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height, uint32_t* stored_bits,
                int* passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, width, height, &depth, &colour, nullptr, nullptr, nullptr);
  *stored_bits = static_cast<uint32_t>(depth) * png_get_channels(png, info);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  *passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

// Reads every row of every pass, the first `kept_rows` into rows of full width at `kept` (which
// gather the passes of an interlaced picture), the others into the one row at `scratch`.
bool ReadKeptRows(png_structp png, png_infop info, int passes, png_uint_32 height, png_uint_32 kept_rows,
                  png_bytep kept, png_size_t row_bytes, png_bytep scratch) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, y < kept_rows ? kept + y * row_bytes : scratch, nullptr);
  }
  png_read_end(png, nullptr);
  return true;
}

// Deflate gives at most 1032 bytes for one byte of its data, so a file of `size` bytes carries at
// most about 1032 * size bytes of scanlines. A header that needs more belongs to a file that is cut
// short or corrupt, on which libpng fails once the pixmap is made; such a file is refused first, so
// that a damaged file of a few bytes never costs gigabytes. (Filter bytes are left out of the need.)
bool DataCanHold(size_t size, png_uint_32 width, png_uint_32 height, uint32_t stored_bits) {
  constexpr uint64_t kMostInflatedPerByte = 1032;
  const uint64_t needed = uint64_t{width} * height * stored_bits / 8;  // width, height <= kMaxPngSide
  return needed <= kMostInflatedPerByte * size + 1024;
}

// libpng allocates a chunk's whole length before it reads the chunk, and above its allocation
// limit it only warns and reads on: a chunk header alone could ask for 2 GB. Every chunk up to IEND
// must be in the file for libpng to read the picture at all, so a chunk that passes the end of the
// data is refused before libpng sees it: no chunk then asks for more than the file holds. Empty
// when the chunks fit (or the file ends between chunks, which libpng reports), else the problem.
std::string ChunkPastTheEnd(const uint8_t* data, size_t size) {
  size_t pos = 8;  // after the signature
  while (size - pos >= 8) {
    const uint32_t length = (uint32_t{data[pos]} << 24) | (uint32_t{data[pos + 1]} << 16) |
                            (uint32_t{data[pos + 2]} << 8) | data[pos + 3];
    std::string kind;
    for (size_t i = pos + 4; i < pos + 8; ++i) kind += std::isalpha(data[i]) ? static_cast<char>(data[i]) : '?';
    if (uint64_t{length} + 4 > size - pos - 8) {
      return "the " + kind + " chunk of " + std::to_string(length) + " bytes passes the end of the data (" +
             std::to_string(size) + " bytes)";
    }
    if (kind == "IEND") break;
    pos += size_t{length} + 12;
  }
  return "";
}

// The pictures need only tRNS of the ancillary chunks: libpng skips every other one unread (no
// text to inflate, no colour profile to keep). Text entries are read from the bytes (png_text.h).
void SkipUnusedChunks(png_structp png) {
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);  // all but IHDR PLTE tRNS IDAT IEND
}

void SetMessage(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

PixmapPtr DecodePng(const uint8_t* data, size_t size, std::string* error, const PngPartKept& kept) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    SetMessage(error, "not a PNG file");
    return nullptr;
  }
  if (const std::string past = ChunkPastTheEnd(data, size); !past.empty()) {
    SetMessage(error, "corrupt PNG: " + past);
    return nullptr;
  }
  ErrorSink sink{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  if (!png) {
    SetMessage(error, "out of memory");
    return nullptr;
  }
  png_infop info = png_create_info_struct(png);
  ReadSource src{data, size, 0};
  png_set_read_fn(png, &src, ReadFromMemory);
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  SkipUnusedChunks(png);

  PixmapPtr pixmap;
  png_uint_32 width = 0, height = 0;
  uint32_t stored_bits = 0;
  int passes = 1;
  if (info && ReadHeader(png, info, &width, &height, &stored_bits, &passes)) {
    const bool can_hold = DataCanHold(size, width, height, stored_bits);
    PngPart part{width, height};
    if (kept) {
      part = kept(width, height);
      part.width = std::min(part.width, width);
      part.height = std::min(part.height, height);
    }
    const bool whole = part.width == width && part.height == height;
    if (can_hold) pixmap = CreatePixmap(part.width, part.height);
    if (!can_hold) {
      std::snprintf(sink.message, sizeof sink.message, "%ux%u pixels cannot come from %zu bytes", width, height, size);
    } else if (!pixmap) {
      std::snprintf(sink.message, sizeof sink.message, "%ux%u pixels is too large", width, height);
    } else if (whole) {
      std::vector<png_bytep> rows(height);
      for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixmap->Pixels() + static_cast<size_t>(y) * width * 4;
      if (!ReadRows(png, info, rows.data())) pixmap.reset();
    } else {
      // The kept rows at full width (an interlaced picture's passes fill them in turn), then their
      // kept columns into the pixmap.
      const size_t row_bytes = static_cast<size_t>(width) * 4;
      std::vector<uint8_t> rows(row_bytes * part.height), scratch(row_bytes);
      if (ReadKeptRows(png, info, passes, height, part.height, rows.data(), row_bytes, scratch.data())) {
        for (png_uint_32 y = 0; y < part.height; ++y) {
          std::memcpy(pixmap->Pixels() + static_cast<size_t>(y) * part.width * 4, rows.data() + y * row_bytes,
                      static_cast<size_t>(part.width) * 4);
        }
      } else {
        pixmap.reset();
      }
    }
  } else if (!sink.message[0]) {
    std::snprintf(sink.message, sizeof sink.message, "unsupported PNG layout");
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!pixmap) SetMessage(error, std::string("corrupt PNG: ") + sink.message);
  return pixmap;
}

PixmapPtr ReadPng(const StreamSource& source, std::string* error, const PngPartKept& kept) {
  StreamPtr stream = OpenReadStream(source);
  if (!stream) {
    SetMessage(error, "cannot open the file");
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  try {
    const int32_t size = stream->Size() - stream->Pos();
    bytes = stream->ReadBytes(size > 0 ? size : 0);
  } catch (const TStreamError& e) {
    SetMessage(error, e.what());
    return nullptr;
  }
  stream->Close();
  return DecodePng(bytes.data(), bytes.size(), error, kept);
}

}  // namespace fenx
