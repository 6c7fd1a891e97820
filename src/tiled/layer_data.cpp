// Layer data encodings: CSV, base64, and the zlib, gzip and zstd compressions through zlib and libzstd.
#include "tiled/layer_data.h"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <array>
#include <limits>

#include "platform/printable_text.h"

namespace fenx {
namespace {

// Converts a layer's tile ids to and from the text stored in a map. Encoding lays the ids out as
// little-endian 32-bit values, compresses them if asked and writes the bytes as base64; decoding
// runs those steps backwards, while CSV text has a parser of its own. Decoders are told the size
// to expect and reject data that yields more or less. Their failures come back as a message, ""
// meaning success, whereas the compressing side reports failure by an empty vector. No state is
// kept between calls.
constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a base64 digit, -1 for '=', -2 for whitespace, -3 for anything else.
constexpr std::array<int8_t, 256> Base64Values() {
  std::array<int8_t, 256> values{};
  // Everything starts as invalid; the steps below overwrite only the bytes that have a meaning, so
  // this fill has to come first.
  for (int8_t& v : values) v = -3;
  for (int i = 0; i < 64; ++i) values[static_cast<uint8_t>(kBase64Digits[i])] = static_cast<int8_t>(i);
  values['='] = -1;
  for (char c : {' ', '\t', '\n', '\r'}) values[static_cast<uint8_t>(c)] = -2;
  return values;
}
constexpr std::array<int8_t, 256> kBase64Values = Base64Values();

// zlib's windowBits: 15 for the zlib wrapper, 15 + 16 for gzip.
int WindowBits(Compression compression) { return compression == Compression::Gzip ? 15 + 16 : 15; }

// Compresses in a single call, which works because the buffer is sized for the worst case
// beforehand. An empty result means failure: even empty input compresses to a header and a
// trailer.
std::vector<uint8_t> Deflate(Compression compression, const uint8_t* bytes, size_t count) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, WindowBits(compression), 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return {};
  }
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(count)) + 32);
  // zlib declares its input pointer non-const by default, but deflate only reads through it.
  stream.next_in = const_cast<Bytef*>(bytes);
  stream.avail_in = static_cast<uInt>(count);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return status == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

// On success `out` holds exactly `expected` bytes. On a failure after the start it keeps its spare
// byte and whatever was produced, so it is to be used only when "" is returned.
std::string Inflate(Compression compression, const uint8_t* bytes, size_t count, size_t expected,
                    std::vector<uint8_t>& out) {
  z_stream stream{};
  if (inflateInit2(&stream, WindowBits(compression)) != Z_OK) return "zlib cannot be started";
  // One byte more than expected, so that too much data shows.
  out.assign(expected + 1, 0);
  stream.next_in = const_cast<Bytef*>(bytes);
  stream.avail_in = static_cast<uInt>(count);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  const size_t produced = stream.total_out;
  const std::string message = stream.msg ? stream.msg : "";
  inflateEnd(&stream);
  const char* name = compression == Compression::Gzip ? "gzip" : "zlib";
  // Tested before the status, because an overlong stream can stop for lack of room or end cleanly
  // on the spare byte. With 400 expected the buffer has 401 bytes, and 401 produced means too much
  // either way.
  if (produced > expected) return std::string(name) + " data inflates to more than " + std::to_string(expected) + " bytes";
  if (status == Z_STREAM_END) {
    if (produced < expected) {
      return std::string(name) + " data inflates to " + std::to_string(produced) + " bytes, not " +
             std::to_string(expected);
    }
    out.resize(expected);
    return "";
  }
  // Z_NEED_DICT means the stream wants a preset dictionary, which is not supplied here. The
  // statuses left over, such as running out of input, are reported as an early end.
  if (status == Z_DATA_ERROR || status == Z_NEED_DICT) return std::string(name) + " data is damaged: " + message;
  return std::string(name) + " data ends early (" + std::to_string(produced) + " of " + std::to_string(expected) +
         " bytes)";
}

