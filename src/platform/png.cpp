// PNG reading and writing with libpng's classic interface. libpng reports errors by longjmp; each
// call that can fail runs in a small function of its own that holds no C++ object, so a jump never
// crosses a destructor. Values are read as stored: no gamma or colour-space transform is requested.
#include "platform/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <unordered_map>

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

// Reads the header and sets up the transforms to 8-bit RGBA. False on a libpng error.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, width, height, &depth, &colour, nullptr, nullptr, nullptr);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

void SetMessage(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

PixmapPtr DecodePng(const uint8_t* data, size_t size, std::string* error) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    SetMessage(error, "not a PNG file");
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

  PixmapPtr pixmap;
  png_uint_32 width = 0, height = 0;
  if (info && ReadHeader(png, info, &width, &height)) {
    pixmap = CreatePixmap(width, height);
    if (!pixmap) {
      std::snprintf(sink.message, sizeof sink.message, "%ux%u pixels is too large", width, height);
    } else {
      std::vector<png_bytep> rows(height);
      for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixmap->Pixels() + static_cast<size_t>(y) * width * 4;
      if (!ReadRows(png, info, rows.data())) pixmap.reset();
    }
  } else if (!sink.message[0]) {
    std::snprintf(sink.message, sizeof sink.message, "unsupported PNG layout");
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!pixmap) SetMessage(error, std::string("corrupt PNG: ") + sink.message);
  return pixmap;
}

PixmapPtr ReadPng(const StreamSource& source, std::string* error) {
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
  return DecodePng(bytes.data(), bytes.size(), error);
}

// --- writing -----------------------------------------------------------------------------------

namespace {

void WriteToVector(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

void FlushNothing(png_structp) {}

struct PaletteImage {
  std::vector<png_color> colours;
  std::vector<png_byte> alphas;
  std::vector<uint8_t> indices;  // one byte per pixel
};

// Builds the palette form when the pixmap has at most 256 distinct RGBA values.
bool BuildPalette(const TPixmap& pixmap, PaletteImage* out) {
  std::unordered_map<uint32_t, uint8_t> index_of;
  const size_t count = static_cast<size_t>(pixmap.Width()) * pixmap.Height();
  out->indices.resize(count);
  const uint8_t* p = pixmap.Pixels();
  uint32_t last_key = 0;
  uint8_t last_index = 0;
  bool have_last = false;
  for (size_t i = 0; i < count; ++i, p += 4) {
    uint32_t key;
    std::memcpy(&key, p, 4);
    if (!have_last || key != last_key) {
      auto it = index_of.find(key);
      if (it == index_of.end()) {
        if (index_of.size() == 256) return false;
        const auto index = static_cast<uint8_t>(index_of.size());
        it = index_of.emplace(key, index).first;
        out->colours.push_back(png_color{p[0], p[1], p[2]});
        out->alphas.push_back(p[3]);
      }
      last_key = key;
      last_index = it->second;
      have_last = true;
    }
    out->indices[i] = last_index;
  }
  // tRNS may stop at the last non-opaque entry.
  while (!out->alphas.empty() && out->alphas.back() == 255) out->alphas.pop_back();
  return true;
}

bool WriteImage(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, bool palette,
                const PaletteImage* pal, png_bytepp rows, int level) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_compression_level(png, level);
  if (palette) {
    const int n = static_cast<int>(pal->colours.size());
    const int depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, pal->colours.data(), n);
    if (!pal->alphas.empty())
      png_set_tRNS(png, info, pal->alphas.data(), static_cast<int>(pal->alphas.size()), nullptr);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    if (depth < 8) png_set_packing(png);
  } else {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
  }
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const TPixmap& pixmap, PngColour colour, int zlib_level, std::string* error) {
  std::vector<uint8_t> out;
  const png_uint_32 width = static_cast<png_uint_32>(pixmap.Width());
  const png_uint_32 height = static_cast<png_uint_32>(pixmap.Height());
  if (width == 0 || height == 0) {
    SetMessage(error, "a picture without pixels cannot be written as PNG");
    return out;
  }
  PaletteImage pal;
  const bool palette = colour == PngColour::Auto && BuildPalette(pixmap, &pal);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = palette ? pal.indices.data() + static_cast<size_t>(y) * width
                      : const_cast<png_bytep>(pixmap.Pixels()) + static_cast<size_t>(y) * width * 4;
  }
  ErrorSink sink{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    if (png) png_destroy_write_struct(&png, nullptr);
    SetMessage(error, "out of memory");
    return out;
  }
  png_set_write_fn(png, &out, WriteToVector, FlushNothing);
  const bool ok = WriteImage(png, info, width, height, palette, &pal, rows.data(), zlib_level);
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    SetMessage(error, std::string("PNG encoding failed: ") + sink.message);
    out.clear();
  }
  return out;
}

}  // namespace fenx
