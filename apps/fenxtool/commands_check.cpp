// fenxtool check: a mod pack's lint over folders and files, one finding a line, then a summary.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "review/mod_check.h"

namespace fenx::tool {
namespace {

struct CheckOptions {
  std::vector<std::string> paths;
  bool json = false;
  bool strict = false;
};

void RunCheck(const CheckOptions& o) {
  const ModCheck check = CheckMod(o.paths);
  OutputFile out(kStdio);
  out.Write(o.json ? ModCheckJson(check).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n"
                   : ModCheckText(check));
  out.Commit();
  for (const std::string& unreadable : check.unreadable) std::fprintf(stderr, "fenxtool: %s\n", unreadable.c_str());
  if (!check.unreadable.empty()) {
    SetCommandStatus(kExitBadInput);
  } else if (check.Count(FindingClass::Error) > 0 || (o.strict && check.Count(FindingClass::Warning) > 0)) {
    SetCommandStatus(kExitCheckFailed);
  }
}

}  // namespace

void AddCheckCommands(CLI::App& program, CommandRegistry& registry) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* check = registry.Add(
      program, "check",
      "Check a mod pack: its folders (and their subfolders) or level and tile files, one line a finding "
      "(\"FILE: error|warning|note: ...\", naming the cell where there is one), then a summary. Errors: a "
      "level file that is not 23040 bytes, a missing tile file, a level saved over a tile file. Warnings: "
      "short tile data, incomplete letters, words that show nothing, names that differ only in letter case, "
      "unused tile files. Exit status 0 without errors, 3 with errors (with --strict warnings too), 1 when "
      "an argument cannot be read at all.",
      [options] { RunCheck(*options); });
  PathValue(check->add_option("PATH", options->paths, "folder, level file or tile file"), kFileValue)->required();
  check->add_flag("--json", options->json, "print JSON instead of text, with the same content");
  check->add_flag("--strict", options->strict, "warnings fail too (exit status 3)");
}

}  // namespace fenx::tool
