// Pixmap creation with its size checks.
#include "platform/pixmap.h"

#include <new>

#include "platform/memory.h"

namespace fenx {

TPixmap::TPixmap(int32_t width, int32_t height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

// Without a fill value the vector calls DefaultInitAllocator's one-argument construct, which
// leaves each byte unset; passing 0 here would write the whole buffer before the hint.
TPixmap::TPixmap(int32_t width, int32_t height, UninitialisedPixels)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
  AdviseLargeBuffer(pixels_.data(), pixels_.size());  // nothing has touched its pages yet
}

namespace {

bool SizeAllowed(int64_t width, int64_t height) {
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return false;
  // Width 0 is tested first to avoid dividing by zero. Width 30000 allows heights up to 536870911
  // / 30000 = 17895.
  return width == 0 || height <= kMaxPixmapBytes / 4 / width;
}

}  // namespace

PixmapPtr CreatePixmap(int64_t width, int64_t height) {
  if (!SizeAllowed(width, height)) return nullptr;
  try {
    // SizeAllowed has already bounded both sizes to int32_t, so these casts lose nothing.
    return std::make_shared<TPixmap>(static_cast<int32_t>(width), static_cast<int32_t>(height));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

PixmapPtr CreateUninitialisedPixmap(int64_t width, int64_t height) {
  if (!SizeAllowed(width, height)) return nullptr;
  try {
    return std::make_shared<TPixmap>(static_cast<int32_t>(width), static_cast<int32_t>(height), UninitialisedPixels{});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace fenx
