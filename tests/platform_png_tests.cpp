// The PNG writer: every layout it picks (palettes of 1, 2, 4 and 8 bits with and without
// transparency, RGBA past 256 colours) decodes back through libpng to the very same pixels; the
// container is checked on its own too (chunk order and CRCs, one zlib stream inflating to the
// filtered rows); pictures large enough for many deflate bands give the same bytes on any number
// of threads; text entries added to a PNG and read back.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "export/png_write.h"
#include "platform/png.h"
#include "platform/png_text.h"

namespace fenx {
namespace {

uint32_t ReadU32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

struct PngChunk {
  std::string type;
  std::vector<uint8_t> data;
};

// The chunks of a PNG, each CRC checked; fails the test on a bad signature, length or CRC.
std::vector<PngChunk> ChunksOf(const std::vector<uint8_t>& png) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<PngChunk> chunks;
  if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) {
    ADD_FAILURE() << "no PNG signature";
    return chunks;
  }
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const uint32_t length = ReadU32(&png[pos]);
    if (length > png.size() - pos - 12) {
      ADD_FAILURE() << "chunk length " << length << " runs past the end";
      return chunks;
    }
    const uint8_t* type = &png[pos + 4];
    const uint32_t crc = static_cast<uint32_t>(crc32(0, type, length + 4));
    PngChunk chunk{std::string(reinterpret_cast<const char*>(type), 4), std::vector<uint8_t>(type + 4, type + 4 + length)};
    EXPECT_EQ(ReadU32(type + 4 + length), crc) << "CRC of " << chunk.type;
    chunks.push_back(std::move(chunk));
    pos += 12 + length;
  }
  EXPECT_EQ(pos, png.size()) << "bytes after the last chunk";
  return chunks;
}

std::vector<std::string> TypesOf(const std::vector<PngChunk>& chunks) {
  std::vector<std::string> types;
  for (const PngChunk& c : chunks)
    if (types.empty() || types.back() != c.type) types.push_back(c.type);  // runs of IDAT as one
  return types;
}

