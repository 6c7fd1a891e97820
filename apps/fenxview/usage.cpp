// fenxview's usage as plain text and as a manual page.
#include "usage.h"

#include <sstream>

namespace fenx::viewer_usage {
namespace {

// Makes text literal for roff: a backslash becomes \e and a hyphen \-, so "-h, --help" comes out
// as "\-h, \-\-help". A leading dot or apostrophe would turn the line into a roff request, hence
// the \& in front. Only the first character is checked, so text must hold no line break.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\e") : c == '-' ? std::string("\\-") : std::string(1, c);
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// .TP takes the next line as the tag and what follows as the indented body, so term and text must
// each stay on one line.
void RoffEntries(std::ostringstream& out, const char* section, const auto& entries) {
  out << ".SH " << section << '\n';
  for (const Entry& e : entries) out << ".TP\n.B " << Roff(e.term) << '\n' << Roff(e.text) << '\n';
}

}  // namespace

// Prints the tables unescaped, for a terminal; a new table must be added here and in ManualPage.
std::string UsageText(const std::string& version) {
  std::ostringstream out;
  out << kName << ' ' << version << ": " << kSummary << "\nUsage: " << kSynopsis << "\n\n";
  for (const char* paragraph : kDescription) out << paragraph << "\n\n";
  out << "Keys:\n";
  for (const Entry& e : kKeys) out << "  " << e.term << ": " << e.text << '\n';
  out << "\nFiles:\n";
  for (const Entry& e : kFiles) out << "  " << e.term << ": " << e.text << '\n';
  out << "\nOptions (when no level file has that name):\n";
  for (const Entry& e : kOptions) out << "  " << e.term << ": " << e.text << '\n';
  out << "\nExit status: " << kExitStatus << '\n';
  return out.str();
}

std::string ManualPage(const std::string& version) {
  std::ostringstream out;
  out << ".\\\" fenxview(1), written at build time from the viewer's usage text.\n";
  out << ".TH FENXVIEW 1 \"\" \"fenx " << Roff(version) << "\" \"User Commands\"\n";
  out << ".SH NAME\n" << kName << " \\- " << Roff(kSummary) << '\n';
  // .RI alternates roman and italic without spaces, giving [LEVEL] with only the word in italics.
  // It is spelled out here, so a change to kSynopsis needs one here too.
  out << ".SH SYNOPSIS\n.B " << kName << "\n.RI [ LEVEL ]\n";
  out << ".SH DESCRIPTION\n";
  // Empty for the first paragraph, because .SH already starts one; .PP goes only between
  // paragraphs.
  const char* separator = "";
  for (const char* paragraph : kDescription) {
    out << separator << Roff(paragraph) << '\n';
    separator = ".PP\n";
  }
  RoffEntries(out, "KEYS", kKeys);
  RoffEntries(out, "FILES", kFiles);
  RoffEntries(out, "OPTIONS", kOptions);
  out << ".SH \"EXIT STATUS\"\n" << Roff(kExitStatus) << '\n';
  out << ".SH \"SEE ALSO\"\n.BR fenxtool (1)\n";
  return out.str();
}

std::string BashCompletion() {
  std::string options;
  for (const Entry& e : kOptions) {
    std::istringstream names(e.term);
    // std::ws drops the blank after each comma: "-h, --help" gives "-h" and "--help", joined by
    // single spaces for compgen -W.
    for (std::string name; std::getline(names >> std::ws, name, ',');) options += (options.empty() ? "" : " ") + name;
  }
  std::ostringstream out;
  // The script loads fenxtool's completion only if _fenxtool_files is not yet defined; if that
  // fails, options still complete but levels are not offered.
  out << "# bash completion for " << kName << ", written at build time from the viewer's usage text.\n"
      << "# Levels are offered as fenxtool offers them: by _fenxtool_files, from its completion beside this one.\n"
      << "[[ $(type -t _fenxtool_files) == function ]] || . \"${BASH_SOURCE[0]%/*}/fenxtool\" 2>/dev/null\n"
      << "_" << kName << "() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]}\n"
      << "  COMPREPLY=()\n"
      << "  if [[ $cur == -* ]]; then\n"
      << "    mapfile -t COMPREPLY < <(compgen -W \"" << options << "\" -- \"$cur\")\n"
      << "  elif ((COMP_CWORD == 1)) && [[ $(type -t _fenxtool_files) == function ]]; then\n"
      << "    _fenxtool_files level \"$cur\"\n"
      << "  fi\n"
      << "  return 0\n"
      << "}\n"
      << "complete -F _" << kName << " " << kName << "\n";
  return out.str();
}

}  // namespace fenx::viewer_usage
