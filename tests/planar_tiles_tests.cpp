// The tile file loader and the interleaved planar decoder: bit order, plane order, the alpha rule,
// the header's in/out values, short data and bad arguments.
#include <gtest/gtest.h>

#include "planar/palette.h"
#include "planar/planar_tiles.h"
#include "platform/stream.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::Hex;
using test::TileFileBytes;

constexpr uint32_t kClear = 0x00FFFFFF;

// Pseudo-random but fixed bytes, so that planes, groups and rows all differ.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

// The tile layout decoded bit by bit, straight from its definition: group g of row r starts at byte
// (r * width + g) * 5 (mask, planes 0 to 3), pixel k takes bit 7 - k; missing bytes are 0.
uint32_t ExpectedTilePixel(const std::vector<uint8_t>& data, int width, int x, int y, bool opaque) {
  const size_t group = static_cast<size_t>(y) * width + x / 8;
  const int bit = 7 - x % 8;
  auto byte = [&](size_t i) { return i < data.size() ? data[i] : uint8_t{0}; };
  int index = 0;
  for (int p = 0; p < 4; ++p) index |= ((byte(group * 5 + 1 + p) >> bit) & 1) << p;
  const bool mask_bit = (byte(group * 5) >> bit) & 1;
  const uint32_t colour = DefaultEgaPalette[index];
  return opaque || mask_bit ? colour : colour & kClear;
}

void ExpectTilePixels(const TPixmap& pixmap, const std::vector<uint8_t>& data, int width, bool opaque) {
  for (int y = 0; y < pixmap.Height(); ++y)
    for (int x = 0; x < pixmap.Width(); ++x)
      if (pixmap.ReadPixel(x, y) != ExpectedTilePixel(data, width, x, y, opaque)) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        return;
      }
}

class PlanarTilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPalette(); }
  void TearDown() override { ResetPalette(); }
};

// The group F0 FF 0F 33 55: colour indices 1 9 5 13 3 11 7 15, mask bits 1 1 1 1 0 0 0 0.
TEST_F(PlanarTilesTest, DecodesTheSampleGroupMaskedAndForcedOpaque) {
  struct Case {
    uint8_t flags;
    std::vector<uint32_t> pixels;
  };
  const Case cases[] = {
      {1, {0xFF0000AA, 0xFF5555FF, 0xFFAA00AA, 0xFFFF55FF, 0x0000AAAA, 0x0055FFFF, 0x00AAAAAA, 0x00FFFFFF}},
      {5, {0xFF0000AA, 0xFF5555FF, 0xFFAA00AA, 0xFFFF55FF, 0xFF00AAAA, 0xFF55FFFF, 0xFFAAAAAA, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    PixmapPtr pixmap = DecodePlanarTiles(MemoryStream(Hex("F0 FF 0F 33 55")), c.flags, 1, 1, -1);
    ASSERT_TRUE(pixmap);
    ASSERT_EQ(pixmap->Width(), 8);
    ASSERT_EQ(pixmap->Height(), 1);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixmap->ReadPixel(x, 0), c.pixels[x]) << "flags " << int{c.flags} << " x " << x;
  }
}

TEST_F(PlanarTilesTest, AlphaRuleForEveryFlagCombination) {
  const uint32_t colours[8] = {0xFF0000AA, 0xFF5555FF, 0xFFAA00AA, 0xFFFF55FF,
                               0xFF00AAAA, 0xFF55FFFF, 0xFFAAAAAA, 0xFFFFFFFF};
  struct Case {
    uint8_t flags;
    const char* opaque;  // per pixel, left to right
    int bytesRead;
  };
  const Case cases[] = {
      {0, "11111111", 4}, {1, "11110000", 5}, {2, "00000000", 4}, {3, "00001111", 5},
      {4, "11111111", 4}, {5, "11111111", 5}, {6, "11111111", 4}, {7, "11111111", 5},
      {0xF9, "11110000", 5},  // only the three low bits count
      {0xFA, "00000000", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    // The mask byte is there only when MaskPresent says so; a trailing EE shows any extra read.
    const bool has_mask = c.flags & PlanarFlags::MaskPresent;
    StreamPtr stream = MemoryStream(Hex(has_mask ? "F0 FF 0F 33 55 EE" : "FF 0F 33 55 EE"));
    PixmapPtr pixmap = DecodePlanarTiles(stream, c.flags, 1, 1, -1);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(stream->Pos(), c.bytesRead);
    for (int x = 0; x < 8; ++x) {
      const uint32_t expected = c.opaque[x] == '1' ? colours[x] : colours[x] & kClear;
      EXPECT_EQ(pixmap->ReadPixel(x, 0), expected) << "x " << x;
    }
  }
}

TEST_F(PlanarTilesTest, GroupsFillRowsLeftToRightThenTopToBottom) {
  // Width 2, rows 2, no mask: every pixel of group (row r, group g) has colour index 1 + 2r + g,
  // so all eight planes bytes of a group are FF or 00.
  std::vector<uint8_t> data;
  for (int r = 0; r < 2; ++r)
    for (int g = 0; g < 2; ++g)
      for (int p = 0; p < 4; ++p) data.push_back(((1 + 2 * r + g) >> p) & 1 ? 0xFF : 0x00);
  PixmapPtr pixmap = DecodePlanarTiles(MemoryStream(data), 0, 2, 2, -1);
  ASSERT_TRUE(pixmap);
  ASSERT_EQ(pixmap->Width(), 16);
  ASSERT_EQ(pixmap->Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixmap->ReadPixel(x, y), DefaultEgaPalette[1 + 2 * y + x / 8]) << x << "," << y;
}

TEST_F(PlanarTilesTest, LargePictureMatchesTheBitByBitLayout) {
  // 3 groups by 3000 rows: more groups than the decoder takes in one read.
  const std::vector<uint8_t> data = Pattern(3 * 3000 * 5, 7);
  PixmapPtr masked = DecodePlanarTiles(MemoryStream(data), PlanarFlags::MaskPresent, 3, 3000, -1);
  ASSERT_TRUE(masked);
  ExpectTilePixels(*masked, data, 3, false);
}

TEST_F(PlanarTilesTest, PaletteAlphaIsKeptForOpaquePixels) {
  std::vector<uint32_t> colours(DefaultEgaPalette.begin(), DefaultEgaPalette.end());
  colours[9] = 0x80123456;
  SetPalette(colours);
  PixmapPtr pixmap = DecodePlanarTiles(MemoryStream(Hex("F0 FF 0F 33 55")), 5, 1, 1, -1);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->ReadPixel(1, 0), 0x80123456u);  // index 9
  EXPECT_EQ(pixmap->ReadPixel(0, 0), 0xFF0000AAu);
  // Transparent pixels always get alpha 0.
  PixmapPtr masked = DecodePlanarTiles(MemoryStream(Hex("00 FF 0F 33 55")), 1, 1, 1, -1);
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->ReadPixel(1, 0), 0x00123456u);
}

