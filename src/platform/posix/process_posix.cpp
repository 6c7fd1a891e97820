// The process on POSIX systems: the bytes that main was given; standard streams are binary already.
#include "platform/process.h"

namespace fenx {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc && argv[i]; ++i) args.emplace_back(argv[i]);
  return args;
}

void UseBinaryStandardStreams() {}

bool ThreadLocalStateIsSafe() { return true; }

}  // namespace fenx
