// The limits where a header alone can ask for absurd work: a tile header of 255 by 255 by 255, a
// run-length header of 2 GiB over a few bytes, an archive of 65535 entries pointing anywhere, PNG
// and PIC headers of huge sizes, Tiled maps of entity bombs and layer data that inflates to gigabytes. Merely large inputs decode as their format says; what no memory
// can hold, or no data can fill, gives null without allocating. The allocation watch measures it.
// Inputs found by the fuzz targets are named cases here too.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "allocation_watch.h"
#include "planar/archive.h"
#include "planar/planar_decoders.h"
#include "planar/planar_tiles.h"
#include "platform/graphics.h"
#include "platform/png.h"
#include "rle/flag_rle_streams.h"
#include "rle/rle_stream.h"
#include "test_support.h"
#include "tiled/layer_data.h"
#include "tiled/tmx_export.h"
#include "tiled/tmx_import.h"
#include "viewer/tile_sets.h"

namespace fenx::test {
namespace {

void PutWord(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutInt(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A stream that takes every byte and keeps only their number: a destination of any size.
class TCountingSink : public TStream {
 public:
  int32_t Eof() override { return 1; }
  int32_t Pos() override { return static_cast<int32_t>(count_); }
  int32_t Size() override { return static_cast<int32_t>(count_); }
  int32_t Seek(int32_t) override { return -1; }
  int32_t Flush() override { return 0; }
  int32_t Close() override { return 0; }
  int32_t Read(uint8_t*, int32_t) override { return 0; }
  int32_t Write(const uint8_t* buf, int32_t count) override {
    if (count <= 0 || count_ + count > INT32_MAX) return 0;
    for (int32_t i = 0; i < count; ++i) nonzero_ += buf[i] != 0;
    count_ += count;
    return count;
  }
  int64_t count() const { return count_; }
  int64_t nonzero() const { return nonzero_; }

 private:
  int64_t count_ = 0;
  int64_t nonzero_ = 0;
};

// --- tile files ----------------------------------------------------------------------------------

TEST(TileFileLimits, HeaderOf255By255By255AloneDecodesItsWholeStrip) {
  // 255 tiles of 2040 by 255 pixels: a strip of 2040 by 65025, 530 MB, from three bytes. The format
  // says the missing data is black, opaque with opaque = true; the strip is the only large block.
  uint8_t count = 0, width = 0, height = 0;
  StartAllocationWatch();
  const PixmapPtr strip = LoadPlanarTiles(MemoryStream({255, 255, 255}), count, width, height, true);
  const AllocationFigures figures = AllocationWatch();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->Width(), 2040);
  EXPECT_EQ(strip->Height(), 65025);
  EXPECT_EQ(strip->ReadPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(strip->ReadPixel(2039, 65024), 0xFF000000u);
  const size_t strip_bytes = size_t{2040} * 65025 * 4;
  EXPECT_EQ(figures.largest_bytes, strip_bytes);
  EXPECT_LT(figures.peak_bytes, strip_bytes + kMiB);
}

// A tile word reaches frames 0 to 47 of its set, so the viewer and the renderer keep (and decode)
// only the cell rows those frames lie in; which slots get an image still follows the whole strip.
TEST(TileFileLimits, TileSetsKeepOnlyTheRowsOfTheFramesAWordCanAddress) {
  struct Case {
    const char* name;
    uint8_t count, width, height;
    int32_t rows;    // rows of the kept picture
    int32_t frames;  // -1: no image
  };
  const Case cases[] = {
      {"255 of 2040 by 255: 127 frames across, 48 in the first cell row", 255, 255, 255, 16, 48},
      {"255 of 16 by 255: one frame across", 255, 2, 255, 768, 48},
      {"255 of 24 by 16: the odd group is no frame", 255, 3, 16, 768, 48},
      {"200 of 32 by 8: two frames across", 200, 4, 8, 384, 48},
      {"30 of 16 by 16: all of them", 30, 2, 16, 480, 30},
      {"48 of 16 by 16: all of them", 48, 2, 16, 768, 48},
      {"255 of 16 by 15: the whole strip holds 239 frames, too few", 255, 2, 15, -1, -1},
      {"100 of 8 by 16: no frame across", 100, 1, 16, -1, -1},
      {"no tiles", 0, 255, 255, 0, 0},
  };
  SetAutoImageFlags(0);  // as the viewer and the renderer load them: pixels as decoded
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteLevelFile(dir / "L.FT1", LevelGrid{});
    // Data for the first rows (so that the kept pixels can be told from black); the rest is missing.
    std::vector<uint8_t> data;
    for (int64_t i = 0; i < int64_t{c.width} * 5 * 800; ++i) data.push_back(static_cast<uint8_t>(i * 7919 >> 3));
    const std::vector<uint8_t> file = TileFileBytes(c.count, c.width, c.height, data);
    for (int32_t slot = 0; slot < TileSetCount; ++slot) WriteFileBytes(dir / TileFileName(slot, "FT1"), file);
    std::array<ImagePtr, TileSetCount> slots;
    StartAllocationWatch();
    ASSERT_EQ(LoadTileSetImages(dir / "L.FT1", slots), "");
    const AllocationFigures figures = AllocationWatch();
    EXPECT_LT(figures.peak_bytes, 8 * (size_t{2040} * 16 * 4 * 3) + kMiB);
    for (const ImagePtr& image : slots) {
      if (c.frames < 0) {
        EXPECT_EQ(image, nullptr);
        continue;
      }
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->count, c.frames);
      EXPECT_EQ(image->pixels->Width(), c.width * 8);
      EXPECT_EQ(image->pixels->Height(), c.rows);
    }
    // The kept rows are the whole strip's first rows, pixel for pixel.
    if (c.rows <= 0) continue;
    uint8_t count = 0, width = 0, height = 0;
    const PixmapPtr whole = LoadPlanarTiles(MemoryStream(file), count, width, height, true);
    ASSERT_NE(whole, nullptr);
    const PixmapPtr& kept = slots[0]->pixels;
    EXPECT_EQ(std::memcmp(kept->Pixels(), whole->Pixels(), static_cast<size_t>(kept->Pitch()) * kept->Height()), 0);
  }
  SetAutoImageFlags(kImageMasked | kImageFiltered);
}

TEST(TileFileLimits, EightTileFilesOfThreeBytesEachHoldNextToNothing) {
  // Each asks for a strip of 2040 by 65025 pixels (530 MB, 4.2 GB for the set); the frames a tile
  // word can reach lie in its first 16 rows, and those 130 KB are all that is decoded and kept.
  TempDir dir;
  WriteLevelFile(dir / "L.FT1", LevelGrid{});
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    WriteFileBytes(dir / TileFileName(slot, "FT1"), TileFileBytes(255, 255, 255, std::vector<uint8_t>{}));
  }
  std::array<ImagePtr, TileSetCount> slots;
  SetAutoImageFlags(0);
  StartAllocationWatch();
  ASSERT_EQ(LoadTileSetImages(dir / "L.FT1", slots), "");
  const AllocationFigures figures = AllocationWatch();
  const size_t kept_bytes = size_t{2040} * 16 * 4;
  EXPECT_EQ(figures.largest_bytes, kept_bytes);
  EXPECT_LT(figures.peak_bytes, 8 * kept_bytes + kMiB);
  for (const ImagePtr& image : slots) {
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->count, 48);
    EXPECT_EQ(image->pixels->Height(), 16);
    EXPECT_EQ(image->pixels->ReadPixel(2039, 15), 0xFF000000u);
  }
  SetAutoImageFlags(kImageMasked | kImageFiltered);
}

