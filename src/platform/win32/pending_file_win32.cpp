// Pending files on Windows: a hidden temporary name beside the target, moved over it when
// complete. Ctrl+C, Ctrl+Break and the console window's closing remove the names first; a process
// ended otherwise (TerminateProcess, a crash) can leave one, recognisable by its name. Windows has
// no permission bits: the new file takes the folder's inherited access rights.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/path.h"
#include "platform/pending_file.h"
#include "platform/stdio_pending_file.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace fenx {
namespace {

// --- module state ----------------------------------------------------------------------------------

std::mutex registry_mutex;
std::vector<std::wstring> registered_names;

// Runs on a thread of its own while the others go on; the files are opened with FILE_SHARE_DELETE,
// so a name goes at once and the file with the process's last handle.
BOOL WINAPI RemoveNamedFiles(DWORD) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (const std::wstring& name : registered_names) DeleteFileW(name.c_str());
  registered_names.clear();
  return FALSE;  // the default handler then ends the process
}

void Register(const std::wstring& name) {
  static std::once_flag installed;
  std::call_once(installed, [] { SetConsoleCtrlHandler(RemoveNamedFiles, TRUE); });
  std::lock_guard<std::mutex> lock(registry_mutex);
  registered_names.push_back(name);
}

void Unregister(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (auto it = registered_names.begin(); it != registered_names.end(); ++it) {
    if (*it == name) {
      registered_names.erase(it);
      return;
    }
  }
}

std::string Reason(const char* fallback) { return errno != 0 ? std::strerror(errno) : fallback; }

// A file name's length as Windows counts it: UTF-16 units, at most 255.
constexpr size_t kNameMax = 255;

// Cuts a UTF-8 name to at most `units` UTF-16 units, not inside a character.
std::string CutName(const std::string& name, size_t units) {
  size_t used = 0, i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<unsigned char>(name[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const size_t cost = length == 4 ? 2 : 1;
    if (used + cost > units) break;
    used += cost;
    i += length;
  }
  return name.substr(0, std::min(i, name.size()));
}

class TWin32PendingFile : public TStdioPendingFile {
 public:
  TWin32PendingFile(std::wstring target, std::wstring temporary, std::FILE* file)
      : TStdioPendingFile(file), target_(std::move(target)), temporary_(std::move(temporary)) {}
  ~TWin32PendingFile() override { Discard(); }

  bool Commit(std::string* reason) override {
    errno = 0;
    if (!file_) return Fail(reason, "already discarded");
    const bool written = Flush() == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed) return Fail(reason, "write error");
    // A symbolic link under the target's name is replaced, not followed, as on other systems.
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      SetErrnoFromWin32Error(GetLastError());
      return Fail(reason, "cannot be moved into place");
    }
    Unregister(temporary_);
    temporary_.clear();
    return true;
  }

  void Discard() override {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) {
      DeleteFileW(temporary_.c_str());
      Unregister(temporary_);
      temporary_.clear();
    }
  }

 private:
  bool Fail(std::string* reason, const char* fallback) {
    const std::string text = Reason(fallback);
    Discard();
    if (reason) *reason = text;
    return false;
  }

  std::wstring target_;
  std::wstring temporary_;
};

}  // namespace

// There are no unnamed files here: nothing to choose.
void UseUnnamedPendingFiles(bool) {}

std::unique_ptr<TPendingFile> BeginPendingFile(const std::string& path, std::string* reason) {
  const auto fail = [reason](const char* fallback) {
    if (reason) *reason = Reason(fallback);
    return nullptr;
  };
  errno = 0;
  const std::string name = PathFileName(path);
  const std::optional<std::wstring> wide_target = WideFromUtf8(path);
  const std::optional<std::wstring> wide_name = WideFromUtf8(name);
  if (!wide_target || !wide_name || name.empty()) {
    errno = ENOENT;
    return fail("no valid file name");
  }
  if (!FileNameFits(PathDirectory(path), name)) {
    errno = ENAMETOOLONG;
    return fail("name too long");
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".fenxtool-%08x.tmp", static_cast<unsigned>(random()));
    const std::string temporary =
        JoinPath(PathDirectory(path), "." + CutName(name, kNameMax - 1 - std::strlen(suffix)) + suffix);
    const std::optional<std::wstring> wide = WideFromUtf8(temporary);
    if (!wide) break;
    HANDLE handle = CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      SetErrnoFromWin32Error(error);
      return fail("cannot create a file there");
    }
    Register(*wide);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!file) {
      if (fd >= 0) {
        _close(fd);
      } else {
        CloseHandle(handle);
      }
      DeleteFileW(wide->c_str());
      Unregister(*wide);
      errno = EIO;
      return fail("cannot be opened");
    }
    return std::make_unique<TWin32PendingFile>(*wide_target, *wide, file);
  }
  errno = EEXIST;
  return fail("no free temporary name beside it");
}

}  // namespace fenx
