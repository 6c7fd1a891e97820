// Fuzz target: LoadPicFile on a whole PIC file. A picture larger than the fuzz cap (but one a pixmap
// can hold) is skipped; a real 65535 by 65535 header is checked by the limit tests. Checked: a
// result has the header's size.
#include <vector>

#include "fuzz_input.h"
#include "planar/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  auto at = [&](size_t i) -> int64_t { return i < file.size() ? file[i] : 0; };
  const int64_t width = at(4) | (at(5) << 8);
  const int64_t rows = at(6) | (at(7) << 8);
  if (!fenx::fuzz::WithinFuzzCap(8 * width, rows)) return 0;
  const fenx::PixmapPtr picture = fenx::LoadPicFile(fenx::MemoryStream(file));
  if (picture && (picture->Width() != 8 * width || picture->Height() != rows)) fenx::fuzz::Fail("picture size differs");
  return 0;
}
