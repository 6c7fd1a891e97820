// The command line on POSIX systems: the bytes that main was given.
#include "platform/command_line.h"

namespace fenx {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc && argv[i]; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace fenx
