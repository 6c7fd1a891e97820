// The plane-block, planar screen and CGA decoders: where each block is read, how the bytes become
// pixels, the run-length screen, the interlaced CGA screen, and bad arguments and positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "planar/palette.h"
#include "planar/planar_decoders.h"
#include "platform/stream.h"
#include "rle/rle_stream.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::Hex;
using Reads = std::vector<std::pair<int32_t, int32_t>>;  // (position, bytes asked)

// Clears the top byte, the alpha, and keeps the colour: a transparent pixel still carries its
// palette colour.
constexpr uint32_t kClear = 0x00FFFFFF;

// A memory stream that notes where each read starts and how much it asks for.
class TRecordingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // Logged before the base call advances the position, with the count asked for rather than the
  // count delivered.
  int32_t Read(uint8_t* buf, int32_t count) override {
    reads.emplace_back(Pos(), count);
    return TMemoryStream::Read(buf, count);
  }
  Reads reads;
};

// A stream that can only be read forward.
class TForwardOnlyStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // Reports failure and leaves the position where it is, while reading still works. A decoder told
  // to start at the current position must manage with this; one given an explicit start must give
  // null.
  int32_t Seek(int32_t) override { return -1; }
};

// A repeatable byte sequence: the same seed gives the same data on each run. Unsigned arithmetic
// wraps by definition, and bits 16 to 23 are taken because the low bits of such a generator repeat
// after short periods.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

// Plane-block pixel straight from the definition: block byte i holds pixels 8i..8i+7, bit 7 first;
// planes[p] (and mask) are the offsets of the blocks in data.
uint32_t ExpectedBlockPixel(const std::vector<uint8_t>& data, const std::vector<size_t>& planes, long mask,
                            int width, int x, int y, uint8_t flags) {
  const size_t i = static_cast<size_t>(y) * width + x / 8;
  const int bit = 7 - x % 8;
  // Bytes past the end count as 0, which is what the decoders must give for a block that is cut
  // short.
  auto byte = [&](size_t at) { return at < data.size() ? data[at] : uint8_t{0}; };
  int index = 0;
  // Plane p supplies bit p of the palette index, so plane 0 is the lowest bit.
  for (int p = 0; p < 4; ++p) index |= ((byte(planes[p] + i) >> bit) & 1) << p;
  // A negative mask offset means there is no mask block, and each pixel then counts as having its
  // mask bit set.
  const bool mask_bit = mask < 0 || ((byte(static_cast<size_t>(mask) + i) >> bit) & 1);
  // Flag 4 makes the pixel opaque whatever the mask says; otherwise flag 2 inverts the mask. With
  // flags 3 a set mask bit gives transparent and a clear one opaque. With flag 2 and no mask
  // block, everything is transparent.
  const bool opaque = (flags & 4) || (mask_bit != bool(flags & 2));
  return opaque ? DefaultEgaPalette[index] : DefaultEgaPalette[index] & kClear;
}

void ExpectBlockPixels(const TPixmap& pixmap, const std::vector<uint8_t>& data, const std::vector<size_t>& planes,
                       long mask, uint8_t flags) {
  // The size is taken from the pixmap itself, so a pixmap of the wrong size could pass. Tests that
  // care about the size check it separately.
  const int width = pixmap.Width() / 8;
  for (int y = 0; y < pixmap.Height(); ++y)
    for (int x = 0; x < pixmap.Width(); ++x)
      if (pixmap.ReadPixel(x, y) != ExpectedBlockPixel(data, planes, mask, width, x, y, flags)) {
        // Stops at the first wrong pixel, since one misplaced block would otherwise report
        // thousands. The return leaves just this helper, and the test goes on.
        ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        return;
      }
}

bool SamePixels(const TPixmap& a, const TPixmap& b) {
  // The sizes are compared first because std::equal takes its length from a alone; the short
  // circuit keeps it from running over a smaller b. It also relies on both pixmaps having the same
  // pitch.
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Pixels(), a.Pixels() + size_t(a.Pitch()) * a.Height(), b.Pixels());
}

