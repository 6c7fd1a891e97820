// The picture archive's header and directory, its EGA and CGA images, and the PIC file.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "planar/archive.h"
#include "planar/palette.h"
#include "platform/stream.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::Hex;
using Reads = std::vector<std::pair<int32_t, int32_t>>;  // (position, bytes asked)

// A memory stream that notes where each read starts and how much it asks for.
class TRecordingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // The position is noted before the base call moves it. The count is the one asked for, so a read
  // cut short by the end of the data is still logged in full.
  int32_t Read(uint8_t* buf, int32_t count) override {
    reads.emplace_back(Pos(), count);
    return TMemoryStream::Read(buf, count);
  }
  // This sums requests, not bytes delivered. Comparing it with Pos() shows whether a reader asked
  // for more than it used.
  int32_t BytesAsked() const {
    int32_t total = 0;
    for (const auto& read : reads) total += read.second;
    return total;
  }
  Reads reads;
};

// Stores the low byte first and does not grow the vector, so at + 1 must already be a valid index.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
// Low byte first as well: 0x01020304 is stored as 04 03 02 01. The four bytes must already exist.
void PutDoubleWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A 48-byte archive header: the start fields in 16-byte units, then the four counts.
std::vector<uint8_t> Header(const std::array<uint32_t, 9>& starts, uint16_t intensity,
                            const std::array<uint16_t, 4>& counts) {
  // The fields fill the 48 bytes without gaps: two lead bytes, nine double words at 2 to 37, one
  // word at 38 and four words at 40 to 47.
  std::vector<uint8_t> bytes(48, 0);
  bytes[0] = 0x4A;  // not interpreted
  bytes[1] = 0x4B;
  for (size_t i = 0; i < starts.size(); ++i) PutDoubleWord(bytes, 2 + 4 * i, starts[i]);
  // This start is a word, unlike the nine double words before it, so its largest byte position is
  // 65535 * 16.
  PutWord(bytes, 38, intensity);
  for (size_t i = 0; i < counts.size(); ++i) PutWord(bytes, 40 + 2 * i, counts[i]);
  return bytes;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

TEST(PicsStructureTest, HeaderFieldsBecomeBytePositions) {
  // The stream ends right after the header. The font and tile counts are large, yet the read must
  // succeed because those counts bring no directory entries with them; the image and sprite counts
  // are 0.
  auto stream = std::make_shared<TRecordingStream>(
      Header({4096, 1, 2, 3, 4, 5, 0x10000001, 0x08000000, 0x0FFFFFFF}, 0xFFFF, {0xFFFF, 0xFFFE, 0, 0}));
  std::shared_ptr<TPicsStructure> pics = ReadPicsStructure(stream);
  ASSERT_TRUE(pics);
  EXPECT_EQ(pics->FontStart, 65536);
  EXPECT_EQ(pics->TileStart, 16);
  EXPECT_EQ(pics->ImageStart, 32);
  EXPECT_EQ(pics->SpriteStart, 48);
  EXPECT_EQ(pics->ImageEntriesStart, 64);
  EXPECT_EQ(pics->SpriteEntriesStart, 80);
  EXPECT_EQ(pics->BluePlaneStart, 16);  // shifted in 32 bits: the top bits fall off
  // 0x08000000 * 16 is 0x80000000, which sets the sign bit, and 0x0FFFFFFF * 16 is 0xFFFFFFF0,
  // which reads as -16.
  EXPECT_EQ(pics->GreenPlaneStart, INT32_MIN);
  EXPECT_EQ(pics->RedPlaneStart, -16);
  EXPECT_EQ(pics->IntensityPlaneStart, 1048560);  // two bytes, FF FF
  // The counts are unsigned words: FF FF must give 65535 and not -1.
  EXPECT_EQ(pics->FontCount, 65535);
  EXPECT_EQ(pics->TileCount, 65534);
  EXPECT_EQ(pics->ImageCount, 0);
  EXPECT_EQ(pics->SpriteCount, 0);
}

TEST(PicsStructureTest, EmptyDirectoryReadsExactlyTheHeader) {
  std::vector<uint8_t> bytes = Header({1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, {3, 4, 0, 0});
  // Sixteen more bytes, the size of one image entry. A reader that took the font or tile count for
  // a number of entries would consume them and move past 48.
  Append(bytes, Hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"));
  auto stream = std::make_shared<TRecordingStream>(bytes);
  std::shared_ptr<TPicsStructure> pics = ReadPicsStructure(stream);
  ASSERT_TRUE(pics);
  EXPECT_TRUE(pics->Images.empty());
  EXPECT_TRUE(pics->Sprites.empty());
  EXPECT_EQ(stream->Pos(), 48);
  EXPECT_EQ(stream->BytesAsked(), 48);
}

TEST(PicsStructureTest, EntriesFollowTheHeaderWhateverTheEntryStartsSay) {
  // Two image entries, then one sprite entry at byte 80; the entry start fields point elsewhere.
  std::vector<uint8_t> bytes = Header({0, 0, 0, 0, 0x40, 0x50, 0, 0, 0}, 0, {0, 0, 2, 1});
  Append(bytes, Hex("02 00 10 00 64 00 00 00  54 49 54 4C 45 00 00 00"));  // 2 x 16 at 100, "TITLE"
  Append(bytes, Hex("28 00 C8 00 FE FF FF FF  41 42 43 44 45 46 47 48"));  // 40 x 200 at -2, "ABCDEFGH"
  ASSERT_EQ(bytes.size(), 80u);
  // A sprite entry takes 32 bytes: width and height (2 + 2), offset and mask offset (4 + 4), hit
  // box (8) and name (12). It therefore ends at 80 + 32 = 112.
  Append(bytes, Hex("03 00 18 00 00 10 00 00  80 10 00 00  01 02 03 04 05 06 07 88"
                    "53 50 52 49 54 45 00 41 42 43 00 FF"));
  // The entry start fields name bytes 0x40 * 16 = 1024 and 0x50 * 16 = 1280. The padding makes the
  // data 1648 bytes long, so a reader that went there would find EE bytes and fail the checks
  // below instead of running off the end.
  Append(bytes, std::vector<uint8_t>(0x600, 0xEE));
  auto stream = std::make_shared<TRecordingStream>(bytes);
  std::shared_ptr<TPicsStructure> pics = ReadPicsStructure(stream);
  ASSERT_TRUE(pics);
  EXPECT_EQ(stream->Pos(), 112);

  ASSERT_EQ(pics->Images.size(), 2u);
  EXPECT_EQ(pics->Images[0].Width, 2);
  EXPECT_EQ(pics->Images[0].Height, 16);
  EXPECT_EQ(pics->Images[0].Offset, 100);
  // The name keeps its zero padding. The explicit length is needed, as a plain literal would stop
  // at the first zero and compare only "TITLE".
  EXPECT_EQ(pics->Images[0].Name, std::string("TITLE\0\0\0", 8));
  EXPECT_EQ(pics->Images[0].Name.size(), 8u);
  EXPECT_EQ(pics->Images[1].Width, 40);
  EXPECT_EQ(pics->Images[1].Height, 200);
  EXPECT_EQ(pics->Images[1].Offset, -2);
  EXPECT_EQ(pics->Images[1].Name, "ABCDEFGH");

  ASSERT_EQ(pics->Sprites.size(), 1u);
  const TSpriteEntry& sprite = pics->Sprites[0];
  EXPECT_EQ(sprite.Width, 3);
  EXPECT_EQ(sprite.Height, 24);
  EXPECT_EQ(sprite.Offset, 0x1000);
  EXPECT_EQ(sprite.MaskOffset, 0x1080);
  // Eight bytes, low byte first. The last one, 88, is the top byte and makes the value negative.
  EXPECT_EQ(sprite.HitBox, static_cast<int64_t>(0x8807060504030201ull));
  // Bytes after an embedded zero belong to the name: 6 letters, a zero, 3 letters, a zero and FF
  // make 12.
  EXPECT_EQ(sprite.Name, std::string("SPRITE\0ABC\0\xFF", 12));
}

TEST(PicsStructureTest, CutDirectoryGivesZeroEntries) {
  std::vector<uint8_t> bytes = Header({0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {0, 0, 2, 1});
  Append(bytes, Hex("02 00 10 00 64 00 00 00  54 49"));  // the first entry, cut after "TI"
  std::shared_ptr<TPicsStructure> pics = ReadPicsStructure(MemoryStream(bytes));
  ASSERT_TRUE(pics);
  // The list sizes come from the header's counts, not from how much data is left, so code that
  // walks the lists still finds two images and one sprite.
  ASSERT_EQ(pics->Images.size(), 2u);
  EXPECT_EQ(pics->Images[0].Offset, 100);
  // The two name bytes that were present are kept and the missing six read as zero.
  EXPECT_EQ(pics->Images[0].Name, std::string("TI\0\0\0\0\0\0", 8));
  EXPECT_EQ(pics->Images[1].Width, 0);
  EXPECT_EQ(pics->Images[1].Height, 0);
  EXPECT_EQ(pics->Images[1].Name, std::string(8, '\0'));
  ASSERT_EQ(pics->Sprites.size(), 1u);
  EXPECT_EQ(pics->Sprites[0].HitBox, 0);
  EXPECT_EQ(pics->Sprites[0].Name, std::string(12, '\0'));
}

TEST(PicsStructureTest, ReadsFromAPathAndRefusesWhatCannotBeRead) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "GAME.PIC", Header({1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, {1, 2, 0, 0}));
  std::shared_ptr<TPicsStructure> pics = ReadPicsStructure(dir / "GAME.PIC");
  ASSERT_TRUE(pics);
  // The ninth start field, 9 * 16.
  EXPECT_EQ(pics->RedPlaneStart, 144);
  EXPECT_EQ(pics->TileCount, 2);

  EXPECT_FALSE(ReadPicsStructure(dir / "MISSING.PIC"));
  EXPECT_FALSE(ReadPicsStructure(StreamPtr()));
  // Data that ends inside the directory gives zeros, but a read that begins past the end, here at
  // 60 of 48 bytes, gives null.
  StreamPtr beyond = MemoryStream(Header({}, 0, {}));
  beyond->Seek(60);
  std::shared_ptr<TPicsStructure> none;
  EXPECT_NO_THROW(none = ReadPicsStructure(beyond));
  EXPECT_FALSE(none);
}

TEST(PicsStructureTest, EntryReadersTakeTheCurrentPosition) {
  // The two EE bytes would become the width if the reader went back to 0. From position 2 the
  // 16-byte entry ends at 18.
  StreamPtr stream = MemoryStream(Hex("EE EE  05 00 06 00 07 00 00 00 61 62 63 64 65 66 67 68"));
  stream->Seek(2);
  std::shared_ptr<TImageEntry> image = ReadImageEntry(stream);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width, 5);
  EXPECT_EQ(image->Height, 6);
  EXPECT_EQ(image->Offset, 7);
  EXPECT_EQ(image->Name, "abcdefgh");
  EXPECT_EQ(stream->Pos(), 18);

  EXPECT_FALSE(ReadImageEntry(nullptr));
  EXPECT_FALSE(ReadSpriteEntry(nullptr));
  StreamPtr beyond = MemoryStream(Hex("01 02"));
  beyond->Seek(5);
  EXPECT_FALSE(ReadImageEntry(beyond));
  EXPECT_FALSE(ReadSpriteEntry(beyond));
}

// The palette is state shared between tests, so it is reset on both sides of each one. The
// expected colours below are those of the default palette.
class ArchiveImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPalette(); }
  void TearDown() override { ResetPalette(); }
};