TEST_F(PlanarTilesTest, PositionIsSoughtBeforeReading) {
  StreamPtr stream = MemoryStream(Hex("AA BB CC  F0 FF 0F 33 55"));
  PixmapPtr pixmap = DecodePlanarTiles(stream, 1, 1, 1, 3);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->ReadPixel(0, 0), 0xFF0000AAu);
  EXPECT_EQ(stream->Pos(), 8);
}

TEST_F(PlanarTilesTest, LoadsTheHeaderIntoZeroInOutValues) {
  const std::vector<uint8_t> data = Pattern(30 * 16 * 2 * 5, 1);
  StreamPtr stream = MemoryStream(TileFileBytes(30, 2, 16, data));
  uint8_t count = 0, width = 0, height = 0;
  PixmapPtr pixmap = LoadPlanarTiles(stream, count, width, height, true);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(count, 30);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 16);
  EXPECT_EQ(pixmap->Width(), 16);
  EXPECT_EQ(pixmap->Height(), 480);
  EXPECT_EQ(stream->Pos(), 3 + 4800);
  ExpectTilePixels(*pixmap, data, 2, true);

  uint8_t c = 0, w = 0, h = 0;
  PixmapPtr masked = LoadPlanarTiles(MemoryStream(TileFileBytes(30, 2, 16, data)), c, w, h, false);
  ASSERT_TRUE(masked);
  ExpectTilePixels(*masked, data, 2, false);
}

TEST_F(PlanarTilesTest, NonZeroInValuesOverrideTheHeader) {
  const std::vector<uint8_t> data = Pattern(30 * 16 * 2 * 5, 2);
  struct Case {
    uint8_t count, width, height;  // passed in
    uint8_t outCount, outWidth, outHeight;
    int pixmapWidth, pixmapHeight;
  };
  const Case cases[] = {
      {0, 4, 0, 30, 4, 16, 32, 480},  // each row read as four groups: the data is reinterpreted
      {2, 0, 0, 2, 2, 16, 16, 32},
      {0, 0, 3, 30, 2, 3, 16, 90},
      {1, 1, 1, 1, 1, 1, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.count} << " " << int{c.width} << " " << int{c.height});
    StreamPtr stream = MemoryStream(TileFileBytes(30, 2, 16, data));
    uint8_t count = c.count, width = c.width, height = c.height;
    PixmapPtr pixmap = LoadPlanarTiles(stream, count, width, height, false);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(count, c.outCount);
    EXPECT_EQ(width, c.outWidth);
    EXPECT_EQ(height, c.outHeight);
    EXPECT_EQ(pixmap->Width(), c.pixmapWidth);
    EXPECT_EQ(pixmap->Height(), c.pixmapHeight);
    EXPECT_EQ(stream->Pos(), std::min<int>(3 + c.pixmapWidth / 8 * c.pixmapHeight * 5, 3 + 4800));
    ExpectTilePixels(*pixmap, data, c.outWidth, false);
  }
}