// Decompresses by streaming, the mode in which zstd applies the window limit set below. Frames
// that follow one another are decoded into the same output until the input is used up.
std::string Unzstd(const uint8_t* bytes, size_t count, size_t expected, std::vector<uint8_t>& out) {
  ZSTD_DCtx* context = ZSTD_createDCtx();
  if (!context) return "zstd cannot be started";
  // A window of at most 1 MiB: a frame asking for more memory than any layer needs is refused.
  ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, 20);
  // The spare byte shows excess data and also keeps the loop below running once the expected bytes
  // are out, so that the frame's end is still read.
  out.assign(expected + 1, 0);
  ZSTD_inBuffer in{bytes, count, 0};
  ZSTD_outBuffer output{out.data(), out.size(), 0};
  size_t status = 0;
  while (output.pos < output.size) {
    const size_t in_before = in.pos, out_before = output.pos;
    // A positive result is no error but a hint that the frame is unfinished; 0 means it is fully
    // decoded and flushed.
    status = ZSTD_decompressStream(context, &output, &in);
    if (ZSTD_isError(status)) {
      const std::string message = ZSTD_getErrorName(status);
      ZSTD_freeDCtx(context);
      if (ZSTD_getErrorCode(status) == ZSTD_error_frameParameter_windowTooLarge) {
        return "zstd data asks for a window of more than 1 MiB, far more than a layer needs";
      }
      return "zstd data is damaged: " + message;
    }
    if (in.pos == in.size && status == 0) break;                 // every frame complete
    if (in.pos == in_before && output.pos == out_before) break;  // nothing more to be had
  }
  ZSTD_freeDCtx(context);
  // Has to come before the early-end test: a full buffer stops the loop with input left or a frame
  // still open, which would otherwise be reported as missing data.
  if (output.pos > expected) return "zstd data decompresses to more than " + std::to_string(expected) + " bytes";
  // status 0: the last frame ended exactly at the data's end.
  if (status != 0 || in.pos < in.size) {
    return "zstd data ends early (" + std::to_string(output.pos) + " of " + std::to_string(expected) + " bytes)";
  }
  if (output.pos < expected) {
    return "zstd data decompresses to " + std::to_string(output.pos) + " bytes, not " + std::to_string(expected);
  }
  out.resize(expected);
  return "";
}

// Shifts make the byte order independent of the host: 0x01020304 becomes 04 03 02 01.
std::vector<uint8_t> LittleEndian(const std::vector<uint32_t>& ids) {
  std::vector<uint8_t> bytes(ids.size() * 4);
  for (size_t i = 0; i < ids.size(); ++i) {
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(ids[i] >> (8 * b));
  }
  return bytes;
}

// Csv and plain Base64 both map to None, so a caller that must tell them apart checks for Csv
// itself.
Compression CompressionOf(TmxEncoding encoding) {
  switch (encoding) {
    case TmxEncoding::Base64Zlib: return Compression::Zlib;
    case TmxEncoding::Base64Gzip: return Compression::Gzip;
    case TmxEncoding::Base64Zstd: return Compression::Zstd;
    default: return Compression::None;
  }
}

// Reads values separated by commas, with whitespace allowed around each. Every failure clears the
// ids, so a caller never sees part of a layer.
TileIdsResult Csv(std::string_view text, size_t expected) {
  TileIdsResult result;
  result.ids.reserve(expected);
  size_t i = 0;
  const auto space = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  };
  space();
  if (i == text.size()) {
    result.error = "the CSV data is empty";
    return result;
  }
  while (true) {
    space();
    uint64_t value = 0;
    const size_t start = i;
    // Stops after 11 digits, one more than 4294967295 has, so the 64-bit value cannot overflow.
    // Leading zeros count towards the 11.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 11) {
      value = value * 10 + static_cast<uint64_t>(text[i] - '0');
      ++i;
    }
    // Catches a missing number, one too large for 32 bits, and a twelfth digit. "1,,2" fails as
    // value 2, since one id is already stored.
    if (i == start || value > std::numeric_limits<uint32_t>::max() ||
        (i < text.size() && text[i] >= '0' && text[i] <= '9')) {
      result.error = "the CSV data has something other than a tile id (0 to 4294967295) as value " +
                     std::to_string(result.ids.size() + 1);
      result.ids.clear();
      return result;
    }
    // Checked before storing, so the list never grows past `expected` however long the text is.
    if (result.ids.size() == expected) {
      result.error = "the CSV data has more than " + std::to_string(expected) + " values";
      result.ids.clear();
      return result;
    }
    result.ids.push_back(static_cast<uint32_t>(value));
    space();
    if (i == text.size()) break;
    if (text[i] != ',') {
      result.error = "the CSV data has a stray character after value " + std::to_string(result.ids.size());
      result.ids.clear();
      return result;
    }
    // One comma at the end is accepted, but "1,2,," fails as value 3.
    ++i;
    space();
    if (i == text.size()) break;  // a trailing comma, as some writers leave
  }
  if (result.ids.size() != expected) {
    result.error = "the CSV data has " + std::to_string(result.ids.size()) + " values, not " + std::to_string(expected);
    result.ids.clear();
  }
  return result;
}

}  // namespace

