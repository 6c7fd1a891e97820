// The program's command line as UTF-8 texts, the first one the program's own path. One
// implementation per OS (posix/, win32/), chosen by CMake.
#pragma once

#include <string>
#include <vector>

namespace fenx {

// main's argc and argv are what the C runtime made of the command line: on POSIX systems the
// bytes as given, which this returns; on Windows the ANSI code page's reading of it, which loses
// letters outside that page, so the wide-character command line is read there instead.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace fenx
