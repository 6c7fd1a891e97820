// The sixteen-colour palette: its default table, replacing, reading back and resetting it, and
// which colours the decoders take from it.
#include <gtest/gtest.h>

#include "planar/palette.h"
#include "planar/planar_decoders.h"
#include "planar/planar_tiles.h"
#include "platform/stream.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::Hex;

// The standard EGA colours, written out independently of the module's table.
const std::vector<uint32_t> kEgaColours = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

// One opaque group without mask whose eight pixels have the colour indices 1 9 5 13 3 11 7 15.
std::vector<uint32_t> DecodeSampleGroup() {
  PixmapPtr pixmap = DecodePlanarTiles(MemoryStream(Hex("FF 0F 33 55")), PlanarFlags::ForceOpaque, 1, 1, -1);
  std::vector<uint32_t> pixels;
  if (!pixmap) return pixels;
  for (int x = 0; x < 8; ++x) pixels.push_back(pixmap->ReadPixel(x, 0));
  return pixels;
}

// Index 0 to 15 in order: two groups, planes chosen so that pixel k of group g has index 8g + k.
std::vector<uint32_t> DecodeAllSixteen() {
  PixmapPtr pixmap = DecodePlanarTiles(MemoryStream(Hex("55 33 0F 00  55 33 0F FF")), 0, 2, 1, -1);
  std::vector<uint32_t> pixels;
  if (!pixmap) return pixels;
  for (int x = 0; x < 16; ++x) pixels.push_back(pixmap->ReadPixel(x, 0));
  return pixels;
}

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPalette(); }
  void TearDown() override { ResetPalette(); }
};

TEST_F(PaletteTest, StartsWithTheStandardEgaColours) {
  InitPlanarGraphics();
  EXPECT_EQ(GetPalette(), kEgaColours);
  EXPECT_EQ(std::vector<uint32_t>(DefaultEgaPalette.begin(), DefaultEgaPalette.end()), kEgaColours);
  EXPECT_EQ(DecodeAllSixteen(), kEgaColours);
}

TEST_F(PaletteTest, InitialisingAgainKeepsTheCurrentPalette) {
  InitPlanarGraphics();
  SetPalette({0xFF123456});
  InitPlanarGraphics();
  EXPECT_EQ(GetPalette(), std::vector<uint32_t>({0xFF123456}));
}

TEST_F(PaletteTest, ChangingTheCopyFromGetPaletteLeavesThePaletteAlone) {
  std::vector<uint32_t> copy = GetPalette();
  copy[1] = 0xFF010203;
  copy[9] = 0xFF040506;
  EXPECT_EQ(GetPalette(), kEgaColours);
  EXPECT_EQ(DecodeSampleGroup()[0], 0xFF0000AA);
  EXPECT_EQ(DecodeSampleGroup()[1], 0xFF5555FF);
}

TEST_F(PaletteTest, SetPaletteCopiesTheCallersArray) {
  std::vector<uint32_t> mine(16);
  for (uint32_t i = 0; i < 16; ++i) mine[i] = 0xFF000000 | (i * 0x111111);
  SetPalette(mine);
  const std::vector<uint32_t> given = mine;
  for (uint32_t& c : mine) c = 0xFFFFFFFF;  // after the call: must not reach the palette
  EXPECT_EQ(GetPalette(), given);
  EXPECT_EQ(DecodeAllSixteen(), given);
}

TEST_F(PaletteTest, TwentyEntriesComeBackWholeAndDecodersUseTheFirstSixteen) {
  std::vector<uint32_t> twenty;
  for (uint32_t i = 0; i < 20; ++i) twenty.push_back(0xFF100000 + i);
  SetPalette(twenty);
  EXPECT_EQ(GetPalette(), twenty);
  EXPECT_EQ(DecodeAllSixteen(), std::vector<uint32_t>(twenty.begin(), twenty.begin() + 16));
}

TEST_F(PaletteTest, ResetPaletteRestoresTheDefaults) {
  SetPalette({0xFF111111, 0xFF222222, 0xFF333333});
  ResetPalette();
  EXPECT_EQ(GetPalette(), kEgaColours);
  EXPECT_EQ(DecodeAllSixteen(), kEgaColours);
}

// A short palette is kept as given; the decoders take the default colour for each index it does
// not reach.
TEST_F(PaletteTest, ShortPaletteIsKeptAsGivenAndCompletedWithDefaultsForDecoding) {
  const std::vector<uint32_t> three = {0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
  SetPalette(three);
  EXPECT_EQ(GetPalette(), three);

  std::vector<uint32_t> expected = kEgaColours;
  std::copy(three.begin(), three.end(), expected.begin());
  EXPECT_EQ(DecodeAllSixteen(), expected);
  const std::array<uint32_t, 16> used = DecoderPalette();
  EXPECT_EQ(std::vector<uint32_t>(used.begin(), used.end()), expected);

  SetPalette({});
  EXPECT_TRUE(GetPalette().empty());
  EXPECT_EQ(DecodeAllSixteen(), kEgaColours);
}

TEST_F(PaletteTest, PixmapKeepsTheColoursItWasMadeWith) {
  PixmapPtr before = DecodePlanarTiles(MemoryStream(Hex("FF 00 00 00")), 0, 1, 1, -1);
  ASSERT_TRUE(before);
  SetPalette({0xFF000000, 0xFF00FF00});
  PixmapPtr after = DecodePlanarTiles(MemoryStream(Hex("FF 00 00 00")), 0, 1, 1, -1);
  ASSERT_TRUE(after);
  EXPECT_EQ(before->ReadPixel(0, 0), 0xFF0000AA);
  EXPECT_EQ(after->ReadPixel(0, 0), 0xFF00FF00);
}

TEST_F(PaletteTest, CgaDecodersIgnoreTheEgaPalette) {
  SetPalette(std::vector<uint32_t>(16, 0xFF123456));
  PixmapPtr pixmap = DecodeCgaPicture(MemoryStream(Hex("1B")), 0, 1, 1, -1);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->ReadPixel(0, 0), 0xFF000000);
  EXPECT_EQ(pixmap->ReadPixel(1, 0), 0xFF55FFFF);
  EXPECT_EQ(pixmap->ReadPixel(2, 0), 0xFFFF55FF);
  EXPECT_EQ(pixmap->ReadPixel(3, 0), 0xFFFFFFFF);
  EXPECT_EQ(std::vector<uint32_t>(CgaPalette.begin(), CgaPalette.end()),
            std::vector<uint32_t>({0xFF000000, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF}));
}

}  // namespace
}  // namespace fenx