// --- run-length headers of 2 GiB over a few bytes --------------------------------------------------

TEST(RunLengthHeaderLimits, ByteStreamEndsWhereItsDataEnds) {
  // A run of 3, then the data's end: 3 bytes, whatever the header says.
  std::shared_ptr<TRLEStream> in = ReadRLEStream(MemoryStream(Hex("FF FF FF 7F 00 41")));
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->Size(), INT32_MAX);
  std::vector<uint8_t> buf(kMiB);
  StartAllocationWatch();
  EXPECT_EQ(in->Read(buf.data(), static_cast<int32_t>(buf.size())), 3);
  EXPECT_EQ(AllocationWatch().peak_bytes, 0u);
  EXPECT_EQ(ToHex({buf.begin(), buf.begin() + 3}), "41 41 41");
  EXPECT_EQ(in->Eof(), 1);
}

TEST(RunLengthHeaderLimits, FlagStreamsDeliverZerosUpToTheSizeWithoutHoldingAnything) {
  // The flag-escaped forms decode on with zeros up to the size: a reader gets what it asks for,
  // and nothing in the stream grows with the size.
  struct Case {
    const char* name;
    StreamPtr stream;
  };
  const Case cases[] = {
      {"bytes, flag FF", ReadRLEBStream(MemoryStream(Hex("FF FF FF 7F 41")), 0xFF)},
      {"words, flag FEFE", ReadRLEWStream(MemoryStream(Hex("FF FF FF 7F 41 00")), 0xFEFE)},
      {"words, flag 0 (zeros are runs of 65536)", ReadRLEWStream(MemoryStream(Hex("FF FF FF 7F 41 00")), 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.stream, nullptr);
    EXPECT_EQ(c.stream->Size(), INT32_MAX);
    std::vector<uint8_t> buf(8 * kMiB, 0xAA);
    StartAllocationWatch();
    EXPECT_EQ(c.stream->Read(buf.data(), static_cast<int32_t>(buf.size())), static_cast<int32_t>(buf.size()));
    EXPECT_EQ(AllocationWatch().peak_bytes, 0u);
    EXPECT_EQ(c.stream->Pos(), static_cast<int32_t>(buf.size()));
    EXPECT_EQ(buf[0], 0x41);
    EXPECT_EQ(std::count(buf.begin() + 1, buf.end(), 0), static_cast<ptrdiff_t>(buf.size() - 1));
    EXPECT_EQ(c.stream->Eof(), 0);
  }
}

TEST(RunLengthHeaderLimits, NegativeSizesAreEmpty) {
  const std::vector<uint8_t> bytes = Hex("00 00 00 80 41 42");
  uint8_t b = 0;
  EXPECT_EQ(ReadRLEStream(MemoryStream(bytes))->Read(&b, 1), 0);
  EXPECT_EQ(ReadRLEBStream(MemoryStream(bytes), 0xFF)->Read(&b, 1), 0);
  EXPECT_EQ(ReadRLEWStream(MemoryStream(bytes), 0xFEFE)->Read(&b, 1), 0);
  auto dest = std::make_shared<TMemoryStream>();
  EXPECT_EQ(ExpandRLEWFile(MemoryStream(bytes), dest, 0xFEFE), kExpandOk);
  EXPECT_TRUE(dest->Bytes().empty());
}

TEST(RunLengthHeaderLimits, ExpansionWithAZeroFlagEndsWithTheSource) {
  auto dest = std::make_shared<TMemoryStream>();
  EXPECT_EQ(ExpandRLEWFile(MemoryStream(Hex("FF FF FF 7F 34 12")), dest, 0), kExpandOk);
  EXPECT_EQ(ToHex(dest->Bytes()), "34 12");
}

TEST(RunLengthHeaderLimits, ExpansionFillsZerosUpToTheTotalAsItGoes) {
  // 16 MiB promised over one word: the words are written as they come, none of them held.
  auto sink = std::make_shared<TCountingSink>();
  std::vector<uint8_t> source;
  PutInt(source, 16 * kMiB);
  PutWord(source, 0x1234);
  StartAllocationWatch();
  EXPECT_EQ(ExpandRLEWFile(MemoryStream(source), sink, 0xFEFE), kExpandOk);
  EXPECT_LT(AllocationWatch().peak_bytes, 64u * 1024);
  EXPECT_EQ(sink->count(), int64_t{16} * kMiB);
  EXPECT_EQ(sink->nonzero(), 2);
}

// --- archives ------------------------------------------------------------------------------------

std::vector<uint8_t> ArchiveHeader(uint16_t images, uint16_t sprites) {
  std::vector<uint8_t> out(48, 0);
  out[44] = static_cast<uint8_t>(images);
  out[45] = static_cast<uint8_t>(images >> 8);
  out[46] = static_cast<uint8_t>(sprites);
  out[47] = static_cast<uint8_t>(sprites >> 8);
  return out;
}

TEST(ArchiveLimits, DirectoryOf65535ImagesAnd65535SpritesOverTheHeaderAlone) {
  // The cut directory reads as zero entries, all of them, and that is all it costs.
  StartAllocationWatch();
  const std::shared_ptr<TPicsStructure> pics = ReadPicsStructure(MemoryStream(ArchiveHeader(65535, 65535)));
  ASSERT_NE(pics, nullptr);
  EXPECT_LT(AllocationWatch().peak_bytes, 16 * kMiB);
  ASSERT_EQ(pics->Images.size(), 65535u);
  ASSERT_EQ(pics->Sprites.size(), 65535u);
  EXPECT_EQ(pics->Images.back().Width, 0);
  EXPECT_EQ(pics->Images.back().Name, std::string(8, '\0'));
  EXPECT_EQ(pics->Sprites.back().Name, std::string(12, '\0'));
}

TEST(ArchiveLimits, EntriesPointingBeyondTheEndGiveNullWithoutAllocating) {
  // Sizes that a pixmap can hold (up to 2 GB) but data that is not there: null, found out before
  // the pixmap is made.
  const StreamPtr stream = MemoryStream(std::vector<uint8_t>(4096, 0x5A));
  struct Case {
    const char* name;
    TImageEntry entry;
    int32_t base;
    int32_t stride;
    int32_t cgaBase;
  };
  const Case cases[] = {
      {"524280 by 1000 far out", {65535, 1000, 0x7FFFFF00, ""}, 0, 0, 0},
      {"plane 1 beyond the end", {65535, 1000, 0, ""}, 0, 8192, 8192},
      {"a base past the end", {1000, 1000, 0, ""}, 1 << 30, 16, 1 << 30},
      {"a negative position", {65535, 1000, -8192, ""}, 4096, 0, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAllocationWatch();
    EXPECT_EQ(DecodeArchiveImage(stream, c.entry, c.base, c.stride), nullptr);
    EXPECT_LT(AllocationWatch().largest_bytes, kMiB);
    StartAllocationWatch();
    EXPECT_EQ(DecodeArchiveCgaImage(stream, c.entry, c.cgaBase), nullptr);
    EXPECT_LT(AllocationWatch().largest_bytes, kMiB);
  }
}

TEST(ArchiveLimits, EveryEntryOfA65535EntryArchivePointingAnywhere) {
  // Each entry its own size and a position beyond the data: decoding all of them is quick and
  // allocates nothing large. Entries inside the data still decode.
  std::vector<uint8_t> file = ArchiveHeader(65535, 0);
  for (uint32_t i = 0; i < 65535; ++i) {
    PutWord(file, static_cast<uint16_t>(1 + (i * 7919u) % 65535));
    PutWord(file, static_cast<uint16_t>(1 + (i * 104729u) % 4000));
    PutInt(file, i == 0 ? 0 : 0x100000u + i * 4099u);  // entry 0 at the data, all others beyond it
    for (int k = 0; k < 8; ++k) file.push_back(0);
  }
  const StreamPtr stream = MemoryStream(file);
  const std::shared_ptr<TPicsStructure> pics = ReadPicsStructure(stream);
  ASSERT_NE(pics, nullptr);
  ASSERT_EQ(pics->Images.size(), 65535u);
  pics->Images[0].Width = 4;
  pics->Images[0].Height = 4;
  int decoded = 0;
  StartAllocationWatch();
  for (const TImageEntry& entry : pics->Images) {
    decoded += DecodeArchiveImage(stream, entry, 0, 16) != nullptr;
    decoded += DecodeArchiveCgaImage(stream, entry, 0) != nullptr;
  }
  EXPECT_LT(AllocationWatch().largest_bytes, kMiB);
  EXPECT_EQ(decoded, 2);
}

TEST(ArchiveLimits, EntriesLargerThanAnyPixmapAreRefused) {
  const StreamPtr stream = MemoryStream(std::vector<uint8_t>(64, 1));
  const TImageEntry entry{65535, 65535, 0, ""};
  StartAllocationWatch();
  EXPECT_EQ(DecodeArchiveImage(stream, entry, 0, 0), nullptr);
  EXPECT_EQ(DecodeArchiveCgaImage(stream, entry, 0), nullptr);
  EXPECT_LT(AllocationWatch().largest_bytes, kMiB);
}

// --- PIC files and the plane-block decoders --------------------------------------------------------

TEST(PicLimits, HeaderOfTwoGigabytesOverNoPlanesIsNullWithoutAllocating) {
  // 524280 by 1023 pixels (2.1 GB) fit a pixmap, but planes 1 to 3 lie beyond the 8-byte file.
  std::vector<uint8_t> pic = {'P', 'I', 'C', 0};
  PutWord(pic, 65535);
  PutWord(pic, 1023);
  StartAllocationWatch();
  EXPECT_EQ(LoadPicFile(MemoryStream(pic)), nullptr);
  EXPECT_LT(AllocationWatch().largest_bytes, kMiB);
  pic[6] = pic[7] = 0xFF;  // 65535 rows: no pixmap can hold it
  StartAllocationWatch();
  EXPECT_EQ(LoadPicFile(MemoryStream(pic)), nullptr);
  EXPECT_LT(AllocationWatch().largest_bytes, kMiB);
}

TEST(PlanarLimits, PlaneDistancePast64BitsIsRefused) {
  // Found by the planar_decoders fuzz target: DecodePlanarPicture with INT32_MAX by INT32_MAX made
  // the plane distance (2^31 - 1)^2, and 3 times that overflowed 64 bits.
  const StreamPtr stream = MemoryStream(Hex("53 16 5E 01"));
  for (uint8_t flags : {0, 1, 7}) {
    EXPECT_EQ(DecodePlanarPicture(stream, flags, INT32_MAX, INT32_MAX, -1), nullptr);
    EXPECT_EQ(DecodePlanarPicture(stream, flags, INT32_MAX, INT32_MAX, INT32_MAX), nullptr);
    EXPECT_EQ(DecodePlanarBlocks(stream, flags, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX), nullptr);
  }
}

TEST(PlanarLimits, SizesNoPixmapCanHoldAreRefusedBeforeReading) {
  const StreamPtr stream = MemoryStream(std::vector<uint8_t>(64, 0xFF));
  StartAllocationWatch();
  EXPECT_EQ(DecodePlanarTiles(stream, 1, INT32_MAX, INT32_MAX, -1), nullptr);
  EXPECT_EQ(DecodePlanarScreen(stream, 1 << 20, 1 << 10), nullptr);
  EXPECT_EQ(DecodeCgaPicture(stream, 1, INT32_MAX, 2, -1), nullptr);
  EXPECT_EQ(DecodeCgaScreen(stream, 1 << 20, 1 << 11), nullptr);
  EXPECT_EQ(stream->Pos(), 0);
  EXPECT_EQ(DecodeRLEPlanarScreen(stream, 1 << 20, 1 << 10), nullptr);  // reads the 4-byte header only
  EXPECT_LT(AllocationWatch().largest_bytes, kMiB);
}

// --- PNG -----------------------------------------------------------------------------------------

void PutChunk(std::vector<uint8_t>& out, const char* kind, const std::vector<uint8_t>& body) {
  const auto length = static_cast<uint32_t>(body.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(length >> shift));
  std::vector<uint8_t> typed(kind, kind + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  const uLong crc = crc32(0, typed.data(), static_cast<uInt>(typed.size()));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(crc >> shift));
}

// A PNG with the given header and, as image data, `raw` compressed (the scanlines with their filter
// bytes, or fewer bytes than the header needs).
std::vector<uint8_t> Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour, const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(v >> shift));
  header.insert(header.end(), {depth, colour, 0, 0, 0});
  PutChunk(out, "IHDR", header);
  uLongf packed = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> idat(packed);
  EXPECT_EQ(compress2(idat.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  idat.resize(packed);
  PutChunk(out, "IDAT", idat);
  PutChunk(out, "IEND", {});
  return out;
}

TEST(PngLimits, HeadersBeyondThePixmapOrTheSideLimitAreRefused) {
  for (uint32_t side : {kMaxPngSide, kMaxPngSide + 1, 0x7FFFFFFFu}) {
    SCOPED_TRACE(side);
    const std::vector<uint8_t> png = Png(side, side, 8, 6, std::vector<uint8_t>(64, 0));
    std::string error;
    StartAllocationWatch();
    EXPECT_EQ(DecodePng(png.data(), png.size(), &error), nullptr);
    EXPECT_LT(AllocationWatch().largest_bytes, kMiB);
    EXPECT_FALSE(error.empty());
  }
}

TEST(PngLimits, HeaderOfTwoGigabytesOverAFewBytesIsNullWithoutAllocating) {
  // 23170 by 23170 RGBA fits a pixmap (just under 2^31 bytes), but no deflate data of a few dozen
  // bytes can inflate to the 2 GB of scanlines it needs.
  const std::vector<uint8_t> png = Png(23170, 23170, 8, 6, std::vector<uint8_t>(1000, 0));
  std::string error;
  StartAllocationWatch();
  EXPECT_EQ(DecodePng(png.data(), png.size(), &error), nullptr);
  EXPECT_LT(AllocationWatch().largest_bytes, kMiB);
  EXPECT_NE(error.find("23170"), std::string::npos) << error;
}

TEST(PngLimits, LargePicturesWithTheirDataStillDecode) {
  // 4096 by 4096 one-bit grey: 2 MB of scanlines compressed to a few KB, a 64 MB pixmap. Deflate's
  // best ratio leaves room for this; only pictures no data could fill are refused.
  const uint32_t side = 4096;
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < side; ++y) {
    raw.push_back(0);
    for (uint32_t x = 0; x < side / 8; ++x) raw.push_back(y == side - 1 && x == side / 8 - 1 ? 0x01 : 0x00);
  }
  const std::vector<uint8_t> png = Png(side, side, 1, 0, raw);
  ASSERT_LT(png.size(), 16u * 1024);
  std::string error;
  const PixmapPtr pixmap = DecodePng(png.data(), png.size(), &error);
  ASSERT_NE(pixmap, nullptr) << error;
  EXPECT_EQ(pixmap->Width(), 4096);
  EXPECT_EQ(pixmap->ReadPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(pixmap->ReadPixel(4095, 4095), 0xFFFFFFFFu);
}

// --- object sheets -------------------------------------------------------------------------------

// A grey PNG of width by height whose first `patterned` rows have the value (x * 7 + y * 13) & 0xFF
// and the others 0x80, compressed row by row: a huge sheet from a small file.
std::vector<uint8_t> GreySheetPng(uint32_t width, uint32_t height, uint32_t patterned) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(v >> shift));
  header.insert(header.end(), {8, 0, 0, 0, 0});
  PutChunk(out, "IHDR", header);
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, 6), Z_OK);
  std::vector<uint8_t> idat, row(width + 1), chunk(1 << 16);
  for (uint32_t y = 0; y < height; ++y) {
    row[0] = 0;
    for (uint32_t x = 0; x < width; ++x) row[x + 1] = y < patterned ? static_cast<uint8_t>(x * 7 + y * 13) : 0x80;
    zs.next_in = row.data();
    zs.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    do {
      zs.next_out = chunk.data();
      zs.avail_out = static_cast<uInt>(chunk.size());
      deflate(&zs, flush);
      idat.insert(idat.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
    } while (zs.avail_out == 0 || (flush == Z_FINISH && zs.avail_in > 0));
  }
  deflateEnd(&zs);
  PutChunk(out, "IDAT", idat);
  PutChunk(out, "IEND", {});
  return out;
}

