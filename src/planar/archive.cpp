// Reading the picture archive's header and directory, decoding archive images, and the PIC file.
#include "planar/archive.h"

#include "planar/decode_support.h"
#include "planar/planar_decoders.h"

namespace fenx {
namespace {

// Turns the archive's little-endian bytes into directory structures, and turns image entries or a
// PIC stream into pixmaps. ReadPicsStructure copies a fixed header into a buffer, picks fields out
// by offset, then lets the entry readers take over the same stream, so the stream's position
// carries the state from one step to the next. The image decoders only compute positions from an
// entry plus the caller's base, leaving the pixel work to the planar decoders. Reading and
// decoding run inside NullOnError, so a failure reaches the caller as a null pointer.
constexpr int32_t kHeaderBytes = 48;
constexpr int32_t kImageEntryBytes = 16;
constexpr int32_t kSpriteEntryBytes = 32;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t DoubleWord(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
int64_t QuadWord(const uint8_t* p) {
  return static_cast<int64_t>(uint64_t{DoubleWord(p)} | (uint64_t{DoubleWord(p + 4)} << 32));
}
// Start fields are stored in 16-byte units and held as byte positions, shifted in 32 bits as stored,
// so a huge stored value wraps (kept: docs/faithful.md).
int32_t BytePosition(uint32_t units) { return static_cast<int32_t>(units << 4); }

}  // namespace

std::shared_ptr<TImageEntry> ReadImageEntry(const StreamPtr& stream) {
  if (!stream) return nullptr;
  return NullOnError<std::shared_ptr<TImageEntry>>([&] {
    uint8_t b[kImageEntryBytes];
    stream->ReadFully(b, kImageEntryBytes);
    auto entry = std::make_shared<TImageEntry>();
    entry->Width = Word(b);
    entry->Height = Word(b + 2);
    // The stored 32 bits are taken as signed, so FF FF FF F0 in value order (0xFFFFFFF0) becomes
    // -16 and points before the base.
    entry->Offset = static_cast<int32_t>(DoubleWord(b + 4));
    entry->Name.assign(reinterpret_cast<const char*>(b + 8), 8);  // zero bytes kept
    return entry;
  });
}

std::shared_ptr<TSpriteEntry> ReadSpriteEntry(const StreamPtr& stream) {
  if (!stream) return nullptr;
  return NullOnError<std::shared_ptr<TSpriteEntry>>([&] {
    uint8_t b[kSpriteEntryBytes];
    stream->ReadFully(b, kSpriteEntryBytes);
    auto entry = std::make_shared<TSpriteEntry>();
    entry->Width = Word(b);
    entry->Height = Word(b + 2);
    entry->Offset = static_cast<int32_t>(DoubleWord(b + 4));
    entry->MaskOffset = static_cast<int32_t>(DoubleWord(b + 8));
    entry->HitBox = QuadWord(b + 12);
    entry->Name.assign(reinterpret_cast<const char*>(b + 20), 12);
    return entry;
  });
}

std::shared_ptr<TPicsStructure> ReadPicsStructure(const StreamSource& source) {
  const StreamPtr stream = OpenReadStream(source);
  if (!stream) return nullptr;
  // The return type is spelled out because the lambda returns both nullptr and a shared_ptr, which
  // could not be deduced as one type.
  return NullOnError<std::shared_ptr<TPicsStructure>>([&]() -> std::shared_ptr<TPicsStructure> {
    uint8_t h[kHeaderBytes];
    stream->ReadFully(h, kHeaderBytes);  // bytes 0 and 1 are not used
    auto pics = std::make_shared<TPicsStructure>();
    pics->FontStart = BytePosition(DoubleWord(h + 2));
    pics->TileStart = BytePosition(DoubleWord(h + 6));
    pics->ImageStart = BytePosition(DoubleWord(h + 10));
    pics->SpriteStart = BytePosition(DoubleWord(h + 14));
    pics->ImageEntriesStart = BytePosition(DoubleWord(h + 18));
    pics->SpriteEntriesStart = BytePosition(DoubleWord(h + 22));
    pics->BluePlaneStart = BytePosition(DoubleWord(h + 26));
    pics->GreenPlaneStart = BytePosition(DoubleWord(h + 30));
    pics->RedPlaneStart = BytePosition(DoubleWord(h + 34));
    pics->IntensityPlaneStart = BytePosition(Word(h + 38));  // two bytes, unlike the nine before it
    pics->FontCount = Word(h + 40);
    pics->TileCount = Word(h + 42);
    pics->ImageCount = Word(h + 44);
    pics->SpriteCount = Word(h + 46);

    // The directory follows the header directly; the two ...EntriesStart fields do not move the reader.
    pics->Images.reserve(static_cast<size_t>(pics->ImageCount));
    // ReadImageEntry catches its own errors, so a failure shows up here only as null; one failed
    // entry discards the whole structure.
    for (int32_t i = 0; i < pics->ImageCount; ++i) {
      std::shared_ptr<TImageEntry> entry = ReadImageEntry(stream);
      if (!entry) return nullptr;
      pics->Images.push_back(std::move(*entry));
    }
    pics->Sprites.reserve(static_cast<size_t>(pics->SpriteCount));
    // Starts where the image loop left the stream: with 3 images, 48 + 3 * 16 = 96 bytes after the
    // header's first byte.
    for (int32_t i = 0; i < pics->SpriteCount; ++i) {
      std::shared_ptr<TSpriteEntry> entry = ReadSpriteEntry(stream);
      if (!entry) return nullptr;
      pics->Sprites.push_back(std::move(*entry));
    }
    return pics;
  });
}

PixmapPtr DecodeArchiveImage(const StreamPtr& stream, const TImageEntry& entry, int32_t base, int32_t stride) {
  if (!stream || base < 0 || stride < 0) return nullptr;
  return NullOnError<PixmapPtr>([&] {
    // Summed in 64 bits, since base plus Offset can exceed the 32-bit range. With base 1000,
    // Offset 40 and stride 500 the planes start at 1040, 1540, 2040 and 2540.
    const int64_t first = int64_t{base} + entry.Offset;
    return DecodeBlocksAt(*stream, 0, entry.Width, entry.Height, first,
                          {first, first + stride, first + 2 * int64_t{stride}, first + 3 * int64_t{stride}});
  });
}

PixmapPtr DecodeArchiveCgaImage(const StreamPtr& stream, const TImageEntry& entry, int32_t base) {
  if (!stream || base < 0) return nullptr;
  return NullOnError<PixmapPtr>(
      [&] { return DecodeCgaAt(*stream, 0, entry.Width, entry.Height, int64_t{base} + entry.Offset); });
}

PixmapPtr LoadPicFile(const StreamSource& source) {
  const StreamPtr stream = OpenReadStream(source);
  if (!stream) return nullptr;
  return NullOnError<PixmapPtr>([&]() -> PixmapPtr {
    // The length 4 is needed: built from the literal alone, the string would stop at the zero byte
    // and never equal four characters.
    if (stream->ReadString(4) != std::string("PIC\0", 4)) return nullptr;
    return ReadPicBody(stream);
  });
}

PixmapPtr ReadPicBody(const StreamSource& source) {
  const StreamPtr stream = OpenReadStream(source);
  if (!stream) return nullptr;
  return NullOnError<PixmapPtr>([&] {
    // Width and rows are read in separate statements to fix their order; as call arguments they
    // could be evaluated either way round.
    const uint16_t width = stream->ReadShort();
    const uint16_t rows = stream->ReadShort();
    return DecodePlanarPicture(stream, 0, width, rows, -1);
  });
}

}  // namespace fenx
