// The planar tile encoder: its bytes, round trips through LoadPlanarTiles, refused colours and
// refused sizes; the nearest palette colour for colours the palette lacks.
#include <gtest/gtest.h>

#include "planar/palette.h"
#include "planar/planar_encoder.h"
#include "planar/planar_tiles.h"
#include "platform/stream.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::Hex;
using test::ToHex;

constexpr uint32_t kTransparent = 0x00FFFFFF;  // AND mask that clears alpha

PixmapPtr PixmapOf(int32_t width, int32_t height, const std::vector<uint32_t>& argb) {
  PixmapPtr p = CreatePixmap(width, height);
  for (int32_t i = 0; i < width * height; ++i) p->WritePixel(i % width, i / width, argb[i]);
  return p;
}

// Every pixel a palette colour, chosen so that neighbouring pixels, rows and tiles all differ.
PixmapPtr PatternPixmap(int32_t width, int32_t height, bool with_transparency) {
  PixmapPtr p = CreatePixmap(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t argb = DefaultEgaPalette[(x * 7 + y * 3 + (x / 8) * 5) % 16];
      if (with_transparency && (x + 2 * y) % 5 == 0) argb &= kTransparent;
      p->WritePixel(x, y, argb);
    }
  }
  return p;
}

void ExpectSamePixels(const TPixmap& expected, const TPixmap& actual) {
  ASSERT_EQ(expected.Width(), actual.Width());
  ASSERT_EQ(expected.Height(), actual.Height());
  for (int32_t y = 0; y < expected.Height(); ++y) {
    for (int32_t x = 0; x < expected.Width(); ++x) {
      ASSERT_EQ(expected.ReadPixel(x, y), actual.ReadPixel(x, y)) << "at (" << x << ", " << y << ")";
    }
  }
}

class PlanarEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPalette(); }
  void TearDown() override { ResetPalette(); }
};

TEST_F(PlanarEncoderTest, EncodesTheWorkedGroupBitForBit) {
  // Colour indices 1 9 5 13 3 11 7 15; the right four pixels transparent.
  const std::vector<int> indices = {1, 9, 5, 13, 3, 11, 7, 15};
  std::vector<uint32_t> argb;
  for (size_t k = 0; k < indices.size(); ++k) {
    argb.push_back(DefaultEgaPalette[indices[k]] & (k < 4 ? 0xFFFFFFFF : kTransparent));
  }
  PixmapPtr group = PixmapOf(8, 1, argb);

  PlanarTilesEncoding masked = EncodePlanarTiles(*group, true);
  ASSERT_EQ(masked.error, "");
  EXPECT_EQ(ToHex(masked.bytes), "01 01 01 F0 FF 0F 33 55");

  PlanarTilesEncoding unmasked = EncodePlanarTiles(*group, false);
  EXPECT_EQ(ToHex(unmasked.bytes), "01 01 01 FF FF 0F 33 55");
}

TEST_F(PlanarEncoderTest, GroupsFollowEachOtherAcrossThenDownThenTileByTile) {
  // 16 by 2, tile height 1: tile 0 is row 0 (groups: all blue, all red), tile 1 row 1 (white, black).
  std::vector<uint32_t> argb;
  for (int i = 0; i < 8; ++i) argb.push_back(DefaultEgaPalette[1]);
  for (int i = 0; i < 8; ++i) argb.push_back(DefaultEgaPalette[4]);
  for (int i = 0; i < 8; ++i) argb.push_back(DefaultEgaPalette[15]);
  for (int i = 0; i < 8; ++i) argb.push_back(DefaultEgaPalette[0]);
  PlanarTilesEncoding out = EncodePlanarTiles(*PixmapOf(16, 2, argb), false, 1);
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(ToHex(out.bytes), ToHex(Hex("02 02 01 "
                                         "FF FF 00 00 00  FF 00 00 FF 00 "
                                         "FF FF FF FF FF  FF 00 00 00 00")));
}

