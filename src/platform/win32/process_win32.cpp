// The process on Windows: the wide-character command line, split by the shell's rules and
// converted to UTF-8; standard streams switched to binary mode.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/process.h"
#include "platform/win32/wide_text.h"

namespace fenx {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return args;
  }
  // Without the wide command line (out of memory), the C runtime's reading is the best there is.
  for (int i = 0; i < argc && argv[i]; ++i) args.emplace_back(argv[i]);
  return args;
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// MinGW-w64's runtime corrupts its heap when threads that run at the same time each destroy
// thread-local objects with destructors, which every per-thread module state has.
bool ThreadLocalStateIsSafe() { return false; }

}  // namespace fenx
