// The run-length byte stream: the encoder's record policy byte for byte, Flush, the reader on short
// and oversized data, the mode and error rules, and round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>

#include "platform/stream.h"
#include "rle/rle_stream.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::Hex;
using test::ToHex;
using test::ExpectWriteError;
using Bytes = std::vector<uint8_t>;

// The count must not be negative, because the cast would turn it into a huge size.
Bytes Rep(int count, uint8_t value) { return Bytes(static_cast<size_t>(count), value); }

// Both ends are included, so Seq(0x00, 0x7F) is 128 bytes. When last is below first the result is
// empty; the round trips use this for a prefix or suffix of length 0, as Seq(1, 0).
Bytes Seq(int first, int last) {
  Bytes out;
  for (int v = first; v <= last; ++v) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Joins the parts in order, which lets an expected encoding be put together from a header, control
// bytes and long literal stretches.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Writes the chunks with a Flush between each two, then closes; returns the encoded bytes.
Bytes Encode(const std::vector<Bytes>& chunks) {
  auto mem = std::make_shared<TMemoryStream>();
  auto w = WriteRLEStream(mem);
  EXPECT_TRUE(w);
  for (size_t i = 0; i < chunks.size(); ++i) {
    // No Flush precedes the first chunk, so a single chunk shows the encoder's own record
    // boundaries. An empty chunk adds a Flush with nothing written around it: {09}, {}, {09}
    // flushes twice in a row.
    if (i > 0) {
      EXPECT_EQ(w->Flush(), 0);
    }
    const auto size = static_cast<int32_t>(chunks[i].size());
    EXPECT_EQ(w->Write(chunks[i].data(), size), size);
  }
  // The bytes may be taken only after Close, which writes the pending record and puts the final
  // count in the header.
  EXPECT_EQ(w->Close(), 0);
  return mem->Bytes();
}

// Reads through Read in pieces of `piece` bytes until it delivers nothing more.
Bytes DecodeAll(const Bytes& encoded, int32_t piece = 1000) {
  auto r = ReadRLEStream(MemoryStream(encoded));
  EXPECT_TRUE(r);
  Bytes out;
  Bytes buf(static_cast<size_t>(piece));
  // Only a read of 0 bytes ends the loop. The Eof check below it then confirms that the stream
  // itself agrees it has finished.
  for (;;) {
    const int32_t got = r->Read(buf.data(), piece);
    if (got == 0) break;
    out.insert(out.end(), buf.begin(), buf.begin() + got);
  }
  EXPECT_TRUE(r->Eof());
  return out;
}

// --- the encoder ------------------------------------------------------------------------------

TEST(RleStreamWriterTest, EncodesByTheRecordPolicy) {
  // The encoding is a 4-byte count of the decoded bytes, low byte first, and then records. A
  // control byte from 00 to 7F is a run of that value plus 3, so 3 to 130 copies of the byte after
  // it. A control byte from 80 to FF announces its low seven bits plus 1, so 1 to 128, literal
  // bytes.
  struct Case {
    const char* name;
    Bytes input;
    Bytes encoded;
  };
  // In the row of 200 zeros, the first run takes 130 (7F 00) and the 70 left give 70 - 3 = 67, or
  // 43 00. What remains after a full run starts afresh: 131 copies leave one literal, 80 05, and
  // 133 leave a new shortest run, 00 05. A pair stays among the literals since it may still grow
  // into a run, so 127 literals and a pair make 129 bytes, split into a full block of 128 and a
  // block of one.
  const Case cases[] = {
      {"nothing", {}, Hex("00 00 00 00")},
      {"one byte", Hex("09"), Hex("01 00 00 00 80 09")},
      {"two equal bytes stay literals", Hex("04 04"), Hex("02 00 00 00 81 04 04")},
      {"three equal bytes are a run", Hex("10 10 10"), Hex("03 00 00 00 00 10")},
      {"two pairs", Hex("10 10 11 11"), Hex("04 00 00 00 83 10 10 11 11")},
      {"literals before a run", Hex("41 41 42 42 42"), Hex("05 00 00 00 81 41 41 00 42")},
      {"literals, run, literal", Hex("01 02 03 03 03 03 03 04"), Hex("08 00 00 00 81 01 02 02 03 80 04")},
      {"run of 130", Rep(130, 0x05), Hex("82 00 00 00 7F 05")},
      {"run of 131", Rep(131, 0x05), Hex("83 00 00 00 7F 05 80 05")},
      {"run of 132", Rep(132, 0x05), Hex("84 00 00 00 7F 05 81 05 05")},
      {"run of 133", Rep(133, 0x05), Hex("85 00 00 00 7F 05 00 05")},
      {"run of 200 zeros", Rep(200, 0x00), Hex("C8 00 00 00 7F 00 43 00")},
      {"129 distinct bytes", Seq(0x00, 0x80), Cat({Hex("81 00 00 00 FF"), Seq(0x00, 0x7F), Hex("80 80")})},
      {"127 literals and a pair", Cat({Seq(0x00, 0x7E), Hex("AA AA")}),
       Cat({Hex("81 00 00 00 FF"), Seq(0x00, 0x7E), Hex("AA 80 AA")})},
      {"127 literals, a pair and one more", Cat({Seq(0x00, 0x7E), Hex("AA AA BB")}),
       Cat({Hex("82 00 00 00 FF"), Seq(0x00, 0x7E), Hex("AA 81 AA BB")})},
      {"128 literals, then a run", Cat({Seq(0x00, 0x7F), Hex("AA AA AA")}),
       Cat({Hex("83 00 00 00 FF"), Seq(0x00, 0x7F), Hex("00 AA")})},
      {"run of 130, then the same byte twice and a literal", Cat({Rep(132, 0x05), Hex("06")}),
       Hex("85 00 00 00 7F 05 82 05 05 06")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToHex(Encode({c.input})), ToHex(c.encoded)) << c.name;
    // Decoding the expected bytes, not the ones just produced, checks the reader against the table
    // independently of the encoder.
    EXPECT_EQ(ToHex(DecodeAll(c.encoded)), ToHex(c.input)) << c.name;
  }
}

TEST(RleStreamWriterTest, FlushWritesThePendingRecordAndWritingGoesOn) {
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
    Bytes encoded;
  };
  // A Flush ends the record, and later bytes never join it. Without one, 00 00 01 01 would be a
  // single block with control byte 83; split, it is 81 twice. Ten 07s split in the middle become
  // two runs of five, each with control byte 5 - 3 = 02.
  const Case cases[] = {
      {"literals split by Flush", {Hex("00 00"), Hex("01 01")}, Hex("04 00 00 00 81 00 00 81 01 01")},
      {"a run split by Flush stays two records", {Rep(5, 0x07), Rep(5, 0x07)}, Hex("0A 00 00 00 02 07 02 07")},
      {"Flush with 129 literals pending", {Cat({Seq(0x00, 0x7E), Hex("AA AA")}), Hex("BB")},
       Cat({Hex("82 00 00 00 FF"), Seq(0x00, 0x7E), Hex("AA 80 AA 80 BB")})},
      {"Flush before anything is written", {{}, Hex("09")}, Hex("01 00 00 00 80 09")},
      {"Flush twice in a row", {Hex("09"), {}, Hex("09")}, Hex("02 00 00 00 80 09 80 09")},
      {"Flush after a full run", {Rep(130, 0x05), Rep(3, 0x05)}, Hex("85 00 00 00 7F 05 00 05")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToHex(Encode(c.chunks)), ToHex(c.encoded)) << c.name;
  }
  EXPECT_EQ(ToHex(DecodeAll(Hex("04 00 00 00 81 00 00 81 01 01"))), "00 00 01 01");
}

