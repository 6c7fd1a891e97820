// Build step: writes fenxview's manual page, or its bash completion, from its usage text.
//   fenxview_manual                      the manual page
//   fenxview_manual --bash-completion    the completion
#include <cstdio>
#include <string>

#include "fenx/version.h"
#include "usage.h"

int main(int argc, char** argv) {
  const bool completion = argc == 2 && std::string(argv[1]) == "--bash-completion";
  const std::string page =
      completion ? fenx::viewer_usage::BashCompletion() : fenx::viewer_usage::ManualPage(FENX_VERSION);
  std::fwrite(page.data(), 1, page.size(), stdout);
  return std::ferror(stdout) ? 1 : 0;
}