const char* TmxEncodingName(TmxEncoding encoding) {
  switch (encoding) {
    case TmxEncoding::Csv: return "csv";
    case TmxEncoding::Base64: return "base64";
    case TmxEncoding::Base64Zlib: return "base64-zlib";
    case TmxEncoding::Base64Gzip: return "base64-gzip";
    case TmxEncoding::Base64Zstd: return "base64-zstd";
  }
  return "csv";
}

// Compares with the names given by TmxEncodingName, so the two directions cannot drift apart. The
// match is exact, case included.
std::optional<TmxEncoding> TmxEncodingNamed(std::string_view name) {
  for (TmxEncoding encoding : TmxEncodings) {
    if (name == TmxEncodingName(encoding)) return encoding;
  }
  return std::nullopt;
}

// Together with TmxDataCompression this gives the two strings DecodeTileIds takes: Base64Zstd
// becomes "base64" and "zstd".
const char* TmxDataEncoding(TmxEncoding encoding) { return encoding == TmxEncoding::Csv ? "csv" : "base64"; }

const char* TmxDataCompression(TmxEncoding encoding) {
  switch (CompressionOf(encoding)) {
    case Compression::Zlib: return "zlib";
    case Compression::Gzip: return "gzip";
    case Compression::Zstd: return "zstd";
    case Compression::None: break;
  }
  return "";
}

// Three bytes make four digits, and a short last group is filled with zero bits and padded. The
// single byte 0x4D gives digits 19 and 16, written "TQ==".
std::string EncodeBase64(const uint8_t* bytes, size_t count) {
  std::string text;
  text.reserve((count + 2) / 3 * 4);
  for (size_t i = 0; i < count; i += 3) {
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (i + 1 < count ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (i + 2 < count ? uint32_t{bytes[i + 2]} : 0);
    text += kBase64Digits[(group >> 18) & 63];
    text += kBase64Digits[(group >> 12) & 63];
    text += i + 1 < count ? kBase64Digits[(group >> 6) & 63] : '=';
    text += i + 2 < count ? kBase64Digits[group & 63] : '=';
  }
  return text;
}

// Collects six bits per digit and writes three bytes for every four digits. Missing padding is
// accepted, so "TQ" decodes like "TQ==". After an error `bytes` may hold what was decoded so far.
std::string DecodeBase64(std::string_view text, size_t max_bytes, std::vector<uint8_t>& bytes) {
  bytes.clear();
  uint32_t group = 0;
  int digits = 0;
  bool ended = false;  // padding seen: only padding and whitespace may follow
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast keeps bytes above 127 from becoming a negative index where char is signed.
    const int8_t value = kBase64Values[static_cast<uint8_t>(text[i])];
    if (value == -2) continue;
    if (value == -3) return "base64 data has a character that is no base64 digit at character " + std::to_string(i + 1);
    if (value == -1) {
      ended = true;
      continue;
    }
    if (ended) return "base64 data goes on after its padding";
    group = (group << 6) | static_cast<uint32_t>(value);
    if (++digits == 4) {
      // Tested before the bytes are added, so the output never exceeds `max_bytes`.
      if (bytes.size() + 3 > max_bytes) return "base64 data holds more than " + std::to_string(max_bytes) + " bytes";
      bytes.push_back(static_cast<uint8_t>(group >> 16));
      bytes.push_back(static_cast<uint8_t>(group >> 8));
      bytes.push_back(static_cast<uint8_t>(group));
      group = 0;
      digits = 0;
    }
  }
  // A lone digit carries six bits, too few for a byte.
  if (digits == 1) return "base64 data ends in the middle of a byte";
  if (digits > 1) {
    if (bytes.size() + static_cast<size_t>(digits - 1) > max_bytes) {
      return "base64 data holds more than " + std::to_string(max_bytes) + " bytes";
    }
    // Moves the leftover bits to where a full group would have them. For "TQ" the group is 0x4D0;
    // shifted by 12 it is 0x4D0000, whose top byte is 0x4D.
    group <<= 6 * (4 - digits);
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    if (digits == 3) bytes.push_back(static_cast<uint8_t>(group >> 8));
  }
  return "";
}