TEST(RleStreamWriterTest, OnlyFlushAndCloseWriteThePendingRecordAndTheHeader) {
  auto mem = std::make_shared<TMemoryStream>();
  auto w = WriteRLEStream(mem);
  ASSERT_TRUE(w);
  // The opener writes a header of zeros at once to reserve its place, as the count is not known
  // until later.
  EXPECT_EQ(ToHex(mem->Bytes()), "00 00 00 00");
  w->WriteBytes(Hex("01 02 03"));
  EXPECT_EQ(ToHex(mem->Bytes()), "00 00 00 00");  // still pending
  EXPECT_EQ(w->Flush(), 0);
  // Flush writes the block, goes back to the start to put in the count, and must then return to
  // the end; otherwise the next record would overwrite earlier data.
  EXPECT_EQ(ToHex(mem->Bytes()), "03 00 00 00 82 01 02 03");
  EXPECT_EQ(mem->Pos(), 8);  // back after the last record
  w->WriteBytes(Hex("04 04 04"));
  w.reset();  // dropped without Close: the run is lost, the header keeps the last Flush
  EXPECT_EQ(ToHex(mem->Bytes()), "03 00 00 00 82 01 02 03");
}

TEST(RleStreamWriterTest, CountsAndSumsTheBytesWritten) {
  auto w = WriteRLEStream(std::make_shared<TMemoryStream>());
  ASSERT_TRUE(w);
  w->WriteBytes(Rep(300, 0xFF));
  w->WriteShort(0x0102);
  EXPECT_EQ(w->bytecount, 302);
  // The sum is kept to 16 bits: 300 * 255 + 3 = 76503, which wraps to 10967. Both count and sum
  // follow the bytes given to the writer, so they are right before any Flush.
  EXPECT_EQ(w->CheckSum, (300 * 0xFF + 1 + 2) % 65536);
  // Pos and Size are not the writer's progress and stay 0 while it writes; bytecount holds that
  // figure.
  EXPECT_EQ(w->Pos(), 0);
  EXPECT_EQ(w->Size(), 0);
}

