// fenxtool demo: writes the project's demo level set (DEMO.FT1 and its eight tile files) into a folder.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "commands.h"
#include "demo_level.h"
#include "platform/path.h"

namespace fenx::tool {
namespace {

void RunDemo(const std::string& directory) {
  MakeDirectory(directory);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  try {
    files = art::DemoLevelFiles();
  } catch (const std::logic_error& fault) {  // the map or its artwork broke its own rules
    throw ToolError(directory, std::string("the demo level set cannot be made: ") + fault.what());
  }
  // The tile files first, the level last: a level never stands beside tile files it lacks.
  std::rotate(files.begin(), files.begin() + 1, files.end());
  for (const auto& [name, bytes] : files) WriteOutput(JoinPath(directory, name), bytes);
}

}  // namespace

void AddDemoCommands(CLI::App& program, CommandRegistry& registry) {
  auto directory = std::make_shared<std::string>();
  CLI::App* demo = registry.Add(program, "demo",
                                "Write the project's demo level set into DIR: DEMO.FT1 and its tile files "
                                "BACK0.FT1 to BACK3.FT1 and SOLID0.FT1 to SOLID3.FT1.",
                                [directory] { RunDemo(*directory); });
  demo->add_option("DIR", *directory, "folder to write into (made when missing)")->required();
}

}  // namespace fenx::tool
