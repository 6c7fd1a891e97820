// The level viewer's main routine: from the choice of a level file to the end of the program.
#pragma once

#include <string>
#include <vector>

namespace fenx {

// Runs the viewer once: args is the process's command line, args[0] the program's own path, and a
// single further argument naming a regular file is the level to show (otherwise the open-file
// dialog asks for one). Returns on every way out (a rejected level, a missing tile file, the
// user's quit); the program then ends with exit status 0. Writes no file.
void RunViewer(const std::vector<std::string>& args);

}  // namespace fenx
