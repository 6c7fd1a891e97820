// Pending files on POSIX systems: Linux's unnamed O_TMPFILE files where the file system has them,
// else hidden temporary names that the signal handlers here remove before the process ends.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

#include "platform/files.h"
#include "platform/path.h"
#include "platform/pending_file.h"
#include "platform/stdio_pending_file.h"

namespace fenx {
namespace {

// --- module state ----------------------------------------------------------------------------------

std::atomic<bool> use_unnamed{true};

// The temporary names that exist at this moment, for the signal handlers: fixed storage, since a
// handler may not allocate. A name longer than PATH_MAX cannot have been created in the first place.
constexpr int kRegistrySlots = 64;
char registered_names[kRegistrySlots][PATH_MAX];
volatile std::sig_atomic_t registered_in_use[kRegistrySlots];
std::mutex registry_mutex;

// Signals that end the process by default and can be caught: the named files go first.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void RemoveNamedFilesAndEnd(int signal_number) {
  for (int slot = 0; slot < kRegistrySlots; ++slot) {
    if (registered_in_use[slot]) ::unlink(registered_names[slot]);
  }
  // Ended by the same signal, as without the handler: the signal is blocked while this runs and
  // arrives, now with its default action, when the handler returns.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
}

// With a handler, a write past the file-size limit fails with EFBIG, which the writer reports and
// cleans up after, instead of the process ending mid-write.
void LetWritePastTheLimitFail(int) {}

void InstallSignalHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    const auto install = [](int signal_number, void (*handler)(int)) {
      struct sigaction current {};
      if (::sigaction(signal_number, nullptr, &current) != 0) return;
      // A signal the caller ignores (nohup, trap '' SIG) stays ignored; one that a program
      // handles itself is left to it.
      if (current.sa_handler != SIG_DFL) return;
      struct sigaction action {};
      action.sa_handler = handler;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      ::sigaction(signal_number, &action, nullptr);
    };
    for (int signal_number : kEndingSignals) install(signal_number, RemoveNamedFilesAndEnd);
    install(SIGXFSZ, LetWritePastTheLimitFail);
  });
}

// The ending signals held back while a named file is made and registered, so that no handler
// runs between the two.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : kEndingSignals) sigaddset(&set, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

int RegisterName(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (int slot = 0; slot < kRegistrySlots; ++slot) {
    if (registered_in_use[slot]) continue;
    std::memcpy(registered_names[slot], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    registered_in_use[slot] = 1;
    return slot;
  }
  return -1;  // more pending names than slots: this one is left to the writer's own cleanup
}

void UnregisterName(int slot) {
  if (slot < 0) return;
  std::lock_guard<std::mutex> lock(registry_mutex);
  registered_in_use[slot] = 0;
}

// --- names ---------------------------------------------------------------------------------------

std::string FolderOf(const std::string& path) {
  const std::string folder = PathDirectory(path);
  return folder.empty() ? "." : folder;
}

// The permission bits a new file gets: 0666 less the process's umask. Read from /proc where it is
// there, since reading it with umask() sets it for a moment, for every thread.
mode_t NewFileMode() {
  {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
      char line[256];
      unsigned mask = 0;
      bool found = false;
      while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "Umask: %o", &mask) == 1) {
          found = true;
          break;
        }
      }
      std::fclose(status);
      if (found) return static_cast<mode_t>(0666 & ~mask);
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Cuts a file name to at most `bytes` bytes, not inside a UTF-8 sequence.
std::string CutName(const std::string& name, size_t bytes) {
  if (name.size() <= bytes) return name;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

constexpr size_t kNameMax = 255;  // the longest file name of the common file systems, in bytes

// The longest name the folder's file system takes.
size_t FolderNameMax(const std::string& folder) {
  errno = 0;
  const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return max > 0 ? static_cast<size_t>(max) : kNameMax;
}

// A hidden name beside the target, ".NAME.fenxtool-XXXXXXXX.tmp", within the folder's limit.
std::string TemporaryName(const std::string& target, uint32_t random) {
  const std::string folder = FolderOf(target);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".fenxtool-%08x.tmp", random);
  const size_t limit = std::min(FolderNameMax(folder), kNameMax);
  const size_t room = limit - 1 - std::strlen(suffix);
  return JoinPath(PathDirectory(target), "." + CutName(PathFileName(target), room) + suffix);
}

