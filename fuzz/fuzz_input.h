// What the fuzz targets share: taking arguments and length-prefixed parts from the front of a fuzz
// input, the size cap that keeps a run inside its memory limit, and the entry point's signature.
//
// Arguments come first, the data they apply to is the rest. A 32-bit argument costs one byte when it
// is small (so that the mutator finds the interesting sizes quickly) and five bytes otherwise:
//   0x00 .. 0xEF   the value itself, 0 to 239
//   0xF0           -1 (the "none" of positions and sizes)
//   0xF1           -2
//   0xF2           INT32_MAX
//   0xF3           INT32_MIN
//   0xF4 .. 0xFF   the next four bytes, little-endian
// A part is a 32-bit little-endian length and that many bytes (fewer when the input ends first).
// Everything past the end of the input reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pixmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fenx::fuzz {

// The most pixel bytes a fuzz run lets a decoder allocate: larger headers are capped by the
// harness (or skipped), except those beyond what a pixmap may hold at all, which the library must
// refuse without allocating.
inline constexpr int64_t kMaxFuzzPixelBytes = int64_t{256} << 10;

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() {
    const uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  uint32_t DoubleWord() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
    return v;
  }
  int32_t Arg() {
    const uint8_t b = Byte();
    if (b < 0xF0) return b;
    switch (b) {
      case 0xF0: return -1;
      case 0xF1: return -2;
      case 0xF2: return INT32_MAX;
      case 0xF3: return INT32_MIN;
      default: return static_cast<int32_t>(DoubleWord());
    }
  }
  std::vector<uint8_t> Part() {
    const uint32_t length = DoubleWord();
    const size_t n = length < size_ - pos_ ? length : size_ - pos_;
    std::vector<uint8_t> bytes(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return bytes;
  }
  std::vector<uint8_t> Rest() {
    std::vector<uint8_t> bytes(data_ + pos_, data_ + size_);
    pos_ = size_;
    return bytes;
  }
  size_t Remaining() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A pixmap of that many pixels across and down fits the fuzz cap, or is so large that no pixmap
// can hold it (which the library refuses before it allocates anything).
inline bool WithinFuzzCap(int64_t width_pixels, int64_t rows) {
  if (width_pixels <= 0 || rows <= 0) return true;
  if (width_pixels > kMaxPixmapBytes / 4 / rows) return true;  // more than a pixmap may hold
  return width_pixels * rows * 4 <= kMaxFuzzPixelBytes;
}

// A finding that is not a crash by itself (a round trip that differs): stop the run here.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

}  // namespace fenx::fuzz