TEST(RleStreamWriterTest, TypedWritesEncodeLowByteFirst) {
  auto mem = std::make_shared<TMemoryStream>();
  auto w = WriteRLEStream(mem);
  ASSERT_TRUE(w);
  w->WriteByte(0x11);
  w->WriteShort(0x3322);
  w->WriteInt(0x77665544);
  w->Close();
  // The seven bytes all differ, so they form one literal block across the three calls, with
  // control byte 80 + 6 = 86.
  EXPECT_EQ(ToHex(mem->Bytes()), "07 00 00 00 86 11 22 33 44 55 66 77");
}

TEST(RleStreamWriterTest, WritesFilesAndLeavesOpenStreamsOpen) {
  test::TempDir dir;
  const std::string path = dir / "out.rle";
  test::WriteFileBytes(path, Rep(50, 0xEE));  // an existing file is emptied
  auto w = WriteRLEStream(path);
  ASSERT_TRUE(w);
  w->WriteBytes(Hex("01 02 03 03 03 03 03 04"));
  EXPECT_EQ(w->Close(), 0);
  EXPECT_EQ(ToHex(test::ReadFileBytes(path)), "08 00 00 00 81 01 02 02 03 80 04");

  auto mem = std::make_shared<TMemoryStream>();
  auto w2 = WriteRLEStream(mem);
  ASSERT_TRUE(w2);
  w2->WriteByte(0x09);
  EXPECT_EQ(w2->Close(), 0);
  EXPECT_EQ(w2->FSize, 0);
  EXPECT_EQ(w2->FPos, -1);
  // The new byte lands after the last record because Close leaves the stream there once the header
  // has been rewritten at the start.
  mem->WriteByte(0xAB);  // the owner's stream is still usable
  EXPECT_EQ(ToHex(mem->Bytes()), "01 00 00 00 80 09 AB");
}

TEST(RleStreamWriterTest, OpenerFailures) {
  test::TempDir dir;
  // The opener does not create missing folders; it returns an empty pointer, as it does for a null
  // stream.
  EXPECT_FALSE(WriteRLEStream(dir / "no/such/folder/x.rle"));
  EXPECT_FALSE(WriteRLEStream(StreamPtr()));

  // The header is rewritten at position 0, so a stream positioned elsewhere is refused and untouched.
  auto mem = std::make_shared<TMemoryStream>(Hex("01 02 03"));
  mem->Seek(3);
  EXPECT_FALSE(WriteRLEStream(mem));
  EXPECT_EQ(ToHex(mem->Bytes()), "01 02 03");
}

// A stream that takes only its first `limit` bytes.
class TLimitedStream : public TMemoryStream {
 public:
  explicit TLimitedStream(int32_t limit) : limit_(limit) {}
  int32_t Write(const uint8_t* buf, int32_t count) override {
    // The room is worked out from the current position, so rewriting the header at 0 still
    // succeeds when the stream is full. Beyond the limit the difference is negative, and max turns
    // it into a write of 0 bytes.
    const int32_t room = std::max(0, limit_ - Pos());
    return TMemoryStream::Write(buf, std::min(count, room));
  }

 private:
  int32_t limit_;
};

// A stream that cannot seek.
class TSequentialStream : public TMemoryStream {
 public:
  int32_t Seek(int32_t) override { return -1; }
};

