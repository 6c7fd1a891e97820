// Fuzz target: reading the flag-escaped word form through TRLEWStream (a zero flag makes runs of
// 65536 words), checked against the plain decoder (flag_stream_check.h).
#include "flag_stream_check.h"
#include "reference_decoders.h"
#include "rle/flag_rle_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fenx::fuzz::CheckFlagStream<uint16_t>(
      data, size, [](fenx::StreamPtr s, uint16_t flag) { return fenx::ReadRLEWStream(s, flag); },
      [](const std::vector<uint8_t>& e, uint16_t flag, size_t max) { return fenx::fuzz::ReferenceRlew(e, flag, max); });
}
