// Fuzz target: every decoder of the planar graphics module with fuzzed arguments. Input: a byte
// that picks the decoder (and, in bit 7, a stream that cannot seek), the flags byte, the decoder's
// 32-bit arguments (fuzz_input.h), then the data. Calls whose picture fits in no pixmap go to the
// library, which must refuse them; calls that would allocate more than the fuzz cap are skipped.
// Checked: a result has the size its arguments give.
#include <vector>

#include "fuzz_input.h"
#include "planar/planar_decoders.h"
#include "planar/planar_tiles.h"

namespace {

// A stream over another that refuses every Seek, like the run-length streams and pipes.
class TSequentialStream : public fenx::TStream {
 public:
  explicit TSequentialStream(fenx::StreamPtr inner) : inner_(std::move(inner)) {}
  int32_t Eof() override { return inner_->Eof(); }
  int32_t Pos() override { return inner_->Pos(); }
  int32_t Size() override { return inner_->Size(); }
  int32_t Seek(int32_t) override { return -1; }
  int32_t Flush() override { return 0; }
  int32_t Close() override { return 0; }
  int32_t Read(uint8_t* buf, int32_t count) override { return inner_->Read(buf, count); }
  int32_t Write(const uint8_t*, int32_t) override { return 0; }

 private:
  fenx::StreamPtr inner_;
};

void ExpectSize(const fenx::PixmapPtr& pixmap, int64_t width, int64_t height) {
  if (pixmap && (pixmap->Width() != width || pixmap->Height() != height)) fenx::fuzz::Fail("picture size differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::fuzz::FuzzInput input(data, size);
  const uint8_t choice = input.Byte();
  const uint8_t flags = input.Byte();
  const int32_t width = input.Arg();
  const int32_t rows = input.Arg();
  const int32_t position = input.Arg();
  const int32_t plane_size = input.Arg();
  fenx::StreamPtr stream = fenx::MemoryStream(input.Rest());
  if (choice & 0x80) stream = std::make_shared<TSequentialStream>(stream);
  // Positions are applied to the data that follows the arguments.
  const int decoder = (choice & 0x7F) % 7;

  const int64_t across = int64_t{width} * (decoder >= 5 ? 4 : 8);
  if (!fenx::fuzz::WithinFuzzCap(across, rows)) return 0;
  fenx::PixmapPtr pixmap;
  switch (decoder) {
    case 0: pixmap = fenx::DecodePlanarTiles(stream, flags, width, rows, position); break;
    case 1: pixmap = fenx::DecodePlanarBlocks(stream, flags, width, rows, position, plane_size); break;
    case 2: pixmap = fenx::DecodePlanarPicture(stream, flags, width, rows, position); break;
    case 3: pixmap = fenx::DecodePlanarScreen(stream, width, rows); break;
    case 4: pixmap = fenx::DecodeRLEPlanarScreen(stream, width, rows); break;
    case 5: pixmap = fenx::DecodeCgaPicture(stream, flags, width, rows, position); break;
    case 6: pixmap = fenx::DecodeCgaScreen(stream, width, rows); break;
  }
  ExpectSize(pixmap, across, rows);
  if ((width < 0 || rows < 0) && pixmap) fenx::fuzz::Fail("a negative size gave a picture");
  return 0;
}