// Only the first 96 cells of a sheet are ever drawn: only the rows of cells they lie in are kept
// (and, where one row of cells holds them, only their columns), whatever the sheet's size, with
// the pixels a whole decoding gives.
TEST(ObjectSheetLimits, ASheetKeepsOnlyTheCellsItsObjectsCanBe) {
  struct Case {
    uint32_t width, height;
    int32_t kept_width, kept_height;
  };
  const Case cases[] = {
      {8192, 8192, 1536, 16},   // 512 cells across: one row of cells, 96 of its cells (a 268 MB picture)
      {256, 16384, 256, 96},    // 16 across: six rows
      {320, 4000, 320, 80},     // 20 across: five rows, the fifth of them partly used
      {1536, 16, 1536, 16},     // exactly the 96 cells
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
    const std::vector<uint8_t> png = GreySheetPng(c.width, c.height, 96);
    WriteFileBytes(dir / "objects.png", png);
    StartAllocationWatch();
    const ImagePtr sheet = LoadObjectSheetImage(dir / "objects.png");
    const AllocationFigures figures = AllocationWatch();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->pixels->Width(), c.kept_width);
    EXPECT_EQ(sheet->pixels->Height(), c.kept_height);
    EXPECT_EQ(sheet->count, ObjectSheetFrames);
    EXPECT_LT(figures.peak_bytes, png.size() + 8 * kMiB);
    const PixmapPtr pixels = ReadObjectSheetPixels(dir / "objects.png");  // as stored, no mask colour
    ASSERT_NE(pixels, nullptr);
    for (int32_t y = 0; y < c.kept_height; ++y) {
      for (int32_t x = 0; x < c.kept_width; ++x) {
        const uint32_t grey = static_cast<uint8_t>(x * 7 + y * 13);
        ASSERT_EQ(pixels->ReadPixel(x, y), 0xFF000000u | grey << 16 | grey << 8 | grey) << x << "," << y;
      }
    }
  }
  // A sheet of fewer cells is refused as before.
  WriteFileBytes(dir / "objects.png", GreySheetPng(16 * 95, 16, 16));
  EXPECT_EQ(LoadObjectSheetImage(dir / "objects.png"), nullptr);
}