TEST(RleStreamWriterTest, RecordsTheUnderlyingStreamDoesNotTakeRaiseTheWriteError) {
  EXPECT_FALSE(WriteRLEStream(std::make_shared<TLimitedStream>(0)));  // not even the header

  // Four of the 5 bytes go to the header, which leaves room for one. The third 03 turns the
  // waiting pair into a run, so the literals before it have to be written first, and their block
  // needs three bytes. The error therefore comes from this WriteByte and not from the WriteBytes
  // before it.
  auto w = WriteRLEStream(std::make_shared<TLimitedStream>(5));
  ASSERT_TRUE(w);
  w->WriteBytes(Hex("01 02 03 03"));
  ExpectWriteError([&] { w->WriteByte(0x03); });  // the block 81 01 02 does not fit

  // After the header there is room for two bytes, but the block 82 01 02 03 needs four. Close
  // reports this by returning -1 instead of raising the write error, and still leaves the object
  // closed.
  auto partial = std::make_shared<TLimitedStream>(6);
  auto w2 = WriteRLEStream(partial);
  ASSERT_TRUE(w2);
  w2->WriteBytes(Hex("01 02 03"));
  EXPECT_EQ(w2->Close(), -1);  // the pending block cannot be written whole
  EXPECT_EQ(w2->FPos, -1);
}

TEST(RleStreamWriterTest, FlushReportsAHeaderThatCannotBeRewritten) {
  auto seq = std::make_shared<TSequentialStream>();
  auto w = WriteRLEStream(seq);
  ASSERT_TRUE(w);
  w->WriteByte(0x09);
  // The record reaches the stream but the count cannot be put into the header, so Flush fails.
  // Close meets the same obstacle and fails too, although no record is pending by then.
  EXPECT_EQ(w->Flush(), -1);
  EXPECT_EQ(ToHex(seq->Bytes()), "00 00 00 00 80 09");  // no header appended after the records
  EXPECT_EQ(w->Close(), -1);
}

TEST(RleStreamWriterTest, RefusesBytesTheHeaderCannotCount) {
  auto w = WriteRLEStream(std::make_shared<TMemoryStream>());
  ASSERT_TRUE(w);
  // The count is set directly to reach the limit without writing two billion bytes. One more byte
  // fits, so a write of two is accepted in part and returns 1; after that the typed write raises
  // the error.
  w->bytecount = INT32_MAX - 1;
  const Bytes two = Hex("01 02");
  EXPECT_EQ(w->Write(two.data(), 2), 1);
  EXPECT_EQ(w->bytecount, INT32_MAX);
  ExpectWriteError([&] { w->WriteByte(0x03); });
}

// --- the reader -------------------------------------------------------------------------------

TEST(RleStreamReaderTest, DecodesRecordsAndEndsAsTheDataSays) {
  struct Case {
    const char* name;
    Bytes encoded;
    Bytes decoded;
  };
  // The reader finishes a record it has begun but starts none at the end of the source. 84 41
  // promises five literals and has one, so four zeros complete it: 5 bytes, although the size says
  // 6. A run without its value byte, 01, gives 1 + 3 = 4 zeros. A size of 64 over a literal and a
  // run of three ends after 4 bytes. In the other direction, a smaller size stops inside a record.
  const Case cases[] = {
      {"runs and literals", Hex("08 00 00 00 81 01 02 02 03 80 04"), Hex("01 02 03 03 03 03 03 04")},
      {"shortest run", Hex("03 00 00 00 00 41"), Hex("41 41 41")},
      {"longest run", Hex("82 00 00 00 7F 41"), Rep(130, 0x41)},
      {"single literal", Hex("01 00 00 00 80 41"), Hex("41")},
      {"longest literal block", Cat({Hex("80 00 00 00 FF"), Seq(0x10, 0x8F)}), Seq(0x10, 0x8F)},
      {"literal block cut short is completed with zeros", Hex("06 00 00 00 84 41"), Hex("41 00 00 00 00")},
      {"run cut short after its control byte", Hex("05 00 00 00 01"), Hex("00 00 00 00")},
      {"size smaller than the data stops inside a record", Hex("03 00 00 00 83 41 42 43 44"), Hex("41 42 43")},
      {"size smaller than the data stops inside a run", Hex("02 00 00 00 05 41"), Hex("41 41")},
      {"size larger than the data ends at the record boundary", Hex("40 00 00 00 80 41 00 42"),
       Hex("41 42 42 42")},
      {"huge size over a few bytes", Hex("FF FF FF 7F 80 41"), Hex("41")},
      {"negative size", Hex("FF FF FF FF 80 41"), {}},
      {"no records", Hex("05 00 00 00"), {}},
      {"header cut short", Hex("05 00"), {}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToHex(DecodeAll(c.encoded)), ToHex(c.decoded)) << c.name;
    // Reading one byte at a time makes each longer record span several calls, so its remaining
    // length must be kept between them.
    EXPECT_EQ(ToHex(DecodeAll(c.encoded, 1)), ToHex(c.decoded)) << c.name << ", byte by byte";
  }
}

