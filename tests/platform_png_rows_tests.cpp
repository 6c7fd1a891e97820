// The PNG writer over a picture drawn on request (PngRows): the very bytes of writing a pixmap of
// the same pixels, on any number of threads; a row source whose rows change between the colour
// count and the writing fails the encoding rather than write wrong pixels; pictures without pixels
// or too wide are refused with a message.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "export/png_write.h"

namespace fenx {
namespace {

// A picture of w by h in `colours` colours (every third partly transparent) that is made of
// bands: rows repeat in runs, as a scaled map's do, and colour `rare` appears only in the bottom
// eighth, so that its first appearance is late.
PixmapPtr BandedPicture(int w, int h, int colours, uint32_t rare) {
  PixmapPtr p = CreatePixmap(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int i = (x / 3 * 7 + (y / 4) * 5 + (x * (y / 4)) % 11) % colours;
      const uint32_t alpha = i % 3 == 1 ? static_cast<uint32_t>(i * 37 % 255) : 0xFF;
      p->WritePixel(x, y, alpha << 24 | static_cast<uint32_t>(i * 0x010307 + 0x102030) % 0x1000000);
    }
  }
  for (int y = h - h / 8; y < h; y += 5) p->WritePixel((y * 13) % w, y, rare);
  return p;
}

// The pixmap handed out a few rows at a time. With `changing`, each call marks the first pixel of
// its rows with a colour of its own, as a drawer whose rows are not the same each time would.
PngRows RowsOf(const PixmapPtr& p, bool changing = false) {
  PngRows rows;
  rows.width = p->Width();
  rows.height = p->Height();
  auto calls = std::make_shared<std::atomic<uint32_t>>(0);
  rows.draw = [p, changing, calls](int32_t first, int32_t end, uint8_t* pixels) {
    const size_t pitch = static_cast<size_t>(p->Pitch());
    std::memcpy(pixels, p->Pixels() + static_cast<size_t>(first) * pitch, static_cast<size_t>(end - first) * pitch);
    if (!changing) return;
    const uint32_t call = (*calls)++;
    const uint8_t mark[4] = {static_cast<uint8_t>(call), static_cast<uint8_t>(call >> 8), 0x5A, 0xFE};
    std::memcpy(pixels, mark, 4);
  };
  return rows;
}

TEST(PngRowsTest, DrawnPicturesGiveTheBytesOfTheirPixmapOnAnyNumberOfThreads) {
  struct Case {
    int width, height, colours, level;
  };
  const Case cases[] = {
      {1000, 1300, 17, 6},  // 8-bit palette, several bands of the colour scan
      {1001, 900, 12, 1},   // 4-bit palette, odd width
      {300, 40, 3, 6},      // 2-bit palette, few rows
      {700, 600, 300, 6},   // RGBA past 256 colours
      {5, 1, 2, 9},         // a single row
      {1, 700, 2, 6},       // a single column
  };
  const uint32_t rare = 0xFFFEDCBA;
  for (const Case& c : cases) {
    const PixmapPtr picture = BandedPicture(c.width, c.height, c.colours, rare);
    const std::vector<uint8_t> expected = EncodePng(*picture, PngWriteOptions{PngColour::Auto, c.level, 1});
    ASSERT_FALSE(expected.empty());
    for (int threads : {1, 16}) {
      SCOPED_TRACE(::testing::Message() << c.width << " by " << c.height << ", " << c.colours << " colours, "
                                        << threads << " threads");
      std::string error;
      const std::vector<uint8_t> png = EncodePng(RowsOf(picture), PngWriteOptions{PngColour::Auto, c.level, threads}, &error);
      ASSERT_FALSE(png.empty()) << error;
      EXPECT_TRUE(png == expected);
    }
    const std::vector<uint8_t> rgba = EncodePng(RowsOf(picture), PngWriteOptions{PngColour::Rgba, 6, 4});
    EXPECT_TRUE(rgba == EncodePng(*picture, PngColour::Rgba, 6));
  }
}

TEST(PngRowsTest, RowsThatChangeBetweenDrawingsFailTheEncoding) {
  // The colours counted are not those written: the rows' later drawings hold colours the palette
  // lacks (the earlier ones stay well under 256 colours, so that a palette is made).
  const PixmapPtr picture = BandedPicture(1200, 1600, 17, 0xFFFEDCBA);
  for (int threads : {1, 4}) {
    std::string error;
    const std::vector<uint8_t> png = EncodePng(RowsOf(picture, true), PngWriteOptions{PngColour::Auto, 6, threads}, &error);
    EXPECT_TRUE(png.empty());
    EXPECT_NE(error.find("not the same"), std::string::npos) << error;
  }
}

TEST(PngRowsTest, PicturesWithoutPixelsOrRowsOrTooWideAreRefused) {
  const PixmapPtr picture = BandedPicture(4, 4, 3, 0xFF000001);
  PngRows rows = RowsOf(picture);
  for (const auto& [width, height] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 4}}) {
    rows.width = width;
    rows.height = height;
    std::string error;
    EXPECT_TRUE(EncodePng(rows, PngWriteOptions{}, &error).empty());
    EXPECT_FALSE(error.empty());
  }
  rows = RowsOf(picture);
  rows.draw = nullptr;
  std::string error;
  EXPECT_TRUE(EncodePng(rows, PngWriteOptions{}, &error).empty());
  EXPECT_FALSE(error.empty());
  rows = RowsOf(picture);
  rows.width = INT32_MAX;  // a row alone would not fit in memory; nothing is drawn
  error.clear();
  EXPECT_TRUE(EncodePng(rows, PngWriteOptions{}, &error).empty());
  EXPECT_NE(error.find("wide"), std::string::npos) << error;
}

}  // namespace
}  // namespace fenx