TEST_F(PlanarEncoderTest, RoundTripsThroughTheLoader) {
  struct Case {
    const char* name;
    int32_t width, height, tile_height;
    bool masked;
    uint8_t count, groups, rows;  // the header expected
  };
  const Case cases[] = {
      {"one 16x16 tile, opaque", 16, 16, 0, false, 1, 2, 16},
      {"strip of three 16x16 tiles, masked", 16, 48, 16, true, 3, 2, 16},
      {"wide single tile, masked", 40, 7, 0, true, 1, 5, 7},
      {"strip of 48 tiles", 16, 768, 16, false, 48, 2, 16},
      {"255 one-row tiles", 8, 255, 1, true, 255, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixmapPtr picture = PatternPixmap(c.width, c.height, c.masked);
    PlanarTilesEncoding out = EncodePlanarTiles(*picture, c.masked, c.tile_height);
    ASSERT_EQ(out.error, "");
    ASSERT_EQ(out.bytes.size(), 3u + size_t(c.width / 8) * c.height * 5);

    uint8_t count = 0, groups = 0, rows = 0;
    PixmapPtr back = LoadPlanarTiles(MemoryStream(out.bytes), count, groups, rows, /*opaque=*/!c.masked);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(rows, c.rows);
    ExpectSamePixels(*picture, *back);
  }
}

TEST_F(PlanarEncoderTest, AlphaBelowHalfIsTheMaskBoundary) {
  // Alpha 127 is transparent, 128 opaque; without masked both are opaque.
  const uint32_t red = DefaultEgaPalette[4] & kTransparent;
  std::vector<uint32_t> argb = {red | 0x00000000, red | 0x7F000000, red | 0x80000000, red | 0xFF000000,
                                red | 0x01000000, red | 0xFE000000, red | 0x7F000000, red | 0x80000000};
  PixmapPtr group = PixmapOf(8, 1, argb);
  EXPECT_EQ(EncodePlanarTiles(*group, true).bytes[3], 0x35);  // 0011 0101
  EXPECT_EQ(EncodePlanarTiles(*group, false).bytes[3], 0xFF);
}

TEST_F(PlanarEncoderTest, MatchesTheCurrentPaletteAndIgnoresAlphaWhenMatching) {
  std::vector<uint32_t> custom(DefaultEgaPalette.begin(), DefaultEgaPalette.end());
  custom[3] = 0x80123456;  // half-transparent entry: its colour still matches
  SetPalette(custom);
  PixmapPtr picture = PixmapOf(8, 1, std::vector<uint32_t>(8, 0xFF123456));
  PlanarTilesEncoding out = EncodePlanarTiles(*picture, false);
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(ToHex(out.bytes), "01 01 01 FF FF FF 00 00");  // index 3
  EXPECT_EQ(EgaIndexOfColour(0x00123456), std::optional<uint8_t>(3));

  // The default cyan is no longer in the palette.
  EXPECT_EQ(EgaIndexOfColour(DefaultEgaPalette[3]), std::nullopt);
  ResetPalette();
  EXPECT_EQ(EgaIndexOfColour(DefaultEgaPalette[3]), std::optional<uint8_t>(3));
}

TEST_F(PlanarEncoderTest, RefusesTheFirstPixelOfAnotherColourWithItsPosition) {
  struct Case {
    int32_t width, height;
    std::vector<std::pair<int32_t, int32_t>> bad;  // pixels of a colour outside the palette
    int32_t x, y;                                  // the one named
  };
  const Case cases[] = {
      {8, 1, {{0, 0}}, 0, 0},
      {16, 3, {{15, 2}}, 15, 2},
      {16, 4, {{3, 2}, {9, 1}}, 9, 1},  // row by row: (9, 1) comes first
      {24, 2, {{20, 0}, {2, 1}}, 20, 0},
  };
  for (const Case& c : cases) {
    PixmapPtr picture = PatternPixmap(c.width, c.height, false);
    for (auto [x, y] : c.bad) picture->WritePixel(x, y, 0xFF102030);
    for (bool masked : {false, true}) {
      PlanarTilesEncoding out = EncodePlanarTiles(*picture, masked);
      EXPECT_TRUE(out.bytes.empty());
      EXPECT_EQ(out.bad_x, c.x);
      EXPECT_EQ(out.bad_y, c.y);
      EXPECT_EQ(out.error, "pixel (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                               ") has the colour #102030, which is not in the palette");
    }
  }
  // A colour next to a palette colour is still another colour, transparent or not.
  PixmapPtr near = PixmapOf(8, 1, std::vector<uint32_t>(8, 0x00AA0001));
  EXPECT_EQ(EncodePlanarTiles(*near, true).bad_x, 0);
}

TEST_F(PlanarEncoderTest, RefusesSizesTheHeaderBytesCannotHold) {
  struct Case {
    int32_t width, height, tile_height;
    bool accepted;
    const char* error;
  };
  const Case cases[] = {
      {2040, 1, 0, true, ""},
      {2048, 1, 0, false, "the picture is 2048 pixels wide; a tile file holds at most 2040"},
      {12, 16, 0, false, "the picture is 12 pixels wide, not a multiple of 8"},
      {8, 255, 0, true, ""},
      {8, 256, 0, false, "the tile height 256 is above 255"},
      {8, 256, 256, false, "the tile height 256 is above 255"},
      {8, 255 * 16, 16, true, ""},
      {8, 256 * 16, 16, false, "the picture holds 256 tiles; a tile file holds at most 255"},
      {16, 40, 16, false, "the picture's height 40 is not a multiple of the tile height 16"},
      {16, 16, -1, false, "the tile height -1 is negative"},
      {0, 16, 0, false, "the picture has no pixels"},
      {16, 0, 16, false, "the picture has no pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " / " + std::to_string(c.tile_height));
    PixmapPtr picture = CreatePixmap(c.width, c.height);  // all transparent black: palette colour 0
    PlanarTilesEncoding out = EncodePlanarTiles(*picture, true, c.tile_height);
    EXPECT_EQ(out.error, c.error);
    EXPECT_EQ(out.bytes.empty(), !c.accepted);
    EXPECT_EQ(out.bad_x, -1);
  }
}

TEST_F(PlanarEncoderTest, NearestColourIsTheLeastDistanceInRgbWithTiesToTheLowerIndex) {
  const struct {
    uint32_t argb;
    uint8_t index;
  } cases[] = {
      {0xFF000000, 0},   // a palette colour is its own nearest
      {0x00FFFFFF, 15},  // alpha plays no part
      {0xFF000055, 0},   // 85 from black and from blue (0, 0, 170): a tie, the lower index
      {0xFF000056, 1},
      {0xFF0000FF, 1},   // blue (85 away) before light blue (85, 85, 255: 120 away)
      {0xFF7F7F7F, 8},   // grey 127: dark grey (85) is 42 away in each channel, light grey (170) 43
      {0xFFAA5501, 6},   // brown, off by one in blue
      {0xFFF05050, 12},  // light red
  };
  for (const auto& c : cases) EXPECT_EQ(NearestEgaIndex(c.argb), c.index) << std::hex << c.argb;

  // The palette in force decides: with entry 1 made red, pure red goes there.
  std::vector<uint32_t> custom(DefaultEgaPalette.begin(), DefaultEgaPalette.end());
  custom[1] = 0xFFFF0000;
  SetPalette(custom);
  EXPECT_EQ(NearestEgaIndex(0xFFF00000), 1);
}

TEST_F(PlanarEncoderTest, FindsAndMapsThePixelsOfColoursThePaletteLacks) {
  PixmapPtr picture = PatternPixmap(16, 3, true);
  picture->WritePixel(9, 0, 0xFF0000A0);
  picture->WritePixel(2, 1, 0x40FAFAFA);
  picture->WritePixel(15, 2, 0xFF000055);
  const OffPalettePixels found = FindOffPalettePixels(*picture, 2);
  EXPECT_EQ(found.count, 3);
  ASSERT_EQ(found.first.size(), 2u);  // the first two, row by row
  EXPECT_EQ(found.first[0].x, 9);
  EXPECT_EQ(found.first[0].y, 0);
  EXPECT_EQ(found.first[0].argb, 0xFF0000A0u);
  EXPECT_EQ(found.first[1].x, 2);
  EXPECT_EQ(found.first[1].y, 1);

  const PixmapPtr before = PatternPixmap(16, 3, true);
  EXPECT_EQ(MapToNearestEgaColours(*picture), 3);
  EXPECT_EQ(picture->ReadPixel(9, 0), 0xFF0000AAu);
  EXPECT_EQ(picture->ReadPixel(2, 1), 0x40FFFFFFu);  // its alpha kept
  EXPECT_EQ(picture->ReadPixel(15, 2), 0xFF000000u);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      if ((x == 9 && y == 0) || (x == 2 && y == 1) || (x == 15 && y == 2)) continue;
      EXPECT_EQ(picture->ReadPixel(x, y), before->ReadPixel(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(FindOffPalettePixels(*picture, 2).count, 0);
  EXPECT_TRUE(EncodePlanarTiles(*picture, true, 3).error.empty());
}

}  // namespace
}  // namespace fenx
