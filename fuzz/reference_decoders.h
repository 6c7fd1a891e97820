// Plain decoders of the three run-length formats, written straight from the format descriptions
// with no stream classes: the fuzz targets compare the stream classes' output with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fenx::fuzz {

// Bytes of the encoded data; past the end every byte is 0.
class ByteSource {
 public:
  explicit ByteSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint8_t Byte() { return pos_ < bytes_.size() ? bytes_[pos_++] : (++pos_, 0); }
  uint16_t Word() {
    const uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
    return static_cast<int32_t>(v);
  }
  bool AtEnd() const { return pos_ >= bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// The run-length byte format: reading stops after the header's size, or at a record boundary
// where the data has ended (a record cut short is completed with zeros). At most limit bytes.
inline std::vector<uint8_t> ReferenceRle(const std::vector<uint8_t>& encoded, size_t limit) {
  ByteSource in(encoded);
  const int64_t size = in.Int();
  std::vector<uint8_t> out;
  const auto want = static_cast<size_t>(size < 0 ? 0 : size < int64_t(limit) ? size : int64_t(limit));
  while (out.size() < want && !in.AtEnd()) {
    const uint8_t c = in.Byte();
    if (c < 128) {
      const uint8_t v = in.Byte();
      for (int k = 0; k < c + 3 && out.size() < want; ++k) out.push_back(v);
    } else {
      for (int k = 0; k < c - 127 && out.size() < want; ++k) out.push_back(in.Byte());
    }
  }
  return out;
}

// The flag-escaped byte form: exactly the header's size (capped at limit), zeros past the data.
inline std::vector<uint8_t> ReferenceRleb(const std::vector<uint8_t>& encoded, uint8_t flag, size_t limit) {
  ByteSource in(encoded);
  const int64_t size = in.Int();
  std::vector<uint8_t> out;
  const auto want = static_cast<size_t>(size < 0 ? 0 : size < int64_t(limit) ? size : int64_t(limit));
  while (out.size() < want) {
    const uint8_t b = in.Byte();
    if (b != flag) {
      out.push_back(b);
      continue;
    }
    const uint8_t n = in.Byte();
    const uint8_t v = in.Byte();
    for (int k = 0; k < (n == 0 ? 256 : n) && out.size() < want; ++k) out.push_back(v);
  }
  return out;
}

// The flag-escaped word form as the word stream delivers it: words low byte first, a run count of 0
// meaning 65536 words, exactly the header's size in bytes (capped at limit).
inline std::vector<uint8_t> ReferenceRlew(const std::vector<uint8_t>& encoded, uint16_t flag, size_t limit) {
  ByteSource in(encoded);
  const int64_t size = in.Int();
  std::vector<uint8_t> out;
  const auto want = static_cast<size_t>(size < 0 ? 0 : size < int64_t(limit) ? size : int64_t(limit));
  auto put = [&](uint16_t w) {
    if (out.size() < want) out.push_back(static_cast<uint8_t>(w));
    if (out.size() < want) out.push_back(static_cast<uint8_t>(w >> 8));
  };
  while (out.size() < want) {
    const uint16_t w = in.Word();
    if (w != flag) {
      put(w);
      continue;
    }
    const uint16_t n = in.Word();
    const uint16_t v = in.Word();
    for (int32_t k = 0; k < (n == 0 ? 65536 : n) && out.size() < want; ++k) put(v);
  }
  return out;
}

}  // namespace fenx::fuzz
