// The manual page and the bash completion, walked from the CLI11 command table.
#include "manual.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "tool.h"
#include "level/tile_files.h"

namespace fenx::tool {
namespace {

// Hidden commands and options (an empty group) are left out, as --help leaves them out.
std::vector<const CLI::App*> Commands(const CLI::App& app) {
  // With a filter, CLI11 returns every defined subcommand that passes it. The overload without
  // arguments returns those parsed from the command line, and this table is walked before any
  // parsing.
  return app.get_subcommands([](const CLI::App* sub) { return !sub->get_group().empty(); });
}

// Returns one side of the table per call: the named options for false, the purely positional ones
// for true. An option that has both a dashed name and a positional name counts as named, so it is
// listed once.
std::vector<const CLI::Option*> Options(const CLI::App& app, bool positional) {
  return app.get_options([positional](const CLI::Option* opt) {
    return !opt->get_group().empty() && opt->nonpositional() != positional;
  });
}

bool TakesValue(const CLI::Option& opt) { return opt.get_expected_max() > 0; }  // flags expect 0
// CLI11 uses this constant as the maximum of an option without an upper limit. An option with a
// small fixed maximum, such as 2, is not marked as repeating.
bool Repeats(const CLI::Option& opt) { return opt.get_expected_max() == CLI::detail::expected_max_vector_size; }

// Text for roff: backslashes escaped, hyphens as minus signs where they are typed (option names),
// and a line that would start with a control character made plain.
std::string Roff(const std::string& text, bool minus = false) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      // roff reads a backslash as the start of an escape; \e prints one.
      out += "\\e";
    } else if (c == '-' && minus) {
      // A bare hyphen may be typeset as a typographic hyphen, which no longer matches an option
      // copied or searched for in the page.
      out += "\\-";
    } else if (c == '"') {
      // A plain double quote would end a quoted macro argument early, such as the .SS heading that
      // CommandSection writes.
      out += "\\(dq";
    } else {
      out += c;
    }
  }
  // A dot or apostrophe at the start of a line makes roff read it as a request; the zero-width \&
  // in front prevents that. Only the start of the whole text is examined, so Paragraphs calls this
  // once for each line.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// The description as filled paragraphs: the help's lines are wrapped by hand, and a line that ends
// a sentence ends its paragraph.
void Paragraphs(std::ostringstream& out, const std::string& text) {
  std::istringstream lines(text);
  bool paragraph_ended = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // The break is held back until another line with text arrives, so no .PP is left dangling at
    // the end. For the lines "One", "two.", "Three" it is written once, before "Three".
    if (paragraph_ended) out << ".PP\n";
    out << Roff(line) << '\n';
    paragraph_ended = line.back() == '.';
  }
}

// Brackets mark an argument that may be left out: a repeating FILE reads "FILE..." when required
// and "[FILE...]" when not.
std::string Positional(const CLI::Option& opt) {
  std::string name = opt.get_name(true) + (Repeats(opt) ? "..." : "");
  return opt.get_required() ? name : "[" + name + "]";
}

// The synopsis of a command, as its usage line reads: "fenxtool rle encode [OPTIONS] IN OUT".
std::string Synopsis(const CLI::App& app, const std::string& path) {
  std::string line = path;
  if (!Options(app, false).empty()) line += " [OPTIONS]";
  for (const CLI::Option* opt : Options(app, true)) line += " " + Positional(*opt);
  // The label is asked of the command's own formatter, so the synopsis uses the same word as the
  // help does.
  if (!Commands(app).empty()) line += " " + app.get_formatter()->get_label("SUBCOMMAND");
  return line;
}

// An option's names and value as in --help: "-o, --output TEXT", "--zoom NUMBER=1".
void OptionItem(std::ostringstream& out, const CLI::Option& opt) {
  // .TP takes the next output line as the item's label and what follows as its indented text. The
  // names must therefore stay on exactly one line, with the description after it.
  out << ".TP\n";
  if (opt.get_positional() && !opt.nonpositional()) {
    out << "\\fI" << Roff(opt.get_name(true)) << "\\fR" << (Repeats(opt) ? "..." : "") << '\n';
  } else {
    std::string names;
    // CLI11 keeps names without their dashes, so these are added here, already escaped. Each name
    // closes its bold with \fR, or the font would run on into the separator and the text after it.
    for (const std::string& s : opt.get_snames()) names += (names.empty() ? "" : ", ") + std::string("\\fB\\-") + Roff(s, true) + "\\fR";
    for (const std::string& l : opt.get_lnames()) names += (names.empty() ? "" : ", ") + std::string("\\fB\\-\\-") + Roff(l, true) + "\\fR";
    if (TakesValue(opt)) {
      // Text set explicitly for the option's help takes precedence over the type name.
      const std::string value = opt.get_option_text().empty() ? opt.get_type_name() : opt.get_option_text();
      names += " \\fI" + Roff(value) + "\\fR";
      if (!opt.get_default_str().empty()) names += "=" + Roff(opt.get_default_str());
      if (Repeats(opt)) names += " ...";
    }
    out << names << '\n';
  }
  std::string description = opt.get_description();
  // A required positional already shows as such by having no brackets in the synopsis; a named
  // option is hidden behind [OPTIONS] there and needs the word.
  if (opt.get_required() && opt.nonpositional()) description += " (required)";
  out << Roff(description) << '\n';
}

