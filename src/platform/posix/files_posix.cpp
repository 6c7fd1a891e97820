// Files and the process on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/path.h"

namespace fenx {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

}  // namespace

FileType GetFileType(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileType::None;
  if (S_ISDIR(st.st_mode)) return FileType::Directory;
  if (S_ISREG(st.st_mode)) return FileType::File;
  return FileType::None;
}

OtherFile LookAtOtherFile(const std::string& path) {
  OtherFile other;
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return other;
  other.through_link = S_ISLNK(st.st_mode);
  if (other.through_link && ::stat(path.c_str(), &st) != 0) return other;
  if (S_ISFIFO(st.st_mode)) {
    other.kind = OtherFileKind::Fifo;
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    other.kind = OtherFileKind::Device;
  } else if (S_ISSOCK(st.st_mode)) {
    other.kind = OtherFileKind::Socket;
  } else {
    other.kind = OtherFileKind::Other;
  }
  return other;
}

// For reading, the file is checked again once it is open, on the open file itself: the path may
// have become a directory or a FIFO since GetFileType looked at it, and an open of a FIFO for
// reading would wait for a writer forever (hence O_NONBLOCK, cleared again for the reads).
std::FILE* OpenNativeFile(const std::string& path, bool write) {
  if (write) return std::fopen(path.c_str(), "wb");
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int reason = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = reason;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) ::close(fd);
  return file;
}

std::string FindFileAnyCase(const std::string& directory, const std::string& name,
                            std::vector<std::string>* others) {
  if (others) others->clear();
  const std::string exact = JoinPath(directory, name);
  struct stat st {};
  // Only a name that is certainly not there is looked for in other cases (not one that cannot be
  // looked at, such as a folder without the right to enter it).
  if (name.empty() || ::stat(exact.c_str(), &st) == 0 || errno != ENOENT) return exact;
  DIR* folder = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!folder) return exact;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string candidate = entry->d_name;
    if (SameIgnoringAsciiCase(candidate, name) && GetFileType(JoinPath(directory, candidate)) == FileType::File) {
      matches.push_back(candidate);
    }
  }
  ::closedir(folder);
  if (matches.empty()) return exact;
  std::sort(matches.begin(), matches.end());  // std::string compares as unsigned bytes
  if (others) others->assign(matches.begin() + 1, matches.end());
  return JoinPath(directory, matches.front());
}

std::string ResolvePath(const std::string& directory, const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : JoinPath(directory, path);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
    if (errno != ERANGE || buffer.size() >= (1u << 20)) return "";
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}

std::string ExecutableDirectory() {
  const std::string path = ExecutablePath();
  return path.empty() ? "" : PathDirectory(path);
}

bool ChangeCurrentDirectory(const std::string& path) { return !path.empty() && ::chdir(path.c_str()) == 0; }

std::string DisplayPath(const std::string& path) { return path; }  // '\\' is a letter of a name here

bool FileNameFits(const std::string& folder, const std::string& name) {
  std::string existing = folder.empty() ? "." : folder;
  for (int depth = 0; depth < 256 && GetFileType(existing) != FileType::Directory; ++depth) {
    const std::string parent = PathDirectory(existing);
    if (parent.empty() || parent == existing) {
      existing = parent.empty() ? "." : parent;
      break;
    }
    existing = parent;
  }
  const long max = ::pathconf(existing.c_str(), _PC_NAME_MAX);
  return name.size() <= (max > 0 ? static_cast<size_t>(max) : size_t{255});
}

bool ReplaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

// A POSIX path is bytes, taken and given as they are.
std::filesystem::path FileSystemPath(const std::string& path) { return std::filesystem::path(path); }
std::string Utf8Path(const std::filesystem::path& path) { return path.string(); }

}  // namespace fenx
