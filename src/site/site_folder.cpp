// Writing inside the site's folder only, replacing symbolic links instead of following them.
#include "site/site_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "site/site_error.h"

namespace fenx::site {
namespace {

namespace fs = std::filesystem;

// The parts of a path the writer made: plain names joined by '/'; empty when any part is unsafe.
std::vector<std::string> SafeParts(const std::string& relative) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t slash = relative.find('/', start);
    std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == ".." || part.find_first_of("\\:") != std::string::npos) return {};
    parts.push_back(std::move(part));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

bool IsLink(const std::string& path) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(FileSystemPath(path), error));
}

void RemoveLink(const std::string& path) {
  std::error_code error;
  fs::remove(FileSystemPath(path), error);  // the link itself, never what it points to
  if (error) throw SiteError(path, "is a symbolic link that cannot be removed: " + error.message());
}

// A real folder at path: a link there removed first, a folder made when missing.
void MakeRealFolder(const std::string& path) {
  if (IsLink(path)) RemoveLink(path);
  const FileType type = GetFileType(path);
  if (type == FileType::Directory) return;
  if (type != FileType::None) throw SiteError(path, "is not a folder");
  std::error_code error;
  fs::create_directories(FileSystemPath(path), error);
  if (error || GetFileType(path) != FileType::Directory) {
    throw SiteError(path, "cannot be made: " + (error ? error.message() : std::string("not a folder")));
  }
}

}  // namespace

SiteFolder::SiteFolder(std::string root) : root_(std::move(root)) {
  if (root_.empty()) throw SiteError("", "no output folder given");
  const FileType type = GetFileType(root_);
  if (type == FileType::Directory) return;
  if (type != FileType::None) throw SiteError(root_, "is not a folder");
  std::error_code error;
  fs::create_directories(FileSystemPath(root_), error);
  if (error || GetFileType(root_) != FileType::Directory) {
    throw SiteError(root_, "cannot be made: " + (error ? error.message() : std::string("not a folder")));
  }
}

void SiteFolder::Write(const std::string& relative, const std::string& text) {
  Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

namespace {

// The path of a file of the site, or "" when `relative` could leave the folder.
std::string InsidePath(const std::string& root, const std::string& relative) {
  const std::vector<std::string> parts = SafeParts(relative);
  if (parts.empty()) return "";
  std::string path = root;
  for (const std::string& part : parts) path = JoinPath(path, part);
  return path;
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(FileSystemPath(path), error));
}

}  // namespace

bool SiteFolder::HasFile(const std::string& relative) const {
  const std::string path = InsidePath(root_, relative);
  return !path.empty() && IsRegularFile(path);
}

std::optional<std::vector<uint8_t>> SiteFolder::Read(const std::string& relative) const {
  const std::string path = InsidePath(root_, relative);
  if (path.empty() || !IsRegularFile(path)) return std::nullopt;
  // The folders on the way must be real ones too, or the file lies elsewhere.
  for (std::string folder = PathDirectory(path); folder.size() > root_.size(); folder = PathDirectory(folder)) {
    if (IsLink(folder)) return std::nullopt;
  }
  const StreamPtr in = OpenReadStream(StreamSource(path));
  if (!in) return std::nullopt;
  try {
    return in->ReadBytes(in->Size());
  } catch (const TStreamError&) {
    return std::nullopt;
  }
}

bool SiteFolder::Remove(const std::string& relative) {
  const std::string path = InsidePath(root_, relative);
  if (path.empty()) return true;
  for (std::string folder = PathDirectory(path); folder.size() > root_.size(); folder = PathDirectory(folder)) {
    if (IsLink(folder)) return false;  // never through a link
  }
  std::error_code error;
  const fs::file_status status = fs::symlink_status(FileSystemPath(path), error);
  if (!fs::exists(status) && !fs::is_symlink(status)) return true;
  if (fs::is_directory(status)) return false;
  return fs::remove(FileSystemPath(path), error) && !error;
}

void SiteFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
  const std::vector<std::string> parts = SafeParts(relative);
  if (parts.empty()) throw SiteError(JoinPath(root_, relative), "is no file name inside the site's folder");
  if (const std::optional<std::vector<uint8_t>> present = Read(relative); present && *present == bytes) return;
  std::string path = root_;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    path = JoinPath(path, parts[i]);
    MakeRealFolder(path);
  }
  path = JoinPath(path, parts.back());
  if (GetFileType(path) == FileType::Directory && !IsLink(path)) throw SiteError(path, "is a folder");

  const std::string temp = path + ".part";
  if (IsLink(temp) || GetFileType(temp) != FileType::None) RemoveLink(temp);
  {
    const StreamPtr out = OpenWriteStream(StreamSource(temp));
    if (!out) throw SiteError(path, "cannot be written");
    const auto count = static_cast<int32_t>(bytes.size());
    const bool written = out->Write(bytes.data(), count) == count;
    const bool closed = out->Close() == 0;
    if (!written || !closed) {
      RemoveFile(temp);
      throw SiteError(path, "cannot be written");
    }
  }
  // A rename replaces a link at the target by the file; what the link pointed to is left alone.
  if (!ReplaceFile(temp, path)) {
    RemoveFile(temp);
    throw SiteError(path, "cannot be written");
  }
}

}  // namespace fenx::site
