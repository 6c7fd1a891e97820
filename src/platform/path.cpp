// Path parts with both '/' and '\' as separators.
#include "platform/path.h"

namespace fenx {
namespace {

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

std::string PathFileName(const std::string& path) {
  const size_t sep = LastSeparator(path);
  // With no separator npos is handled first; a path ending in a separator gives "".
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string PathDirectory(const std::string& path) {
  const size_t sep = LastSeparator(path);
  if (sep == std::string::npos) return "";
  // The root keeps its separator: as "" it would make JoinPath return the bare name, turning an
  // absolute path into a relative one.
  if (sep == 0) return path.substr(0, 1);
  return path.substr(0, sep);
}

std::string PathExtension(const std::string& path) {
  const std::string name = PathFileName(path);
  // Searching only the file name ignores dots in folders: "a.b/c" gives "", "x.tar.gz" gives "gz".
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  const char last = dir.back();
  return (last == '/' || last == '\\') ? dir + name : dir + "/" + name;
}

}  // namespace fenx
