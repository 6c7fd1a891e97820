// Fuzz target: the TRLEStream writer as a round trip. Input: a byte n, then n little-endian 16-bit
// cut points, then the data. The data is written in pieces ending at the cut points (taken modulo
// the data's size, in order), each piece by WriteBytes or byte by byte, with a Flush after each,
// and then the stream is closed. Decoding the result must give back exactly the data, with the
// header counting all of it; anything else aborts.
#include <algorithm>
#include <vector>

#include "fuzz_input.h"
#include "reference_decoders.h"
#include "rle/rle_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::fuzz::FuzzInput input(data, size);
  const uint8_t cut_count = input.Byte();
  std::vector<uint16_t> cuts;
  for (int i = 0; i < cut_count % 16; ++i) cuts.push_back(input.Word());
  const std::vector<uint8_t> bytes = input.Rest();

  std::vector<size_t> ends;
  for (uint16_t cut : cuts) ends.push_back(bytes.empty() ? 0 : cut % (bytes.size() + 1));
  std::sort(ends.begin(), ends.end());
  ends.push_back(bytes.size());

  auto encoded = std::make_shared<fenx::TMemoryStream>();
  std::shared_ptr<fenx::TRLEStream> writer = fenx::WriteRLEStream(encoded);
  if (!writer) fenx::fuzz::Fail("WriteRLEStream refused a memory stream");
  uint16_t sum = 0;
  size_t done = 0;
  for (size_t i = 0; i < ends.size(); ++i) {
    const size_t end = ends[i];
    if ((cut_count & 0x80) && i % 2 == 1) {
      for (; done < end; ++done) writer->WriteByte(bytes[done]);
    } else if (end > done) {
      writer->WriteBytes(bytes.data() + done, static_cast<int32_t>(end - done));
      done = end;
    }
    if (i + 1 < ends.size() && writer->Flush() != 0) fenx::fuzz::Fail("Flush failed on a memory stream");
  }
  for (uint8_t b : bytes) sum = static_cast<uint16_t>(sum + b);
  if (writer->bytecount != static_cast<int32_t>(bytes.size())) fenx::fuzz::Fail("bytecount differs");
  if (writer->CheckSum != sum) fenx::fuzz::Fail("CheckSum differs");
  if (writer->Close() != 0) fenx::fuzz::Fail("Close failed on a memory stream");

  const std::vector<uint8_t>& out = encoded->Bytes();
  // Each record is at most one byte longer than what it decodes to, plus a byte per Flush.
  if (out.size() > 4 + 2 * bytes.size() + 2 * ends.size()) fenx::fuzz::Fail("encoding is too long");
  std::shared_ptr<fenx::TRLEStream> reader = fenx::ReadRLEStream(fenx::MemoryStream(out));
  if (reader->Size() != static_cast<int32_t>(bytes.size())) fenx::fuzz::Fail("header differs from the size");
  std::vector<uint8_t> back(bytes.size() + 1);
  const int32_t got = reader->Read(back.data(), static_cast<int32_t>(back.size()));
  back.resize(static_cast<size_t>(std::max(got, 0)));
  if (back != bytes) fenx::fuzz::Fail("round trip differs");
  if (fenx::fuzz::ReferenceRle(out, bytes.size() + 1) != bytes) fenx::fuzz::Fail("plain decoder differs");
  return 0;
}
