// Pixmap creation with its size checks.
#include "platform/pixmap.h"

#include <new>

namespace fenx {

TPixmap::TPixmap(int32_t width, int32_t height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {}

PixmapPtr CreatePixmap(int64_t width, int64_t height) {
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
  if (width != 0 && height > kMaxPixmapBytes / 4 / width) return nullptr;
  try {
    return std::make_shared<TPixmap>(static_cast<int32_t>(width), static_cast<int32_t>(height));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace fenx
