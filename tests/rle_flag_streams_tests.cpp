// The flag-escaped run-length readers (byte and word form) and the word-file expander.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "platform/stream.h"
#include "rle/flag_rle_streams.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::Hex;
using test::ToHex;
using test::ExpectWriteError;
using Bytes = std::vector<uint8_t>;

// Builds a long expected output by appending unit count times, so Rep(256, Hex("41")) is 256 bytes
// of 41. A count of 0 gives an empty vector.
Bytes Rep(size_t count, const Bytes& unit) {
  Bytes out;
  for (size_t i = 0; i < count; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

// Reads through Read in pieces of `piece` bytes until it delivers nothing more.
template <class S>
Bytes ReadAll(S& s, int32_t piece) {
  Bytes out;
  Bytes buf(static_cast<size_t>(piece));
  for (;;) {
    const int32_t got = s.Read(buf.data(), piece);
    // Only a result of 0 ends the loop; a short read is kept and the reading goes on. So piece has
    // to be at least 1, because a request for no bytes would look like the end.
    if (got == 0) break;
    out.insert(out.end(), buf.begin(), buf.begin() + got);
  }
  return out;
}

// --- byte form --------------------------------------------------------------------------------

TEST(RleFlagByteStreamTest, DecodesItemsUpToTheSize) {
  struct Case {
    const char* name;
    uint8_t flag;
    Bytes encoded;
    Bytes decoded;
  };
  // Four bytes give the decoded size, low byte first, and the items follow: a plain byte stands
  // for itself, while flag, count, value stands for a run. The first case has size 8 and gives 01,
  // then five 07s from FF 05 07, then 02, then a single FF from FF 01 FF: 1 + 5 + 1 + 1 = 8. With
  // a zero flag, the bytes missing from a short source read as flag 0, count 0, value 0, a run of
  // 256 zeros that the size cuts off.
  const Case cases[] = {
      {"values, a run and an escaped flag", 0xFF, Hex("08 00 00 00 01 FF 05 07 02 FF 01 FF"),
       Hex("01 07 07 07 07 07 02 FF")},
      {"a count of 1 gives one copy", 0xFF, Hex("05 00 00 00 FF 01 41 42 FF 03 43"), Hex("41 42 43 43 43")},
      {"a count of 0 gives 256 copies", 0xFF, Hex("00 01 00 00 FF 00 41"), Rep(256, Hex("41"))},
      {"the size cuts a run", 0xFF, Hex("04 00 00 00 FF 05 41"), Hex("41 41 41 41")},
      {"the size cuts the values", 0xFF, Hex("02 00 00 00 41 42 43"), Hex("41 42")},
      {"another flag", 0x90, Hex("06 00 00 00 FF 90 03 FF 90 01 90"), Hex("FF FF FF FF 90 00")},
      {"a short source goes on with zeros", 0xFF, Hex("04 00 00 00 41"), Hex("41 00 00 00")},
      {"a zero flag reads the missing data as runs of zeros", 0x00, Hex("05 00 00 00 41"),
       Hex("41 00 00 00 00")},
      {"negative size", 0xFF, Hex("FF FF FF FF 41"), {}},
      {"empty", 0xFF, {}, {}},
  };
  for (const Case& c : cases) {
    // Small pieces make a run span several Read calls, so the reader has to remember what is left
    // of it. In the first case pieces of 3 arrive as 01 07 07, then 07 07 07, then 02 FF.
    for (int32_t piece : {1, 3, 1000}) {
      auto s = ReadRLEBStream(MemoryStream(c.encoded), c.flag);
      ASSERT_TRUE(s) << c.name;
      EXPECT_EQ(ToHex(ReadAll(*s, piece)), ToHex(c.decoded)) << c.name << ", pieces of " << piece;
      EXPECT_TRUE(s->Eof()) << c.name;
    }
  }
}

TEST(RleFlagByteStreamTest, ReadsPastTheSizeGiveZeros) {
  auto s = ReadRLEBStream(MemoryStream(Hex("03 00 00 00 FF 09 41")), 0xFF);
  ASSERT_TRUE(s);
  // The filler differs from both the run's value and zero, so the last five bytes show that Read
  // leaves the buffer alone beyond the count it returns.
  Bytes buf(8, 0xCC);
  EXPECT_EQ(s->Read(buf.data(), 8), 3);
  EXPECT_EQ(ToHex(buf), "41 41 41 CC CC CC CC CC");
  EXPECT_EQ(s->Pos(), 3);
  EXPECT_EQ(s->ReadByte(), 0);
  EXPECT_EQ(s->ReadShort(), 0);

  // ReadShort takes 11 and 22, which leaves three of the five bytes. ReadInt then gets 33 33 33
  // and a zero as its highest byte, hence 0x00333333.
  auto t = ReadRLEBStream(MemoryStream(Hex("05 00 00 00 11 22 FF 03 33")), 0xFF);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->ReadShort(), 0x2211);
  EXPECT_EQ(t->ReadInt(), 0x333333);  // three decoded bytes, then the size
}

// --- word form --------------------------------------------------------------------------------

TEST(RleFlagWordStreamTest, DecodesWordsLowByteFirst) {
  struct Case {
    const char* name;
    uint16_t flag;
    Bytes encoded;
    Bytes decoded;
  };
  // Flag, count and value are words here, but the size still counts bytes: in the first case one
  // word and a run of three make 2 + 6 = 8. With size 5 the third word gives only its low byte,
  // CD. FE 00 and 00 FE are the words 0x00FE and 0xFE00, so neither is the flag although each
  // holds an FE byte.
  const Case cases[] = {
      {"a word and a run", 0xFEFE, Hex("08 00 00 00 34 12 FE FE 03 00 CD AB"), Hex("34 12 CD AB CD AB CD AB")},
      {"odd size leaves out the last high byte", 0xFEFE, Hex("05 00 00 00 34 12 FE FE 03 00 CD AB"),
       Hex("34 12 CD AB CD")},
      {"a count of 1 and an escaped flag", 0xFEFE, Hex("04 00 00 00 FE FE 01 00 FE FE FE FE 01 00 CD AB"),
       Hex("FE FE CD AB")},
      {"the flag compares whole words", 0xFEFE, Hex("04 00 00 00 FE 00 00 FE"), Hex("FE 00 00 FE")},
      {"a short source goes on with zero words", 0xFEFE, Hex("06 00 00 00 34 12"), Hex("34 12 00 00 00 00")},
      {"a zero flag reads the missing data as a run of zeros", 0x0000, Hex("06 00 00 00 34 12"),
       Hex("34 12 00 00 00 00")},
      {"header only", 0xFEFE, Hex("00 00 00 00"), {}},
  };
  for (const Case& c : cases) {
    // Odd pieces split words, so the high byte has to wait for the next Read. The first case in
    // pieces of 3 arrives as 34 12 CD, then AB CD AB, then CD AB.
    for (int32_t piece : {1, 3, 1000}) {
      auto s = ReadRLEWStream(MemoryStream(c.encoded), c.flag);
      ASSERT_TRUE(s) << c.name;
      EXPECT_EQ(ToHex(ReadAll(*s, piece)), ToHex(c.decoded)) << c.name << ", pieces of " << piece;
      EXPECT_TRUE(s->Eof()) << c.name;
    }
  }
}

TEST(RleFlagWordStreamTest, ACountOfZeroIs65536Words) {
  // The size bytes 00 00 02 00 are 0x20000 = 131072, exactly 65536 words of two bytes, so the run
  // alone fills the stream.
  auto s = ReadRLEWStream(MemoryStream(Hex("00 00 02 00 FE FE 00 00 CD AB")), 0xFEFE);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Size(), 131072);
  const Bytes got = ReadAll(*s, 4096);
  EXPECT_EQ(got, Rep(65536, Hex("CD AB")));
  EXPECT_TRUE(s->Eof());

  // One word more than the run: it comes from the next item.
  auto t = ReadRLEWStream(MemoryStream(Hex("02 00 02 00 FE FE 00 00 CD AB 34 12")), 0xFEFE);
  ASSERT_TRUE(t);
  const Bytes more = ReadAll(*t, 4096);
  ASSERT_EQ(more.size(), 131074u);
  // The last word of the run and the plain word after it: a run that is one word too long or too
  // short would show here.
  EXPECT_EQ(ToHex(Bytes(more.end() - 4, more.end())), "CD AB 34 12");
}