TEST_F(ArchiveImageTest, PlanesAreReadAtBasePlusStrideStepsPlusOffset) {
  // Width 2, height 16: plane blocks of 32 bytes. Plane p's block at 1100 + 5000p holds byte values
  // that set bit p of the index for the pixels chosen by a per-plane pattern.
  std::vector<uint8_t> bytes(16200, 0xFF);
  const uint8_t pattern[4] = {0xAA, 0xCC, 0xF0, 0x0F};
  // With two bytes to a row, even i is the left byte and takes the complement, odd i the right
  // byte and takes the pattern. Pixel 0 has top bits 0, 0, 0, 1 from 55, 33, 0F, F0, so its index
  // is 8; pixel 8 has 1, 1, 1, 0 and index 7.
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 32; ++i) bytes[1100 + 5000 * p + i] = i % 2 ? pattern[p] : static_cast<uint8_t>(~pattern[p]);
  auto stream = std::make_shared<TRecordingStream>(bytes);
  TImageEntry entry;
  entry.Width = 2;
  entry.Height = 16;
  entry.Offset = 100;
  PixmapPtr pixmap = DecodeArchiveImage(stream, entry, 1000, 5000);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->Width(), 16);
  EXPECT_EQ(pixmap->Height(), 16);
  // One read per plane, of exactly 2 * 16 bytes, at 1000 + 5000p + 100.
  EXPECT_EQ(stream->reads, Reads({{1100, 32}, {6100, 32}, {11100, 32}, {16100, 32}}));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      int index = 0;
      for (int p = 0; p < 4; ++p) {
        const uint8_t byte = (x / 8) % 2 ? pattern[p] : static_cast<uint8_t>(~pattern[p]);
        index |= ((byte >> (7 - x % 8)) & 1) << p;
      }
      ASSERT_EQ(pixmap->ReadPixel(x, y), DefaultEgaPalette[index]) << x << "," << y;
    }
}