// A chunk's length as libpng would allocate it: the header of a chunk whose data is not there.
std::vector<uint8_t> ChunkHeader(uint32_t length, const char* kind) {
  std::vector<uint8_t> out;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(length >> shift));
  out.insert(out.end(), kind, kind + 4);
  return out;
}

std::vector<uint8_t> WithChunkBefore(std::vector<uint8_t> png, const char* before, const std::vector<uint8_t>& chunk) {
  for (size_t pos = 8; pos + 8 <= png.size(); pos += 12 + ((png[pos] << 24) | (png[pos + 1] << 16) | (png[pos + 2] << 8) | png[pos + 3])) {
    if (std::memcmp(png.data() + pos + 4, before, 4) == 0) {
      png.insert(png.begin() + static_cast<ptrdiff_t>(pos), chunk.begin(), chunk.end());
      break;
    }
  }
  return png;
}

std::vector<uint8_t> Chunk(const char* kind, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out;
  PutChunk(out, kind, body);
  return out;
}

TEST(PngLimits, AncillaryChunksDoNotChangeThePixels) {
  // Text before and after the pixels, compressed text and a colour profile (skipped unread) and a
  // chunk of our own: the same picture as without them.
  const std::vector<uint8_t> plain = Png(2, 1, 8, 2, Hex("00 10 20 30 40 50 60"));
  std::vector<uint8_t> png = WithChunkBefore(plain, "IDAT", Chunk("tEXt", {'a', 0, 'b'}));
  png = WithChunkBefore(png, "IDAT", Chunk("zTXt", std::vector<uint8_t>(300000, 0x5A)));
  png = WithChunkBefore(png, "IDAT", Chunk("iCCP", {'p', 0, 0, 1, 2, 3}));
  png = WithChunkBefore(png, "IDAT", Chunk("feNx", std::vector<uint8_t>(1000, 1)));
  png = WithChunkBefore(png, "IEND", Chunk("tEXt", {'c', 0, 'd'}));
  std::string error;
  const PixmapPtr pixmap = DecodePng(png.data(), png.size(), &error);
  ASSERT_NE(pixmap, nullptr) << error;
  EXPECT_EQ(pixmap->ReadPixel(0, 0), 0xFF102030u);
  EXPECT_EQ(pixmap->ReadPixel(1, 0), 0xFF405060u);
}