// The palette is shared between tests, and the expected colours are the default ones, so it is
// reset before and after each test.
class PlanarDecodersTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPalette(); }
  void TearDown() override { ResetPalette(); }
};

// --- plane blocks ------------------------------------------------------------------------------

TEST_F(PlanarDecodersTest, PlaneSizeIsDerivedFromTheWholeStream) {
  struct Case {
    uint8_t flags;
    size_t size;
    int32_t startPos;  // where the stream stands before the call (start -1)
    Reads reads;
    // Offsets in the data for ExpectedBlockPixel: the mask block, or -1 for none, and then the
    // four colour planes.
    long mask;
    std::vector<size_t> planes;
  };
  // With flag 1 there are five blocks, so 5000 / 5 = 1000 bytes apart; without it four, so 4000 /
  // 4 = 1000. In the last case 5000 / 4 = 1250 is the distance between blocks, counted from 100,
  // while a read still takes only the 25 * 40 = 1000 bytes the picture needs.
  const Case cases[] = {
      {1, 5000, 0, {{0, 1000}, {1000, 1000}, {2000, 1000}, {3000, 1000}, {4000, 1000}}, 0, {1000, 2000, 3000, 4000}},
      {0, 4000, 0, {{0, 1000}, {1000, 1000}, {2000, 1000}, {3000, 1000}}, -1, {0, 1000, 2000, 3000}},
      {3, 5000, 0, {{0, 1000}, {1000, 1000}, {2000, 1000}, {3000, 1000}, {4000, 1000}}, 0, {1000, 2000, 3000, 4000}},
      // The size is the whole stream's, wherever the picture starts.
      {0, 5000, 100, {{100, 1000}, {1350, 1000}, {2600, 1000}, {3850, 1000}}, -1, {100, 1350, 2600, 3850}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int{c.flags} << " size " << c.size);
    const std::vector<uint8_t> data = Pattern(c.size, 11);
    auto stream = std::make_shared<TRecordingStream>(data);
    stream->Seek(c.startPos);
    // The first -1 means "start where the stream stands", the second "derive the distance between
    // blocks from the stream's size".
    PixmapPtr pixmap = DecodePlanarBlocks(stream, c.flags, 25, 40, -1, -1);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->Width(), 200);
    EXPECT_EQ(pixmap->Height(), 40);
    EXPECT_EQ(stream->reads, c.reads);
    ExpectBlockPixels(*pixmap, data, c.planes, c.mask, c.flags);
  }
}

TEST_F(PlanarDecodersTest, WithoutMaskEveryPixelIsOpaque) {
  const std::vector<uint8_t> data = Pattern(4000, 12);
  PixmapPtr pixmap = DecodePlanarBlocks(MemoryStream(data), 0, 25, 40, -1, -1);
  ASSERT_TRUE(pixmap);
  // The alpha is the top byte. This looks at it directly, without going through
  // ExpectedBlockPixel's flag rule.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(pixmap->ReadPixel(x, y) >> 24, 0xFFu) << x << "," << y;
}

