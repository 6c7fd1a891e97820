// Fuzz target: reading the flag-escaped word form through TRLEWStream. Input: the flag word, a byte
// that chooses how the decoded bytes are taken, then the encoded data. A header may promise up to
// 2 GiB over a few bytes (the stream then decodes zeros up to it, a zero flag making runs of 65536
// words); the harness reads at most kMaxDecoded of them. Checked against the plain decoder, with Pos, the end and the refused writes.
#include <algorithm>
#include <vector>

#include "fuzz_input.h"
#include "reference_decoders.h"
#include "rle/flag_rle_streams.h"

namespace {

constexpr size_t kMaxDecoded = size_t{4} << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::fuzz::FuzzInput input(data, size);
  const uint16_t flag = input.Word();
  const uint8_t mode = input.Byte();
  const std::vector<uint8_t> encoded = input.Rest();
  const int32_t chunk = mode == 0 ? 1 : mode < 200 ? mode : 65536;

  std::shared_ptr<fenx::TRLEWStream> stream = fenx::ReadRLEWStream(fenx::MemoryStream(encoded), flag);
  if (!stream) fenx::fuzz::Fail("ReadRLEWStream refused a memory stream");
  std::vector<uint8_t> decoded;
  std::vector<uint8_t> buf(static_cast<size_t>(chunk));
  while (decoded.size() < kMaxDecoded) {
    const int32_t ask = static_cast<int32_t>(std::min<size_t>(chunk, kMaxDecoded - decoded.size()));
    const int32_t got = mode == 0 ? (stream->Eof() ? 0 : (buf[0] = stream->ReadByte(), 1)) : stream->Read(buf.data(), ask);
    if (got < 0 || got > ask) fenx::fuzz::Fail("Read delivered more than asked");
    if (got == 0) break;
    decoded.insert(decoded.end(), buf.begin(), buf.begin() + got);
    if (static_cast<size_t>(stream->Pos()) != decoded.size()) fenx::fuzz::Fail("Pos differs from the bytes delivered");
  }
  const size_t promised = static_cast<size_t>(std::max(stream->Size(), 0));
  if (decoded.size() != std::min(promised, kMaxDecoded)) fenx::fuzz::Fail("not exactly the header's size");
  if (decoded.size() < kMaxDecoded && (!stream->Eof() || stream->ReadByte() != 0))
    fenx::fuzz::Fail("reading past the end gave a byte");
  if (decoded != fenx::fuzz::ReferenceRlew(encoded, flag, kMaxDecoded)) fenx::fuzz::Fail("decoded bytes differ");
  const uint8_t one = 1;
  if (stream->Write(&one, 1) != 0 || stream->Seek(0) != -1) fenx::fuzz::Fail("a reader took a write or a seek");
  if (stream->Close() != 0 || stream->Pos() != -1 || !stream->Eof()) fenx::fuzz::Fail("closed stream not at rest");
  return 0;
}