std::vector<uint8_t> CompressBytes(Compression compression, const uint8_t* bytes, size_t count) {
  switch (compression) {
    case Compression::None: return std::vector<uint8_t>(bytes, bytes + count);
    case Compression::Zlib:
    case Compression::Gzip: return Deflate(compression, bytes, count);
    case Compression::Zstd: {
      std::vector<uint8_t> out(ZSTD_compressBound(count));
      const size_t size = ZSTD_compress(out.data(), out.size(), bytes, count, ZSTD_CLEVEL_DEFAULT);
      // zstd returns errors as very large sizes, so this test must precede the resize.
      if (ZSTD_isError(size)) return {};
      out.resize(size);
      return out;
    }
  }
  return {};
}

// Whatever the kind, success means exactly `expected` bytes in `out`; DecodeTileIds indexes its
// result relying on that.
std::string DecompressBytes(Compression compression, const uint8_t* bytes, size_t count, size_t expected,
                            std::vector<uint8_t>& out) {
  switch (compression) {
    case Compression::None:
      if (count != expected) return "the data is " + std::to_string(count) + " bytes, not " + std::to_string(expected);
      out.assign(bytes, bytes + count);
      return "";
    case Compression::Zlib:
    case Compression::Gzip: return Inflate(compression, bytes, count, expected, out);
    case Compression::Zstd: return Unzstd(bytes, count, expected, out);
  }
  return "unknown compression";
}

std::string EncodeTileIds(const std::vector<uint32_t>& ids, TmxEncoding encoding) {
  if (encoding == TmxEncoding::Csv) return "";  // written row by row by the map writer
  const std::vector<uint8_t> raw = LittleEndian(ids);
  const std::vector<uint8_t> packed = CompressBytes(CompressionOf(encoding), raw.data(), raw.size());
  return EncodeBase64(packed.data(), packed.size());
}

// Takes the encoding and compression as the map spells them, "" for an absent compression. The
// result has either `expected` ids or an error with no ids.
TileIdsResult DecodeTileIds(std::string_view text, std::string_view encoding, std::string_view compression,
                            size_t expected) {
  TileIdsResult result;
  if (encoding == "csv") {
    if (!compression.empty()) {
      result.error = "CSV data cannot be compressed (compression=" + QuotedText(compression) + ")";
      return result;
    }
    return Csv(text, expected);
  }
  if (encoding != "base64") {
    result.error = encoding.empty() ? "the data has no encoding (the tile-element form) and no tile elements"
                                    : "the data's encoding " + QuotedText(encoding) + " is none of csv, base64";
    return result;
  }
  Compression kind = Compression::None;
  if (compression == "zlib") {
    kind = Compression::Zlib;
  } else if (compression == "gzip") {
    kind = Compression::Gzip;
  } else if (compression == "zstd") {
    kind = Compression::Zstd;
  } else if (!compression.empty()) {
    result.error = "the data's compression " + QuotedText(compression) + " is none of zlib, gzip, zstd";
    return result;
  }
  std::vector<uint8_t> packed;
  // This limit applies to the bytes while still packed; the unpacked size is bounded separately by
  // the tile count.
  result.error = DecodeBase64(text, TmxMaxBase64Bytes, packed);
  if (!result.error.empty()) return result;
  std::vector<uint8_t> raw;
  // Four bytes per tile: 100 tiles must unpack to 400 bytes.
  result.error = DecompressBytes(kind, packed.data(), packed.size(), expected * 4, raw);
  if (!result.error.empty()) {
    // Uncompressed data can fail only by its length, so the general message is replaced by one
    // that explains the size in tiles.
    if (kind == Compression::None) {
      result.error = "the base64 data is " + std::to_string(packed.size()) + " bytes, not " +
                     std::to_string(expected * 4) + " (4 for each of " + std::to_string(expected) + " tiles)";
    }
    return result;
  }
  result.ids.resize(expected);
  for (size_t i = 0; i < expected; ++i) {
    // Reverses LittleEndian. Each byte is widened to unsigned before shifting, since a promoted
    // int shifted by 24 could reach the sign bit.
    result.ids[i] = uint32_t{raw[i * 4]} | (uint32_t{raw[i * 4 + 1]} << 8) | (uint32_t{raw[i * 4 + 2]} << 16) |
                    (uint32_t{raw[i * 4 + 3]} << 24);
  }
  return result;
}

}  // namespace fenx