#ifdef __linux__
TEST(PngLimits, ChunksPassingTheEndOfTheDataAreRefusedBeforeAnythingIsAllocated) {
  // libpng allocates a chunk's whole length before reading it and, above its own limit, only warns:
  // the 97 bytes found by the png fuzz target had it ask for 1.9 GB. Every chunk must lie within
  // the file, so such a file is refused first, by the library and by fenxtool, at no cost.
  const std::vector<uint8_t> found = ReadFileBytes(FENX_FUZZ_DIR "/regressions/png/splt_chunk_asks_for_1_9_gb.png");
  ASSERT_EQ(found.size(), 97u);
  const std::vector<uint8_t> plain = Png(2, 1, 8, 2, Hex("00 10 20 30 40 50 60"));
  struct Case {
    const char* name;
    std::vector<uint8_t> png;
    const char* message;
  };
  const Case cases[] = {
      {"the fuzz target's sPLT of 1.9 GB", found, "the sPLT chunk of 1936946035 bytes passes the end"},
      {"a tEXt of 1.8 GB before the pixels", WithChunkBefore(plain, "IDAT", ChunkHeader(0x70000000, "tEXt")),
       "the tEXt chunk of 1879048192 bytes"},
      {"a tEXt of 1.8 GB at the end", WithChunkBefore(plain, "IEND", ChunkHeader(0x70000000, "tEXt")),
       "the tEXt chunk of 1879048192 bytes"},
      {"a chunk of our own of 2 GB", WithChunkBefore(plain, "IDAT", ChunkHeader(0x7FFFFFF0, "feNx")),
       "the feNx chunk of 2147483632 bytes"},
  };
  // The floor: fenxtool that only starts and says its version, in the same run. Its size grows with
  // the program (and under Wine or the sanitizers), what the chunks could ask for does not.
  const CommandRun idle = RunFenxtool(std::filesystem::temp_directory_path(), "--version");
  ASSERT_GT(idle.peak_kb, 0) << "no peak memory measured";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    StartAllocationWatch();
    EXPECT_EQ(DecodePng(c.png.data(), c.png.size(), &error), nullptr);
    EXPECT_LT(AllocationWatch().peak_bytes, 64u * 1024);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    TempDir dir;
    WriteFileBytes(dir / "IN.png", c.png);
    // Its peak resident memory, which RunFenxtool measures on Linux.
    const CommandRun run = RunFenxtool(dir.path(), "encode-tiles IN.png OUT");
    EXPECT_EQ(run.status, 1);
    EXPECT_GT(run.peak_kb, 0) << "no peak memory measured";
    EXPECT_LT(run.peak_kb, idle.peak_kb + 64 * 1024)
        << "fenxtool held " << run.peak_kb << " KB, " << idle.peak_kb << " KB when it only starts";
  }
}
#endif

