// The operating system's side of large pixel buffers: a hint that a buffer of many megabytes is
// about to be written whole, so the system may back it with large pages (far fewer page faults
// on first touch). One implementation per OS (posix/, win32/), chosen by CMake.
#pragma once

#include <cstddef>

namespace fenx {

// Buffers smaller than this get no hint: their page faults cost little.
inline constexpr size_t kLargeBufferBytes = size_t{4} << 20;

// Advises the system about [data, data + size); a hint only, it changes no byte and may do nothing.
void AdviseLargeBuffer(void* data, size_t size);

}  // namespace fenx