TEST(RleFlagWordStreamTest, TypedReadsSeeTheDecodedWords) {
  // The header states 10 bytes, and the items fill 8 of them: 2 for the first word, 4 for the run
  // of two and 2 for the last. ReadInt spans both words of the run, which gives CD AB CD AB.
  auto s = ReadRLEWStream(MemoryStream(Hex("0A 00 00 00 34 12 FE FE 02 00 CD AB 78 56")), 0xFEFE);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ReadShort(), 0x1234);
  EXPECT_EQ(s->ReadInt(), static_cast<int32_t>(0xABCDABCD));
  EXPECT_EQ(s->ReadShort(), 0x5678);
  EXPECT_EQ(s->ReadShort(), 0);  // past the size
}

// --- both classes: positions, size limits, the refused operations -----------------------------

TEST(RleFlagStreamsTest, AHugeSizeDoesNotOverflowThePosition) {
  // The size is INT32_MAX and no items follow. The zero flag turns the missing data into runs of
  // zeros, so the reader can deliver bytes at any position.
  auto b = ReadRLEBStream(MemoryStream(Hex("FF FF FF 7F")), 0x00);
  ASSERT_TRUE(b);
  // The position is set directly because Seek is refused and reading up to it would take two
  // thousand million bytes. Two bytes are left, and adding the requested 8 to the position would
  // overflow an int32_t, so the count has to be limited by the remaining size.
  b->FPos = INT32_MAX - 2;
  Bytes buf(8);
  EXPECT_EQ(b->Read(buf.data(), 8), 2);
  EXPECT_EQ(b->Pos(), INT32_MAX);
  EXPECT_TRUE(b->Eof());
  b->ReadOneByte();  // called directly at the end: the position stays
  EXPECT_EQ(b->Pos(), INT32_MAX);

  auto w = ReadRLEWStream(MemoryStream(Hex("FF FF FF 7F 34 12")), 0xFEFE);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->ReadShort(), 0x1234);
  w->FPos = INT32_MAX - 3;  // even: a word's two bytes, then the next word's low byte
  EXPECT_EQ(w->Read(buf.data(), 8), 3);
  EXPECT_EQ(w->Pos(), INT32_MAX);
  EXPECT_TRUE(w->Eof());
}

