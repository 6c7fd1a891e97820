// The encodings of a Tiled layer's data (CSV, or base64 of the little-endian 32-bit tile ids,
// uncompressed or compressed with zlib, gzip or zstd) and the bounded decoding of outside data.
//
// Usage:
//   std::string text = EncodeTileIds(ids, TmxEncoding::Base64Zstd);   // the <data> element's text
//   TileIdsResult back = DecodeTileIds(text, "base64", "zstd", LevelCells);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenx {

// How `fenxtool tmx` writes its tile layers: the names are the --encoding values.
enum class TmxEncoding { Csv, Base64, Base64Zlib, Base64Gzip, Base64Zstd };
inline constexpr TmxEncoding TmxEncodings[] = {TmxEncoding::Csv, TmxEncoding::Base64, TmxEncoding::Base64Zlib,
                                               TmxEncoding::Base64Gzip, TmxEncoding::Base64Zstd};
const char* TmxEncodingName(TmxEncoding encoding);  // "csv", "base64", "base64-zlib", ...
std::optional<TmxEncoding> TmxEncodingNamed(std::string_view name);
// The <data> element's attributes: encoding "csv" or "base64", compression "" (none), "zlib", "gzip", "zstd".
const char* TmxDataEncoding(TmxEncoding encoding);
const char* TmxDataCompression(TmxEncoding encoding);

enum class Compression { None, Zlib, Gzip, Zstd };

// The most compressed bytes one base64 text may decode to: far more than a layer of 11520 ids can
// need in any of the compressions, and a bound on what a damaged file makes the reader hold.
inline constexpr size_t TmxMaxBase64Bytes = size_t{1} << 20;

std::string EncodeBase64(const uint8_t* bytes, size_t count);
// Base64 (with or without padding; whitespace anywhere is skipped) into bytes. An error text for a
// character that is no base64, a cut group, or more than max_bytes of output.
std::string DecodeBase64(std::string_view text, size_t max_bytes, std::vector<uint8_t>& bytes);

// The bytes compressed (deterministically: the same input gives the same output).
std::vector<uint8_t> CompressBytes(Compression compression, const uint8_t* bytes, size_t count);
// Exactly `expected` bytes out of compressed data: an error text when the data is damaged, ends
// early, or would give more (decompression stops as soon as it would: a small stream that inflates
// to gigabytes costs no more than one of the expected size).
std::string DecompressBytes(Compression compression, const uint8_t* bytes, size_t count, size_t expected,
                            std::vector<uint8_t>& out);

// The text of a layer's <data> element for its tile ids.
std::string EncodeTileIds(const std::vector<uint32_t>& ids, TmxEncoding encoding);

struct TileIdsResult {
  std::vector<uint32_t> ids;  // exactly the expected count on success
  std::string error;          // "" on success
};
// A <data> element's text with its encoding and compression attributes ("" when absent) into
// exactly `expected` tile ids.
TileIdsResult DecodeTileIds(std::string_view text, std::string_view encoding, std::string_view compression,
                            size_t expected);

}  // namespace fenx
