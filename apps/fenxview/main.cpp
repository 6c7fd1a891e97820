// fenxview: the level viewer on the desktop backend. Everything happens in RunViewer; --help and
// --version are answered here, unless a file of that name is the level.
#include <cstdio>
#include <string>
#include <vector>

#include "fenx/version.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/process.h"
#include "platform/system.h"
#include "viewer/viewer.h"

namespace {

constexpr const char* kUsage =
    "fenxview " FENX_VERSION ": the FENX TOLMAR level viewer\n"
    "\n"
    "Usage: fenxview [LEVEL]\n"
    "\n"
    "Shows a level file (exactly 23040 bytes, *.FT1, *.FT2 or *.FT3) with its tile files BACK0 to BACK3\n"
    "and SOLID0 to SOLID3 beside it (names in any letter case), and objects.png beside fenxview.\n"
    "A relative LEVEL is looked up beside fenxview first, then in the current folder. Without a\n"
    "LEVEL that names a file, an open-file dialog asks for one. The exit status is always 0; why\n"
    "the viewer ended without showing a level is said on stderr.\n"
    "\n"
    "Keys:\n"
    "  arrows           scroll one cell (held: again after a short pause, then every frame)\n"
    "  F5, F6, F7, F8   zoom 1, 2, 3, 4\n"
    "  TAB              objects as sprites or as numbers\n"
    "  F1               does the level hold all four letters F, E, N and X?\n"
    "  ESC              quit (as does the window's close box)\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this text\n"
    "  --version        print the version\n";

// --help, -h or --version as the only argument, when no file of that name is a level.
bool AnsweredAsOption(const std::vector<std::string>& args) {
  if (args.size() != 2 || !fenx::FindLevelArgument(args[1]).empty()) return false;
  if (args[1] == "--help" || args[1] == "-h") {
    std::fputs(kUsage, stdout);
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
