// Fuzz target: reading the flag-escaped byte form through TRLEBStream, checked against the plain
// decoder (flag_stream_check.h).
#include "flag_stream_check.h"
#include "reference_decoders.h"
#include "rle/flag_rle_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fenx::fuzz::CheckFlagStream<uint8_t>(
      data, size, [](fenx::StreamPtr s, uint8_t flag) { return fenx::ReadRLEBStream(s, flag); },
      [](const std::vector<uint8_t>& e, uint8_t flag, size_t max) { return fenx::fuzz::ReferenceRleb(e, flag, max); });
}
