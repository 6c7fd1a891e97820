// The PNG writer over a picture drawn on request (PngRows): the very bytes of writing a pixmap of
// the same pixels, on any number of threads, whatever the rows tell of their colours (exactly, more
// than there are, or nothing) and whether they are drawn as pixels or as palette indices; a row
// source that tells too few colours fails the encoding rather than write wrong pixels; pictures
// without pixels or too wide are refused with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/png.h"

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

// The pixmap's colours as a pixel's four bytes, in rows [first, end).
std::vector<uint32_t> ColoursIn(const TPixmap& p, int first, int end) {
  std::vector<uint32_t> colours;
  for (int y = first; y < end; ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, p.Pixels() + static_cast<size_t>(y) * p.Pitch() + x * 4, 4);
      if (colours.empty() || colours.back() != pixel) colours.push_back(pixel);
    }
  }
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  return colours;
}

enum class Told { Nothing, Exactly, More, TooFew };
enum class Indices { None, Declined, Drawn };

// The pixmap handed out a few rows at a time, its colours told as asked, its rows also drawn as
// palette indices (each pixel's place in the palette, the palette's size where it lacks the colour)
// or not.
PngRows RowsOf(const PixmapPtr& p, Told told, uint32_t left_out = 0, Indices indices = Indices::None) {
  PngRows rows;
  rows.width = p->Width();
  rows.height = p->Height();
  rows.draw = [p](int32_t first, int32_t end, uint8_t* pixels) {
    const size_t pitch = static_cast<size_t>(p->Pitch());
    std::memcpy(pixels, p->Pixels() + static_cast<size_t>(first) * pitch, static_cast<size_t>(end - first) * pitch);
  };
  if (indices != Indices::None) {
    rows.indexed = [p, indices](const std::vector<uint32_t>& palette) -> PngRows::IndexDrawer {
      if (indices == Indices::Declined) return nullptr;
      std::unordered_map<uint32_t, uint8_t> places;
      for (size_t i = 0; i < palette.size(); ++i) places.emplace(palette[i], static_cast<uint8_t>(i));
      return [p, places, missing = static_cast<uint8_t>(palette.size())](int32_t first, int32_t end, uint8_t* out) {
        for (int y = first; y < end; ++y) {
          for (int x = 0; x < p->Width(); ++x, ++out) {
            uint32_t pixel;
            std::memcpy(&pixel, p->Pixels() + static_cast<size_t>(y) * p->Pitch() + x * 4, 4);
            const auto place = places.find(pixel);
            *out = place == places.end() ? missing : place->second;
          }
        }
      };
    };
  }
  if (told == Told::Nothing) return rows;
  rows.colours = [p, told, left_out](int32_t first, int32_t end, std::vector<uint32_t>& colours) {
    colours = ColoursIn(*p, first, end);
    if (told == Told::More) {
      // Colours of the rows around, and one that is nowhere.
      for (uint32_t c : ColoursIn(*p, std::max(first - 9, 0), std::min(end + 9, p->Height()))) colours.push_back(c);
      colours.push_back(0xFF0A0B0C);
    }
    if (told == Told::TooFew) colours.erase(std::remove(colours.begin(), colours.end(), left_out), colours.end());
    return true;
  };
  return rows;
}

TEST(PngRowsTest, DrawnPicturesGiveTheBytesOfTheirPixmapOnAnyNumberOfThreads) {
  struct Case {
    int width, height, colours, level;
  };
  const Case cases[] = {
      {1000, 1300, 17, 6},  // 8-bit palette, several bands and both rounds of the colour scan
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
    for (Told told : {Told::Nothing, Told::Exactly, Told::More}) {
      for (Indices indices : {Indices::None, Indices::Declined, Indices::Drawn}) {
        for (int threads : {1, 16}) {
          SCOPED_TRACE(::testing::Message() << c.width << " by " << c.height << ", " << c.colours << " colours, told "
                                            << static_cast<int>(told) << ", indices " << static_cast<int>(indices)
                                            << ", " << threads << " threads");
          std::string error;
          const std::vector<uint8_t> png = EncodePng(RowsOf(picture, told, 0, indices),
                                                     PngWriteOptions{PngColour::Auto, c.level, threads}, &error);
          ASSERT_FALSE(png.empty()) << error;
          EXPECT_TRUE(png == expected);
        }
      }
    }
    const std::vector<uint8_t> rgba = EncodePng(RowsOf(picture, Told::Exactly), PngWriteOptions{PngColour::Rgba, 6, 4});
    EXPECT_TRUE(rgba == EncodePng(*picture, PngColour::Rgba, 6));
  }
}

TEST(PngRowsTest, RowsThatTellTooFewColoursFailTheEncoding) {
  // The rare colour left out: the bands where alone it appears are taken as holding nothing new.
  const uint32_t rare = 0xFFFEDCBA;
  const PixmapPtr picture = BandedPicture(1200, 1600, 17, rare);
  uint32_t rare_bytes;
  const uint8_t bytes[4] = {0xFE, 0xDC, 0xBA, 0xFF};
  std::memcpy(&rare_bytes, bytes, 4);
  for (Indices indices : {Indices::None, Indices::Drawn}) {
    SCOPED_TRACE(indices == Indices::Drawn ? "drawn as indices" : "drawn as pixels");
    std::string error;
    const std::vector<uint8_t> png = EncodePng(RowsOf(picture, Told::TooFew, rare_bytes, indices),
                                               PngWriteOptions{PngColour::Auto, 6, 4}, &error);
    EXPECT_TRUE(png.empty());
    EXPECT_NE(error.find("colour"), std::string::npos) << error;
  }
}

TEST(PngRowsTest, PicturesWithoutPixelsOrRowsOrTooWideAreRefused) {
  const PixmapPtr picture = BandedPicture(4, 4, 3, 0xFF000001);
  PngRows rows = RowsOf(picture, Told::Exactly);
  for (const auto& [width, height] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 4}}) {
    rows.width = width;
    rows.height = height;
    std::string error;
    EXPECT_TRUE(EncodePng(rows, PngWriteOptions{}, &error).empty());
    EXPECT_FALSE(error.empty());
  }
  rows = RowsOf(picture, Told::Exactly);
  rows.draw = nullptr;
  std::string error;
  EXPECT_TRUE(EncodePng(rows, PngWriteOptions{}, &error).empty());
  EXPECT_FALSE(error.empty());
  rows = RowsOf(picture, Told::Exactly);
  rows.width = INT32_MAX;  // a row alone would not fit in memory; nothing is drawn
  error.clear();
  EXPECT_TRUE(EncodePng(rows, PngWriteOptions{}, &error).empty());
  EXPECT_NE(error.find("wide"), std::string::npos) << error;
}

}  // namespace
}  // namespace fenx
