// Fuzz target: reading the run-length byte format through TRLEStream. The first input byte chooses
// how the decoded bytes are taken (Read in chunks of some size, or the typed reads); the rest is the
// encoded data. Checked: the bytes equal the plain decoder's, Pos counts them, the end is final, and
// Seek is refused.
#include <algorithm>
#include <vector>

#include "fuzz_input.h"
#include "reference_decoders.h"
#include "rle/rle_stream.h"

namespace {

constexpr size_t kMaxDecoded = size_t{256} << 10;

// Every decoded byte, in chunks of `chunk` bytes (0: the typed reads in turn), up to limit.
std::vector<uint8_t> Drain(fenx::TRLEStream& stream, int32_t chunk, size_t limit) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> buf(static_cast<size_t>(std::max(chunk, 4)));
  while (out.size() < limit && !stream.Eof()) {
    if (chunk > 0) {
      const int32_t got = stream.Read(buf.data(), chunk);
      if (got < 0 || got > chunk) fenx::fuzz::Fail("Read delivered more than asked");
      if (got == 0) break;
      out.insert(out.end(), buf.begin(), buf.begin() + got);
    } else {
      // A typed read that runs into the end gives zeros for the missing bytes: keep only the bytes
      // that Pos says were delivered.
      const int32_t before = stream.Pos();
      const int32_t v = stream.ReadInt();
      const int32_t got = stream.Pos() - before;
      if (got < 0 || got > 4) fenx::fuzz::Fail("ReadInt moved Pos by more than 4");
      for (int k = 0; k < got; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
      if (got == 0) break;
    }
    if (static_cast<size_t>(stream.Pos()) != out.size()) fenx::fuzz::Fail("Pos differs from the bytes delivered");
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::fuzz::FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const std::vector<uint8_t> encoded = input.Rest();
  const int32_t chunk = mode == 0 ? 0 : mode < 200 ? mode : 65536;

  std::shared_ptr<fenx::TRLEStream> stream = fenx::ReadRLEStream(fenx::MemoryStream(encoded));
  if (!stream) fenx::fuzz::Fail("ReadRLEStream refused a memory stream");
  const std::vector<uint8_t> decoded = Drain(*stream, chunk, kMaxDecoded);
  if (decoded.size() < kMaxDecoded) {
    if (!stream->Eof()) fenx::fuzz::Fail("not at the end after the last byte");
    uint8_t b = 0xAA;
    if (stream->Read(&b, 1) != 0) fenx::fuzz::Fail("Read past the end delivered a byte");
    if (stream->ReadByte() != 0) fenx::fuzz::Fail("ReadByte past the end was not 0");
  }
  if (stream->Seek(0) != -1) fenx::fuzz::Fail("Seek was not refused");
  if (decoded != fenx::fuzz::ReferenceRle(encoded, kMaxDecoded)) fenx::fuzz::Fail("decoded bytes differ");
  if (stream->Close() != 0) fenx::fuzz::Fail("Close of a reader failed");
  if (stream->Pos() != -1 || stream->Size() != 0 || !stream->Eof()) fenx::fuzz::Fail("closed stream not at rest");
  return 0;
}