// Creates a new hidden temporary file beside target; -1 with errno when none can be made.
int CreateTemporaryName(const std::string& target, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(target, static_cast<uint32_t>(random()));
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

std::string Reason(const char* fallback) { return errno != 0 ? std::strerror(errno) : fallback; }

// --- the file --------------------------------------------------------------------------------------

class TPosixPendingFile : public TStdioPendingFile {
 public:
  TPosixPendingFile(std::string target, std::FILE* file, std::string temporary, int slot)
      : TStdioPendingFile(file), target_(std::move(target)), temporary_(std::move(temporary)), slot_(slot) {}
  ~TPosixPendingFile() override { Discard(); }

  bool Commit(std::string* reason) override {
    errno = 0;
    if (!file_) return Fail(reason, "already discarded");
    if (Flush() != 0) return Fail(reason, "write error");
    const int fd = ::fileno(file_);
    KeepWhatIsReplaced(fd);
    errno = 0;
    if (temporary_.empty()) {
      if (!LinkUnnamed(fd)) return Fail(reason, "cannot be given its name");
      if (!file_) return true;  // linked under the target's name itself
    }
    errno = 0;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(reason, "cannot be moved into place");
    UnregisterName(slot_);
    slot_ = -1;
    temporary_.clear();
    Finish();
    return true;
  }

  void Discard() override {
    if (!temporary_.empty()) {
      ::unlink(temporary_.c_str());
      UnregisterName(slot_);
      slot_ = -1;
      temporary_.clear();
    }
    Finish();
  }

  // Unnamed files of this process are reached through /proc/self/fd to be linked in.
  static bool CanLinkUnnamed() { return ::access("/proc/self/fd", X_OK) == 0; }

 private:
  bool Fail(std::string* reason, const char* fallback) {
    const std::string text = Reason(fallback);
    Discard();
    if (reason) *reason = text;
    return false;
  }

  void Finish() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }

  // The replaced file's permission bits, owner and group, as far as the process may give them; a
  // new file's mode as any new file of the process would have it.
  void KeepWhatIsReplaced(int fd) {
    struct stat replaced {};
    if (::lstat(target_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
      if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
      ::fchmod(fd, replaced.st_mode & 07777);
    } else {
      ::fchmod(fd, NewFileMode());
    }
  }

  // An unnamed file gets the target's name directly when nothing stands there, else a temporary
  // name from which it replaces the target (a link cannot replace a name).
  bool LinkUnnamed(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      Finish();
      return true;
    }
    if (errno != EEXIST) return false;
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryName(target_, static_cast<uint32_t>(random()));
      const SignalsHeld held;
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        slot_ = RegisterName(name);
        temporary_ = std::move(name);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  std::string target_;
  std::string temporary_;  // the hidden name while it exists; empty for an unnamed file
  int slot_;
};

}  // namespace

void UseUnnamedPendingFiles(bool use) { use_unnamed = use; }

std::unique_ptr<TPendingFile> BeginPendingFile(const std::string& path, std::string* reason) {
  const auto fail = [reason](const char* fallback) {
    if (reason) *reason = Reason(fallback);
    return nullptr;
  };
  errno = 0;
  const std::string folder = FolderOf(path);
  const std::string name = PathFileName(path);
  if (name.empty()) {
    errno = EISDIR;
    return fail("names a folder");
  }
  if (!FileNameFits(folder, name)) {
    errno = ENAMETOOLONG;
    return fail("name too long");
  }
  InstallSignalHandlers();
  int fd = -1;
#ifdef O_TMPFILE
  if (use_unnamed && TPosixPendingFile::CanLinkUnnamed()) {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  }
#endif
  std::string temporary;
  int slot = -1;
  if (fd < 0) {
    // No unnamed file (the file system has none, or the folder cannot be written: the named
    // attempt then gives the reason). The name is registered before any signal can come.
    const SignalsHeld held;
    errno = 0;
    fd = CreateTemporaryName(path, temporary);
    if (fd < 0) return fail("cannot create a file there");
    slot = RegisterName(temporary);
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    ::close(fd);
    if (!temporary.empty()) ::unlink(temporary.c_str());
    UnregisterName(slot);
    errno = error;
    return fail("cannot be opened");
  }
  return std::make_unique<TPosixPendingFile>(path, file, std::move(temporary), slot);
}

}  // namespace fenx
