// fenxtool demo: writes the project's demo level set (DEMO.FT1 and its eight tile files) into a
// folder. A game's folder holds files of the same names: none is replaced without --force.
#include <algorithm>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "commands.h"
#include "demo_level.h"
#include "platform/files.h"
#include "platform/path.h"

namespace fenx::tool {
namespace {

struct DemoOptions {
  std::string directory;
  bool force = false;
};

// Whether writing bytes to path would replace something else: a file of other content, or
// anything that is not a regular file. A file of the very same bytes is no overwrite.
bool WouldOverwrite(const std::string& path, const std::vector<uint8_t>& bytes) {
  switch (GetFileType(path)) {
    case FileType::None: return false;
    case FileType::Directory: return true;
    case FileType::File: break;
  }
  const StreamPtr stream = OpenReadStream(path);
  if (!stream || stream->Size() != static_cast<int64_t>(bytes.size())) return true;
  try {
    return stream->ReadBytes(static_cast<int32_t>(bytes.size())) != bytes;
  } catch (const TStreamError&) {
    return true;
  }
}

void RunDemo(const DemoOptions& o) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  try {
    files = art::DemoLevelFiles();
  } catch (const std::logic_error& fault) {  // the map or its artwork broke its own rules
    throw ToolError(o.directory, std::string("the demo level set cannot be made: ") + fault.what());
  }
  if (!o.force) {
    std::string replaced;
    for (const auto& [name, bytes] : files) {
      if (WouldOverwrite(JoinPath(o.directory, name), bytes)) replaced += (replaced.empty() ? "" : ", ") + name;
    }
    if (!replaced.empty()) {
      throw ToolError(o.directory, "writing the demo level set would overwrite " + replaced +
                                       "; nothing was written (--force replaces them)");
    }
  }
  MakeDirectory(o.directory);
  // The tile files first, the level last: a level never stands beside tile files it lacks.
  std::rotate(files.begin(), files.begin() + 1, files.end());
  for (const auto& [name, bytes] : files) WriteOutput(JoinPath(o.directory, name), bytes);
  // The level came last; the tile files are the others.
  const std::string level = JoinPath(o.directory, files.back().first);
  std::cout << "wrote " << DisplayPath(level) << " and its " << files.size() - 1 << " tile files ("
            << files.front().first << " to " << files[files.size() - 2].first << ") beside it\n";
}

}  // namespace

void AddDemoCommands(CLI::App& program, CommandRegistry& registry) {
  auto options = std::make_shared<DemoOptions>();
  CLI::App* demo = registry.Add(program, "demo",
                                "Write the project's demo level set into DIR: DEMO.FT1 and its tile files "
                                "BACK0.FT1 to BACK3.FT1 and SOLID0.FT1 to SOLID3.FT1. An existing file of "
                                "other content is not replaced without --force: the command names them and "
                                "writes nothing. It says what it wrote.",
                                [options] { RunDemo(*options); });
  AddOutputArgument(demo, "DIR", options->directory, "folder to write into (made when missing)", kDirValue);
  demo->add_flag("--force", options->force, "replace existing files of those names");
}

}  // namespace fenx::tool