// Needs a source that holds 41 42 43 44 after its size, with no flag among them. The order
// matters: the refused writes come first, so that the 0x41 read next shows they did not move the
// position. After two bytes the inner stream must stand at 0x43, which also means that the reader
// takes no more from it than it has decoded.
template <class S>
void ExpectReadOnlySequentialStream(const std::shared_ptr<S>& s, const std::shared_ptr<TMemoryStream>& inner) {
  const Bytes one = Hex("AA");
  EXPECT_EQ(s->Write(one.data(), 1), 0);
  ExpectWriteError([&] { s->WriteByte(0xAA); });
  ExpectWriteError([&] { s->WriteInt(1); });
  EXPECT_EQ(s->Flush(), 0);
  EXPECT_EQ(s->ReadByte(), 0x41);
  // A refused Seek must leave the reader where it was: the position is still 1 and the next byte
  // is the second one.
  EXPECT_EQ(s->Seek(0), -1);
  EXPECT_EQ(s->Pos(), 1);
  EXPECT_EQ(s->ReadByte(), 0x42);
  EXPECT_EQ(s->Close(), 0);
  // Closing leaves a position of -1 below a size of 0, so Eof cannot rest on comparing the
  // position with the size alone.
  EXPECT_EQ(s->FSize, 0);
  EXPECT_EQ(s->FPos, -1);
  EXPECT_TRUE(s->Eof());  // closed: nothing more to read
  Bytes buf(4);
  EXPECT_EQ(s->Read(buf.data(), 4), 0);
  EXPECT_EQ(inner->ReadByte(), 0x43);  // the owner's stream stays open and reads on
}