// One command and, below it, the commands it groups.
void CommandSection(std::ostringstream& out, const CLI::App& app, const std::string& path) {
  // The heading is quoted because a macro splits its arguments at spaces. Roff turns any quote
  // inside it into an escape, which keeps the argument whole.
  out << ".SS \"" << Roff(Synopsis(app, path), true) << "\"\n";
  Paragraphs(out, app.get_description());
  for (const CLI::Option* opt : Options(app, true)) OptionItem(out, *opt);
  for (const CLI::Option* opt : Options(app, false)) {
    // The help option is left out of each section because ManualPage mentions it once for all the
    // commands.
    if (opt != app.get_help_ptr()) OptionItem(out, *opt);
  }
  const std::string footer = app.get_footer();
  // A footer that is a lone newline holds no text and is treated like an empty one.
  if (!footer.empty() && footer != "\n") Paragraphs(out, footer);
  // Depth first, so a group's section comes directly before those of its commands, and the path
  // grows by one word per level.
  for (const CLI::App* sub : Commands(app)) CommandSection(out, *sub, path + " " + sub->get_name());
}

// Every command path ("fenxtool", "fenxtool rle", "fenxtool rle encode") with what may follow it,
// for the completion: its commands, its options, what each option's value is ("words:1 2 3 4", or
// "kind:" and its value name) and its arguments' value names in order (the last with "..." when it
// repeats).
struct CompletionEntry {
  // Also the key into the script's arrays. It must equal the path the shell function builds from
  // the typed words, joined by single spaces.
  std::string path;
  std::string commands, options, arguments;
  std::vector<std::pair<std::string, std::string>> values;  // option name, what its value is
};

// A fixed list of words wins over the value name. The prefixes "words:" and "kind:" are what the
// case patterns of the script's _values function match, so both places must change together.
std::string ValueOf(const CLI::Option& opt) {
  std::string words;
  for (const std::string& word : ValueWords(opt)) words += (words.empty() ? "" : " ") + word;
  return words.empty() ? "kind:" + opt.get_type_name() : "words:" + words;
}

// Adds the entry for this command, then those of the commands below it. Unlike CommandSection it
// keeps the help option, so that --help can be completed too.
void CollectCompletion(const CLI::App& app, const std::string& path, std::vector<CompletionEntry>& entries) {
  CompletionEntry entry{path, "", "", "", {}};
  for (const CLI::App* sub : Commands(app)) entry.commands += (entry.commands.empty() ? "" : " ") + sub->get_name();
  for (const CLI::Option* opt : Options(app, false)) {
    std::vector<std::string> names;
    for (const std::string& s : opt->get_snames()) names.push_back("-" + s);
    for (const std::string& l : opt->get_lnames()) names.push_back("--" + l);
    for (const std::string& name : names) {
      entry.options += (entry.options.empty() ? "" : " ") + name;
      // Each spelling gets its own record, since the shell looks up the word as typed. A flag gets
      // none, which tells the script that the word after it is not its value.
      if (TakesValue(*opt)) entry.values.emplace_back(name, ValueOf(*opt));
    }
  }
  for (const CLI::Option* opt : Options(app, true)) {
    // The shell splits this string at spaces and picks a word by position, so a type name
    // containing a space would shift all the arguments after it.
    entry.arguments += (entry.arguments.empty() ? "" : " ") + opt->get_type_name() + (Repeats(*opt) ? "..." : "");
  }
  entries.push_back(entry);
  for (const CLI::App* sub : Commands(app)) {
    CollectCompletion(*sub, path + " " + sub->get_name(), entries);
  }
}

// The names of the tile files in lower case ("back0" ... "solid3"): the level completion passes
// over them, as a folder's levels in batch work do.
std::string TileFileStems() {
  std::string stems;
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    std::string name = TileSlotName(slot);
    // The script compares against a lower-cased file name, so the stems must be lower case as
    // well. The cast to unsigned char is needed because tolower is undefined for negative values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The bar makes the list an alternation inside the parentheses of the script's regular
    // expression.
    stems += (stems.empty() ? "" : "|") + name;
  }
  return stems;
}

}  // namespace

