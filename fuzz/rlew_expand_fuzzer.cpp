// Fuzz target: ExpandRLEWFile. Input: the flag word, then the source (a 4-byte total and words). A
// total above kMaxTotal is brought below it by the harness (a real 2 GiB total over a few bytes is
// checked by the limit tests). Checked: the result and the output's length against the total.
#include <vector>

#include "fuzz_input.h"
#include "rle/flag_rle_streams.h"

namespace {

constexpr int32_t kMaxTotal = 1 << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::fuzz::FuzzInput input(data, size);
  const uint16_t flag = input.Word();
  std::vector<uint8_t> source = input.Rest();
  // The total as the expander reads it: missing header bytes are 0.
  uint32_t raw = 0;
  for (size_t i = 0; i < 4 && i < source.size(); ++i) raw |= uint32_t{source[i]} << (8 * i);
  auto total = static_cast<int32_t>(raw);
  if (total > kMaxTotal) {
    if (source.size() < 4) return 0;
    total %= kMaxTotal;
    for (size_t i = 0; i < 4; ++i) source[i] = static_cast<uint8_t>(static_cast<uint32_t>(total) >> (8 * i));
  }

  auto dest = std::make_shared<fenx::TMemoryStream>();
  const int32_t result = fenx::ExpandRLEWFile(fenx::MemoryStream(source), dest, flag);
  if (result != fenx::kExpandOk) fenx::fuzz::Fail("expansion between memory streams failed");
  const std::vector<uint8_t>& out = dest->Bytes();
  const int64_t written = static_cast<int64_t>(out.size());
  if (written % 2 != 0) fenx::fuzz::Fail("odd number of bytes written");
  if (total <= 0 && written != 0) fenx::fuzz::Fail("bytes written for a total of 0 or less");
  // The last item may carry the output past the total by up to one run of 65535 words.
  if (total > 0 && written >= int64_t{total} + 2 * 65535 + 2) fenx::fuzz::Fail("too many bytes written");
  if (total > 0 && flag != 0 && written < total) fenx::fuzz::Fail("fewer bytes written than the total");
  return 0;
}
