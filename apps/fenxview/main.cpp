// fenxview: the level viewer on the desktop backend. Everything happens in RunViewer.
#include <string>
#include <vector>

#include "platform/desktop/desktop_backend.h"
#include "platform/system.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  fenx::SetSystemBackend(fenx::CreateDesktopBackend());
  fenx::EnterExecutableDirectory();
  fenx::RunViewer(args);
  return 0;  // every way out of the viewer ends the program with status 0
}