// The IDAT chunks joined and inflated: the filtered rows; fails unless they form one complete zlib
// stream (its Adler-32 checked by zlib) with nothing after it.
std::vector<uint8_t> InflatedImageData(const std::vector<PngChunk>& chunks, size_t expected_size) {
  std::vector<uint8_t> stream;
  for (const PngChunk& c : chunks)
    if (c.type == "IDAT") stream.insert(stream.end(), c.data.begin(), c.data.end());
  std::vector<uint8_t> out(expected_size + 1);
  z_stream zs{};
  EXPECT_EQ(inflateInit(&zs), Z_OK);
  zs.next_in = stream.data();
  zs.avail_in = static_cast<uInt>(stream.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(zs.avail_in, 0u) << "bytes after the zlib stream";
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

// A picture of w by h whose pixel (x, y) is colours[(x * 7 + y * 3 + (x * y) / 5) % n]: every
// colour appears, rows differ, and neighbours differ, so packing and filters are exercised.
PixmapPtr PictureOf(int w, int h, const std::vector<uint32_t>& colours) {
  PixmapPtr p = CreatePixmap(w, h);
  const size_t n = colours.size();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->WritePixel(x, y, colours[(x * 7 + y * 3 + (x * y) / 5) % n]);
  return p;
}

// n distinct ARGB values; with_alpha makes every third one partly or wholly transparent.
std::vector<uint32_t> Colours(int n, bool with_alpha) {
  std::vector<uint32_t> colours;
  for (int i = 0; i < n; ++i) {
    uint32_t alpha = 0xFF;
    if (with_alpha && i % 3 == 1) alpha = static_cast<uint32_t>((i * 37) % 255);
    colours.push_back(alpha << 24 | static_cast<uint32_t>(i * 0x010307 + 0x102030) % 0x1000000);
  }
  return colours;
}

bool SamePixels(const TPixmap& a, const TPixmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Pixels(), b.Pixels(), static_cast<size_t>(a.Pitch()) * a.Height()) == 0;
}

struct LayoutCase {
  int colours;
  bool with_alpha;
  int width, height;
  int depth;        // expected bit depth
  int colour_type;  // 3 palette, 6 RGBA
};

TEST(PngWriteTest, EachLayoutDecodesBackToTheSamePixels) {
  const LayoutCase cases[] = {
      {1, false, 9, 4, 1, 3},     // one colour: 1 bit
      {2, true, 13, 5, 1, 3},     // 1 bit, a row of 13 ends inside a byte
      {3, false, 7, 6, 2, 3},     // 2 bits
      {4, true, 11, 3, 2, 3},
      {5, false, 5, 9, 4, 3},     // 4 bits
      {16, true, 17, 17, 4, 3},
      {17, false, 33, 20, 8, 3},  // 8 bits (the demo map's count)
      {256, true, 64, 40, 8, 3},  // a full palette
      {257, false, 64, 40, 8, 6}, // one more: RGBA
      {300, true, 31, 23, 8, 6},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.colours << " colours, " << c.width << " by " << c.height);
    const PixmapPtr picture = PictureOf(c.width, c.height, Colours(c.colours, c.with_alpha));
    std::string error;
    const std::vector<uint8_t> png = EncodePng(*picture, PngColour::Auto, 6, &error);
    ASSERT_FALSE(png.empty()) << error;

    const std::vector<PngChunk> chunks = ChunksOf(png);
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ(chunks[0].type, "IHDR");
    ASSERT_EQ(chunks[0].data.size(), 13u);
    EXPECT_EQ(ReadU32(&chunks[0].data[0]), static_cast<uint32_t>(c.width));
    EXPECT_EQ(ReadU32(&chunks[0].data[4]), static_cast<uint32_t>(c.height));
    EXPECT_EQ(chunks[0].data[8], c.depth);
    EXPECT_EQ(chunks[0].data[9], c.colour_type);
    std::vector<std::string> expected_types = {"IHDR", "IDAT", "IEND"};
    if (c.colour_type == 3) {
      expected_types.insert(expected_types.begin() + 1, "PLTE");
      if (c.with_alpha) expected_types.insert(expected_types.begin() + 2, "tRNS");
    }
    EXPECT_EQ(TypesOf(chunks), expected_types);
    if (c.colour_type == 3) {
      EXPECT_EQ(chunks[1].data.size(), static_cast<size_t>(c.colours) * 3);  // PLTE
    }

    const size_t row_bytes = 1 + (static_cast<size_t>(c.width) * (c.colour_type == 3 ? c.depth : 32) + 7) / 8;
    EXPECT_EQ(InflatedImageData(chunks, row_bytes * c.height).size(), row_bytes * c.height);

    const PixmapPtr decoded = DecodePng(png.data(), png.size(), &error);
    ASSERT_NE(decoded, nullptr) << error;
    EXPECT_TRUE(SamePixels(*decoded, *picture));

    // Asked for RGBA, the same picture is written as RGBA and decodes the same.
    const std::vector<uint8_t> rgba = EncodePng(*picture, PngColour::Rgba);
    EXPECT_EQ(ChunksOf(rgba)[0].data[9], 6);
    const PixmapPtr decoded_rgba = DecodePng(rgba.data(), rgba.size());
    ASSERT_NE(decoded_rgba, nullptr);
    EXPECT_TRUE(SamePixels(*decoded_rgba, *picture));
  }
}