TEST(RleFlagStreamsTest, ReadOnlySequentialAndClosable) {
  auto inner_b = std::make_shared<TMemoryStream>(Hex("04 00 00 00 41 42 43 44"));
  auto b = ReadRLEBStream(inner_b, 0xFF);
  ASSERT_TRUE(b);
  ExpectReadOnlySequentialStream(b, inner_b);

  auto inner_w = std::make_shared<TMemoryStream>(Hex("04 00 00 00 41 42 43 44"));
  auto w = ReadRLEWStream(inner_w, 0xFEFE);
  ASSERT_TRUE(w);
  ExpectReadOnlySequentialStream(w, inner_w);
}

TEST(RleFlagStreamsTest, OpenersReadFilesAndReportMissingOnes) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "b.rlb", Hex("03 00 00 00 FF 03 41"));
  test::WriteFileBytes(dir / "w.rlw", Hex("04 00 00 00 FE FE 02 00 CD AB"));
  auto b = ReadRLEBStream(dir / "b.rlb", 0xFF);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->FlagValue, 0xFF);
  EXPECT_EQ(ToHex(b->ReadBytes(3)), "41 41 41");
  auto w = ReadRLEWStream(dir / "w.rlw", 0xFEFE);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->FlagValue, 0xFEFE);
  EXPECT_EQ(ToHex(w->ReadBytes(4)), "CD AB CD AB");

  // A missing file and a null stream both give an empty pointer instead of an exception, so
  // callers have to test the result before they use it.
  EXPECT_FALSE(ReadRLEBStream(dir / "missing", 0xFF));
  EXPECT_FALSE(ReadRLEWStream(dir / "missing", 0xFEFE));
  EXPECT_FALSE(ReadRLEBStream(StreamPtr(), 0xFF));
  EXPECT_FALSE(ReadRLEWStream(StreamPtr(), 0xFEFE));

  // Readers made without an opener have no source, yet they must answer as if at their end.
  TRLEBStream unopened_b;
  TRLEWStream unopened_w;
  EXPECT_TRUE(unopened_b.Eof());
  EXPECT_TRUE(unopened_w.Eof());
  EXPECT_EQ(unopened_b.ReadOneByte(), 0);
  EXPECT_EQ(unopened_w.ReadOneByte(), 0);
}

// --- ExpandRLEWFile ---------------------------------------------------------------------------

struct ExpandCase {
  const char* name;
  uint16_t flag;
  // The whole encoded file, with the four-byte total in front.
  Bytes source;
  Bytes dest;
};