std::string ManualPage(const CLI::App& program, const std::string& version) {
  const std::string name = program.get_name();
  std::string summary = program.get_description();
  // The first line of the program's description serves as the summary. "fenxtool: tools for the
  // files." becomes "tools for the files", as the NAME line already puts the name in front and
  // carries no full stop.
  summary = summary.substr(0, summary.find('\n'));
  if (summary.rfind(name + ": ", 0) == 0) summary = summary.substr(name.size() + 2);
  if (!summary.empty() && summary.back() == '.') summary.pop_back();
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  std::ostringstream out;
  out << ".\\\" " << name << "(1), written by " << name << " " << kManualPageOption << " from its command table.\n";
  out << ".TH " << upper << " 1 \"\" \"fenx " << Roff(version) << "\" \"User Commands\"\n";
  out << ".SH NAME\n" << Roff(name) << " \\- " << Roff(summary) << '\n';
  out << ".SH SYNOPSIS\n.B " << Roff(name) << "\n.RI [ OPTIONS ]\n.I COMMAND\n.RI [ ARGUMENTS ]\n";
  out << ".SH DESCRIPTION\n";
  // The rest of the description, after the summary line. Without a line break, find gives npos,
  // adding 1 wraps to 0, and the whole text is used.
  Paragraphs(out, program.get_description().substr(program.get_description().find('\n') + 1));
  out << ".SH OPTIONS\n";
  for (const CLI::Option* opt : Options(program, false)) OptionItem(out, *opt);
  out << ".PP\nEvery command also takes \\fB\\-h\\fR, \\fB\\-\\-help\\fR, which describes it.\n";
  out << ".SH COMMANDS\n";
  // Starts at the program's commands rather than the program itself, whose synopsis and options
  // are already written above.
  for (const CLI::App* sub : Commands(program)) CommandSection(out, *sub, name + " " + sub->get_name());
  out << ".SH FILES\n.TP\n.I objects.png\nThe object sheet of render and tmx when \\fB\\-\\-objects\\fR names none: "
         "beside the program, or else in the installed \\fIshare/fenx/\\fR folder.\n";
  out << ".SH SEE ALSO\n.BR fenxview (1)\n";
  return out.str();
}