TEST_F(PlanarDecodersTest, ExplicitPlaneSizeReadsOnlyTheStartOfEachBlock) {
  // Width 1, rows 2: blocks of 2 bytes, 5 bytes apart from start 3. The bytes between the blocks
  // are FF, which would change every colour if they were read.
  std::vector<uint8_t> data(30, 0xFF);
  // The mask comes first, then planes 0 to 3; the second byte of each pair is row 1. Pixel (0, 0)
  // has mask bit 1 and plane bits 1, 1, 1, 0: colour 7, opaque. Pixel (4, 0) has mask bit 0 and
  // plane bits 1, 1, 0, 0: colour 3, transparent.
  const uint8_t blocks[5][2] = {{0xF0, 0x0F}, {0xAA, 0x55}, {0xCC, 0x33}, {0xF0, 0x0F}, {0x00, 0xFF}};
  for (int b = 0; b < 5; ++b) {
    data[3 + 5 * b] = blocks[b][0];
    data[4 + 5 * b] = blocks[b][1];
  }
  auto stream = std::make_shared<TRecordingStream>(data);
  PixmapPtr pixmap = DecodePlanarBlocks(stream, PlanarFlags::MaskPresent, 1, 2, 3, 5);
  ASSERT_TRUE(pixmap);
  // The blocks are 5 bytes apart but the reads are 2 bytes long, so the plane size sets where a
  // block starts and not how much is read.
  EXPECT_EQ(stream->reads, Reads({{3, 2}, {8, 2}, {13, 2}, {18, 2}, {23, 2}}));
  ExpectBlockPixels(*pixmap, data, {8, 13, 18, 23}, 3, PlanarFlags::MaskPresent);
}

TEST_F(PlanarDecodersTest, PlanarPictureBlocksFollowOneAnother) {
  const std::vector<uint8_t> data = Pattern(7 + 5 * 6, 13);  // width 2, rows 3: blocks of 6 bytes
  // No mask, a plain mask, an inverted mask, and a mask overruled by flag 4. With flags 5 the mask
  // block no longer affects the pixels, but it must still be read to reach plane 0.
  for (uint8_t flags : {uint8_t{0}, uint8_t{1}, uint8_t{3}, uint8_t{5}}) {
    SCOPED_TRACE(int{flags});
    auto stream = std::make_shared<TRecordingStream>(data);
    PixmapPtr pixmap = DecodePlanarPicture(stream, flags, 2, 3, 7);
    ASSERT_TRUE(pixmap);
    const bool has_mask = flags & 1;
    // The mask block of 6 bytes sits at 7 and pushes plane 0 to 13. Here the distance between
    // blocks is the picture's own block size, so the unused bytes at the end of the data in the
    // flags 0 case must not shift anything.
    const size_t p0 = has_mask ? 13 : 7;
    Reads expected;
    if (has_mask) expected.emplace_back(7, 6);
    for (int p = 0; p < 4; ++p) expected.emplace_back(int32_t(p0 + 6 * p), 6);
    EXPECT_EQ(stream->reads, expected);
    ExpectBlockPixels(*pixmap, data, {p0, p0 + 6, p0 + 12, p0 + 18}, has_mask ? 7 : -1, flags);
  }
}

TEST_F(PlanarDecodersTest, PlanarPictureReadsOnFromASequentialStream) {
  const std::vector<uint8_t> data = Pattern(2 + 4 * 4, 14);
  auto stream = std::make_shared<TForwardOnlyStream>(data);
  stream->ReadShort();  // stands at 2
  // With a start of -1 the blocks are read one after another from position 2, which needs no Seek.
  // Four blocks of 4 bytes use the data exactly.
  PixmapPtr pixmap = DecodePlanarPicture(stream, 0, 1, 4, -1);
  ASSERT_TRUE(pixmap);
  ExpectBlockPixels(*pixmap, data, {2, 6, 10, 14}, -1, 0);
}

TEST_F(PlanarDecodersTest, PlanarPictureCutShortInsideABlockReadsZeros) {
  // Width 1, rows 2, no mask: planes at 0, 2, 4 and 6; the stream ends inside plane 3. Plane 3's start
  // is still inside the data, so its missing byte reads as 0.
  const std::vector<uint8_t> data = Hex("FF 00  00 FF  FF FF  80");
  PixmapPtr pixmap = DecodePlanarPicture(MemoryStream(data), 0, 1, 2, 0);
  ASSERT_TRUE(pixmap);
  ExpectBlockPixels(*pixmap, data, {0, 2, 4, 6}, -1, 0);
  // Row 0 has plane bits 1, 0, 1, 1, so 1 + 4 + 8 = 13. Row 1 has 0, 1, 1 and the missing bit as
  // 0, so 2 + 4 = 6.
  EXPECT_EQ(pixmap->ReadPixel(0, 0), DefaultEgaPalette[13]);
  EXPECT_EQ(pixmap->ReadPixel(0, 1), DefaultEgaPalette[6]);
}

