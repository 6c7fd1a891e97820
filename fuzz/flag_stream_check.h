// The check shared by the two flag-escaped stream targets: read the stream in chunks chosen by the
// input, compare with the plain decoder, then try the refused write and seek and the close.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "platform/stream.h"

namespace fenx::fuzz {

// A header may promise up to 2 GiB over a few bytes (the stream then decodes zeros up to it); the
// check reads at most this many of them.
inline constexpr size_t kMaxFlagStreamBytes = size_t{4} << 10;

// Input: the flag (a byte or a word), a byte that chooses how the decoded bytes are taken (0: one
// ReadByte at a time; otherwise Read in chunks), then the encoded data.
template <class Flag, class Open, class Reference>
int CheckFlagStream(const uint8_t* data, size_t size, Open open, Reference reference) {
  FuzzInput input(data, size);
  const Flag flag = sizeof(Flag) == 1 ? static_cast<Flag>(input.Byte()) : static_cast<Flag>(input.Word());
  const uint8_t mode = input.Byte();
  const std::vector<uint8_t> encoded = input.Rest();
  const int32_t chunk = mode == 0 ? 1 : mode < 200 ? mode : 65536;

  auto stream = open(MemoryStream(encoded), flag);
  if (!stream) Fail("the opener refused a memory stream");
  std::vector<uint8_t> decoded;
  std::vector<uint8_t> buf(static_cast<size_t>(chunk));
  while (decoded.size() < kMaxFlagStreamBytes) {
    const int32_t ask = static_cast<int32_t>(std::min<size_t>(chunk, kMaxFlagStreamBytes - decoded.size()));
    const int32_t got = mode == 0 ? (stream->Eof() ? 0 : (buf[0] = stream->ReadByte(), 1)) : stream->Read(buf.data(), ask);
    if (got < 0 || got > ask) Fail("Read delivered more than asked");
    if (got == 0) break;
    decoded.insert(decoded.end(), buf.begin(), buf.begin() + got);
    if (static_cast<size_t>(stream->Pos()) != decoded.size()) Fail("Pos differs from the bytes delivered");
  }
  const size_t promised = static_cast<size_t>(std::max(stream->Size(), 0));
  if (decoded.size() != std::min(promised, kMaxFlagStreamBytes)) Fail("not exactly the header's size");
  if (decoded.size() < kMaxFlagStreamBytes && (!stream->Eof() || stream->ReadByte() != 0))
    Fail("reading past the end gave a byte");
  if (decoded != reference(encoded, flag, kMaxFlagStreamBytes)) Fail("decoded bytes differ");
  const uint8_t one = 1;
  if (stream->Write(&one, 1) != 0 || stream->Seek(0) != -1) Fail("a reader took a write or a seek");
  if (stream->Close() != 0 || stream->Pos() != -1 || !stream->Eof()) Fail("closed stream not at rest");
  return 0;
}

}  // namespace fenx::fuzz