// --- fenxtool reports them -------------------------------------------------------------------------

// A map's head, for documents built around it.
std::string MapHead() {
  return "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"128\" height=\"90\" tilewidth=\"16\" "
         "tileheight=\"16\" infinite=\"0\">\n";
}

TEST(TmxLimits, AnEntityBombIsRefusedBeforeAnythingExpands) {
  std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE map [\n <!ENTITY l0 \"lol\">\n";
  for (int level = 1; level < 10; ++level) {
    bomb += " <!ENTITY l" + std::to_string(level) + " \"";
    for (int k = 0; k < 10; ++k) bomb += "&l" + std::to_string(level - 1) + ";";
    bomb += "\">\n";
  }
  bomb += "]>\n<map width=\"&l9;\">&l9;</map>\n";
  StartAllocationWatch();
  const TmxImport in = ImportTmxDocument(bomb, nullptr);
  EXPECT_LT(AllocationWatch().peak_bytes, 1 * kMiB);
  EXPECT_EQ(in.error, "line 3: declares an entity; a map's documents declare none");
}

TEST(TmxLimits, LayerDataThatInflatesToGigabytesCostsNoMoreThanALayer) {
  // 1 GiB of zeros through zlib, fed in pieces: about 1 MB of data (deflate's best is about 1032 to 1).
  std::vector<uint8_t> bomb(size_t{2} << 20);
  z_stream stream{};
  ASSERT_EQ(deflateInit(&stream, 9), Z_OK);
  const std::vector<uint8_t> zeros(size_t{1} << 20);
  stream.next_out = bomb.data();
  stream.avail_out = static_cast<uInt>(bomb.size());
  for (int piece = 0; piece < 1024; ++piece) {
    stream.next_in = const_cast<Bytef*>(zeros.data());
    stream.avail_in = static_cast<uInt>(zeros.size());
    ASSERT_EQ(deflate(&stream, piece == 1023 ? Z_FINISH : Z_NO_FLUSH), piece == 1023 ? Z_STREAM_END : Z_OK);
  }
  bomb.resize(stream.total_out);
  deflateEnd(&stream);
  ASSERT_LT(bomb.size(), TmxMaxBase64Bytes);
  const std::string layer = "<layer name=\"background\" width=\"128\" height=\"90\"><data encoding=\"base64\" "
                            "compression=\"zlib\">" + EncodeBase64(bomb.data(), bomb.size()) + "</data></layer>";
  const std::string map = MapHead() + layer + "<layer name=\"objects\"/></map>";
  StartAllocationWatch();
  const TmxImport in = ImportTmxDocument(map, nullptr);
  // The base64 text decoded (1 MB) and one layer's bytes: never the gigabyte.
  EXPECT_LT(AllocationWatch().peak_bytes, 8 * kMiB);
  EXPECT_NE(in.error.find("zlib data inflates to more than 46080 bytes"), std::string::npos) << in.error;
}

TEST(TmxLimits, DocumentsAreBoundedInSizeNestingAndWhatTheyMakeTheReaderHold) {
  // At the size limit, a layer of points full of objects: the reader keeps one word per cell.
  std::string points = MapHead() + "<objectgroup name=\"object-codes\">";
  const std::string object = "<object x=\"8\" y=\"8\"><properties><property name=\"word\" value=\"1\"/></properties></object>";
  while (points.size() + object.size() + 64 < TmxMaxDocumentBytes) points += object;
  points += "</objectgroup></map>";
  StartAllocationWatch();
  TmxImport in = ImportTmxDocument(points, nullptr);
  EXPECT_LT(AllocationWatch().peak_bytes, 4 * kMiB);
  EXPECT_EQ(in.error, "has no tile layer named \"background\"");

  points.insert(points.size() - 6, std::string(TmxMaxDocumentBytes + 1 - points.size(), ' '));
  in = ImportTmxDocument(points, nullptr);
  EXPECT_NE(in.error.find("bytes; a map and its .tsx files may have at most 33554432 bytes together"), std::string::npos) << in.error;

  std::string deep = MapHead();
  for (int i = 0; i < 100000; ++i) deep += "<group>";
  StartAllocationWatch();
  in = ImportTmxDocument(deep, nullptr);
  EXPECT_LT(AllocationWatch().peak_bytes, 1 * kMiB);
  EXPECT_NE(in.error.find("nests elements more than 64 deep"), std::string::npos) << in.error;

  std::string layers = MapHead();
  for (int i = 0; i < 2000; ++i) layers += "<layer name=\"notes\"/>";
  in = ImportTmxDocument(layers + "</map>", nullptr);
  EXPECT_NE(in.error.find("has more than 1024 layers"), std::string::npos) << in.error;
}

// --- hostile maps: the reader's cost in proportion to its input ---------------------------------

// A level's map as fenxtool tmx writes it, every layer in CSV.
std::string LevelMap() {
  std::array<ImagePtr, TileSetCount> images;
  for (ImagePtr& image : images) image = LoadCellImage(CreatePixmap(16, 48 * 16), 16, 16, 0, 48, 0);
  const ImagePtr sheet = LoadCellImage(CreatePixmap(256, 112), 16, 16, 0, ObjectSheetFrames, 0);
  return TmxDocument(LevelGrid{}, MakeTmxTilesets("L.FT1", images, sheet, "objects.png"));
}
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
// The map with a tileset of someone else's before its layers, and the background layer's ids given by
// `id` for each cell.
std::string WithForeignTileset(const std::string& tileset, const std::function<uint32_t(int32_t)>& id) {
  std::string map = Replaced(LevelMap(), " <layer", tileset + "\n <layer");
  const size_t data = map.find("<data encoding=\"csv\">") + 21;
  std::string ids = "\n";
  for (int32_t cell = 0; cell < LevelCells; ++cell) ids += std::to_string(id(cell)) + (cell + 1 < LevelCells ? "," : "\n");
  return map.replace(data, map.find("</data>", data) - data, ids);
}
// A start tag padded with attributes to about `bytes`.
std::string ManyAttributes(const std::string& tag, size_t bytes) {
  std::string text = "<" + tag;
  for (size_t i = 0; text.size() < bytes; ++i) text += " a" + std::to_string(i) + "=\"\"";
  return text;
}

struct HostileMap {
  const char* name;
  std::function<std::string()> map;
  std::map<std::string, std::string> tsx;  // by source
  const char* error;                        // a part of it; "" when the map becomes a level
  size_t max_bytes;                         // the most the reader may hold at once
};

// The inputs of a hostile-input run: a name, an id or a number of attributes far beyond any map's,
// and names that would forge a second line. Each costs in proportion to its size, gives one line of
// at most a few hundred bytes, and reads each .tsx once.
std::vector<HostileMap> HostileMaps() {
  const std::string huge_name(size_t{30} << 20, 'n');
  const std::string tsx_head = "<?xml version=\"1.0\"?>\n<tileset name=\"notes\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"4\">";
  const auto padded_tsx = [&](size_t bytes) { return tsx_head + std::string(bytes - tsx_head.size() - 10, ' ') + "</tileset>"; };
  std::string named_tilesets;
  for (int i = 0; i < 54; ++i) named_tilesets += " <tileset firstgid=\"" + std::to_string(9000 + 10 * i) + "\" source=\"big.tsx\"/>\n";
  return {
      {"a 30 MiB tileset name on every background cell",
       [=] {
         return WithForeignTileset("<tileset firstgid=\"9000\" name=\"" + huge_name + "\" tilewidth=\"16\" tileheight=\"16\"/>",
                                   [](int32_t) { return 9000u; });
       },
       {}, "at (0, 0), (1, 0), (2, 0), (3, 0), (4, 0) and 11515 more cells in layer \"background\": a tile of tileset \"nnnn",
       100 * kMiB},
      {"11520 distinct ids past a foreign tileset of one tile",
       [] {
         return WithForeignTileset("<tileset firstgid=\"9000\" name=\"notes\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"1\"/>",
                                   [](int32_t cell) { return 9001u + static_cast<uint32_t>(cell); });
       },
       {}, "and 11515 more cells in layer \"background\": tile ids from 9001 to 20520, beyond the 1 tiles of tileset \"notes\"",
       4 * kMiB},
      {"54 tilesets naming one 16 MiB .tsx", [=] { return Replaced(LevelMap(), " <layer", named_tilesets + " <layer"); },
       {{"big.tsx", padded_tsx(size_t{16} << 20)}}, "", 40 * kMiB},
      {"two .tsx files past the map's budget together",
       [] {
         return Replaced(LevelMap(), " <layer",
                         " <tileset firstgid=\"9000\" source=\"a.tsx\"/>\n <tileset firstgid=\"9010\" source=\"b.tsx\"/>\n <layer");
       },
       {{"a.tsx", padded_tsx(size_t{20} << 20)}, {"b.tsx", padded_tsx(size_t{20} << 20)}},
       "tileset \"b.tsx\": is 20971520 bytes; a map and its .tsx files may have at most 33554432 bytes together, of which",
       48 * kMiB},
      {"4 million attributes on <map>",
       [] { return "<?xml version=\"1.0\"?>\n" + ManyAttributes("map", TmxMaxDocumentBytes - 100) + "/>"; }, {},
       "line 2: <map> has more than 256 attributes", 4 * kMiB},
      {"4 million attributes on a <layer>",
       [] { return Replaced(LevelMap(), "<layer ", ManyAttributes("layer", TmxMaxDocumentBytes - 200000) + " "); }, {},
       "<layer> has more than 256 attributes", 4 * kMiB},
      {"a million distinct element names",
       [] {
         std::string map = "<?xml version=\"1.0\"?>\n<map>";
         for (int i = 0; map.size() < (size_t{16} << 20); ++i) map += "<e" + std::to_string(i) + "/>";
         return map + "</map>";
       },
       {}, "line 2: holds more than 1024 distinct names of elements and attributes", 4 * kMiB},
      {"a million distinct attribute names, one on each element",
       [] {
         std::string map = "<?xml version=\"1.0\"?>\n<map>\n";
         for (int i = 0; map.size() < (size_t{16} << 20); ++i) map += "<p a" + std::to_string(i) + "=\"\"/>";
         return map + "</map>";
       },
       {}, "line 3: holds more than 1024 distinct names", 4 * kMiB},
      {"the same attribute on many elements is no new name",
       [] {
         std::string points = "<objectgroup name=\"notes\">";
         for (int i = 0; i < 20000; ++i) points += "<object id=\"" + std::to_string(i) + "\" x=\"1\" y=\"1\"/>";
         return Replaced(LevelMap(), "</map>", points + "</objectgroup></map>");
       },
       {}, "", 8 * kMiB},
      {"a thousand point layers of one name, a point in each",
       [] {
         std::string layers;
         for (int i = 0; i < 1000; ++i) {
           layers += "<objectgroup name=\"words\"><object x=\"8\" y=\"8\"><properties><property name=\"word\" "
                     "value=\"1\"/></properties></object></objectgroup>";
         }
         return Replaced(LevelMap(), "</map>", layers + "</map>");
       },
       {}, "layer \"words\": the map has two layers of that name", 4 * kMiB},
      {"a layer name that would forge a second line",
       [] {
         return Replaced(LevelMap(), "</map>",
                         "<imagelayer name=\"x&#10;fenxtool: forged second line \xc2\x9b" "2J\x7f\"/></map>");
       },
       {}, "", 8 * kMiB},
      {"an orientation that would forge a second line",
       [] { return Replaced(LevelMap(), "orientation=\"orthogonal\"", "orientation=\"a&#xA;fenxtool: forged&#13;\xc2\x9b\""); },
       {}, "is a map of orientation \"a\\nfenxtool: forged\\r\\u009B\"; a level is an orthogonal map", 8 * kMiB},
      {"a width that would forge a second line",
       [] { return Replaced(LevelMap(), "width=\"128\"", "width=\"1&#10;fenxtool: forged\""); }, {},
       "is a map of \"1\\nfenxtool: forged\" by 90 cells", 8 * kMiB},
      {"a .tsx name that would forge a second line",
       [] { return Replaced(LevelMap(), " <layer", " <tileset firstgid=\"9000\" source=\"x&#10;y.tsx\"/>\n <layer"); }, {},
       "tileset \"x\\ny.tsx\": cannot be read", 8 * kMiB},
  };
}

// Neither a line break nor any other control character, and a few hundred bytes at most.
void ExpectOneShortLine(const std::string& text) {
  EXPECT_LT(text.size(), 1000u) << text.substr(0, 1000);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) < 0xA0;
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F || c1) << "byte " << i << " of " << text.substr(0, 1000);
  }
}

