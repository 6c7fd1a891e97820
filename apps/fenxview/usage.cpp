// fenxview's usage as plain text and as a manual page.
#include "usage.h"

#include <sstream>

namespace fenx::viewer_usage {
namespace {

// Maps each character once, so the backslashes it adds are not escaped again: "--help" becomes
// "\-\-help".
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\e") : c == '-' ? std::string("\\-") : std::string(1, c);
  // A dot or apostrophe that starts a line would be read as a roff request; the zero-width \&
  // keeps it text. Only the start of the string is checked, so a text must not hold a newline
  // before either character.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// The line after .TP is the hanging tag and the next one its indented body, so a term must stay on
// one line.
void RoffEntries(std::ostringstream& out, const char* section, const auto& entries) {
  out << ".SH " << section << '\n';
  for (const Entry& e : entries) out << ".TP\n.B " << Roff(e.term) << '\n' << Roff(e.text) << '\n';
}

}  // namespace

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
  // LEVEL is spelled out here for its italics, not taken from kSynopsis; a change there must be
  // repeated here.
  out << ".SH SYNOPSIS\n.B " << kName << "\n.RI [ LEVEL ]\n";
  out << ".SH DESCRIPTION\n";
  // Empty for the first paragraph, which .SH already opens; each later one gets .PP before it.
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

}  // namespace fenx::viewer_usage