TEST_F(ArchiveImageTest, CgaImageIsReadAtBasePlusOffset) {
  // Fourteen filler bytes put the picture at 10 + 4. 1B is 00 01 10 11, colours 0 to 3 from the
  // left, and E4 is the reverse. A CGA width unit is one byte of 4 pixels, where an EGA unit gives
  // 8.
  auto stream = std::make_shared<TRecordingStream>(Hex("EE EE EE EE EE EE EE EE EE EE EE EE EE EE  1B E4  EE"));
  TImageEntry entry;
  entry.Width = 1;
  entry.Height = 2;
  entry.Offset = 4;
  PixmapPtr pixmap = DecodeArchiveCgaImage(stream, entry, 10);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->Width(), 4);
  EXPECT_EQ(pixmap->Height(), 2);
  EXPECT_EQ(stream->reads, Reads({{14, 2}}));
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(pixmap->ReadPixel(x, 0), CgaPalette[x]);
    EXPECT_EQ(pixmap->ReadPixel(x, 1), CgaPalette[3 - x]);
  }
}

TEST_F(ArchiveImageTest, BadArgumentsGiveNull) {
  TImageEntry entry;
  entry.Width = 1;
  entry.Height = 1;
  // With a base of 10 this offset leads to position -10, although the base itself is valid.
  TImageEntry backwards = entry;
  backwards.Offset = -20;
  TImageEntry huge = entry;
  // 65535 * 8 pixels by 65535 rows is over 34 billion pixels, more than a 32-bit size can hold.
  huge.Width = 0xFFFF;
  huge.Height = 0xFFFF;
  auto small = [] { return MemoryStream(std::vector<uint8_t>(16, 0x11)); };
  struct Case {
    const char* what;
    // Holding the call back until the loop lets it run inside the trace and the no-throw check.
    // small() builds a new stream at that moment, so no case inherits a position from another.
    std::function<PixmapPtr()> decode;
  };
  // In "plane beyond the end" three strides of 6 put plane 3 18 bytes above plane 0, past the 16
  // bytes available.
  const Case cases[] = {
      {"ega: null stream", [&] { return DecodeArchiveImage(nullptr, entry, 0, 1); }},
      {"ega: negative base", [&] { return DecodeArchiveImage(small(), entry, -1, 1); }},
      {"ega: negative stride", [&] { return DecodeArchiveImage(small(), entry, 8, -1); }},
      {"ega: position below 0", [&] { return DecodeArchiveImage(small(), backwards, 10, 1); }},
      {"ega: position past 32 bits", [&] { return DecodeArchiveImage(small(), entry, INT32_MAX, INT32_MAX); }},
      {"ega: plane beyond the end", [&] { return DecodeArchiveImage(small(), entry, 0, 6); }},
      {"ega: too large", [&] { return DecodeArchiveImage(small(), huge, 0, 0); }},
      {"cga: null stream", [&] { return DecodeArchiveCgaImage(nullptr, entry, 0); }},
      {"cga: negative base", [&] { return DecodeArchiveCgaImage(small(), entry, -1); }},
      {"cga: position below 0", [&] { return DecodeArchiveCgaImage(small(), backwards, 10); }},
      {"cga: beyond the end", [&] { return DecodeArchiveCgaImage(small(), entry, 17); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixmapPtr pixmap;
    // The no-throw check is needed beside the null check: after an exception the pixmap would
    // still be null and look like a correct refusal.
    EXPECT_NO_THROW(pixmap = c.decode());
    EXPECT_FALSE(pixmap);
  }
}

std::vector<uint8_t> PicFile(uint16_t width, uint16_t rows, const std::vector<uint8_t>& planes) {
  // The file is a four-byte magic, "PIC" and a zero, then width in groups of 8 pixels, the row
  // count, and the planes from byte 8. The caller must supply 4 * width * rows plane bytes;
  // nothing here checks it.
  std::vector<uint8_t> bytes = Hex("50 49 43 00  00 00 00 00");
  PutWord(bytes, 4, width);
  PutWord(bytes, 6, rows);
  Append(bytes, planes);
  return bytes;
}

TEST_F(ArchiveImageTest, PicFileHoldsFourPlaneBlocksAfterItsMagic) {
  // 2 by 1 groups: plane blocks of 2 bytes, pixel indices 8g + k... as in the palette table.
  const std::vector<uint8_t> planes = Hex("55 55  33 33  0F 0F  00 FF");
  PixmapPtr pixmap = LoadPicFile(MemoryStream(PicFile(2, 1, planes)));
  ASSERT_TRUE(pixmap);
  ASSERT_EQ(pixmap->Width(), 16);
  ASSERT_EQ(pixmap->Height(), 1);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(pixmap->ReadPixel(x, 0), DefaultEgaPalette[x]) << x;

  test::TempDir dir;
  test::WriteFileBytes(dir / "LOGO.PIC", PicFile(2, 1, planes));
  PixmapPtr from_file = LoadPicFile(dir / "LOGO.PIC");
  ASSERT_TRUE(from_file);
  EXPECT_EQ(from_file->ReadPixel(15, 0), 0xFFFFFFFFu);
  EXPECT_FALSE(LoadPicFile(dir / "MISSING.PIC"));
}

TEST_F(ArchiveImageTest, WrongMagicGivesNullAfterReadingOnlyTheMagic) {
  // The cases differ in the last byte, the third byte, the letter case and the alignment, so all
  // four bytes have to match.
  for (const char* magic : {"50 49 43 20", "50 49 58 00", "70 69 63 00", "00 50 49 43"}) {
    SCOPED_TRACE(magic);
    // The rest of the file is a valid 1 by 1 picture, which leaves the magic as the sole reason
    // for the null.
    std::vector<uint8_t> bytes = PicFile(1, 1, Hex("FF FF FF FF"));
    const std::vector<uint8_t> wrong = Hex(magic);
    std::copy(wrong.begin(), wrong.end(), bytes.begin());
    auto stream = std::make_shared<TRecordingStream>(bytes);
    EXPECT_FALSE(LoadPicFile(stream));
    EXPECT_EQ(stream->Pos(), 4);
  }
  EXPECT_FALSE(LoadPicFile(MemoryStream(Hex("50 49"))));  // too short for a magic
}

TEST_F(ArchiveImageTest, PicBodyReadsWidthRowsAndFourPlanes) {
  // The body has no magic: it starts at the width, 0x28 = 40 groups, and the rows, 0xC8 = 200, so
  // a plane holds 8000 bytes.
  std::vector<uint8_t> body = Hex("28 00 C8 00");
  std::vector<uint8_t> planes(4 * 8000);
  // The i / 8000 term adds the plane number. Without it the planes would agree in their low six
  // bits, since 7 * 8000 is a multiple of 64, and swapped planes could go unnoticed there.
  for (size_t i = 0; i < planes.size(); ++i) planes[i] = static_cast<uint8_t>(i * 7 + i / 8000);
  Append(body, planes);
  body.push_back(0xEE);
  auto stream = std::make_shared<TRecordingStream>(body);
  PixmapPtr pixmap = ReadPicBody(stream);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->Width(), 320);
  EXPECT_EQ(pixmap->Height(), 200);
  // 4 bytes of size plus 4 * 8000 of planes; the EE after them stays unread.
  EXPECT_EQ(stream->Pos(), 32004);
  EXPECT_EQ(stream->BytesAsked(), 32004);
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 320; ++x) {
      const size_t i = size_t(y) * 40 + x / 8;
      int index = 0;
      for (int p = 0; p < 4; ++p) index |= ((planes[8000 * p + i] >> (7 - x % 8)) & 1) << p;
      ASSERT_EQ(pixmap->ReadPixel(x, y), DefaultEgaPalette[index]) << x << "," << y;
    }
}

TEST_F(ArchiveImageTest, PicBodyRefusesWhatCannotBeDecoded) {
  test::TempDir dir;
  EXPECT_FALSE(ReadPicBody(dir / "MISSING.PIC"));
  EXPECT_FALSE(ReadPicBody(MemoryStream(Hex("FF FF FF FF"))));  // 524280 by 65535: too large
  // Position 8 lies past the 4 bytes, so not even the size can be read.
  StreamPtr beyond = MemoryStream(Hex("01 00 01 00"));
  beyond->Seek(8);
  PixmapPtr pixmap;
  EXPECT_NO_THROW(pixmap = ReadPicBody(beyond));
  EXPECT_FALSE(pixmap);
}

}  // namespace
}  // namespace fenx
