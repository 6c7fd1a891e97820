// fenxview: the level viewer on the desktop backend. Everything happens in RunViewer; --help and
// --version are answered here, unless a file of that name is the level.
#include <cstdio>
#include <string>
#include <vector>

#include "fenx/version.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/process.h"
#include "platform/system.h"
#include "usage.h"
#include "viewer/viewer.h"

namespace {

// --help, -h or --version as the only argument, when no file of that name is a level.
bool AnsweredAsOption(const std::vector<std::string>& args) {
  if (args.size() != 2 || !fenx::FindLevelArgument(args[1]).empty()) return false;
  if (args[1] == "--help" || args[1] == "-h") {
    std::fputs(fenx::viewer_usage::UsageText(FENX_VERSION).c_str(), stdout);
    return true;
  }
  if (args[1] == "--version") {
    std::fputs("fenxview " FENX_VERSION "\n", stdout);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = fenx::CommandLineArguments(argc, argv);  // UTF-8 on every system
  fenx::EnterExecutableDirectory();
  if (AnsweredAsOption(args)) return 0;
  fenx::SetSystemBackend(fenx::CreateDesktopBackend());
  fenx::RunViewer(args);
  return 0;  // every way out of the viewer ends the program with status 0
}