TEST(RleStreamReaderTest, HeaderFieldsAndPositions) {
  auto r = ReadRLEStream(MemoryStream(Hex("05 00")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->FSize, 5);  // the bytes present and zeros
  // FStartPos is where the records begin in the underlying stream. Here it is 2, since only two of
  // the four header bytes existed.
  EXPECT_EQ(r->FStartPos, 2);
  EXPECT_TRUE(r->Eof());

  auto inner = std::make_shared<TMemoryStream>(Hex("EE EE 03 00 00 00 00 41 99"));
  // A reader may start anywhere in a stream, while a writer must start at position 0. The header
  // read from position 2 puts the records at 2 + 4 = 6.
  inner->Seek(2);
  auto r2 = ReadRLEStream(inner);
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->Size(), 3);
  EXPECT_EQ(r2->FStartPos, 6);
  EXPECT_EQ(r2->ReadShort(), 0x4141);
  EXPECT_EQ(r2->Pos(), 2);
  EXPECT_EQ(r2->ReadByte(), 0x41);
  EXPECT_TRUE(r2->Eof());
  EXPECT_EQ(r2->Close(), 0);
  EXPECT_EQ(r2->FSize, 0);
  EXPECT_EQ(r2->FPos, -1);
  // The run 00 41 ends just before 99, and the reader has taken nothing beyond it, so data stored
  // after the records can be read by the owner.
  EXPECT_EQ(inner->ReadByte(), 0x99);  // the owner's stream stays open
}

TEST(RleStreamReaderTest, TypedReadsPastTheEndGiveZeros) {
  auto r = ReadRLEStream(MemoryStream(Hex("40 00 00 00 81 11 22")));
  ASSERT_TRUE(r);
  // The two missing bytes become the high half of the integer, giving 0x00002211. These filler
  // zeros do not advance the position, which stays at 2.
  EXPECT_EQ(r->ReadInt(), 0x2211);  // two decoded bytes, then the end of the records
  EXPECT_EQ(r->ReadByte(), 0);
  EXPECT_EQ(r->Pos(), 2);
  Bytes buf(10, 0xCC);
  EXPECT_EQ(r->Read(buf.data(), 10), 0);
}

TEST(RleStreamReaderTest, SeekIsRefusedAndReadingGoesOn) {
  auto r = ReadRLEStream(MemoryStream(Hex("05 00 00 00 84 01 02 03 04 05")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ReadShort(), 0x0201);
  // Two of the block's five literals have been delivered at this point. The refused Seek must
  // leave the other three in place, so the next byte is 03.
  EXPECT_EQ(r->Seek(0), -1);
  EXPECT_EQ(r->Pos(), 2);
  EXPECT_EQ(r->ReadByte(), 0x03);

  auto w = WriteRLEStream(std::make_shared<TMemoryStream>());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Seek(0), -1);
}

TEST(RleStreamReaderTest, ReadsFilesAndReportsMissingOnes) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "in.rle", Hex("08 00 00 00 81 01 02 02 03 80 04"));
  auto r = ReadRLEStream(dir / "in.rle");
  ASSERT_TRUE(r);
  EXPECT_EQ(ToHex(r->ReadBytes(8)), "01 02 03 03 03 03 03 04");
  EXPECT_TRUE(r->Eof());
  EXPECT_EQ(r->Close(), 0);

  EXPECT_FALSE(ReadRLEStream(dir / "missing.rle"));
  EXPECT_FALSE(ReadRLEStream(StreamPtr()));
  auto beyond = std::make_shared<TMemoryStream>(Hex("01 00 00 00"));
  // An empty stream opens as a reader of size 0, and a header cut short is completed with zeros. A
  // stream positioned beyond its end yields no header at all, and the opener refuses it.
  beyond->Seek(10);  // the header cannot be read at all
  EXPECT_FALSE(ReadRLEStream(beyond));
}

