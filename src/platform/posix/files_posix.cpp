// Files and the process on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/path.h"

namespace fenx {

FileType GetFileType(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileType::None;
  if (S_ISDIR(st.st_mode)) return FileType::Directory;
  if (S_ISREG(st.st_mode)) return FileType::File;
  return FileType::None;
}

std::FILE* OpenNativeFile(const std::string& path, bool write) {
  return std::fopen(path.c_str(), write ? "wb" : "rb");
}

std::string ExecutableDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return PathDirectory(buf);
}

bool ChangeCurrentDirectory(const std::string& path) { return !path.empty() && ::chdir(path.c_str()) == 0; }

bool ReplaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

}  // namespace fenx
