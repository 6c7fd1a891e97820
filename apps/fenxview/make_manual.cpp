// Build step: writes fenxview's manual page from its usage text.
//   fenxview_manual
#include <cstdio>

#include "fenx/version.h"
#include "usage.h"

int main() {
  const std::string page = fenx::viewer_usage::ManualPage(FENX_VERSION);
  std::fwrite(page.data(), 1, page.size(), stdout);
  return std::ferror(stdout) ? 1 : 0;
}