// Writes a script of three functions, all prefixed with the program's name: one lists files of a
// type, one completes a value by its kind, and the main one finds the position on the line and
// calls them.
std::string BashCompletion(const CLI::App& program) {
  std::vector<CompletionEntry> entries;
  CollectCompletion(program, program.get_name(), entries);
  const std::string name = program.get_name();
  const std::string function = "_" + name;
  std::ostringstream out;
  // In the file function below, the loop reads from a process substitution, not a pipe; a pipe
  // would run it in a subshell and lose COMPREPLY and found. Folders are offered without setting
  // found, so a place holding only folders still falls through to the listing of every file.
  out << "# bash completion for " << name << ", written by " << name << " " << kBashCompletionOption
      << " from its command table.\n";
  // The files of a kind: those of its type and the folders, or every file when none is of its type.
  out << function << "_files() {  # TYPE WORD: TYPE level, png, tmx, or empty for any file\n"
      << "  local type=$1 cur=$2 file lower found=\n"
      << "  compopt -o filenames 2>/dev/null\n"
      << "  COMPREPLY=()\n"
      << "  if [[ -n $type ]]; then\n"
      << "    while IFS= read -r file; do\n"
      << "      lower=${file,,}\n"
      << "      if [[ -d $file ]]; then\n"
      << "        COMPREPLY+=(\"$file\")\n"
      << "        continue\n"
      << "      fi\n"
      << "      case $type in\n"
      << "        level) [[ $lower =~ \\.ft[123]$ && ! ${lower##*/} =~ ^(" << TileFileStems() << ")\\.ft[123]$ ]] ;;\n"
      << "        *) [[ $lower == *.$type ]] ;;\n"
      << "      esac && COMPREPLY+=(\"$file\") && found=1\n"
      << "    done < <(compgen -f -- \"$cur\")\n"
      << "    [[ -n $found ]] && return\n"
      << "  fi\n"
      << "  mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      << "}\n";
  // What a value of a kind may be (the value names of --help).
  out << function << "_values() {  # WHAT WORD: words:LIST, or kind:NAME\n"
      << "  local what=$1 cur=$2\n"
      << "  COMPREPLY=()\n"
      << "  case $what in\n"
      << "    words:*) mapfile -t COMPREPLY < <(compgen -W \"${what#words:}\" -- \"$cur\") ;;\n"
      << "    kind:" << kLevelValue << ") " << function << "_files level \"$cur\" ;;\n"
      << "    kind:" << kPngValue << ") " << function << "_files png \"$cur\" ;;\n"
      << "    kind:" << kMapValue << ") " << function << "_files tmx \"$cur\" ;;\n"
      << "    kind:" << kSheetValue << ")\n"
      << "      " << function << "_files png \"$cur\"\n"
      << "      [[ none == \"$cur\"* ]] && COMPREPLY+=(none) ;;\n"
      << "    kind:" << kDirValue << ")\n"
      << "      compopt -o filenames 2>/dev/null\n"
      << "      mapfile -t COMPREPLY < <(compgen -d -- \"$cur\") ;;\n"
      << "    kind:" << kFileValue << "|kind:TEXT) " << function << "_files \"\" \"$cur\" ;;\n"
      << "  esac  # any other value (a number, COL,ROW) is typed\n"
      << "}\n";
  // The arrays must be associative, as their keys are command paths with spaces. They are local
  // and so filled afresh at each completion, leaving only the functions in the user's shell.
  out << function << "() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} path=" << name
      << " i=1 word given=0 help= kind\n"
      << "  local -A commands=() options=() values=() arguments=()\n";
  for (const CompletionEntry& e : entries) {
    // The strings land between double quotes without escaping, so command, option and type names
    // must not contain a quote, dollar sign, backquote or backslash.
    out << "  commands[\"" << e.path << "\"]=\"" << e.commands << "\" options[\"" << e.path << "\"]=\"" << e.options
        << "\" arguments[\"" << e.path << "\"]=\"" << e.arguments << "\"\n";
    // The key is the path, a space and the option, so the same option name can take different
    // values under different commands.
    for (const auto& [option, value] : e.values)
      out << "  values[\"" << e.path << " " << option << "\"]=\"" << value << "\"\n";
  }
  // For "fenxtool rle encode IN" followed by the word being completed, the path grows to "fenxtool
  // rle encode", IN raises given to 1, and kinds[1] describes the second argument. The pattern -?*
  // needs a character after the hyphen, so a lone "-" counts as an argument. The test for a
  // leading hyphen comes before the one for a pending value, so "-" typed after a value option
  // offers the options.
  out << "  # " << name << " " << kHelpCommand << " COMMAND... takes the words of a command.\n"
      << "  if [[ ${COMP_WORDS[1]} == " << kHelpCommand << " ]] && ((COMP_CWORD > 1)); then\n"
      << "    help=1 i=2\n"
      << "  fi\n"
      << "  # The command path, and the arguments given after it (an option's value is none).\n"
      << "  for ((; i < COMP_CWORD; i++)); do\n"
      << "    word=${COMP_WORDS[i]}\n"
      << "    if [[ -n ${commands[$path]} && \" ${commands[$path]} \" == *\" $word \"* ]]; then\n"
      << "      path+=\" $word\" given=0\n"
      << "    elif [[ $word == -?* ]]; then\n"
      << "      [[ -n ${values[\"$path $word\"]} ]] && ((i++))\n"
      << "    else\n"
      << "      ((given++))\n"
      << "    fi\n"
      << "  done\n"
      << "  COMPREPLY=()\n"
      << "  if [[ -n $help ]]; then\n"
      << "    mapfile -t COMPREPLY < <(compgen -W \"${commands[$path]}\" -- \"$cur\")\n"
      << "  elif [[ $cur == -* ]]; then\n"
      << "    mapfile -t COMPREPLY < <(compgen -W \"${options[$path]}\" -- \"$cur\")\n"
      << "  elif [[ -n ${values[\"$path $prev\"]} ]]; then\n"
      << "    " << function << "_values \"${values[\"$path $prev\"]}\" \"$cur\"\n"
      << "  elif [[ -n ${commands[$path]} ]]; then\n"
      << "    mapfile -t COMPREPLY < <(compgen -W \"${commands[$path]}\" -- \"$cur\")\n"
      << "  else\n"
      << "    # The argument's value name by its place; the last one repeats when it ends in \"...\".\n"
      << "    local -a kinds=(${arguments[$path]})\n"
      << "    kind=${kinds[given]}\n"
      << "    if [[ -z $kind && ${kinds[-1]} == *... ]]; then kind=${kinds[-1]}; fi\n"
      << "    [[ -n $kind ]] && " << function << "_values \"kind:${kind%...}\" \"$cur\"\n"
      << "  fi\n"
      << "  return 0\n"
      << "}\n"
      << "complete -F " << function << " " << name << '\n';
  return out.str();
}

}  // namespace fenx::tool
