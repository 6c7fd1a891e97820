// The typed operations of TStream, the memory stream, and the opener's wrapper for open streams.
#include "platform/stream.h"

#include <algorithm>
#include <cstring>

namespace fenx {

// Turns typed values into little-endian bytes and back on top of a stream's Read and Write, and
// adds a stream in memory and a wrapper for streams owned elsewhere. Typed reads go through
// ReadFully, which calls Read once, pads a short result with zeros, and throws only when nothing
// came and the stream is not at its end. A derived Read must therefore deliver all it can in one
// call, or zeros take the place of data still to come. Typed writes go through WriteFully, which
// throws when Write takes nothing.
void TStream::ReadFully(uint8_t* buf, int32_t count) {
  if (count <= 0) return;
  int32_t got = Read(buf, count);
  if (got < 0) got = 0;
  if (got == 0 && !Eof()) throw TStreamError(kStreamReadError);
  // Data that ends early reads as zeros, as the game's reader did (kept: docs/faithful.md).
  if (got < count) std::memset(buf + got, 0, static_cast<size_t>(count - got));
}

uint8_t TStream::ReadByte() {
  uint8_t b;
  ReadFully(&b, 1);
  return b;
}

uint16_t TStream::ReadShort() {
  uint8_t b[2];
  ReadFully(b, 2);
  // The low byte comes first: the bytes 0x34, 0x12 give 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

int32_t TStream::ReadInt() {
  uint8_t b[4];
  ReadFully(b, 4);
  // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would
  // reach the sign bit of an int.
  return static_cast<int32_t>(uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) |
                              (uint32_t{b[3]} << 24));
}

int64_t TStream::ReadLong() {
  uint8_t b[8];
  ReadFully(b, 8);
  uint64_t v = 0;
  // Runs from the last byte down, so b[7] ends up in the top eight bits and b[0] in the lowest.
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
  return static_cast<int64_t>(v);
}

std::vector<uint8_t> TStream::ReadBytes(int32_t count) {
  // A negative count gives an empty vector, and ReadFully then returns before it touches the data.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max(count, 0)));
  ReadFully(bytes.data(), count);
  return bytes;
}

std::string TStream::ReadString(int32_t length) {
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  ReadFully(reinterpret_cast<uint8_t*>(text.data()), length);
  return text;
}

void TStream::WriteFully(const uint8_t* buf, int32_t count) {
  if (count <= 0) return;
  if (Write(buf, count) <= 0) throw TStreamError(kStreamWriteError);
}

void TStream::WriteByte(uint8_t value) { WriteFully(&value, 1); }

void TStream::WriteShort(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  WriteFully(b, 2);
}

void TStream::WriteInt(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                        static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
  WriteFully(b, 4);
}

void TStream::WriteLong(int64_t value) {
  auto u = static_cast<uint64_t>(value);
  uint8_t b[8];
  for (uint8_t& byte : b) {
    byte = static_cast<uint8_t>(u);
    u >>= 8;
  }
  WriteFully(b, 8);
}

void TStream::WriteBytes(const uint8_t* buf, int32_t count) { WriteFully(buf, count); }
void TStream::WriteBytes(const std::vector<uint8_t>& bytes) {
  WriteFully(bytes.data(), static_cast<int32_t>(bytes.size()));
}
void TStream::WriteString(const std::string& text) {
  WriteFully(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
}

// --- memory stream ---------------------------------------------------------------------------
// A position past the end is allowed (Seek beyond the end); it is not "at the end", so a typed
// read there gets nothing and raises the read error, as on a file.

int32_t TMemoryStream::Eof() { return pos_ == static_cast<int64_t>(data_.size()) ? 1 : 0; }
int32_t TMemoryStream::Pos() { return static_cast<int32_t>(pos_); }
int32_t TMemoryStream::Size() { return static_cast<int32_t>(data_.size()); }
int32_t TMemoryStream::Seek(int32_t pos) {
  if (pos < 0) return -1;
  pos_ = pos;
  return pos;
}
int32_t TMemoryStream::Flush() { return 0; }
int32_t TMemoryStream::Close() { return 0; }

int32_t TMemoryStream::Read(uint8_t* buf, int32_t count) {
  const auto size = static_cast<int64_t>(data_.size());
  // Stopping here for a position past the end also keeps size - pos_ positive below.
  if (count <= 0 || pos_ >= size) return 0;
  // With 10 bytes, position 8 and a count of 4, this gives 2.
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, size - pos_));
  std::memcpy(buf, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int32_t TMemoryStream::Write(const uint8_t* buf, int32_t count) {
  if (count <= 0) return 0;
  // Added in 64 bits, so the sum cannot overflow before it is checked against the limit.
  const int64_t end = pos_ + count;
  if (end > INT32_MAX) return 0;
  // Growing fills any gap with zeros: with 4 bytes, position 6 and a count of 2, the size becomes
  // 8 and bytes 4 and 5 are 0. A write that ends inside the data leaves the rest as it was.
  if (end > static_cast<int64_t>(data_.size())) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + pos_, buf, static_cast<size_t>(count));
  pos_ = end;
  return count;
}

StreamPtr MemoryStream(std::vector<uint8_t> bytes) { return std::make_shared<TMemoryStream>(std::move(bytes)); }

// --- the opener -----------------------------------------------------------------------------

namespace {

// Wraps a stream that its owner keeps: every operation passes through, but Close only detaches.
class TWrappedStream : public TStream {
 public:
  explicit TWrappedStream(StreamPtr inner) : inner_(std::move(inner)) {}

  int32_t Eof() override { return inner_ ? inner_->Eof() : 1; }
  int32_t Pos() override { return inner_ ? inner_->Pos() : 0; }
  int32_t Size() override { return inner_ ? inner_->Size() : 0; }
  int32_t Seek(int32_t pos) override { return inner_ ? inner_->Seek(pos) : -1; }
  int32_t Flush() override { return inner_ ? inner_->Flush() : 0; }
  // Gives up only this wrapper's reference. From then on Eof is 1 and Read returns 0, so typed
  // reads yield zeros, while typed writes throw because Write takes nothing.
  int32_t Close() override {
    inner_.reset();
    return 0;
  }
  int32_t Read(uint8_t* buf, int32_t count) override { return inner_ ? inner_->Read(buf, count) : 0; }
  int32_t Write(const uint8_t* buf, int32_t count) override {
    return inner_ ? inner_->Write(buf, count) : 0;
  }

 private:
  StreamPtr inner_;
};

}  // namespace

StreamPtr OpenFileStream(const std::string& path, StreamMode mode);  // file_stream.cpp

StreamPtr OpenStream(const StreamSource& source, StreamMode mode) {
  // A given stream goes before the path, and the mode plays no part for it. A null stream leaves
  // the path empty too, so it ends in the null return below.
  if (source.stream) return std::make_shared<TWrappedStream>(source.stream);
  if (source.path.empty()) return nullptr;
  return OpenFileStream(source.path, mode);
}

}  // namespace fenx
