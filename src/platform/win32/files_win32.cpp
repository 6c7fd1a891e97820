// Files and the process on Windows: every path is UTF-8 in the system and goes to the
// wide-character API as UTF-16, so that names in any script work; '/' and '\' both separate.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

// windows.h names ReplaceFileW "ReplaceFile"; the name here is the system's own function.
#undef ReplaceFile

#include "platform/files.h"
#include "platform/path.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace fenx {
namespace {

// A name that is not valid UTF-8 names no file.
std::optional<std::wstring> WidePath(const std::string& path) {
  std::optional<std::wstring> wide = WideFromUtf8(path);
  if (!wide) errno = ENOENT;
  return wide;
}

// True when what the attributes describe is a file on a disk, not a device such as CON, NUL or
// COM1 that answers to a file name (opening a serial port could block the viewer).
bool IsDiskFile(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return disk;
}

}  // namespace

FileType GetFileType(const std::string& path) {
  if (path.empty()) return FileType::None;
  const std::optional<std::wstring> wide = WidePath(path);
  if (!wide) return FileType::None;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    SetErrnoFromWin32Error(GetLastError());
    return FileType::None;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileType::Directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) || !IsDiskFile(*wide)) return FileType::None;
  return FileType::File;
}

// What answers to a name without being a file on a disk is a device (CON, NUL, COM1).
OtherFile LookAtOtherFile(const std::string& path) {
  OtherFile other;
  const std::optional<std::wstring> wide = path.empty() ? std::nullopt : WidePath(path);
  if (!wide) return other;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return other;
  other.through_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  other.kind = (attributes & FILE_ATTRIBUTE_DEVICE) || !IsDiskFile(*wide) ? OtherFileKind::Device : OtherFileKind::Other;
  return other;
}

std::FILE* OpenNativeFile(const std::string& path, bool write) {
  const std::optional<std::wstring> wide = WidePath(path);
  if (!wide || wide->empty()) return nullptr;
  return _wfopen(wide->c_str(), write ? L"wb" : L"rb");
}

// Windows' file systems find a name whatever its letter case.
std::string FindFileAnyCase(const std::string& directory, const std::string& name,
                            std::vector<std::string>* others) {
  if (others) others->clear();
  return JoinPath(directory, name);
}

// A path with a drive but no root ("C:x"), or a root but no drive ("\x"), is joined as Windows
// resolves it: std::filesystem follows those rules.
std::string ResolvePath(const std::string& directory, const std::string& path) {
  if (directory.empty()) return path;
  const std::filesystem::path relative = FileSystemPath(path);
  if (relative.empty()) return JoinPath(directory, path);  // no valid name: it names nothing either way
  return Utf8Path(FileSystemPath(directory) / relative);
}

std::string CurrentDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return "";
  std::wstring buffer(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, buffer.data());
  if (written == 0 || written >= length) return "";
  buffer.resize(written);
  return Utf8FromWide(buffer);
}

std::string ExecutablePath() {
  // The path may be longer than MAX_PATH; a result that fills the buffer may have been cut.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return "";
    if (length < buffer.size()) {
      buffer.resize(length);
      return Utf8FromWide(buffer);
    }
    if (buffer.size() >= 32768) return "";  // the longest path Windows has
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExecutableDirectory() {
  const std::string path = ExecutablePath();
  return path.empty() ? "" : PathDirectory(path);
}

bool ChangeCurrentDirectory(const std::string& path) {
  const std::optional<std::wstring> wide = WidePath(path);
  if (!wide || wide->empty()) return false;
  if (SetCurrentDirectoryW(wide->c_str())) return true;
  SetErrnoFromWin32Error(GetLastError());
  return false;
}

std::string DisplayPath(const std::string& path) {
  std::string shown = path;
  std::replace(shown.begin(), shown.end(), '/', '\\');
  return shown;
}

bool FileNameFits(const std::string&, const std::string& name) {
  const std::optional<std::wstring> wide = WideFromUtf8(name);
  return wide && wide->size() <= 255;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  const std::optional<std::wstring> wide_from = WidePath(from);
  const std::optional<std::wstring> wide_to = WidePath(to);
  if (!wide_from || !wide_to) return false;
  if (MoveFileExW(wide_from->c_str(), wide_to->c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  SetErrnoFromWin32Error(GetLastError());
  return false;
}

bool RemoveFile(const std::string& path) {
  const std::optional<std::wstring> wide = WidePath(path);
  if (!wide) return false;
  if (DeleteFileW(wide->c_str())) return true;
  SetErrnoFromWin32Error(GetLastError());
  return false;
}

std::filesystem::path FileSystemPath(const std::string& path) {
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  return wide ? std::filesystem::path(*wide) : std::filesystem::path();
}

std::string Utf8Path(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

}  // namespace fenx
