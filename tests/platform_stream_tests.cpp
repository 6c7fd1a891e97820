// The stream layer: typed little-endian reads and writes, the end-of-data rule, the opener.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::Hex;

// The widths add up to the whole stream, 1 + 2 + 4 + 8 + 3 = 18 bytes, so a read of the wrong
// width shifts the later values and the final Eof.
TEST(StreamTest, TypedReadsAreLittleEndian) {
  StreamPtr s = MemoryStream(Hex("01 34 12 78 56 34 12 EF CD AB 89 67 45 23 01 41 00 FF"));
  EXPECT_EQ(s->ReadByte(), 0x01);
  EXPECT_EQ(s->ReadShort(), 0x1234);
  EXPECT_EQ(s->ReadInt(), 0x12345678);
  EXPECT_EQ(s->ReadLong(), 0x0123456789ABCDEFLL);
  // The explicit length keeps the zero byte and the 0xFF in the expected string; built from the
  // literal alone it would end after "A".
  EXPECT_EQ(s->ReadString(3), std::string("A\0\xFF", 3));
  EXPECT_TRUE(s->Eof());
}

TEST(StreamTest, ReadsAtOrIntoTheEndGiveZeros) {
  StreamPtr s = MemoryStream(Hex("AA BB CC"));
  // The short comes back unsigned: 0xBBAA has its top bit set but reads as 48042, not as a
  // negative number.
  EXPECT_EQ(s->ReadShort(), 0xBBAA);
  EXPECT_EQ(s->ReadInt(), 0xCC);  // runs into the end: missing bytes are 0
  EXPECT_EQ(s->ReadByte(), 0);    // at the end
  EXPECT_EQ(s->Seek(3), 3);       // exactly at the end is the end
  EXPECT_EQ(s->ReadShort(), 0);
}

TEST(StreamTest, ReadAfterSeekBeyondTheEndRaisesTheReadError) {
  StreamPtr s = MemoryStream(Hex("AA BB CC"));
  // The seek stands outside the try block: moving to 10 in a stream of 3 bytes is accepted, and
  // the read that follows must throw.
  s->Seek(10);
  try {
    s->ReadByte();
    FAIL() << "no error";
  } catch (const TStreamError& e) {
    EXPECT_STREQ(e.what(), "Error reading from stream");
  }
}

TEST(StreamTest, WriteThatTakesNothingRaisesTheWriteError) {
  // Overrides the raw Write to accept no bytes; the typed WriteInt reaches it through the virtual
  // call and must turn the 0 into an exception.
  class TFull : public TMemoryStream {
   public:
    int32_t Write(const uint8_t*, int32_t) override { return 0; }
  };
  TFull full;
  try {
    full.WriteInt(7);
    FAIL() << "no error";
  } catch (const TStreamError& e) {
    EXPECT_STREQ(e.what(), "Error writing to stream");
  }
}

TEST(StreamTest, FileRoundTripAndOpenFailures) {
  test::TempDir dir;
  const std::string path = dir / "a.bin";
  StreamPtr w = OpenWriteStream(path);
  ASSERT_TRUE(w);
  w->WriteInt(-2);
  w->WriteShort(0xBEEF);
  // Going back to 0 overwrites in place: FE FF FF FF EF BE becomes 10 FF FF FF EF BE, with the
  // length still 6.
  w->Seek(0);
  w->WriteByte(0x10);
  w->Close();
  EXPECT_EQ(test::ReadFileBytes(path), Hex("10 FF FF FF EF BE"));

  StreamPtr r = OpenReadStream(path);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Size(), 6);
  EXPECT_EQ(r->ReadInt(), static_cast<int32_t>(0xFFFFFF10));
  EXPECT_EQ(r->Pos(), 4);

  // A failed open gives an empty pointer and does not throw, for a null source stream as well as
  // for a bad path.
  EXPECT_FALSE(OpenReadStream(dir / "missing.bin"));
  EXPECT_FALSE(OpenReadStream(dir.path().string()));  // a directory is no file
  EXPECT_FALSE(OpenReadStream(""));
  EXPECT_FALSE(OpenReadStream(StreamPtr()));
  EXPECT_FALSE(OpenWriteStream(dir / "no/such/folder/x"));
}

TEST(StreamTest, ClosingAWrappedStreamLeavesTheOriginalOpen) {
  // Both streams share one position and nothing is read ahead: after the wrapper takes byte 1, the
  // inner stream must stand at byte 2.
  auto inner = std::make_shared<TMemoryStream>(Hex("01 02 03"));
  StreamPtr wrapper = OpenReadStream(inner);
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(wrapper->ReadByte(), 1);
  wrapper->Close();
  EXPECT_EQ(inner->ReadByte(), 2);  // the owner reads on where the wrapper left off
}

TEST(PathTest, PartsWithBothSeparators) {
  struct Case {
    const char* path;
    const char* name;
    const char* dir;
    const char* ext;
  };
  // The last separator of either kind splits off the name, and the extension follows the last dot
  // of that name, so the dot in "dir.d" does not count. A file in the root keeps "/" as its
  // directory, since "" means no directory at all.
  const Case cases[] = {
      {"C:\\levels\\ABC.FT2", "ABC.FT2", "C:\\levels", "FT2"},
      {"C:/levels/ABC.FT2", "ABC.FT2", "C:/levels", "FT2"},
      {"a/b\\x.ft1", "x.ft1", "a/b", "ft1"},
      {"LEVEL", "LEVEL", "", ""},
      {"dir.d/LEVEL", "LEVEL", "dir.d", ""},
      {"/top.FT3", "top.FT3", "/", "FT3"},
      {"x.tar.gz", "x.tar.gz", "", "gz"},
      {"trailing.", "trailing.", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathFileName(c.path), c.name) << c.path;
    EXPECT_EQ(PathDirectory(c.path), c.dir) << c.path;
    EXPECT_EQ(PathExtension(c.path), c.ext) << c.path;
  }
  // An empty directory adds no separator, and one that already ends in a backslash gets no second.
  EXPECT_EQ(JoinPath("", "BACK0.FT1"), "BACK0.FT1");
  EXPECT_EQ(JoinPath("a", "b"), "a/b");
  EXPECT_EQ(JoinPath("C:\\x\\", "b"), "C:\\x\\b");
}

TEST(FilesTest, FileTypeQuery) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "f", {1});
  EXPECT_EQ(GetFileType(dir / "f"), FileType::File);
  EXPECT_EQ(GetFileType(dir.path().string()), FileType::Directory);
  EXPECT_EQ(GetFileType(dir / "none"), FileType::None);
  EXPECT_EQ(GetFileType(""), FileType::None);
}

}  // namespace
}  // namespace fenx