// Used for both streams and files. The expander differs from the word stream: it checks the total
// only between items and writes a run whole. Total 6 with one word and a run of three therefore
// gives 2 + 6 = 8 bytes, and total 5 gives three whole words. A count of 0 writes nothing, where
// the stream gives 65536 words. With a zero flag the end of the source ends the output, even below
// the total.
const ExpandCase kExpandCases[] = {
    {"a word and a run", 0xFEFE, Hex("08 00 00 00 34 12 FE FE 03 00 CD AB"), Hex("34 12 CD AB CD AB CD AB")},
    {"a run carries the output past the total", 0xFEFE, Hex("06 00 00 00 34 12 FE FE 03 00 CD AB"),
     Hex("34 12 CD AB CD AB CD AB")},
    {"an odd total gives one byte more", 0xFEFE, Hex("05 00 00 00 34 12 78 56 BC 9A"), Hex("34 12 78 56 BC 9A")},
    {"a count of 0 writes nothing", 0xFEFE, Hex("04 00 00 00 FE FE 00 00 CD AB 34 12 78 56"), Hex("34 12 78 56")},
    {"a short source is filled with zero words", 0xFEFE, Hex("08 00 00 00 34 12"), Hex("34 12 00 00 00 00 00 00")},
    {"the total stops before the rest of the source", 0xFEFE, Hex("02 00 00 00 34 12 78 56"), Hex("34 12")},
    {"a zero flag with a run", 0x0000, Hex("08 00 00 00 34 12 00 00 02 00 CD AB 78 56"),
     Hex("34 12 CD AB CD AB 78 56")},
    {"a zero flag ends at the end of a short source", 0x0000, Hex("0A 00 00 00 34 12 00 00 02 00 CD AB 78 56"),
     Hex("34 12 CD AB CD AB 78 56")},
    {"a zero flag with a run cut short", 0x0000, Hex("08 00 00 00 00 00 03 00"), Hex("00 00 00 00 00 00")},
    {"a zero flag with nothing but the header", 0x0000, Hex("00 01 00 00"), {}},
    {"a zero flag with an empty run cut short", 0x0000, Hex("08 00 00 00 00 00"), {}},
    {"a zero total", 0xFEFE, Hex("00 00 00 00 34 12"), {}},
    {"a negative total", 0xFEFE, Hex("FE FF FF FF 34 12"), {}},
    {"no header", 0xFEFE, {}, {}},
};

TEST(RleExpandWordFileTest, ExpandsStreams) {
  for (const ExpandCase& c : kExpandCases) {
    auto source = std::make_shared<TMemoryStream>(c.source);
    auto dest = std::make_shared<TMemoryStream>();
    EXPECT_EQ(ExpandRLEWFile(source, dest, c.flag), kExpandOk) << c.name;
    EXPECT_EQ(ToHex(dest->Bytes()), ToHex(c.dest)) << c.name;
  }
}

TEST(RleExpandWordFileTest, ExpandsFiles) {
  test::TempDir dir;
  for (const ExpandCase& c : kExpandCases) {
    test::WriteFileBytes(dir / "src.rlw", c.source);
    // Twelve bytes are more than the longest expected output, which has 8, so any old content left
    // behind would show as EE at the end.
    test::WriteFileBytes(dir / "dst.bin", Hex("EE EE EE EE EE EE EE EE EE EE EE EE"));  // emptied first
    EXPECT_EQ(ExpandRLEWFile(dir / "src.rlw", dir / "dst.bin", c.flag), kExpandOk) << c.name;
    EXPECT_EQ(ToHex(test::ReadFileBytes(dir / "dst.bin")), ToHex(c.dest)) << c.name;
  }
}

// A source that gives up when it is asked for data past its end over and over.
class TBoundedSource : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  int32_t Read(uint8_t* buf, int32_t count) override {
    // The counter moves only when the source is already at its end, because && skips the increment
    // otherwise. A thousand such reads pass and the next one throws, which turns an endless loop
    // into a failed test.
    if (Eof() && ++readsAtEnd_ > 1000) throw std::runtime_error("reading on at the end for ever");
    return TMemoryStream::Read(buf, count);
  }

 private:
  int readsAtEnd_ = 0;
};