// --- planar screens ------------------------------------------------------------------------------

std::vector<uint8_t> ScreenBytes(int32_t block_bytes, const std::vector<uint8_t>& planes, uint8_t gap_byte) {
  std::vector<uint8_t> bytes;
  for (int p = 0; p < 4; ++p) {
    // The gap goes between planes and not after the last one. Its length does not depend on the
    // plane size.
    if (p > 0) bytes.insert(bytes.end(), ScreenGapBytes, gap_byte);
    bytes.insert(bytes.end(), planes.begin() + p * block_bytes, planes.begin() + (p + 1) * block_bytes);
  }
  return bytes;
}

TEST_F(PlanarDecodersTest, PlanarScreenSkipsTheGapsBetweenPlanes) {
  const std::vector<uint8_t> planes = Pattern(4 * 8000, 15);
  std::vector<uint8_t> bytes = ScreenBytes(8000, planes, 0xFF);
  // One byte too many, to show that the decoder stops after plane 3 and does not skip a fourth
  // gap.
  bytes.push_back(0xEE);
  // 4 * 8000 plane bytes, three gaps of 192 and the extra byte. The 192 also places the planes at
  // multiples of 8192.
  ASSERT_EQ(bytes.size(), 32577u);
  StreamPtr stream = MemoryStream(bytes);
  PixmapPtr pixmap = DecodePlanarScreen(stream, 40, 200);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->Width(), 320);
  EXPECT_EQ(pixmap->Height(), 200);
  EXPECT_EQ(stream->Pos(), 32576);
  ExpectBlockPixels(*pixmap, bytes, {0, 8192, 16384, 24576}, -1, 0);
}

TEST_F(PlanarDecodersTest, PlanarScreenNeedsNoSeekingAndReadsFromAPath) {
  const std::vector<uint8_t> planes = Pattern(4 * 6, 16);
  // With planes of 6 bytes the gap is still 192, so the planes start 198 bytes apart.
  const std::vector<uint8_t> bytes = ScreenBytes(6, planes, 0xFF);
  // The gaps have to be passed by reading, because this stream refuses every Seek.
  PixmapPtr sequential = DecodePlanarScreen(std::make_shared<TForwardOnlyStream>(bytes), 2, 3);
  ASSERT_TRUE(sequential);
  ExpectBlockPixels(*sequential, bytes, {0, 198, 396, 594}, -1, 0);

  test::TempDir dir;
  test::WriteFileBytes(dir / "SCREEN.EGA", bytes);
  PixmapPtr from_file = DecodePlanarScreen(dir / "SCREEN.EGA", 2, 3);
  ASSERT_TRUE(from_file);
  EXPECT_TRUE(SamePixels(*sequential, *from_file));
  EXPECT_FALSE(DecodePlanarScreen(dir / "MISSING.EGA", 2, 3));
}