// The palette keeps the order in which colours first appear; tRNS stops at the last entry that
// is not opaque.
TEST(PngWriteTest, PaletteInOrderOfFirstAppearanceAndShortTransparency) {
  PixmapPtr picture = CreatePixmap(4, 2);
  const uint32_t row0[4] = {0xFF112233, 0x80445566, 0xFF112233, 0xFF778899};
  const uint32_t row1[4] = {0xFFAABBCC, 0xFF778899, 0x80445566, 0xFF112233};
  for (int x = 0; x < 4; ++x) {
    picture->WritePixel(x, 0, row0[x]);
    picture->WritePixel(x, 1, row1[x]);
  }
  const std::vector<PngChunk> chunks = ChunksOf(EncodePng(*picture, PngColour::Auto));
  ASSERT_EQ(TypesOf(chunks), (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
  EXPECT_EQ(chunks[1].data, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(chunks[2].data, (std::vector<uint8_t>{0xFF, 0x80}));
}

// Several megabytes of filtered rows: cut into many deflate bands, primed and flushed, and put
// together into one stream. Rows repeat in runs (as a scaled map's do) and change between runs.
PixmapPtr TallPicture(int w, int h, int colours) {
  const std::vector<uint32_t> palette = Colours(colours, true);
  PixmapPtr p = CreatePixmap(w, h);
  for (int y = 0; y < h; ++y) {
    const int source_row = y / 3;  // each row three times
    for (int x = 0; x < w; ++x) p->WritePixel(x, y, palette[(x / 2 * 5 + source_row * 11 + (x * source_row) % 7) % palette.size()]);
  }
  return p;
}

TEST(PngWriteTest, ManyBandsOnAnyNumberOfThreadsGiveTheSameBytesAndPixels) {
  struct BandCase {
    int width, height, colours, level;
  };
  const BandCase cases[] = {
      {1500, 2100, 17, 6},  // 8-bit palette, 3 MB of rows
      {1001, 1500, 12, 1},  // 4-bit palette, odd width
      {700, 900, 400, 6},   // RGBA, 2.5 MB of rows
      {640, 1200, 3, 0},    // 2-bit palette, stored blocks
      {900, 700, 300, 9},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " by " << c.height << ", " << c.colours << " colours, level " << c.level);
    const PixmapPtr picture = TallPicture(c.width, c.height, c.colours);
    const std::vector<uint8_t> one = EncodePng(*picture, PngWriteOptions{PngColour::Auto, c.level, 1});
    const std::vector<uint8_t> many = EncodePng(*picture, PngWriteOptions{PngColour::Auto, c.level, 7});
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(one == many) << "the bytes depend on the thread count";
    const PixmapPtr decoded = DecodePng(many.data(), many.size());
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(SamePixels(*decoded, *picture));
  }
}

// RGBA rows built so that each of the five filters is the best for some of them: noise of small
// values (none), steps along the row (sub), repeats (up), the mean of left and above (average) and
// Paeth's predictor of them (paeth), each after a row of noise. Every one must decode exactly.
TEST(PngWriteTest, RgbaRowsTakeEachFilterAndDecodeExactly) {
  constexpr int kWidth = 40, kKinds = 5, kHeight = kKinds * 2 * 3;
  PixmapPtr picture = CreatePixmap(kWidth, kHeight);
  uint32_t noise = 99;
  auto next = [&] { return noise = noise * 1103515245u + 12345u, static_cast<uint8_t>(noise >> 23); };
  std::vector<uint8_t> rows(static_cast<size_t>(kHeight) * kWidth * 4);
  const size_t n = kWidth * 4;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = &rows[y * n];
    const uint8_t* above = y > 0 ? row - n : nullptr;
    const int kind = (y / 2) % kKinds;
    if (y % 2 == 0) {  // noise
      for (size_t i = 0; i < n; ++i) row[i] = next();
      continue;
    }
    for (size_t i = 0; i < n; ++i) {
      const int a = i >= 4 ? row[i - 4] : 0, b = above[i], c = i >= 4 ? above[i - 4] : 0;
      switch (kind) {
        case 0: row[i] = (i / 4) % 2 ? 3 : 0; break;                             // none
        case 1: row[i] = static_cast<uint8_t>(a + 1); break;                     // sub
        case 2: row[i] = static_cast<uint8_t>(b); break;                         // up
        case 3: row[i] = static_cast<uint8_t>((a + b) / 2); break;               // average
        default: {                                                               // paeth
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          row[i] = static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
        }
      }
    }
  }
  std::memcpy(picture->Pixels(), rows.data(), rows.size());
  const std::vector<uint8_t> png = EncodePng(*picture, PngColour::Rgba);
  const std::vector<uint8_t> data = InflatedImageData(ChunksOf(png), (n + 1) * kHeight);
  ASSERT_EQ(data.size(), (n + 1) * kHeight);
  std::vector<int> rows_per_filter(5);
  for (int y = 0; y < kHeight; ++y) {
    ASSERT_LT(data[y * (n + 1)], 5);
    ++rows_per_filter[data[y * (n + 1)]];
  }
  for (int f = 0; f < 5; ++f) EXPECT_GT(rows_per_filter[f], 0) << "filter " << f << " never chosen";
  const PixmapPtr decoded = DecodePng(png.data(), png.size());
  ASSERT_NE(decoded, nullptr);
  EXPECT_TRUE(SamePixels(*decoded, *picture));
}

TEST(PngWriteTest, LevelsOutsideZeroToNineAreClamped) {
  const PixmapPtr picture = PictureOf(20, 10, Colours(40, false));
  EXPECT_EQ(EncodePng(*picture, PngColour::Auto, -5), EncodePng(*picture, PngColour::Auto, 0));
  EXPECT_EQ(EncodePng(*picture, PngColour::Auto, 99), EncodePng(*picture, PngColour::Auto, 9));
  const std::vector<uint8_t> png = EncodePng(*picture, PngColour::Auto, 99);
  const PixmapPtr decoded = DecodePng(png.data(), png.size());
  ASSERT_NE(decoded, nullptr);
  EXPECT_TRUE(SamePixels(*decoded, *picture));
}

TEST(PngWriteTest, APictureWithoutPixelsIsRefusedWithAMessage) {
  for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    const PixmapPtr empty = CreatePixmap(w, h);
    ASSERT_NE(empty, nullptr);
    std::string error;
    EXPECT_TRUE(EncodePng(*empty, PngColour::Auto, 6, &error).empty());
    EXPECT_EQ(error, "a picture without pixels cannot be written as PNG");
  }
}

