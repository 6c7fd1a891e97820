// TRLEStream: a stream that reads or writes the run-length byte format on top of another stream,
// with the openers ReadRLEStream and WriteRLEStream.
//
// Usage:
//   auto in = ReadRLEStream("SCREEN.RLE");        // null when the file cannot be opened
//   uint8_t b = in->ReadByte();                    // every typed read works on the decoded bytes
//
//   auto out = WriteRLEStream(memoryStream);       // a path, or an open stream starting at position 0
//   out->WriteBytes(data);
//   out->Close();                                  // writes the pending record and the header
//
// The format (little-endian):
//   offset 0, 4 bytes   number of decoded bytes (32-bit signed)
//   offset 4, to end    records, no end marker, no checksum:
//     c = 0..127     c, v            the byte v repeated c + 3 times (3 to 130)
//     c = 128        128, v          the single byte v
//     c = 129..255   c, c-127 bytes  those 2 to 128 bytes, unchanged
//
// The writer's record policy: three or more equal bytes become runs of at most 130; one or two equal
// bytes stay literals; a literal block holds at most 128 bytes; the literals gathered before a run go
// out when the run's third byte arrives; one or two bytes left after a run of 130 join the next
// literals. Each record reaches the underlying stream in one Write.
//
// Short or bad data, reading: bytes missing at the end of the underlying stream read as 0. A header
// shorter than 4 bytes gives a size of the bytes present and zeros. A record cut short by the end is
// completed with zeros; after it (at the first record boundary at the underlying end) the stream is
// at its end, even when the header claims more, so a huge header over a few bytes ends at once. A
// header smaller than the data ends reading after that many bytes, also inside a record.
//
// One object either reads or writes. Read on a writer (or a closed stream) delivers nothing and Eof
// is true, so typed reads give 0; Write on a reader (or a closed stream) takes nothing, so typed
// writes raise TStreamError("Error writing to stream"). Seek always returns -1 (sequential only).
//
// Writing errors: a record that the underlying stream does not take whole raises the write error
// rather than being lost silently; Flush returns -1 when the header cannot be rewritten (the
// underlying stream cannot seek); Close returns -1 when flushing or closing the underlying stream
// failed, and closes the underlying stream in any case. The header counts at most INT32_MAX bytes: a
// writer refuses bytes beyond that (Write returns the number taken).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/stream.h"

namespace fenx {

// What an object of the run-length classes was opened for. None: made by the constructor only, or
// closed; such an object neither reads nor writes.
enum class TRLEMode : uint8_t { None, Reading, Writing };

class TRLEStream : public TStream {
 public:
  TRLEStream() = default;
  ~TRLEStream() override = default;  // neither flushes nor closes: only Flush and Close write

  int32_t Eof() override;
  int32_t Pos() override;
  int32_t Size() override;
  int32_t Seek(int32_t pos) override;
  int32_t Flush() override;
  int32_t Close() override;
  int32_t Read(uint8_t* buf, int32_t count) override;
  int32_t Write(const uint8_t* buf, int32_t count) override;

  // Decodes the next byte (reader only; 0 on any other object). Leaves FPos alone.
  virtual uint8_t ReadOneByte();
  // Encodes one byte (writer only). 0 when taken; -1 when refused (not a writer, or bytecount is
  // already INT32_MAX).
  virtual int32_t WriteOneByte(uint8_t value);

  int32_t FSize = 0;      // reader: decoded size from the header; writer: 0
  int32_t FPos = 0;       // reader: decoded bytes delivered by Read; writer: 0; -1 after Close
  uint8_t FState = 0;     // 0 between records, 1 inside a run, 2 inside a literal block
  uint8_t FValue = 0;     // reader: the run's byte; writer: the pending byte
  uint8_t FCounter = 0;   // reader: bytes of the record still to deliver; writer: see the .cpp
  StreamPtr str;          // the underlying stream
  std::array<uint8_t, 130> buffer{};  // writer: [0] control byte, [1..129] literals
  uint8_t bufpos = 0;     // writer: next free element of buffer, 1 = no literal yet, at most 130
  int32_t bytecount = 0;  // writer: bytes given to WriteOneByte, the number stored in the header
  uint16_t CheckSum = 0;  // writer: sum of those bytes modulo 65536; not part of the format
  int32_t FStartPos = 0;  // reader: underlying position just after the header
  TRLEMode FMode = TRLEMode::None;

 private:
  void EmitRecord(const uint8_t* bytes, int32_t count);
  uint8_t UnderlyingByte();
};

// Opens url for reading and reads the header; null when url cannot be opened.
std::shared_ptr<TRLEStream> ReadRLEStream(const StreamSource& url);
// Opens url for writing (a file is created or emptied) and writes a header of 0; null when url
// cannot be opened.
std::shared_ptr<TRLEStream> WriteRLEStream(const StreamSource& url);

}  // namespace fenx