// --- one object, one direction ----------------------------------------------------------------

TEST(RleStreamModeTest, AWriterHasNothingToRead) {
  auto mem = std::make_shared<TMemoryStream>();
  auto w = WriteRLEStream(mem);
  ASSERT_TRUE(w);
  w->WriteBytes(Hex("01 02"));
  EXPECT_TRUE(w->Eof());
  Bytes buf(4, 0xCC);
  EXPECT_EQ(w->Read(buf.data(), 4), 0);
  EXPECT_EQ(w->ReadInt(), 0);
  EXPECT_EQ(w->ReadOneByte(), 0);
  w->WriteByte(0x03);  // and the encoder's state is untouched
  w->Close();
  // The single block of three literals shows that the reads in between neither ended the pending
  // record nor changed it.
  EXPECT_EQ(ToHex(mem->Bytes()), "03 00 00 00 82 01 02 03");
}

TEST(RleStreamModeTest, AReaderTakesNothingToWrite) {
  auto inner = std::make_shared<TMemoryStream>(Hex("03 00 00 00 82 01 02 03"));
  auto r = ReadRLEStream(inner);
  ASSERT_TRUE(r);
  const Bytes one = Hex("AA");
  // The three ways of writing refuse differently: Write returns 0, WriteOneByte returns -1 and
  // WriteByte raises the write error. Reading still works afterwards and the source is unchanged.
  EXPECT_EQ(r->Write(one.data(), 1), 0);
  EXPECT_EQ(r->WriteOneByte(0xAA), -1);
  ExpectWriteError([&] { r->WriteByte(0xAA); });
  EXPECT_EQ(r->Flush(), 0);
  EXPECT_EQ(ToHex(r->ReadBytes(3)), "01 02 03");
  EXPECT_EQ(ToHex(inner->Bytes()), "03 00 00 00 82 01 02 03");
}

TEST(RleStreamModeTest, AClosedStreamNeitherReadsNorWrites) {
  // The control byte 07 is a run of 10, cut to 8 by the size. One byte is read before Close, so
  // the later 0 shows that the copies still owed are dropped and not delivered.
  auto r = ReadRLEStream(MemoryStream(Hex("08 00 00 00 07 41")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ReadByte(), 0x41);
  r->Close();
  EXPECT_TRUE(r->Eof());
  EXPECT_EQ(r->ReadByte(), 0);
  ExpectWriteError([&] { r->WriteByte(1); });

  auto mem = std::make_shared<TMemoryStream>();
  auto w = WriteRLEStream(mem);
  ASSERT_TRUE(w);
  w->WriteByte(0x09);
  EXPECT_EQ(w->Close(), 0);
  ExpectWriteError([&] { w->WriteByte(1); });
  EXPECT_EQ(w->Close(), 0);  // a second Close writes nothing more
  EXPECT_EQ(ToHex(mem->Bytes()), "01 00 00 00 80 09");

  // An object that no opener has prepared behaves as closed in both directions.
  TRLEStream unopened;
  EXPECT_TRUE(unopened.Eof());
  EXPECT_EQ(unopened.ReadByte(), 0);
  EXPECT_EQ(unopened.WriteOneByte(1), -1);
}

// --- round trips ------------------------------------------------------------------------------

// Encodes `data` with a Flush after each position listed in `flushes`, checks header, count and sum,
// and decodes it back.
void ExpectRoundTrip(const Bytes& data, const std::vector<size_t>& flushes, const std::string& what) {
  auto mem = std::make_shared<TMemoryStream>();
  auto w = WriteRLEStream(mem);
  ASSERT_TRUE(w);
  size_t done = 0;
  uint16_t sum = 0;
  // The positions must be in ascending order and within the data, because f - done is unsigned and
  // would wrap. Equal neighbours are allowed and give a Flush with nothing new before it.
  for (size_t f : flushes) {
    w->Write(data.data() + done, static_cast<int32_t>(f - done));
    ASSERT_EQ(w->Flush(), 0);
    done = f;
  }
  w->Write(data.data() + done, static_cast<int32_t>(data.size() - done));
  // The cast wraps the sum at 65536 after each byte, as CheckSum does.
  for (uint8_t b : data) sum = static_cast<uint16_t>(sum + b);
  EXPECT_EQ(w->bytecount, static_cast<int32_t>(data.size())) << what;
  EXPECT_EQ(w->CheckSum, sum) << what;
  ASSERT_EQ(w->Close(), 0);
  const Bytes& encoded = mem->Bytes();
  ASSERT_GE(encoded.size(), 4u);
  auto r = ReadRLEStream(MemoryStream(encoded));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Size(), static_cast<int32_t>(data.size())) << what;
  const Bytes back = r->ReadBytes(static_cast<int32_t>(data.size()));
  EXPECT_TRUE(r->Eof()) << what;
  // The reader stops at the size in the header, so surplus records would go unnoticed in the
  // decoded data. Checking the underlying stream proves that the records hold exactly the counted
  // bytes.
  EXPECT_TRUE(r->str->Eof()) << what << ": records left over";
  EXPECT_EQ(back, data) << what;
}

