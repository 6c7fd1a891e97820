// The table from Win32 errors to errno.
#include "platform/win32/system_error.h"

#include <cerrno>

namespace fenx {

// Every branch sets a nonzero errno, so Reason() in the pending-file code gives strerror's text,
// not its fallback.
void SetErrnoFromWin32Error(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EACCES;
      break;
    // BeginPendingFile catches these two itself and tries another temporary name, so its creation
    // loop never passes them here.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_NOT_SAME_DEVICE:
      errno = EXDEV;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    // Even ERROR_SUCCESS becomes EIO here, so call this only after a failure.
    default:
      errno = EIO;
      break;
  }
}

}  // namespace fenx