TEST(RleExpandWordFileTest, AZeroFlagEndsAtTheEndOfAShortSource) {
  // The totals are close to INT32_MAX, far beyond what the items give. Past the end a zero flag
  // would read as a run with count 0, which writes nothing, so the output would never reach the
  // total; the expander has to stop at the end of the source instead. Each source pairs with the
  // entry of dests at the same index.
  const Bytes sources[] = {Hex("00 00 00 7F"), Hex("FF FF FF 7F 34 12"), Hex("FF FF FF 7F 00 00 02 00 CD AB"),
                           Hex("FF FF FF 7F 00 00")};
  const Bytes dests[] = {{}, Hex("34 12"), Hex("CD AB CD AB"), {}};
  for (size_t i = 0; i < std::size(sources); ++i) {
    auto dest = std::make_shared<TMemoryStream>();
    EXPECT_EQ(ExpandRLEWFile(std::make_shared<TBoundedSource>(sources[i]), dest, 0x0000), kExpandOk);
    EXPECT_EQ(ToHex(dest->Bytes()), ToHex(dests[i])) << ToHex(sources[i]);
  }
}

TEST(RleExpandWordFileTest, FillsALongTotalWithZeroWords) {
  auto dest = std::make_shared<TMemoryStream>();
  EXPECT_EQ(ExpandRLEWFile(MemoryStream(Hex("00 00 02 00 FE FE 00 00 CD AB")), dest, 0xFEFE), kExpandOk);
  EXPECT_EQ(dest->Bytes(), Bytes(131072, 0));  // a zero count writes nothing, then zero words

  // The largest count, 0xFFFF, gives 65535 words or 131070 bytes. The total is 131072, so one zero
  // word is still filled in.
  auto dest2 = std::make_shared<TMemoryStream>();
  EXPECT_EQ(ExpandRLEWFile(MemoryStream(Hex("00 00 02 00 FE FE FF FF CD AB")), dest2, 0xFEFE), kExpandOk);
  Bytes expected = Rep(65535, Hex("CD AB"));
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(dest2->Bytes(), expected);
}

TEST(RleExpandWordFileTest, ReportsStreamsThatCannotBeUsed) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "src.rlw", Hex("02 00 00 00 34 12"));
  // The source is opened before the destination, so a missing source must not leave an empty
  // dst.bin behind.
  EXPECT_EQ(ExpandRLEWFile(dir / "missing.rlw", dir / "dst.bin", 0xFEFE), kExpandNoSource);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "dst.bin"));
  EXPECT_EQ(ExpandRLEWFile(dir / "src.rlw", dir / "no/such/folder/dst.bin", 0xFEFE), kExpandNoDest);
  EXPECT_EQ(ExpandRLEWFile(StreamPtr(), std::make_shared<TMemoryStream>(), 0xFEFE), kExpandNoSource);

  // The source stays open for its owner when dest cannot be opened.
  auto source = std::make_shared<TMemoryStream>(Hex("02 00 00 00 34 12"));
  EXPECT_EQ(ExpandRLEWFile(source, StreamPtr(), 0xFEFE), kExpandNoDest);
  // Reading the total of 2 here also shows that nothing had been taken from the source before the
  // destination was refused.
  EXPECT_EQ(source->ReadInt(), 2);

  // Accepts no bytes, like a full disk: a Write that returns less than it was given has to end in
  // kExpandStreamError.
  class TFull : public TMemoryStream {
   public:
    int32_t Write(const uint8_t*, int32_t) override { return 0; }
  };
  EXPECT_EQ(ExpandRLEWFile(MemoryStream(Hex("02 00 00 00 34 12")), std::make_shared<TFull>(), 0xFEFE),
            kExpandStreamError);

  // An empty source counts as a success with no output, as the table's last case shows. This one
  // cannot deliver its header either, but it does not report its end, and that makes it an error.
  auto beyond = std::make_shared<TMemoryStream>(Hex("02 00 00 00 34 12"));
  beyond->Seek(20);  // reads there get nothing while not at the end
  EXPECT_EQ(ExpandRLEWFile(beyond, std::make_shared<TMemoryStream>(), 0xFEFE), kExpandStreamError);
}

}  // namespace
}  // namespace fenx