TEST_F(PlanarDecodersTest, RunLengthScreenDecodesLikeTheDecodedBytes) {
  // Runs of zeros and of one colour, and literal stretches, as a real screen would have.
  std::vector<uint8_t> plain = ScreenBytes(8000, Pattern(4 * 8000, 17), 0x00);
  // Every 97 bytes a run of 40 equal bytes replaces the pattern and leaves 57 mixed bytes after
  // it, so both kinds of encoding occur. std::min keeps the last run inside the data.
  for (size_t i = 0; i < plain.size(); i += 97) std::fill_n(plain.begin() + i, std::min<size_t>(40, plain.size() - i), 0x3C);
  auto encoded = std::make_shared<TMemoryStream>();
  std::shared_ptr<TRLEStream> writer = WriteRLEStream(encoded);
  ASSERT_TRUE(writer);
  writer->WriteBytes(plain);
  writer->Close();
  // Smaller output shows that runs really were packed; otherwise the decoder might be tested on
  // literal bytes alone.
  ASSERT_LT(encoded->Bytes().size(), plain.size());

  // The plain decoder serves as the reference. It is checked against the pixel definition in the
  // screen tests above, so equal pixels here cover the run-length step.
  PixmapPtr expected = DecodePlanarScreen(MemoryStream(plain), 40, 200);
  PixmapPtr decoded = DecodeRLEPlanarScreen(MemoryStream(encoded->Bytes()), 40, 200);
  ASSERT_TRUE(expected);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(SamePixels(*expected, *decoded));

  test::TempDir dir;
  test::WriteFileBytes(dir / "SCREEN.RLE", encoded->Bytes());
  PixmapPtr from_file = DecodeRLEPlanarScreen(dir / "SCREEN.RLE", 40, 200);
  ASSERT_TRUE(from_file);
  EXPECT_TRUE(SamePixels(*expected, *from_file));
  EXPECT_FALSE(DecodeRLEPlanarScreen(dir / "MISSING.RLE", 40, 200));
}

// --- CGA -----------------------------------------------------------------------------------------

