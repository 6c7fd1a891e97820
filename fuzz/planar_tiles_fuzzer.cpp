// Fuzz target: LoadPlanarTiles on a tile file. Input: a byte whose bits choose opaque (bit 0) and
// which of count, width and height are passed in non-zero (bits 1 to 3, each followed by its value
// byte), then the tile file. A strip larger than the fuzz cap has its tile count lowered by the
// harness (a real 255 by 255 by 255 header is checked by the limit tests). Checked: the in-out
// values and the strip's size.
#include <vector>

#include "fuzz_input.h"
#include "planar/planar_tiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::fuzz::FuzzInput input(data, size);
  const uint8_t choice = input.Byte();
  uint8_t count = (choice & 2) ? input.Byte() : 0;
  uint8_t width = (choice & 4) ? input.Byte() : 0;
  uint8_t height = (choice & 8) ? input.Byte() : 0;
  std::vector<uint8_t> file = input.Rest();

  uint8_t header[3] = {0, 0, 0};
  for (size_t i = 0; i < 3 && i < file.size(); ++i) header[i] = file[i];
  const int64_t w = width ? width : header[1];
  const int64_t h = height ? height : header[2];
  uint8_t used = count ? count : header[0];
  while (used > 0 && !fenx::fuzz::WithinFuzzCap(8 * w, h * used)) used /= 2;
  if (count != 0) count = used;
  // A count lowered to 0 would mean "the header's": the header then says 0 as well.
  if (count == 0 && !file.empty()) file[0] = header[0] = used;
  const uint8_t passed[3] = {count, width, height};

  const fenx::PixmapPtr strip =
      fenx::LoadPlanarTiles(fenx::MemoryStream(file), count, width, height, choice & 1);
  if (!strip) fenx::fuzz::Fail("no strip from an open stream");
  if (count != (passed[0] ? passed[0] : header[0]) || width != (passed[1] ? passed[1] : header[1]) ||
      height != (passed[2] ? passed[2] : header[2]))
    fenx::fuzz::Fail("in-out values differ from the header");
  if (strip->Width() != 8 * width || strip->Height() != height * count) fenx::fuzz::Fail("strip size differs");
  return 0;
}
