// fenxtool: the command line on the fenx picture, compression and level library. main only parses
// the command line and runs the chosen command; the commands live in the commands_*.cpp files.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "fenx/version.h"
#include "manual.h"
#include "platform/printable_text.h"
#include "platform/process.h"
#include "platform/stream.h"
#include "tool.h"

namespace fenx::tool {
namespace {

// The commands that may follow a command group (or the program), by name; those for fenxtool's own use (in no help group) only when asked.
std::vector<std::string> CommandNames(const CLI::App& group, bool own_use_too = false) {
  std::vector<std::string> names;
  for (const CLI::App* sub : group.get_subcommands({})) {
    if (own_use_too || !sub->get_group().empty()) names.push_back(sub->get_name());
  }
  return names;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The edit distance (insertions, deletions, substitutions) between two names.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Of the names, the one near enough to the word to be a slip of it (a third of its letters, at
// least one); "" when none is.
std::string NearestName(const std::vector<std::string>& names, const std::string& word) {
  std::string nearest;
  size_t best = 0;
  for (const std::string& name : names) {
    const size_t distance = EditDistance(word, name);
    if (nearest.empty() || distance < best) {
      nearest = name;
      best = distance;
    }
  }
  return !nearest.empty() && best <= std::max<size_t>(1, nearest.size() / 3) ? nearest : "";
}

// The line for a word where a command was expected that names none: the nearest command when one
// is near enough to be a slip, else the list of them.
std::string UnknownCommand(const CLI::App& group, const std::string& word) {
  const std::vector<std::string> names = CommandNames(group);
  const std::string nearest = NearestName(names, word);
  std::string text = "unknown command '" + word + "'";
  if (!nearest.empty()) return text + "; did you mean '" + nearest + "'?";
  return text + "; the commands are " + JoinNames(names);
}

// A command (or group) and the words that name it: "fenxtool decode".
struct CommandPath {
  const CLI::App* command;
  std::string words;
};

// Looks through the words before the first option for the commands they name, down the groups
// ("decode planar-tiles"); the first word that names none where a command is expected is reported
// before CLI11 sees the line (it would only say that a command is required), with the group whose
// help lists the commands.
std::string FindUnknownCommand(const CLI::App& program, const std::vector<std::string>& words,
                               std::string& group_path) {
  CommandPath group{&program, "fenxtool"};
  for (const std::string& word : words) {
    if (word.empty() || word[0] == '-') return "";
    const std::vector<std::string> names = CommandNames(*group.command, /*own_use_too=*/true);
    if (names.empty()) return "";  // a command: the rest are its arguments
    if (std::find(names.begin(), names.end(), word) == names.end()) {
      group_path = group.words;
      return UnknownCommand(*group.command, word);
    }
    group = {group.command->get_subcommand(word), group.words + " " + word};
  }
  return "";
}

// The names of a command's options as typed: "-o", "--output", "--zoom"; the hidden ones left out.
std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    if (option->get_group().empty() || !option->nonpositional()) continue;
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// After a usage error: the first word that looks like an option ("--zom", "-x") and is none of
// the command's where it stands, with the command's words; "" when every one is known. The value
// of an option that takes one is skipped, so that "--view -1,0" is no option "-1,0".
std::string FindUnknownOption(const CLI::App& program, const std::vector<std::string>& words, CommandPath& where) {
  where = {&program, "fenxtool"};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") return "";
    const bool looks_like_option =
        word.size() >= 2 && word[0] == '-' && (std::isalpha(static_cast<unsigned char>(word[1])) || word[1] == '-');
    if (!looks_like_option) {
      for (const CLI::App* sub : where.command->get_subcommands({})) {
        if (sub->get_name() == word) {
          where = {sub, where.words + " " + word};
          break;
        }
      }
      continue;
    }
    const std::string name = word.rfind("--", 0) == 0 ? word.substr(0, word.find('=')) : word.substr(0, 2);
    const CLI::Option* option = where.command->get_option_no_throw(name);
    if (!option) return name;
    if (option->get_expected_max() > 0 && name == word) ++i;  // its value follows
  }
  return "";
}

// The line for an option a command does not have: the nearest of its options when one is near
// enough to be a slip.
std::string UnknownOption(const CLI::App& command, const std::string& name) {
  const std::string nearest = NearestName(OptionNames(command), name);
  return "unknown option '" + name + "'" + (nearest.empty() ? "" : "; did you mean '" + nearest + "'?");
}

// One line for a usage error. An option the command does not have is named (with the nearest one);
// a missing command names the ones that may follow.
std::string UsageMessage(const CLI::App& program, const CLI::ParseError& error, const std::vector<std::string>& words) {
  CommandPath where;
  if (const std::string unknown = FindUnknownOption(program, words, where); !unknown.empty()) {
    return "fenxtool: " + UnknownOption(*where.command, unknown) + " (see " + where.words + " --help)";
  }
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
    problem = "a command is required: " + JoinNames(CommandNames(*chosen));
  }
  return "fenxtool: " + problem + " (see " + path + " --help)";
}

int Run(int argc, char** argv) {
  CLI::App program("fenxtool: tools for the FENX TOLMAR level, tile, picture and run-length files.\n"
                   "Numbers are decimal or 0x hex; - stands for standard input or output; pictures are PNG.\n"
                   "Exit status: 0 success, 1 bad input or a file that cannot be read or written, 2 a\n"
                   "usage error (an unknown command or option, the nearest one suggested; a missing or\n"
                   "empty argument; a value out of range; a picture named as another format than PNG),\n"
                   "3 a check that answers no (letters --check, diff, check). cells always exits 0.",
                   "fenxtool");
  program.formatter(HelpFormatter("COMMAND"));  // before the commands, which take it from the program
  program.require_subcommand(1);
  // Options are --name and -n on every system: on Windows CLI11 would also take "/name", and
  // then read a path such as /levels/A.FT1 as an option.
  program.allow_windows_style_options(false);
  program.set_version_flag("--version", std::string("fenxtool ") + FENX_VERSION, "print fenxtool's version and exit");
  CommandRegistry registry;
  for (AddCommandsFunction add : kCommandGroups) add(program, registry);
  // "fenxtool help COMMAND" is "fenxtool COMMAND --help", and "fenxtool help" is "fenxtool --help":
  // the words are rewritten below, so the command is there for the list of commands and never runs.
  registry.Add(program, kHelpCommand, "Describe a command: fenxtool help COMMAND is fenxtool COMMAND --help.", [] {})
      ->allow_extras();

  // The build's own outputs from the command table: the manual page and the shell completion.
  if (argc == 2 && std::string(argv[1]) == kManualPageOption) {
    std::cout << ManualPage(program, FENX_VERSION);
    return kExitOk;
  }
  if (argc == 2 && std::string(argv[1]) == kBashCompletionOption) {
    std::cout << BashCompletion(program);
    return kExitOk;
  }

  if (argc <= 1) {
    std::cerr << program.help();
    return kExitUsage;
  }
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words[0] == kHelpCommand) {
    words.erase(words.begin());
    words.push_back("--help");
  }
  std::string group_path;
  if (const std::string unknown = FindUnknownCommand(program, words, group_path); !unknown.empty()) {
    std::cerr << "fenxtool: " << unknown << " (see " << group_path << " --help)\n";
    return kExitUsage;
  }
  try {
    // CLI11 takes the words last to first.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    program.parse(reversed);
  } catch (const CLI::CallForHelp& help) {
    return program.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return program.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return program.exit(version);
  } catch (const CLI::ParseError& error) {
    std::cerr << UsageMessage(program, error, words) << '\n';
    return kExitUsage;
  }

  const std::function<void()> command = registry.Chosen();
  if (!command) {
    std::cerr << program.help();
    return kExitUsage;
  }
  try {
    command();
    return CommandStatus();
  } catch (const ToolError& error) {
    std::cerr << "fenxtool: " << EscapedText(error.what()) << '\n';
    return error.exit_code;
  } catch (const TStreamError& error) {
    std::cerr << "fenxtool: " << EscapedText(error.what()) << '\n';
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