TEST(TmxLimits, HostileMapsCostInProportionToTheirSizeAndSayOneShortLine) {
  for (const HostileMap& hostile : HostileMaps()) {
    SCOPED_TRACE(hostile.name);
    const std::string map = hostile.map();
    ASSERT_LE(map.size(), TmxMaxDocumentBytes);
    std::map<std::string, int> reads;
    StartAllocationWatch();
    const TmxImport in = ImportTmxDocument(map, [&](const std::string& source, size_t, std::string& error) -> std::optional<std::string> {
      ++reads[source];
      const auto found = hostile.tsx.find(source);
      if (found == hostile.tsx.end()) {
        error = "cannot be read";
        return std::nullopt;
      }
      return found->second;
    });
    EXPECT_LT(AllocationWatch().peak_bytes, hostile.max_bytes);
    if (*hostile.error) {
      EXPECT_NE(in.error.find(hostile.error), std::string::npos) << in.error.substr(0, 1000);
    } else {
      EXPECT_EQ(in.error, "");
    }
    ExpectOneShortLine(in.error);
    for (const std::string& warning : in.warnings) ExpectOneShortLine(warning);
    for (const auto& [source, count] : reads) EXPECT_EQ(count, 1) << source;
  }
}

#ifndef _WIN32  // fenxtool is run through a POSIX shell
TEST(ToolLimits, FenxtoolSaysWhatBecameOfAnAbsurdHeader) {
  std::vector<uint8_t> png2g = Png(23170, 23170, 8, 6, std::vector<uint8_t>(1000, 0));
  std::vector<uint8_t> pic2g = {'P', 'I', 'C', 0, 0xFF, 0xFF, 0xFF, 0x03};
  std::vector<uint8_t> far = ArchiveHeader(1, 0);
  PutWord(far, 65535);
  PutWord(far, 1000);
  PutInt(far, 0x7FFFFF00);
  far.resize(far.size() + 8, 0);
  struct Case {
    const char* command;  // IN is the input file, OUT the output
    std::vector<uint8_t> input;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"rle decode IN OUT", Hex("FF FF FF 7F 00 41"), 0, "IN: warning: the compressed data ends before the size in "
                                                         "its header: the output has 3 of its 2147483647 bytes"},
      {"rlew expand --flag 0 --pad IN OUT", Hex("FE FF FF 7F 34 12"), 0,
       "IN: warning: the compressed data ends before the size in its header: the output has 2 of its 2147483646 bytes"},
      // 2 GiB of zeros from 5 bytes, as the flag-escaped formats would have it: refused unless --pad.
      {"rleb decode --flag 0xFF IN OUT", Hex("FF FF FF 7F 41"), 1,
       "IN: the compressed data ends after 1 of the 2147483647 bytes in its header; --pad writes the rest as zeros"},
      {"rlew decode --flag 0 IN OUT", Hex("FF FF FF 7F 41 00"), 1,
       "IN: the compressed data ends after 2 of the 2147483647 bytes in its header"},
      {"rlew expand --flag 0xFEFE IN OUT", Hex("FF FF FF 7F 41 00"), 1,
       "IN: the compressed data ends after 2 of the 2147483647 bytes in its header"},
      {"encode-tiles IN OUT", png2g, 1, "IN: is not a readable PNG: corrupt PNG: 23170x23170 pixels cannot come from"},
      {"decode pic IN -o OUT", pic2g, 1, "IN: cannot be decoded"},
      {"decode pic IN -o OUT", {'P', 'I', 'C', 0, 0xFF, 0xFF, 0xFF, 0xFF}, 1,
       "IN: a picture of 524280 by 65535 pixels is too large"},
      {"archive-image IN --entry 0 --base 0 --stride 0 -o OUT", far, 1, "IN: cannot be decoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    WriteFileBytes(dir / "IN", c.input);
    const CommandRun run = test::RunFenxtool(dir.path(), c.command);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::filesystem::exists(dir.path() / "OUT"), c.status == 0);
  }
}

