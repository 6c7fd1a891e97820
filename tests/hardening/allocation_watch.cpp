// The replaced global operator new and delete behind allocation_watch.h. Each block carries its
// size in a header of its own, so that delete can count it off. Aligned new is left to the library.
#include "allocation_watch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kHeader = 2 * alignof(std::max_align_t);  // keeps the block's alignment

std::atomic<size_t> live{0};
std::atomic<size_t> baseline{0};
std::atomic<size_t> peak{0};
std::atomic<size_t> largest{0};

void RaiseTo(std::atomic<size_t>& figure, size_t value) {
  size_t seen = figure.load();
  while (value > seen && !figure.compare_exchange_weak(seen, value)) {
  }
}

void* Allocate(size_t size) {
  if (size > SIZE_MAX - kHeader) return nullptr;
  void* block = std::malloc(size + kHeader);
  if (!block) return nullptr;
  *static_cast<size_t*>(block) = size;
  const size_t now = live.fetch_add(size) + size;
  RaiseTo(peak, now);
  RaiseTo(largest, size);
  return static_cast<char*>(block) + kHeader;
}

void Release(void* p) {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  live.fetch_sub(*static_cast<size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace fenx::test {

void StartAllocationWatch() {
  baseline = live.load();
  peak = live.load();
  largest = 0;
}

AllocationFigures AllocationWatch() {
  const size_t base = baseline.load();
  const size_t top = peak.load();
  return {top > base ? top - base : 0, largest.load()};
}

}  // namespace fenx::test
