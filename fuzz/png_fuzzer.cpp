// Fuzz target: the PNG loader, DecodePng, and the text entry reader, ReadPngText. A header asking
// for more pixels than the fuzz cap (but no more than a pixmap may hold) is skipped; libpng's own
// side limit and the pixmap's size check must refuse the rest. A picture that decodes is encoded
// again, as RGBA and as a palette PNG where it can be, and must decode to the very same pixels;
// the entries read from the input, added to the encoded picture, must read back the same.
#include <cstring>
#include <string>
#include <vector>

#include "export/png_write.h"
#include "fuzz_input.h"
#include "platform/png.h"
#include "platform/png_text.h"

namespace {

constexpr int64_t kMaxRoundTripPixels = 1 << 16;

uint32_t BigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool SamePixels(const fenx::TPixmap& a, const fenx::TPixmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Pixels(), b.Pixels(), static_cast<size_t>(a.Pitch()) * a.Height()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0 &&
      !fenx::fuzz::WithinFuzzCap(BigEndian(data + 16), BigEndian(data + 20)))
    return 0;
  const std::vector<fenx::PngText> text = fenx::ReadPngText(data, size);
  std::string error;
  const fenx::PixmapPtr pixmap = fenx::DecodePng(data, size, &error);
  if (!pixmap) {
    if (error.empty()) fenx::fuzz::Fail("no picture and no message");
    return 0;
  }
  if (pixmap->Width() == 0 || pixmap->Height() == 0) fenx::fuzz::Fail("a picture without pixels");
  if (int64_t{pixmap->Width()} * pixmap->Height() > kMaxRoundTripPixels) return 0;
  for (fenx::PngColour colour : {fenx::PngColour::Rgba, fenx::PngColour::Auto}) {
    const std::vector<uint8_t> encoded = fenx::EncodePng(*pixmap, colour, 1);
    const fenx::PixmapPtr back = fenx::DecodePng(encoded.data(), encoded.size());
    if (!back || !SamePixels(*pixmap, *back)) fenx::fuzz::Fail("re-encoded picture differs");
  }
  std::vector<fenx::PngText> kept;  // the entries a tEXt chunk can carry: all that were read
  for (const fenx::PngText& entry : text) {
    if (entry.keyword.size() <= 79) kept.push_back(entry);
  }
  const std::vector<uint8_t> with_text = fenx::WithPngText(fenx::EncodePng(*pixmap, fenx::PngColour::Rgba, 1), kept);
  if (fenx::ReadPngText(with_text.data(), with_text.size()) != kept) fenx::fuzz::Fail("text entries differ");
  const fenx::PixmapPtr back = fenx::DecodePng(with_text.data(), with_text.size());
  if (!back || !SamePixels(*pixmap, *back)) fenx::fuzz::Fail("a picture with text entries differs");
  return 0;
}
