// The desktop backend's system dialogs: the modal message box and the open-file dialog. One file
// per system implements them (dialogs_gtk.cpp here; a Win32 file can take its place).
#pragma once

#include <optional>
#include <string>

#include "platform/desktop/file_filter.h"

namespace fenx {

// A modal message box with an OK button, captioned `caption`, with the warning icon when serious
// and the information icon otherwise. Returns when the user dismisses it; writes the message to
// stderr when no box can be shown.
void ShowSystemMessage(const std::string& caption, const std::string& text, bool serious);

// The open-file dialog in open mode: one filter entry, only existing files. An empty initial path
// leaves the starting folder to the system on Windows (the folder last used, or the user's
// documents); GTK's dialog then opens in the folder the program was started from (StartDirectory),
// not on its list of recent files. Returns the chosen file, "" when the user cancels, or
// nothing when no dialog can be shown (said once on stderr).
std::optional<std::string> RequestSystemFile(const std::string& title, const TFileFilter& filter,
                                             const std::string& initial_path);

}  // namespace fenx
