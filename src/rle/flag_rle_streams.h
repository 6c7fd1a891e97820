// The flag-escaped run-length format: TRLEBStream (byte form) and TRLEWStream (word form), both
// read-only streams, and ExpandRLEWFile, which expands the word form from one stream into another.
//
// Usage:
//   auto in = ReadRLEBStream("DATA.RLB", 0xFF);      // null when the file cannot be opened
//   auto words = ReadRLEWStream(openStream, 0xFEFE);   // decoded words come out low byte first
//   int32_t rc = ExpandRLEWFile("MAP.RLW", "MAP.BIN", 0xFEFE);  // kExpandOk on success
//
// The format (little-endian). The flag is not stored: the caller supplies it.
//   offset 0, 4 bytes   number of decoded bytes (32-bit signed; bytes, also for the word form)
//   offset 4, to end    items, no end marker:
//     byte form:  b != flag     -> b
//                 flag, n, v    -> v repeated n times (n = 0: 256 times)
//     word form:  w != flag     -> w                      (16-bit words)
//                 flag, n, v    -> v repeated n times (n = 0: 65536 times for TRLEWStream,
//                                                          no words at all for ExpandRLEWFile)
//   A flag value in the data is written as the item flag, 1, flag.
//
// Short or bad data: the streams end after exactly the header's size (an odd size in the word form
// leaves out the last word's high byte); missing underlying bytes read as 0, so a short stream decodes
// on as if it went on with zeros (a zero flag reads as a run of zeros) until that size, which is at
// most INT32_MAX and so always finite. Reading past the end gives 0. Write takes nothing, so the
// typed writes raise TStreamError("Error writing to stream"). Seek returns -1.
//
// ExpandRLEWFile writes no header, only the decoded words. It tests the header's total only before
// each item, so a run may carry the output past it, and an odd total gives total + 1 bytes. A short
// source: with a non-zero flag the missing words read as 0 and are written, up to the total; with a
// flag of 0 a missing word is an empty run, so the expansion ends at the first item that begins at
// the end of the source. Its result: kExpandOk, or one of the failures below (nothing is written when
// a stream cannot be opened; after a read or write error dest holds what was written before it).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/stream.h"

namespace fenx {

class TRLEBStream : public TStream {
 public:
  TRLEBStream() = default;
  ~TRLEBStream() override = default;  // releases str, calls no Close

  int32_t Eof() override;
  int32_t Pos() override;
  int32_t Size() override;
  int32_t Seek(int32_t pos) override;
  int32_t Flush() override;
  int32_t Close() override;
  int32_t Read(uint8_t* buf, int32_t count) override;
  int32_t Write(const uint8_t* buf, int32_t count) override;

  // Decodes the next byte and adds 1 to FPos.
  virtual uint8_t ReadOneByte();

  int32_t FSize = 0;      // decoded size from the header; 0 after Close
  int32_t FPos = 0;       // decoded bytes delivered; -1 after Close
  uint8_t FState = 0;     // 0 reading items, 1 repeating FValue
  uint8_t FValue = 0;     // the byte delivered last
  uint8_t FCounter = 0;   // state 1: repeats still to deliver
  StreamPtr str;          // the underlying stream
  uint8_t FlagValue = 0;  // the flag byte
};

class TRLEWStream : public TStream {
 public:
  TRLEWStream() = default;
  ~TRLEWStream() override = default;  // releases str, calls no Close

  int32_t Eof() override;
  int32_t Pos() override;
  int32_t Size() override;
  int32_t Seek(int32_t pos) override;
  int32_t Flush() override;
  int32_t Close() override;
  int32_t Read(uint8_t* buf, int32_t count) override;
  int32_t Write(const uint8_t* buf, int32_t count) override;

  // Delivers the next byte (a new word is decoded at even positions) and adds 1 to FPos.
  virtual uint8_t ReadOneByte();

  int32_t FSize = 0;       // decoded size in bytes from the header; 0 after Close
  int32_t FPos = 0;        // decoded bytes delivered, its lowest bit picks the word's half; -1 after Close
  uint8_t FState = 0;      // 0 reading items, 1 repeating FValue
  uint16_t FValue = 0;     // the current word
  uint16_t FCounter = 0;   // state 1: repeats still to deliver
  StreamPtr str;           // the underlying stream
  uint16_t FlagValue = 0;  // the flag word
};

// Open url for reading and read the header; null when url cannot be opened.
std::shared_ptr<TRLEBStream> ReadRLEBStream(const StreamSource& url, uint8_t flag);
std::shared_ptr<TRLEWStream> ReadRLEWStream(const StreamSource& url, uint16_t flag);

// Results of ExpandRLEWFile.
inline constexpr int32_t kExpandOk = 0;
inline constexpr int32_t kExpandNoSource = -1;     // source cannot be opened; nothing happens
inline constexpr int32_t kExpandNoDest = -2;       // dest cannot be opened; nothing is written
inline constexpr int32_t kExpandStreamError = -3;  // a read or write failed, or closing dest failed

// Expands the word form from source into dest (a file is created or emptied).
int32_t ExpandRLEWFile(const StreamSource& source, const StreamSource& dest, uint16_t flag);

}  // namespace fenx
