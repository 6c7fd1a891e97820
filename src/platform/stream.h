// Byte streams: the base class TStream with its typed little-endian reads and writes, the file and
// memory streams, and the opener that takes a path or an already open stream.
//
// Usage:
//   std::shared_ptr<TStream> s = OpenReadStream("LEVEL.FT1");   // null when it cannot be opened
//   uint16_t w = s->ReadShort();
//
// Reading past the end: a read at the end of the data, or one that runs into it, delivers what is
// there and 0 for every missing byte, without an error. A position exactly at the end is "at the
// end". A typed read that gets no byte at all while the stream is not at its end (for example after
// a Seek beyond the end) throws TStreamError("Error reading from stream"); a typed write that the
// stream takes no byte of throws TStreamError("Error writing to stream"). The library's decoders
// catch these and return null; they never escape to a caller of a decoder.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fenx {

class TStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kStreamReadError = "Error reading from stream";
inline constexpr const char* kStreamWriteError = "Error writing to stream";

// The stream base class. Derived classes replace the eight primitive operations, in this order;
// the typed operations are built on Read and Write and are not virtual.
class TStream {
 public:
  virtual ~TStream() = default;

  virtual int32_t Eof() = 0;   // 1 at (or past) the end of the data, else 0
  virtual int32_t Pos() = 0;
  virtual int32_t Size() = 0;
  virtual int32_t Seek(int32_t pos) = 0;  // the new position, or -1 when the stream cannot seek
  virtual int32_t Flush() = 0;
  virtual int32_t Close() = 0;
  virtual int32_t Read(uint8_t* buf, int32_t count) = 0;         // bytes delivered
  virtual int32_t Write(const uint8_t* buf, int32_t count) = 0;  // bytes taken

  uint8_t ReadByte();
  uint16_t ReadShort();
  int32_t ReadInt();
  int64_t ReadLong();
  std::vector<uint8_t> ReadBytes(int32_t count);
  std::string ReadString(int32_t length);  // one character per byte, codes 0 to 255 kept
  // Fills buf with count bytes under the end-of-data rule above; the building block of the reads.
  void ReadFully(uint8_t* buf, int32_t count);

  void WriteByte(uint8_t value);
  void WriteShort(uint16_t value);
  void WriteInt(int32_t value);
  void WriteLong(int64_t value);
  void WriteBytes(const uint8_t* buf, int32_t count);
  void WriteBytes(const std::vector<uint8_t>& bytes);
  void WriteString(const std::string& text);
  void WriteFully(const uint8_t* buf, int32_t count);
};

using StreamPtr = std::shared_ptr<TStream>;

// Bytes in memory, readable and writable, growing on write. Sizes stay below 2 GiB.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  int32_t Eof() override;
  int32_t Pos() override;
  int32_t Size() override;
  int32_t Seek(int32_t pos) override;
  int32_t Flush() override;
  int32_t Close() override;
  int32_t Read(uint8_t* buf, int32_t count) override;
  int32_t Write(const uint8_t* buf, int32_t count) override;

  const std::vector<uint8_t>& Bytes() const { return data_; }
  std::vector<uint8_t> TakeBytes() { return std::move(data_); }

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

enum class StreamMode { Read, Write };

// What an opener accepts: a path, or a stream that is already open. A stream given this way is
// wrapped, so that Close of the wrapper detaches it and leaves it open for its owner.
struct StreamSource {
  StreamSource(const char* p) : path(p ? p : "") {}
  StreamSource(std::string p) : path(std::move(p)) {}
  StreamSource(StreamPtr s) : stream(std::move(s)) {}
  template <class T>
  StreamSource(std::shared_ptr<T> s) : stream(std::static_pointer_cast<TStream>(std::move(s))) {}

  std::string path;
  StreamPtr stream;
};

// Opens a source for reading or writing (writing creates the file, or empties it). Null when the
// file cannot be opened, or when a null stream is given.
StreamPtr OpenStream(const StreamSource& source, StreamMode mode);
inline StreamPtr OpenReadStream(const StreamSource& source) { return OpenStream(source, StreamMode::Read); }
inline StreamPtr OpenWriteStream(const StreamSource& source) { return OpenStream(source, StreamMode::Write); }

// Convenience for tests and tools: a read stream over a copy of the bytes.
StreamPtr MemoryStream(std::vector<uint8_t> bytes);

}  // namespace fenx