TEST_F(PlanarDecodersTest, CgaBytesHoldFourPixelsHighBitsFirst) {
  // 1B is 00 01 10 11, which gives colours 0, 1, 2, 3 from left to right. Reading the low bits
  // first would give them reversed.
  PixmapPtr pixmap = DecodeCgaPicture(MemoryStream(Hex("1B")), 0, 1, 1, -1);
  ASSERT_TRUE(pixmap);
  ASSERT_EQ(pixmap->Width(), 4);
  ASSERT_EQ(pixmap->Height(), 1);
  const uint32_t expected[4] = {0xFF000000, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(pixmap->ReadPixel(x, 0), expected[x]) << x;
}

TEST_F(PlanarDecodersTest, CgaAlphaRuleForEveryFlagCombination) {
  struct Case {
    uint8_t flags;
    // One character per pixel from the left, '1' for opaque. bytesRead is the mask byte, if any,
    // plus the colour byte.
    const char* opaque;
    int bytesRead;
  };
  // Mask 3C: fields 00 11 11 00, so pixels 1 and 2 have their mask set.
  const Case cases[] = {
      {0, "1111", 1}, {1, "0110", 2}, {2, "0000", 1}, {3, "1001", 2},
      {4, "1111", 1}, {5, "1111", 2}, {6, "1111", 1}, {7, "1111", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.flags});
    // The mask byte is put in front only when flag 1 announces it. The EE at the end must stay
    // unread.
    StreamPtr stream = MemoryStream(Hex((c.flags & 1) ? "3C E4 EE" : "E4 EE"));
    PixmapPtr pixmap = DecodeCgaPicture(stream, c.flags, 1, 1, -1);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(stream->Pos(), c.bytesRead);
    for (int x = 0; x < 4; ++x) {
      const uint32_t colour = CgaPalette[3 - x];  // E4: 3 2 1 0
      EXPECT_EQ(pixmap->ReadPixel(x, 0), c.opaque[x] == '1' ? colour : colour & kClear) << x;
    }
  }
  PixmapPtr white = DecodeCgaPicture(MemoryStream(Hex("3C FF")), 1, 1, 1, -1);
  ASSERT_TRUE(white);
  // Even a fully transparent pixel keeps its white, so the value is 00FFFFFF and not 0.
  EXPECT_EQ(white->ReadPixel(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(white->ReadPixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(white->ReadPixel(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(white->ReadPixel(3, 0), 0x00FFFFFFu);
}

TEST_F(PlanarDecodersTest, CgaMaskIsAWholeBlockAheadOfTheColours) {
  // Width 2, rows 2, at position 3: mask bytes 3..6, colour bytes 7..10.
  StreamPtr stream = MemoryStream(Hex("EE EE EE  FF 00 C0 03  1B E4 FF 55"));
  PixmapPtr pixmap = DecodeCgaPicture(stream, PlanarFlags::MaskPresent, 2, 2, 3);
  ASSERT_TRUE(pixmap);
  ASSERT_EQ(pixmap->Width(), 8);
  ASSERT_EQ(pixmap->Height(), 2);
  EXPECT_EQ(stream->Pos(), 11);
  // Row 0 has mask FF 00, so its first four pixels are opaque and the rest transparent. Row 1 has
  // C0 03, which leaves just its first and last pixels opaque, over colours FF (four of colour 3)
  // and 55 (four of colour 1).
  const uint32_t expected[2][8] = {
      {0xFF000000, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF, 0x00FFFFFF, 0x00FF55FF, 0x0055FFFF, 0x00000000},
      {0xFFFFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x0055FFFF, 0x0055FFFF, 0x0055FFFF, 0xFF55FFFF},
  };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixmap->ReadPixel(x, y), expected[y][x]) << x << "," << y;
}

TEST_F(PlanarDecodersTest, CgaScreenInterlacesItsTwoFields) {
  // Two fields of 80 * 100 = 8000 bytes with a gap of 192 between them; none follows the second
  // field.
  std::vector<uint8_t> bytes = Pattern(16192, 18);
  std::fill(bytes.begin() + 8000, bytes.begin() + 8192, 0xFF);  // the gap, never read as pixels
  StreamPtr stream = MemoryStream(bytes);
  PixmapPtr pixmap = DecodeCgaScreen(stream, 80, 200);
  ASSERT_TRUE(pixmap);
  ASSERT_EQ(pixmap->Width(), 320);
  ASSERT_EQ(pixmap->Height(), 200);
  EXPECT_EQ(stream->Pos(), 16192);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Even rows come from the first field and odd rows from the second, at 8192. Pixel (5, 3) is
      // in byte 8192 + 1 * 80 + 1 = 8273, and its two bits are shifted down by 6 - 2 * 1 = 4.
      const size_t at = (y % 2 ? 8192 : 0) + size_t(y / 2) * 80 + x / 4;
      const uint32_t expected = CgaPalette[(bytes[at] >> (6 - 2 * (x % 4))) & 3];
      ASSERT_EQ(pixmap->ReadPixel(x, y), expected) << x << "," << y;
    }
}

TEST_F(PlanarDecodersTest, CgaScreenWithAnOddNumberOfRowsStaysInsideThePixmap) {
  // Width 3, rows 3: fields of 4 bytes. The even field covers row 0 and the first 4 pixels of row
  // 2; the odd field covers row 1, and its fourth byte would be row 3, which does not exist.
  std::vector<uint8_t> bytes = Hex("1B 1B 1B E4");
  bytes.insert(bytes.end(), ScreenGapBytes, 0xAA);
  // The last byte is FF, so writing it into an existing row would show up as white pixels.
  const std::vector<uint8_t> odd = Hex("E4 E4 E4 FF");
  bytes.insert(bytes.end(), odd.begin(), odd.end());
  PixmapPtr pixmap = DecodeCgaScreen(MemoryStream(bytes), 3, 3);
  ASSERT_TRUE(pixmap);
  ASSERT_EQ(pixmap->Width(), 12);
  ASSERT_EQ(pixmap->Height(), 3);
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(pixmap->ReadPixel(x, 0), CgaPalette[x % 4]) << x;
    EXPECT_EQ(pixmap->ReadPixel(x, 1), CgaPalette[3 - x % 4]) << x;
    // Uncovered pixels are colour 0, opaque, like missing data.
    EXPECT_EQ(pixmap->ReadPixel(x, 2), x < 4 ? CgaPalette[3 - x] : CgaPalette[0]) << x;
  }
  // 1 * 1 / 2 rounds down to 0, so the FF is not used as pixel data and the row stays colour 0
  // instead of turning white.
  PixmapPtr tiny = DecodeCgaScreen(MemoryStream(Hex("FF")), 1, 1);  // fields of 0 bytes
  ASSERT_TRUE(tiny);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(tiny->ReadPixel(x, 0), 0xFF000000u);
}

TEST_F(PlanarDecodersTest, CgaScreenCutShortIsBlackAndOpaque) {
  test::TempDir dir;
  // One byte covers the first four pixels of row 0. The data ends before the gap and the second
  // field, and a pixmap is still expected, unlike a planar picture whose plane 3 starts past the
  // end.
  test::WriteFileBytes(dir / "SCREEN.CGA", Hex("1B"));
  PixmapPtr pixmap = DecodeCgaScreen(dir / "SCREEN.CGA", 2, 4);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->ReadPixel(3, 0), 0xFFFFFFFFu);
  // Row 0 starts at pixel 4, because the one byte present has already filled pixels 0 to 3.
  for (int y = 0; y < 4; ++y)
    for (int x = y == 0 ? 4 : 0; x < 8; ++x) EXPECT_EQ(pixmap->ReadPixel(x, y), 0xFF000000u) << x << "," << y;
  EXPECT_FALSE(DecodeCgaScreen(dir / "MISSING.CGA", 2, 4));
}

// --- bad arguments and positions ------------------------------------------------------------------

TEST_F(PlanarDecodersTest, BadArgumentsGiveNull) {
  // Ten bytes. Both helpers build a new stream when a case runs, so the cases cannot disturb one
  // another's position.
  auto small = [] { return MemoryStream(Pattern(10, 19)); };
  auto beyond = [] {
    StreamPtr s = MemoryStream(Pattern(10, 19));
    // Position 20 of 10 bytes: the start is past the end, which has to give null, whereas data
    // that ends part way through a block is filled with zeros.
    s->Seek(20);
    return s;
  };
  struct Case {
    const char* what;
    std::function<PixmapPtr()> decode;
  };
  // Sizes have to be computed in more than 32 bits before they are judged. 3 * (INT32_MAX / 2)
  // overflows as a plane position. 30000 * 30000 bytes fit in a block, but the pixels take 32
  // times as much. 0x40000000 * 4 is exactly 2^32 and would wrap to 0. In the cases with plane 3
  // beyond the end, it starts at 3 * 4 = 12, past the 10 bytes.
  const Case cases[] = {
      {"blocks: null stream", [&] { return DecodePlanarBlocks(nullptr, 0, 1, 1, -1, -1); }},
      {"blocks: negative width", [&] { return DecodePlanarBlocks(small(), 0, -1, 1, 0, 1); }},
      {"blocks: negative rows", [&] { return DecodePlanarBlocks(small(), 0, 1, -1, 0, 1); }},
      {"blocks: start below -1", [&] { return DecodePlanarBlocks(small(), 0, 1, 1, -2, 1); }},
      {"blocks: plane size below -1", [&] { return DecodePlanarBlocks(small(), 0, 1, 1, 0, -2); }},
      {"blocks: plane positions past 32 bits", [&] { return DecodePlanarBlocks(small(), 0, 1, 1, 0, INT32_MAX / 2); }},
      {"blocks: pixel bytes past 32 bits", [&] { return DecodePlanarBlocks(small(), 0, 30000, 30000, 0, 1); }},
      {"blocks: start beyond the end", [&] { return DecodePlanarBlocks(small(), 1, 1, 1, 11, 1); }},
      {"blocks: plane beyond the end", [&] { return DecodePlanarBlocks(small(), 0, 1, 1, 0, 4); }},
      {"blocks: stream beyond the end", [&] { return DecodePlanarBlocks(beyond(), 0, 1, 1, -1, 1); }},
      {"blocks: seek refused", [&] { return DecodePlanarBlocks(std::make_shared<TForwardOnlyStream>(Pattern(10, 1)), 0, 1, 1, 0, 3); }},
      {"picture: null stream", [&] { return DecodePlanarPicture(nullptr, 0, 1, 1, -1); }},
      {"picture: negative width", [&] { return DecodePlanarPicture(small(), 0, -8, 1, -1); }},
      {"picture: start below -1", [&] { return DecodePlanarPicture(small(), 0, 1, 1, -3); }},
      {"picture: plane size past 32 bits", [&] { return DecodePlanarPicture(small(), 0, 65535, 65535, -1); }},
      {"picture: plane 3 beyond the end", [&] { return DecodePlanarPicture(small(), 0, 2, 2, -1); }},
      {"screen: negative rows", [&] { return DecodePlanarScreen(small(), 40, -200); }},
      {"screen: null stream", [&] { return DecodePlanarScreen(StreamPtr(), 40, 200); }},
      {"screen: pixel bytes past 32 bits", [&] { return DecodePlanarScreen(small(), 0x7FFFFFFF, 1); }},
      {"screen: stream beyond the end", [&] { return DecodePlanarScreen(beyond(), 1, 1); }},
      {"rle screen: negative width", [&] { return DecodeRLEPlanarScreen(small(), -40, 200); }},
      {"rle screen: null stream", [&] { return DecodeRLEPlanarScreen(StreamPtr(), 40, 200); }},
      {"rle screen: stream beyond the end", [&] { return DecodeRLEPlanarScreen(beyond(), 1, 1); }},
      {"cga: null stream", [&] { return DecodeCgaPicture(nullptr, 0, 1, 1, -1); }},
      {"cga: negative width", [&] { return DecodeCgaPicture(small(), 0, -1, 1, -1); }},
      {"cga: negative rows", [&] { return DecodeCgaPicture(small(), 0, 1, -1, -1); }},
      {"cga: position below -1", [&] { return DecodeCgaPicture(small(), 0, 1, 1, -5); }},
      {"cga: position beyond the end", [&] { return DecodeCgaPicture(small(), 1, 1, 1, 11); }},
      {"cga: pixel bytes past 32 bits", [&] { return DecodeCgaPicture(small(), 0, 0x40000000, 4, -1); }},
      {"cga screen: negative width", [&] { return DecodeCgaScreen(small(), -80, 200); }},
      {"cga screen: null stream", [&] { return DecodeCgaScreen(StreamPtr(), 80, 200); }},
      {"cga screen: stream beyond the end", [&] { return DecodeCgaScreen(beyond(), 1, 2); }},
      {"cga screen: pixel bytes past 32 bits", [&] { return DecodeCgaScreen(small(), 100000, 100000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixmapPtr pixmap;
    // An exception is caught as its own failure, because the pixmap would stay null and satisfy
    // the next check.
    EXPECT_NO_THROW(pixmap = c.decode());
    EXPECT_FALSE(pixmap);
  }
}

TEST_F(PlanarDecodersTest, ZeroSizesGiveEmptyPixmaps) {
  // A size of zero is valid and differs from the negative sizes above: the result is a pixmap, not
  // null, and the other dimension is kept.
  PixmapPtr blocks = DecodePlanarBlocks(MemoryStream(Pattern(10, 20)), 1, 0, 5, -1, -1);
  ASSERT_TRUE(blocks);
  EXPECT_EQ(blocks->Width(), 0);
  EXPECT_EQ(blocks->Height(), 5);
  PixmapPtr cga = DecodeCgaPicture(MemoryStream(Pattern(10, 20)), 1, 3, 0, -1);
  ASSERT_TRUE(cga);
  // Three bytes of 4 pixels, even though there are no rows to hold them.
  EXPECT_EQ(cga->Width(), 12);
  EXPECT_EQ(cga->Height(), 0);
  PixmapPtr screen = DecodeCgaScreen(MemoryStream(Pattern(10, 20)), 0, 7);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->Width(), 0);
}

}  // namespace
}  // namespace fenx
