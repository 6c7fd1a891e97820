// Watching the heap from a test: every operator new of the program is counted, so a test can ask
// how much memory a call held at most, or how large its largest single allocation was. This is
// how the limit tests show that a header asking for absurd sizes costs no memory.
#pragma once

#include <cstddef>

namespace fenx::test {

struct AllocationFigures {
  size_t peak_bytes = 0;     // most bytes live at once since the watch started, beyond those live then
  size_t largest_bytes = 0;  // the largest single allocation since the watch started
};

// Starts counting afresh from now.
void StartAllocationWatch();
AllocationFigures AllocationWatch();

inline constexpr size_t kMiB = size_t{1} << 20;

}  // namespace fenx::test
