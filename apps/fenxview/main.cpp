// fenxview: the level viewer on the desktop backend. Everything happens in RunViewer.
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/system.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = fenx::CommandLineArguments(argc, argv);  // UTF-8 on every system
  fenx::SetSystemBackend(fenx::CreateDesktopBackend());
  fenx::EnterExecutableDirectory();
  fenx::RunViewer(args);
  return 0;  // every way out of the viewer ends the program with status 0
}
