// PNG text entries: added to an encoded PNG after its header, and read back by walking the chunks.
#include "platform/png_text.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace fenx {
namespace {

// Splices text chunks into an already encoded PNG and parses them back, working on the bytes
// alone. WithPngText checks the signature and header, builds the new chunks in one buffer and puts
// it between the header and the rest; ReadPngText steps from chunk to chunk by their stored
// lengths. Both use the same big-endian and checksum helpers, and no state is kept between calls.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kHeaderChunkEnd = 8 + 4 + 4 + 13 + 4;  // signature, then IHDR's length, type, data, CRC
constexpr size_t kMaxKeyword = 79;

uint32_t BigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// zlib takes its length as a uInt, so a larger size_t is fed in pieces of at most 1 GiB; carrying
// crc over gives the same result as one pass.
uint32_t Crc(const uint8_t* data, size_t size) {
  uLong crc = crc32(0, nullptr, 0);
  while (size > 0) {
    const auto piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, data, piece);
    data += piece;
    size -= piece;
  }
  return static_cast<uint32_t>(crc);
}

bool StartsWithHeader(const std::vector<uint8_t>& png) {
  // The size test comes first, as it keeps the reads up to byte 15 inside the data.
  return png.size() >= kHeaderChunkEnd && std::memcmp(png.data(), kSignature, 8) == 0 &&
         BigEndian(png.data() + 8) == 13 && std::memcmp(png.data() + 12, "IHDR", 4) == 0;
}

bool UsableKeyword(const std::string& keyword) {
  return !keyword.empty() && keyword.size() <= kMaxKeyword && keyword.find('\0') == std::string::npos;
}

}  // namespace

std::vector<uint8_t> WithPngText(const std::vector<uint8_t>& png, const std::vector<PngText>& entries) {
  if (!StartsWithHeader(png)) return png;
  std::vector<uint8_t> chunks;
  for (const PngText& entry : entries) {
    if (!UsableKeyword(entry.keyword)) continue;
    // Keyword "Title" with text "abc" gives 5 + 1 + 3 = 9; type and checksum are not counted.
    const size_t length = entry.keyword.size() + 1 + entry.text.size();
    if (length > 0x7FFFFFFF) continue;  // a chunk's length has 31 bits
    PutBigEndian(chunks, static_cast<uint32_t>(length));
    // An index, not a pointer, since the inserts below may reallocate chunks.
    const size_t start = chunks.size();
    chunks.insert(chunks.end(), {'t', 'E', 'X', 't'});
    chunks.insert(chunks.end(), entry.keyword.begin(), entry.keyword.end());
    chunks.push_back(0);
    chunks.insert(chunks.end(), entry.text.begin(), entry.text.end());
    PutBigEndian(chunks, Crc(chunks.data() + start, chunks.size() - start));
  }
  std::vector<uint8_t> out;
  out.reserve(png.size() + chunks.size());
  out.insert(out.end(), png.begin(), png.begin() + kHeaderChunkEnd);
  out.insert(out.end(), chunks.begin(), chunks.end());
  out.insert(out.end(), png.begin() + kHeaderChunkEnd, png.end());
  return out;
}

std::vector<PngText> ReadPngText(const uint8_t* data, size_t size) {
  std::vector<PngText> entries;
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return entries;
  size_t pos = 8;
  while (size - pos >= 12) {  // length, type, CRC
    const uint32_t length = BigEndian(data + pos);
    // Compared by subtraction so that nothing overflows: with 20 bytes left, a length of 8 still
    // fits. This also keeps pos from passing size, so size - pos cannot wrap.
    if (length > size - pos - 12) break;
    const uint8_t* type = data + pos + 4;
    const uint8_t* body = type + 4;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "tEXt", 4) == 0 && BigEndian(body + length) == Crc(type, 4 + size_t{length})) {
      const auto* zero = static_cast<const uint8_t*>(std::memchr(body, 0, length));
      // An empty keyword is skipped, but an empty text is kept.
      if (zero && zero != body) {
        entries.push_back({std::string(reinterpret_cast<const char*>(body), zero - body),
                           std::string(reinterpret_cast<const char*>(zero + 1), body + length - (zero + 1))});
      }
    }
    pos += 12 + size_t{length};
  }
  return entries;
}

}  // namespace fenx