TEST_F(PlanarTilesTest, LoadsFromAPath) {
  test::TempDir dir;
  const std::vector<uint8_t> data = Pattern(3 * 2 * 16 * 5, 3);
  test::WriteFileBytes(dir / "BACK0.FT1", TileFileBytes(3, 2, 16, data));
  uint8_t count = 0, width = 0, height = 0;
  PixmapPtr pixmap = LoadPlanarTiles(dir / "BACK0.FT1", count, width, height, false);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->Width(), 16);
  EXPECT_EQ(pixmap->Height(), 48);
  ExpectTilePixels(*pixmap, data, 2, false);
}

TEST_F(PlanarTilesTest, UnopenableSourceLeavesTheInOutValuesAlone) {
  test::TempDir dir;
  uint8_t count = 7, width = 0, height = 9;
  EXPECT_FALSE(LoadPlanarTiles(dir / "MISSING.FT1", count, width, height, true));
  EXPECT_FALSE(LoadPlanarTiles(StreamPtr(), count, width, height, true));
  // A stream standing beyond its end cannot even give the header.
  StreamPtr beyond = MemoryStream(TileFileBytes(1, 1, 1, Hex("F0 FF 0F 33 55")));
  beyond->Seek(100);
  EXPECT_FALSE(LoadPlanarTiles(beyond, count, width, height, true));
  EXPECT_EQ(count, 7);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 9);
}

TEST_F(PlanarTilesTest, ShortFileDecodesTheMissingPartAsColourZero) {
  // Two tiles of one group by two rows (20 data bytes); only group 0 and two bytes of group 1 exist.
  const std::vector<uint8_t> file = TileFileBytes(2, 1, 2, Hex("F0 FF 0F 33 55  F0 FF"));
  for (bool opaque : {true, false}) {
    SCOPED_TRACE(opaque ? "opaque" : "masked");
    uint8_t count = 0, width = 0, height = 0;
    PixmapPtr pixmap = LoadPlanarTiles(MemoryStream(file), count, width, height, opaque);
    ASSERT_TRUE(pixmap);
    ASSERT_EQ(pixmap->Width(), 8);
    ASSERT_EQ(pixmap->Height(), 4);
    EXPECT_EQ(pixmap->ReadPixel(7, 0), opaque ? 0xFFFFFFFFu : 0x00FFFFFFu);
    // Row 1: mask F0 and plane 0 FF are there, planes 1 to 3 read as 0: index 1 everywhere.
    EXPECT_EQ(pixmap->ReadPixel(0, 1), 0xFF0000AAu);
    EXPECT_EQ(pixmap->ReadPixel(7, 1), opaque ? 0xFF0000AAu : 0x000000AAu);
    for (int y = 2; y < 4; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(pixmap->ReadPixel(x, y), opaque ? 0xFF000000u : 0x00000000u);
  }
}

TEST_F(PlanarTilesTest, ZeroSizesGiveAnEmptyPixmapAndReadNothingAfterTheHeader) {
  const std::vector<uint8_t> data = Pattern(100, 4);
  struct Case {
    uint8_t count, width, height;
    int pixmapWidth, pixmapHeight;
  };
  for (const Case& c : {Case{0, 2, 16, 16, 0}, Case{5, 0, 16, 0, 80}, Case{5, 2, 0, 16, 0}}) {
    StreamPtr stream = MemoryStream(TileFileBytes(c.count, c.width, c.height, data));
    uint8_t count = 0, width = 0, height = 0;
    PixmapPtr pixmap = LoadPlanarTiles(stream, count, width, height, true);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->Width(), c.pixmapWidth);
    EXPECT_EQ(pixmap->Height(), c.pixmapHeight);
    EXPECT_EQ(stream->Pos(), 3);
  }
}

