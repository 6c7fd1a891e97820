// The output folder of a site: every file written lies inside it, by a path the site writer makes
// (plain names in at most one level of subfolders), and a symbolic link standing where a file or a
// subfolder goes is removed and replaced, never written through.
#pragma once

#include <cstdint>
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
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes);
  void Write(const std::string& relative, const std::string& text);

 private:
  std::string root_;
};

}  // namespace fenx::site
