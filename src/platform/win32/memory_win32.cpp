// Large pixel buffers on Windows: no hint (large pages there need a privilege that a user's
// process does not have).
#include "platform/memory.h"

namespace fenx {

void AdviseLargeBuffer(void*, size_t) {}

}  // namespace fenx