TEST(RleStreamRoundTripTest, RunsOfEveryLengthAmongLiterals) {
  // The prefixes surround the 128-byte limit of a literal block, with 126 and 127 leaving room for
  // part of a pair. Runs go up to 262, which is two full runs of 130 and a remainder of 2, too
  // short for a run of its own.
  const int prefixes[] = {0, 1, 2, 3, 126, 127, 128, 129, 130};
  for (int run = 1; run <= 262; ++run) {
    for (int prefix : prefixes) {
      for (int suffix = 0; suffix <= 3; ++suffix) {
        // Literals 1, 2, 3, ... never equal the run's value 0xF0 or their neighbours.
        const Bytes data = Cat({Seq(1, prefix), Rep(run, 0xF0), Seq(1, suffix)});
        ExpectRoundTrip(data, {}, "run " + std::to_string(run) + ", prefix " + std::to_string(prefix) +
                                      ", suffix " + std::to_string(suffix));
        // A failed ASSERT returns from the helper but not from this test. Without this check the
        // loops would go on through thousands of further cases.
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(RleStreamRoundTripTest, FlushAtEveryPositionOfMixedData) {
  // The stretches lie around the encoder's limits: a pair after 127 literals, runs just above and
  // just below 130, one of 258, and 128 literals at the end.
  const Bytes data = Cat({Seq(1, 127), Rep(2, 0x80), Rep(131, 0x07), Hex("08 08 09"), Rep(129, 0x0A),
                          Rep(1, 0x0B), Rep(258, 0x0C), Seq(0x20, 0x9F)});
  // Both ends are included: a Flush at 0 comes before any data, and one at data.size() leaves
  // Close with no record to write.
  for (size_t at = 0; at <= data.size(); ++at) {
    ExpectRoundTrip(data, {at}, "Flush at " + std::to_string(at));
    if (HasFatalFailure()) return;
  }
}

TEST(RleStreamRoundTripTest, RandomDataWithRandomFlushes) {
  // The fixed seed lets a failing round be repeated by running the test again; its number is in
  // the message.
  std::mt19937 rng(20240611);
  // These lengths lie around the shortest run of 3, the block limit of 128, the run limit of 130
  // and twice those two limits.
  const int lengths[] = {1, 2, 3, 4, 127, 128, 129, 130, 131, 132, 257, 258, 259, 260, 261};
  for (int round = 0; round < 300; ++round) {
    Bytes data;
    const int segments = 1 + static_cast<int>(rng() % 12);
    for (int s = 0; s < segments; ++s) {
      const uint8_t v = static_cast<uint8_t>(rng() % 4);  // few values, so neighbours often match
      if (rng() % 2) {
        const Bytes run = Rep(lengths[rng() % std::size(lengths)], v);
        data.insert(data.end(), run.begin(), run.end());
      } else {
        const int n = 1 + static_cast<int>(rng() % 300);
        // The inner draw picks the range for each byte: three values, which often form pairs and
        // short runs, or all 256, which mostly break them.
        for (int i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>(rng() % (rng() % 2 ? 3 : 256)));
      }
    }
    std::vector<size_t> flushes;
    for (size_t at = 0; at <= data.size(); ++at) {
      // About one position in 97 gets a Flush. Walking from the start keeps the list ascending, as
      // ExpectRoundTrip requires.
      if (rng() % 97 == 0) flushes.push_back(at);
    }
    ExpectRoundTrip(data, flushes, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace fenx
