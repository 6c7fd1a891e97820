// Pixmaps: images in memory of 32 bits per pixel, the bytes red, green, blue, alpha in that order,
// written and read as ARGB values (alpha in bits 24 to 31, red 16 to 23, green 8 to 15, blue 0 to 7).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace fenx {

// Lets a pixmap's bytes be left unset when it is made: a vector resize default-initialises them.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

struct UninitialisedPixels {};

class TPixmap {
 public:
  TPixmap(int32_t width, int32_t height);  // use CreatePixmap, which checks the sizes
  TPixmap(int32_t width, int32_t height, UninitialisedPixels);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Pitch() const { return width_ * 4; }  // bytes per row; a multiple of 4
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }

  // No bounds checks: callers own the coordinates (the decoders compute them from the size).
  void WritePixel(int32_t x, int32_t y, uint32_t argb) {
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = static_cast<uint8_t>(argb >> 16);
    p[1] = static_cast<uint8_t>(argb >> 8);
    p[2] = static_cast<uint8_t>(argb);
    p[3] = static_cast<uint8_t>(argb >> 24);
  }
  uint32_t ReadPixel(int32_t x, int32_t y) const {
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t, DefaultInitAllocator<uint8_t>> pixels_;
};

using PixmapPtr = std::shared_ptr<TPixmap>;

// Largest pixel buffer a pixmap may have: its byte count must fit in 32 signed bits.
inline constexpr int64_t kMaxPixmapBytes = INT32_MAX;

// A new pixmap with every pixel 0 (transparent black); null when a size is negative, when the byte
// count exceeds kMaxPixmapBytes, or when the memory cannot be had.
PixmapPtr CreatePixmap(int64_t width, int64_t height);
// The same with the pixels left unset, for an owner that writes every pixel before any is read
// (the software canvas fills its new pixmap first); it saves a pass over a large picture.
PixmapPtr CreateUninitialisedPixmap(int64_t width, int64_t height);

}  // namespace fenx
