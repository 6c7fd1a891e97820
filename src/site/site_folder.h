// The output folder of a site: every file written lies inside it, by a path the site writer makes
// (plain names in at most one level of subfolders), and a symbolic link standing where a file or a
// subfolder goes is removed and replaced, never written through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fenx::site {

class SiteFolder {
 public:
  // Makes the folder (and its parents) when missing; a SiteError when something else stands there.
  explicit SiteFolder(std::string root);

  const std::string& Root() const { return root_; }

  // Writes the file at `relative` ("index.html", "levels/DEMO_FT1.js"): under a temporary name
  // beside it, then moved into place, so that a link at the target is replaced, not followed. A
  // subfolder on the way is made a real folder (a link there removed). A relative path that could
  // leave the folder (empty parts, "." or "..", a backslash, a drive colon, an absolute path) is
  // refused. A SiteError when the file cannot be written.
  // A file that already holds exactly these bytes (a regular file, not a link) is left alone.
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes);
  void Write(const std::string& relative, const std::string& text);

  // Whether a regular file (not a link) stands at `relative`.
  bool HasFile(const std::string& relative) const;
  // The bytes of the regular file at `relative`; nothing when there is none or it is a link.
  std::optional<std::vector<uint8_t>> Read(const std::string& relative) const;
  // Removes the file or link at `relative` (never what a link points to, never a folder); a path
  // that could leave the folder is ignored. False when something stands there that was not removed.
  bool Remove(const std::string& relative);

 private:
  std::string root_;
};

}  // namespace fenx::site
