// The flag-escaped run-length readers (byte and word form) and the word-file expander.
#include "rle/flag_rle_streams.h"

#include <climits>

namespace fenx {
namespace {

// Both readers end after exactly FSize bytes; the end of the underlying stream is not consulted.
// FPos is negative only after Close, and a closed stream has nothing more to read.
int32_t FlagEof(int32_t pos, int32_t size) { return pos < 0 || pos >= size ? 1 : 0; }

// Read grows FPos only below FSize; a direct ReadOneByte at INT32_MAX stays there instead of
// overflowing.
void Advance(int32_t& pos) {
  if (pos < INT32_MAX) ++pos;
}

}  // namespace

// --- byte form --------------------------------------------------------------------------------

int32_t TRLEBStream::Eof() { return FlagEof(FPos, FSize); }
int32_t TRLEBStream::Pos() { return FPos; }
int32_t TRLEBStream::Size() { return FSize; }
int32_t TRLEBStream::Seek(int32_t) { return -1; }
int32_t TRLEBStream::Flush() { return 0; }
int32_t TRLEBStream::Write(const uint8_t*, int32_t) { return 0; }

int32_t TRLEBStream::Close() {
  Flush();
  const int32_t result = str && str->Close() != 0 ? -1 : 0;
  FSize = 0;
  FPos = -1;
  return result;
}

int32_t TRLEBStream::Read(uint8_t* buf, int32_t count) {
  int32_t i = 0;
  while (i < count && !Eof()) buf[i++] = ReadOneByte();
  return i;
}

// The first copy of a run comes with the call that reads the item, the other n - 1 (255 for n = 0)
// with the following calls.
uint8_t TRLEBStream::ReadOneByte() {
  if (FState == 1) {
    if (--FCounter == 0) FState = 0;
  } else if (str) {
    FValue = str->ReadByte();
    if (FValue == FlagValue) {
      FCounter = static_cast<uint8_t>(str->ReadByte() - 1);
      if (FCounter != 0) FState = 1;
      FValue = str->ReadByte();
    }
  } else {
    FValue = 0;
  }
  Advance(FPos);
  return FValue;
}

std::shared_ptr<TRLEBStream> ReadRLEBStream(const StreamSource& url, uint8_t flag) {
  StreamPtr s = OpenReadStream(url);
  if (!s) return nullptr;
  auto rle = std::make_shared<TRLEBStream>();
  rle->FlagValue = flag;
  rle->str = s;
  try {
    rle->FSize = s->ReadInt();
  } catch (const TStreamError&) {  // e.g. an open stream positioned beyond its end
    return nullptr;
  }
  return rle;
}

// --- word form --------------------------------------------------------------------------------

int32_t TRLEWStream::Eof() { return FlagEof(FPos, FSize); }
int32_t TRLEWStream::Pos() { return FPos; }
int32_t TRLEWStream::Size() { return FSize; }
int32_t TRLEWStream::Seek(int32_t) { return -1; }
int32_t TRLEWStream::Flush() { return 0; }
int32_t TRLEWStream::Write(const uint8_t*, int32_t) { return 0; }

int32_t TRLEWStream::Close() {
  Flush();
  const int32_t result = str && str->Close() != 0 ? -1 : 0;
  FSize = 0;
  FPos = -1;
  return result;
}

int32_t TRLEWStream::Read(uint8_t* buf, int32_t count) {
  int32_t i = 0;
  while (i < count && !Eof()) buf[i++] = ReadOneByte();
  return i;
}

// A word is decoded at even positions only; the odd position after it delivers its high byte. So an
// odd FSize leaves out the high byte of the last word.
uint8_t TRLEWStream::ReadOneByte() {
  uint8_t result;
  if (FPos & 1) {
    result = static_cast<uint8_t>(FValue >> 8);
  } else {
    if (FState == 1) {
      if (--FCounter == 0) FState = 0;
    } else if (str) {
      FValue = str->ReadShort();
      if (FValue == FlagValue) {
        FCounter = static_cast<uint16_t>(str->ReadShort() - 1);  // n = 0: 65536 words
        if (FCounter != 0) FState = 1;
        FValue = str->ReadShort();
      }
    } else {
      FValue = 0;
    }
    result = static_cast<uint8_t>(FValue);
  }
  Advance(FPos);
  return result;
}

std::shared_ptr<TRLEWStream> ReadRLEWStream(const StreamSource& url, uint16_t flag) {
  StreamPtr s = OpenReadStream(url);
  if (!s) return nullptr;
  auto rle = std::make_shared<TRLEWStream>();
  rle->FlagValue = flag;
  rle->str = s;
  try {
    rle->FSize = s->ReadInt();
  } catch (const TStreamError&) {
    return nullptr;
  }
  return rle;
}

// --- the word-file expander -------------------------------------------------------------------

// The header's total is tested only before each item (kept: docs/faithful.md). Past the end of the
// source every word reads as 0: with a non-zero flag that is a zero word, written up to the total;
// with a flag of 0 it is an empty run that writes nothing, so there the expansion ends at the first
// item that begins at the end of the source (otherwise it would never end).
int32_t ExpandRLEWFile(const StreamSource& source, const StreamSource& dest, uint16_t flag) {
  StreamPtr in = OpenReadStream(source);
  if (!in) return kExpandNoSource;
  StreamPtr out = OpenWriteStream(dest);
  if (!out) {
    in->Close();
    return kExpandNoDest;
  }

  int32_t result = kExpandOk;
  try {
    const int32_t total = in->ReadInt();
    int64_t written = 0;  // a run may carry it past INT32_MAX
    while (written < total) {
      if (flag == 0 && in->Eof()) break;
      const uint16_t w = in->ReadShort();
      if (w == flag) {
        const uint16_t n = in->ReadShort();
        const uint16_t v = in->ReadShort();
        for (uint32_t k = 0; k < n; ++k) out->WriteShort(v);
        written += int64_t{2} * n;
      } else {
        out->WriteShort(w);
        written += 2;
      }
    }
  } catch (const TStreamError&) {
    result = kExpandStreamError;
  }
  in->Close();
  if (out->Close() != 0) result = kExpandStreamError;
  return result;
}

}  // namespace fenx
