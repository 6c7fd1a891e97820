// PNG text entries (tEXt chunks): added to an encoded PNG, and read back from a PNG's bytes without
// decoding its picture. fenxtool's tile strips record in them how they were cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fenx {

// A text entry: a keyword of 1 to 79 Latin-1 characters without a zero byte, and its text. Programs
// that do not know a keyword keep the picture as it is (some drop the entry when they save it again).
struct PngText {
  std::string keyword;
  std::string text;
  bool operator==(const PngText&) const = default;
};

// The PNG with the entries added as tEXt chunks right after its header (IHDR). Bytes that do not
// start with a PNG signature and header, and entries whose keyword is not 1 to 79 bytes or holds a
// zero byte, are left as they are.
std::vector<uint8_t> WithPngText(const std::vector<uint8_t>& png, const std::vector<PngText>& entries);
// The tEXt entries of a PNG in file order. The walk ends at a chunk whose length runs past the
// data or at IEND; a tEXt chunk whose checksum fails, or that lacks its zero byte, is skipped.
std::vector<PngText> ReadPngText(const uint8_t* data, size_t size);

}  // namespace fenx
