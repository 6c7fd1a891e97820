// Fuzz target: the picture archive reader, and both archive image decoders on its entries. The
// whole input is the archive. Base and stride come from its header the way a caller would take
// them: EGA planes at BluePlaneStart with GreenPlaneStart - BluePlaneStart between them, CGA bytes
// at ImageStart. The first kMaxDecodedEntries image entries are decoded, each that fits the fuzz
// cap. Checked: the directory's size against the counts, and the pictures' sizes.
// Counts that promise far more entries than the input holds are lowered by the harness to a few
// past its end (a cut directory still reads as zero entries); reading a directory of 65535 entries
// each is a limit test.
#include <vector>

#include "fuzz_input.h"
#include "planar/archive.h"

namespace {

constexpr size_t kMaxDecodedEntries = 16;

void ExpectSize(const fenx::PixmapPtr& pixmap, int64_t width, int64_t height) {
  if (pixmap && (pixmap->Width() != width || pixmap->Height() != height)) fenx::fuzz::Fail("picture size differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  if (file.size() >= 48) {
    // ImageCount at 44 (16-byte entries), SpriteCount at 46 (32-byte entries).
    const size_t entries = file.size() / 16 + 4;
    for (size_t at : {size_t{44}, size_t{46}}) {
      const size_t count = file[at] | (file[at + 1] << 8);
      if (count > entries) {
        file[at] = static_cast<uint8_t>(entries);
        file[at + 1] = static_cast<uint8_t>(entries >> 8);
      }
    }
  }
  const fenx::StreamPtr stream = fenx::MemoryStream(file);
  const std::shared_ptr<fenx::TPicsStructure> pics = fenx::ReadPicsStructure(stream);
  // A cut header or directory reads as zeros, so a stream at position 0 always gives a directory.
  if (!pics) fenx::fuzz::Fail("no directory from a memory stream");
  if (pics->Images.size() != static_cast<size_t>(pics->ImageCount) ||
      pics->Sprites.size() != static_cast<size_t>(pics->SpriteCount))
    fenx::fuzz::Fail("directory size differs from the counts");

  const int32_t base = pics->BluePlaneStart;
  // In 32 bits, wrapping as a caller's int arithmetic would (without its undefined behaviour).
  const auto stride = static_cast<int32_t>(static_cast<uint32_t>(pics->GreenPlaneStart) -
                                           static_cast<uint32_t>(pics->BluePlaneStart));
  for (size_t i = 0; i < pics->Images.size() && i < kMaxDecodedEntries; ++i) {
    const fenx::TImageEntry& entry = pics->Images[i];
    if (fenx::fuzz::WithinFuzzCap(int64_t{8} * entry.Width, entry.Height))
      ExpectSize(fenx::DecodeArchiveImage(stream, entry, base, stride), int64_t{8} * entry.Width, entry.Height);
    if (fenx::fuzz::WithinFuzzCap(int64_t{4} * entry.Width, entry.Height))
      ExpectSize(fenx::DecodeArchiveCgaImage(stream, entry, pics->ImageStart), int64_t{4} * entry.Width,
                 entry.Height);
  }
  return 0;
}
