// libpng's classic interface, as the floor uses it: a read without transforms, a write to memory.
#include "libpng_floor.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace fenx::bench {
namespace {

// The io pointer is the vector given to png_set_write_fn. libpng hands over the file in many
// pieces, so each is appended.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Memory needs no flush, but a null callback would make libpng install its stdio flush, which
// takes the io pointer for a FILE.
void NoFlush(png_structp) {}

}  // namespace

// The palette is appended to, so the caller passes a fresh StoredPng; after a failure it may be
// partly filled.
bool ReadStoredPng(const std::string& path, StoredPng* out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // An error inside libpng jumps back here with a nonzero value: the block is skipped, ok is still
  // false, and the cleanup below runs.
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->bit_depth = png_get_bit_depth(png, info);
    out->colour_type = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) & PNG_INFO_PLTE) {
      for (int i = 0; i < entries; ++i) out->palette.insert(out->palette.end(), {palette[i].red, palette[i].green, palette[i].blue});
    }
    png_bytep alphas = nullptr;
    int alpha_count = 0;
    // May list fewer alphas than the palette has colours; the remaining entries are opaque. Both
    // arrays belong to info, hence the copies before it is destroyed.
    if (png_get_tRNS(png, info, &alphas, &alpha_count, nullptr) & PNG_INFO_tRNS)
      out->alphas.assign(alphas, alphas + alpha_count);
    // With no transforms set, this is the packed size: 5 pixels of 4 bits take 3 bytes.
    out->rows.assign(out->height, std::vector<uint8_t>(png_get_rowbytes(png, info)));
    for (auto& row : out->rows) png_read_row(png, row.data(), nullptr);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

std::vector<uint8_t> WriteWithLibpng(const StoredPng& in) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Reached on failed creation and on a later libpng error alike; bytes already collected are
  // dropped.
  if (!info || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  // Depth and colour type match the stored rows, so these go in without repacking.
  png_set_IHDR(png, info, in.width, in.height, in.bit_depth, in.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette(in.palette.size() / 3);
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = png_color{in.palette[i * 3], in.palette[i * 3 + 1], in.palette[i * 3 + 2]};
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!in.alphas.empty())
    png_set_tRNS(png, info, in.alphas.data(), static_cast<int>(in.alphas.size()), nullptr);
  // Writes the chunks that precede the image data, so palette and transparency must be set by now.
  png_write_info(png, info);
  for (const auto& row : in.rows) png_write_row(png, row.data());
  // Finishes the compressed data and adds the end chunk; until then out is no complete PNG.
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace fenx::bench
