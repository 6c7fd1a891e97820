// The run-length byte stream: its decoder, its encoder with the literal-block buffer, and the header
// rewrite on Flush.
#include "rle/rle_stream.h"

#include <algorithm>
#include <climits>

namespace fenx {

// --- the primitive operations -----------------------------------------------------------------

// A reader ends after FSize bytes, or at a record boundary where the underlying stream is at its end
// (FCounter is 0 exactly between records). A writer, and an object that is not open, has nothing to
// read and is always at its end.
int32_t TRLEStream::Eof() {
  if (FMode != TRLEMode::Reading) return 1;
  if (FPos >= FSize) return 1;
  return FCounter == 0 && (!str || str->Eof()) ? 1 : 0;
}

int32_t TRLEStream::Pos() { return FPos; }
int32_t TRLEStream::Size() { return FSize; }
int32_t TRLEStream::Seek(int32_t) { return -1; }

// FPos only grows while it is below FSize, so it cannot overflow.
int32_t TRLEStream::Read(uint8_t* buf, int32_t count) {
  if (FMode != TRLEMode::Reading) return 0;
  int32_t i = 0;
  while (i < count && !Eof()) {
    buf[i] = ReadOneByte();
    ++FPos;
    ++i;
  }
  return i;
}

// Stops at the first byte that WriteOneByte refuses, so a reader takes nothing.
int32_t TRLEStream::Write(const uint8_t* buf, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (WriteOneByte(buf[i]) != 0) return i;
  }
  return std::max(count, 0);
}

// Writes the pending record, then the header with the current bytecount. Writing may go on: the next
// byte starts a new literal block. Returns -1 when the header cannot be rewritten because the
// underlying stream cannot seek back and forth.
int32_t TRLEStream::Flush() {
  if (FMode != TRLEMode::Writing || bytecount == 0) return 0;
  if (FState == 1) {
    str->WriteByte(static_cast<uint8_t>(FCounter - 3));
    str->WriteByte(FValue);
  } else if (FState == 2) {
    for (int k = 0; k < FCounter; ++k) buffer[bufpos++] = FValue;
    const int n = std::min<int>(bufpos, 129);
    buffer[0] = static_cast<uint8_t>(n + 126);
    EmitRecord(buffer.data(), n);
    if (bufpos == 130) {  // 129 literals: the last one goes out as a single-literal record
      str->WriteByte(128);
      str->WriteByte(buffer[129]);
    }
    bufpos = 1;
  }
  FState = 0;
  FCounter = 0;

  const int32_t end = str->Pos();
  if (str->Seek(0) != 0) return -1;
  str->WriteInt(bytecount);
  if (str->Seek(end) != end) return -1;
  return 0;
}

// Always closes the underlying stream, also when flushing fails; the failure is the result (-1).
int32_t TRLEStream::Close() {
  int32_t result = 0;
  try {
    if (Flush() != 0) result = -1;
  } catch (const TStreamError&) {
    result = -1;
  }
  if (str && str->Close() != 0) result = -1;
  FSize = 0;
  FPos = -1;
  FMode = TRLEMode::None;
  return result;
}

// --- decoding ---------------------------------------------------------------------------------

uint8_t TRLEStream::UnderlyingByte() { return str ? str->ReadByte() : 0; }

uint8_t TRLEStream::ReadOneByte() {
  if (FMode != TRLEMode::Reading) return 0;
  if (FState == 1) {
    if (--FCounter == 0) FState = 0;
    return FValue;
  }
  if (FState == 2) {
    const uint8_t b = UnderlyingByte();
    if (--FCounter == 0) FState = 0;
    return b;
  }
  FValue = UnderlyingByte();  // the control byte
  if (FValue == 128) return UnderlyingByte();
  if (FValue > 128) {
    FState = 2;
    FCounter = static_cast<uint8_t>(FValue - 128);
    return UnderlyingByte();
  }
  FState = 1;
  FCounter = static_cast<uint8_t>(FValue + 2);
  FValue = UnderlyingByte();
  return FValue;
}

// --- encoding ---------------------------------------------------------------------------------
// The encoder keeps the literal block in buffer and, outside it, one pending value: FValue with
// FCounter copies (1 or 2 in state 2) not yet known to be literals or the start of a run. In state 1
// FCounter is the length of the current run (3 to 129). After each byte, bufpos is at most 128, so
// appending two pending copies never passes element 129.

// A record that the underlying stream does not take whole would be lost: that is a write error.
void TRLEStream::EmitRecord(const uint8_t* bytes, int32_t count) {
  if (str->Write(bytes, count) != count) throw TStreamError(kStreamWriteError);
}

int32_t TRLEStream::WriteOneByte(uint8_t value) {
  if (FMode != TRLEMode::Writing || bytecount == INT32_MAX) return -1;
  ++bytecount;
  CheckSum = static_cast<uint16_t>(CheckSum + value);

  if (FState == 1) {
    if (value == FValue) {
      if (++FCounter == 130) {
        const uint8_t run[2] = {127, FValue};
        EmitRecord(run, 2);
        FState = 0;  // the next byte starts a new literal block, even if it equals FValue
      }
      return 0;
    }
    const uint8_t run[2] = {static_cast<uint8_t>(FCounter - 3), FValue};
    EmitRecord(run, 2);
    FState = 0;  // and the new byte starts a literal block below
  } else if (FState == 2) {
    if (value == FValue) {
      if (++FCounter == 3) {  // three copies: a run; the literals gathered before it go out first
        FState = 1;
        if (bufpos >= 2) {
          buffer[0] = static_cast<uint8_t>(bufpos + 126);
          EmitRecord(buffer.data(), bufpos);
          bufpos = 1;
        }
      }
      return 0;
    }
    for (int k = 0; k < FCounter; ++k) buffer[bufpos++] = FValue;
    FValue = value;
    FCounter = 1;
    if (bufpos >= 129) {  // a full block of 128 literals goes out; a 129th starts the next block
      buffer[0] = 255;
      EmitRecord(buffer.data(), 129);
      if (bufpos == 130) {
        buffer[1] = buffer[129];
        bufpos = 2;
      } else {
        bufpos = 1;
      }
    }
    return 0;
  }

  FState = 2;
  FValue = value;
  FCounter = 1;
  bufpos = 1;
  return 0;
}

// --- openers ----------------------------------------------------------------------------------

std::shared_ptr<TRLEStream> ReadRLEStream(const StreamSource& url) {
  StreamPtr s = OpenReadStream(url);
  if (!s) return nullptr;
  auto rle = std::make_shared<TRLEStream>();
  rle->str = s;
  try {
    rle->FSize = s->ReadInt();
  } catch (const TStreamError&) {  // e.g. an open stream positioned beyond its end
    return nullptr;
  }
  rle->FStartPos = s->Pos();
  rle->FMode = TRLEMode::Reading;
  return rle;
}

// The header is rewritten at position 0, so an open stream positioned elsewhere is refused: its
// owner's bytes at 0 would be overwritten.
std::shared_ptr<TRLEStream> WriteRLEStream(const StreamSource& url) {
  StreamPtr s = OpenWriteStream(url);
  if (!s) return nullptr;
  if (s->Pos() != 0) {
    s->Close();
    return nullptr;
  }
  auto rle = std::make_shared<TRLEStream>();
  rle->str = s;
  try {
    s->WriteInt(0);
  } catch (const TStreamError&) {
    s->Close();
    return nullptr;
  }
  rle->FMode = TRLEMode::Writing;
  return rle;
}

}  // namespace fenx
