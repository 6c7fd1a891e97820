// The failure of a site's writing: one line naming the file and the problem.
#pragma once

#include <stdexcept>
#include <string>

namespace fenx::site {

class SiteError : public std::runtime_error {
 public:
  SiteError(const std::string& file, const std::string& problem)
      : std::runtime_error(file.empty() ? problem : file + ": " + problem) {}
};

}  // namespace fenx::site
