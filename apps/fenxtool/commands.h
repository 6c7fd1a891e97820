// The command table of fenxtool: one group of commands per file, each adding its subcommands to
// the program. A new command is one more file and one more line in kCommandGroups.
#pragma once

#include <CLI/CLI.hpp>

#include "tool.h"

namespace fenx::tool {

using AddCommandsFunction = void (*)(CLI::App& program, CommandRegistry& registry);

void AddLevelCommands(CLI::App& program, CommandRegistry& registry);    // layers, letters
void AddTileCommands(CLI::App& program, CommandRegistry& registry);     // tiles, encode-tiles
void AddDecodeCommands(CLI::App& program, CommandRegistry& registry);   // decode KIND
void AddArchiveCommands(CLI::App& program, CommandRegistry& registry);  // archive, archive-image
void AddRleCommands(CLI::App& program, CommandRegistry& registry);      // rle, rleb, rlew
void AddTmxCommands(CLI::App& program, CommandRegistry& registry);      // tmx, import
void AddInfoCommands(CLI::App& program, CommandRegistry& registry);     // info
void AddRenderCommands(CLI::App& program, CommandRegistry& registry);   // render
void AddSiteCommands(CLI::App& program, CommandRegistry& registry);     // site
void AddThumbnailCommands(CLI::App& program, CommandRegistry& registry);  // thumbnail
void AddDemoCommands(CLI::App& program, CommandRegistry& registry);     // demo
void AddDiffCommands(CLI::App& program, CommandRegistry& registry);     // diff, cells
void AddCheckCommands(CLI::App& program, CommandRegistry& registry);    // check

// In the order the help lists them.
inline constexpr AddCommandsFunction kCommandGroups[] = {
    AddLevelCommands, AddTileCommands, AddDecodeCommands, AddArchiveCommands, AddRleCommands,
    AddTmxCommands, AddInfoCommands, AddDiffCommands, AddCheckCommands, AddRenderCommands, AddSiteCommands,
    AddThumbnailCommands, AddDemoCommands,
};

}  // namespace fenx::tool
