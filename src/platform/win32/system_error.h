// The C library's errno for a Win32 error, so that callers name a reason as on other systems.
#pragma once

#include <windows.h>

namespace fenx {

// Sets errno for the Win32 error code (EIO for one without a close match).
void SetErrnoFromWin32Error(DWORD error);

}  // namespace fenx