// --- keeping a part of a picture ---------------------------------------------------------------

struct PngWriteBuffer {
  std::vector<uint8_t> bytes;
};

void WriteToBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<PngWriteBuffer*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + length);
}

// The picture as an 8-bit PNG of colour type RGBA or grey (the red channel), interlaced or not,
// through libpng itself, so that the reader meets layouts our writer never makes.
std::vector<uint8_t> LibpngEncoded(const TPixmap& picture, bool grey, bool interlaced) {
  PngWriteBuffer out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the picture";
    return {};
  }
  png_set_write_fn(png, &out, WriteToBuffer, nullptr);
  const png_uint_32 w = static_cast<png_uint_32>(picture.Width()), h = static_cast<png_uint_32>(picture.Height());
  png_set_IHDR(png, info, w, h, 8, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB_ALPHA,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::vector<uint8_t>> rows(h);
  std::vector<png_bytep> pointers(h);
  for (png_uint_32 y = 0; y < h; ++y) {
    for (png_uint_32 x = 0; x < w; ++x) {
      const uint32_t argb = picture.ReadPixel(static_cast<int>(x), static_cast<int>(y));
      if (grey) {
        rows[y].push_back(static_cast<uint8_t>(argb >> 16));
      } else {
        for (int shift : {16, 8, 0, 24}) rows[y].push_back(static_cast<uint8_t>(argb >> shift));
      }
    }
    pointers[y] = rows[y].data();
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

TEST(PngPartTest, AKeptPartHasThePixelsOfTheWholePicturesCorner) {
  const PixmapPtr picture = PictureOf(75, 53, Colours(200, true));
  const PngPart parts[] = {{75, 53}, {40, 7}, {75, 1}, {3, 53}, {1, 1}, {500, 20}, {20, 500}};
  for (const bool grey : {false, true}) {
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(std::string(grey ? "grey" : "RGBA") + (interlaced ? ", interlaced" : ""));
      const std::vector<uint8_t> png = LibpngEncoded(*picture, grey, interlaced);
      const PixmapPtr whole = DecodePng(png.data(), png.size());
      ASSERT_TRUE(whole);
      for (const PngPart& part : parts) {
        SCOPED_TRACE(std::to_string(part.width) + " by " + std::to_string(part.height));
        const PixmapPtr kept = DecodePng(png.data(), png.size(), nullptr, [&](uint32_t w, uint32_t h) {
          EXPECT_EQ(w, 75u);
          EXPECT_EQ(h, 53u);
          return part;
        });
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->Width(), static_cast<int32_t>(std::min(part.width, 75u)));
        ASSERT_EQ(kept->Height(), static_cast<int32_t>(std::min(part.height, 53u)));
        for (int y = 0; y < kept->Height(); ++y) {
          for (int x = 0; x < kept->Width(); ++x) ASSERT_EQ(kept->ReadPixel(x, y), whole->ReadPixel(x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST(PngPartTest, DamageBelowTheKeptPartIsStillRefused) {
  const std::vector<uint8_t> good = EncodePng(*PictureOf(64, 64, Colours(300, false)));
  const auto top_row = [](uint32_t w, uint32_t) { return PngPart{w, 1}; };
  ASSERT_TRUE(DecodePng(good.data(), good.size(), nullptr, top_row));
  std::vector<uint8_t> damaged = good;
  damaged[damaged.size() - 12 - 4 - 8] ^= 0x55;  // the compressed data near its end, under the IDAT's CRC
  std::string error;
  EXPECT_FALSE(DecodePng(damaged.data(), damaged.size(), &error, top_row));
  EXPECT_NE(error.find("corrupt PNG"), std::string::npos) << error;
}

TEST(PngTextTest, EntriesGoAfterTheHeaderAndComeBackInOrder) {
  PixmapPtr picture = CreatePixmap(3, 2);
  picture->WritePixel(1, 1, 0xFF123456);
  const std::vector<uint8_t> plain = EncodePng(*picture, PngColour::Auto);
  const std::vector<PngText> entries = {{"fenx:tile-height", "16"}, {"Comment", ""}, {"k", std::string("a\xE9\nb")}};
  const std::vector<uint8_t> png = WithPngText(plain, entries);

  EXPECT_EQ(TypesOf(ChunksOf(png)), (std::vector<std::string>{"IHDR", "tEXt", "PLTE", "tRNS", "IDAT", "IEND"}));
  EXPECT_EQ(ReadPngText(png.data(), png.size()), entries);
  EXPECT_TRUE(ReadPngText(plain.data(), plain.size()).empty());
  const PixmapPtr back = DecodePng(png.data(), png.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ReadPixel(1, 1), 0xFF123456u);

  // Keywords a tEXt chunk cannot carry are left out; bytes that are no PNG stay as they are.
  const std::vector<uint8_t> skipped =
      WithPngText(plain, {{"", "x"}, {std::string(80, 'k'), "x"}, {std::string("a\0b", 3), "x"}, {"ok", "y"}});
  EXPECT_EQ(ReadPngText(skipped.data(), skipped.size()), (std::vector<PngText>{{"ok", "y"}}));
  const std::vector<uint8_t> not_png = {1, 2, 3};
  EXPECT_EQ(WithPngText(not_png, entries), not_png);
}

TEST(PngTextTest, DamagedChunksAreSkippedOrEndTheWalk) {
  const std::vector<uint8_t> png =
      WithPngText(EncodePng(*CreatePixmap(1, 1)), {{"first", "1"}, {"second", "2"}, {"third", "3"}});
  // The second entry's checksum broken: it is skipped, the others are read.
  std::vector<uint8_t> bad_crc = png;
  const size_t second = 8 + 25 + (12 + 7);  // after the signature, IHDR and the first entry
  ASSERT_EQ(std::string(bad_crc.begin() + second + 4, bad_crc.begin() + second + 8), "tEXt");
  bad_crc[second + 8] ^= 0x01;
  EXPECT_EQ(ReadPngText(bad_crc.data(), bad_crc.size()), (std::vector<PngText>{{"first", "1"}, {"third", "3"}}));
  // A length past the end stops the walk; every cut of the file reads without fault.
  std::vector<uint8_t> long_length = png;
  long_length[second] = 0x7F;
  EXPECT_EQ(ReadPngText(long_length.data(), long_length.size()), (std::vector<PngText>{{"first", "1"}}));
  for (size_t size = 0; size <= png.size(); ++size) {
    const std::vector<PngText> read = ReadPngText(png.data(), size);
    EXPECT_LE(read.size(), 3u);
  }
}

}  // namespace
}  // namespace fenx
