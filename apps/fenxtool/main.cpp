// fenxtool: the command line on the fenx picture, compression and level library. main only parses
// the command line and runs the chosen command; the commands live in the commands_*.cpp files.
#include <CLI/CLI.hpp>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/process.h"
#include "platform/stream.h"
#include "tool.h"

namespace fenx::tool {
namespace {

// One line for a usage error. A missing command names the ones that may follow.
std::string UsageMessage(const CLI::App& program, const CLI::ParseError& error) {
  const CLI::App* chosen = &program;
  std::string path = "fenxtool";
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (const CLI::App* sub : chosen->get_subcommands({})) {
      if (sub->parsed()) {
        chosen = sub;
        path += " " + sub->get_name();
        deeper = true;
        break;
      }
    }
  }
  std::string problem = error.what();
  if (chosen->get_require_subcommand_min() > 0 && chosen->get_subcommands().empty()) {
    problem = "a command is required:";
    const char* separator = " ";
    for (const CLI::App* sub : chosen->get_subcommands({})) {
      problem += separator + sub->get_name();
      separator = ", ";
    }
  }
  return "fenxtool: " + problem + " (see " + path + " --help)";
}

int Run(int argc, char** argv) {
  CLI::App program("fenxtool: tools for the FENX TOLMAR level, tile, picture and run-length files.\n"
                   "Numbers are decimal or 0x hex; - stands for standard input or output.",
                   "fenxtool");
  program.require_subcommand(1);
  // Options are --name and -n on every system: on Windows CLI11 would also take "/name", and
  // then read a path such as /levels/A.FT1 as an option.
  program.allow_windows_style_options(false);
  CommandRegistry registry;
  for (AddCommandsFunction add : kCommandGroups) add(program, registry);

  if (argc <= 1) {
    std::cerr << program.help();
    return kExitUsage;
  }
  try {
    program.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return program.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return program.exit(help);
  } catch (const CLI::ParseError& error) {
    std::cerr << UsageMessage(program, error) << '\n';
    return kExitUsage;
  }

  const std::function<void()> command = registry.Chosen();
  if (!command) {
    std::cerr << program.help();
    return kExitUsage;
  }
  try {
    command();
    return kExitOk;
  } catch (const ToolError& error) {
    std::cerr << "fenxtool: " << error.what() << '\n';
    return error.exit_code;
  } catch (const TStreamError& error) {
    std::cerr << "fenxtool: " << error.what() << '\n';
    return kExitBadInput;
  } catch (const std::bad_alloc&) {
    std::cerr << "fenxtool: out of memory\n";
    return kExitBadInput;
  }
}

}  // namespace
}  // namespace fenx::tool

int main(int argc, char** argv) {
  // The arguments as UTF-8 and the same output bytes on every system.
  fenx::UseBinaryStandardStreams();
  std::vector<std::string> args = fenx::CommandLineArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return fenx::tool::Run(static_cast<int>(args.size()), pointers.data());
}
