// Large pixel buffers on POSIX systems: transparent huge pages where the system has them (Linux's
// madvise, in "madvise" mode, gives them only to regions that ask).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/memory.h"

namespace fenx {

void AdviseLargeBuffer(void* data, size_t size) {
#ifdef MADV_HUGEPAGE
  if (size < kLargeBufferBytes) return;
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  // madvise wants page boundaries: the whole pages inside the buffer.
  const auto mask = static_cast<uintptr_t>(page) - 1;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + mask) & ~mask;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~mask;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace fenx