// The largest header there is: 255 tiles of 255 groups by 255 rows, a 2040 by 65025 pixmap of about
// 530 MB, here with no tile data at all.
TEST_F(PlanarTilesTest, LargestHeaderDecodesInFullOrNotAtAll) {
  uint8_t count = 0, width = 0, height = 0;
  PixmapPtr pixmap = LoadPlanarTiles(MemoryStream(Hex("FF FF FF")), count, width, height, true);
  if (!pixmap) GTEST_SKIP() << "not enough memory for 530 MB";
  EXPECT_EQ(pixmap->Width(), 2040);
  EXPECT_EQ(pixmap->Height(), 65025);
  EXPECT_EQ(pixmap->ReadPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(pixmap->ReadPixel(2039, 65024), 0xFF000000u);
  EXPECT_EQ(pixmap->ReadPixel(1000, 30000), 0xFF000000u);
}

TEST_F(PlanarTilesTest, BadArgumentsGiveNull) {
  const std::vector<uint8_t> group = Hex("F0 FF 0F 33 55");
  struct Case {
    const char* what;
    int32_t width, rows, position;
  };
  const Case cases[] = {
      {"negative width", -1, 1, -1},
      {"negative rows", 1, -1, -1},
      {"position below -1", 1, 1, -2},
      {"width too wide for 32-bit pixel counts", 0x10000000, 1, -1},
      {"pixel bytes past 32 bits", 1000, 1000000, -1},
      {"pixel bytes wrapping 64 bits", INT32_MAX, INT32_MAX, -1},
      {"position beyond the end", 1, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixmapPtr pixmap;
    EXPECT_NO_THROW(pixmap = DecodePlanarTiles(MemoryStream(group), 1, c.width, c.rows, c.position));
    EXPECT_FALSE(pixmap);
  }
  EXPECT_FALSE(DecodePlanarTiles(StreamPtr(), 1, 1, 1, -1));
}

TEST_F(PlanarTilesTest, ReadingBeyondTheEndGivesNullButReadingAtTheEndGivesZeros) {
  StreamPtr beyond = MemoryStream(Hex("F0 FF 0F 33 55"));
  beyond->Seek(9);
  PixmapPtr pixmap;
  EXPECT_NO_THROW(pixmap = DecodePlanarTiles(beyond, 1, 1, 1, -1));
  EXPECT_FALSE(pixmap);

  PixmapPtr at_end = DecodePlanarTiles(MemoryStream(Hex("F0 FF 0F 33 55")), 1, 1, 1, 5);
  ASSERT_TRUE(at_end);
  EXPECT_EQ(at_end->ReadPixel(0, 0), 0x00000000u);
}

// A stream that can only be read forward.
class TForwardOnlyStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  int32_t Seek(int32_t) override { return -1; }
};

TEST_F(PlanarTilesTest, PositionThatTheStreamCannotSeekToGivesNull) {
  auto stream = std::make_shared<TForwardOnlyStream>(Hex("F0 FF 0F 33 55"));
  EXPECT_FALSE(DecodePlanarTiles(stream, 1, 1, 1, 2));
  // Where the stream already stands there is nothing to seek.
  PixmapPtr pixmap = DecodePlanarTiles(stream, 1, 1, 1, 0);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->ReadPixel(0, 0), 0xFF0000AAu);
}

TEST_F(PlanarTilesTest, RowsKeptDecodesOnlyTheTopOfTheStrip) {
  // 6 tiles of 16 by 4: 24 rows of 2 groups. The callback sees the width and rows in use and says
  // how many rows to keep; only their data is read, and they are the whole strip's first rows.
  const std::vector<uint8_t> data = Pattern(24 * 2 * 5, 11);
  struct Case {
    int64_t asked;
    int32_t rows;
  };
  for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{7, 7}, Case{24, 24}, Case{1000, 24}}) {
    SCOPED_TRACE(c.asked);
    const StreamPtr stream = MemoryStream(TileFileBytes(6, 2, 4, data));
    uint8_t count = 0, width = 0, height = 0;
    int32_t seen_width = -1, seen_rows = -1;
    const PixmapPtr pixmap = LoadPlanarTiles(stream, count, width, height, /*opaque=*/false,
                                             [&](int32_t w, int32_t rows) -> int64_t {
                                               seen_width = w;
                                               seen_rows = rows;
                                               return c.asked;
                                             });
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(seen_width, 2);
    EXPECT_EQ(seen_rows, 24);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(pixmap->Width(), 16);
    EXPECT_EQ(pixmap->Height(), c.rows);
    EXPECT_EQ(stream->Pos(), 3 + c.rows * 2 * 5);
    ExpectTilePixels(*pixmap, data, 2, /*opaque=*/false);
  }
}

}  // namespace
}  // namespace fenx
