// fenxtool's manual page and bash completion, written from the command table itself, so that they
// list exactly the commands and options that --help describes. The build runs the two hidden
// options below and installs what they print.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace fenx::tool {

inline constexpr const char* kManualPageOption = "--manual-page";
inline constexpr const char* kBashCompletionOption = "--bash-completion";
// "fenxtool help COMMAND" is "fenxtool COMMAND --help".
inline constexpr const char* kHelpCommand = "help";

// fenxtool.1 in man(7) roff: every command (nested ones too) with its positionals and options.
std::string ManualPage(const CLI::App& program, const std::string& version);

// A bash completion script: command names where a command may follow (after help too), each
// command's options after "-", and for the values of options and arguments what their value names
// take: the few values an option allows (--zoom, --encoding), levels before other files (LEVEL),
// folders (DIR), PNG files (PNG, and none for SHEET), maps (MAP), any file (FILE); nothing for a
// number. Its function NAME_files TYPE WORD is also what fenxview's completion offers levels with.
std::string BashCompletion(const CLI::App& program);

}  // namespace fenx::tool