// The same maps through fenxtool import, their .tsx files beside them: one line on stderr for an
// error, a line per warning, each short and free of control characters. The level goes to standard
// output, so that no line is about tile files missing beside it.
TEST(ToolLimits, FenxtoolImportOfAHostileMapSaysOneShortLine) {
  for (const HostileMap& hostile : HostileMaps()) {
    SCOPED_TRACE(hostile.name);
    TempDir dir;
    const std::string map = hostile.map();
    WriteFileBytes(dir / "m.tmx", std::vector<uint8_t>(map.begin(), map.end()));
    for (const auto& [source, bytes] : hostile.tsx) {
      WriteFileBytes(dir / source, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    const CommandRun run = test::RunFenxtool(dir.path(), "import m.tmx -o -");
    EXPECT_EQ(run.status, *hostile.error ? 1 : 0) << run.err.substr(0, 1000);
    EXPECT_TRUE(run.err.empty() || run.err.back() == '\n') << run.err.substr(0, 1000);
    size_t start = 0;
    for (size_t end; (end = run.err.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = run.err.substr(start, end - start);
      EXPECT_EQ(line.rfind("fenxtool: m.tmx: ", 0), 0u) << line.substr(0, 1000);
      ExpectOneShortLine(line);
    }
    if (*hostile.error) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err.substr(0, 1000);
    }
  }
}
#endif

}  // namespace
}  // namespace fenx::test
