// fenxview's usage in one place: the text a --help prints and the manual page fenxview.1 are both
// made from these parts, so they cannot drift apart.
#pragma once

#include <string>

namespace fenx::viewer_usage {

struct Entry {
  const char* term;
  const char* text;
};

inline constexpr const char* kName = "fenxview";
inline constexpr const char* kSummary = "view a FENX TOLMAR level file";
inline constexpr const char* kSynopsis = "fenxview [LEVEL]";

inline constexpr const char* kDescription[] = {
    "Shows a level of the game FENX TOLMAR in a window of 640 by 480 pixels: its background tiles, with "
    "the objects drawn over them from the object sheet.",
    "LEVEL is a level file of exactly 23040 bytes (*.FT1, *.FT2, *.FT3). Without an argument, with more "
    "than one, or when the argument is no existing file, the \"Fenx Level File\" dialog asks for one. A "
    "file of any other size ends the viewer at once, without a window or a message box; a line on "
    "stderr says why, as it does for every way the viewer ends without showing the level, except a "
    "cancelled dialog.",
    "The viewer's current folder is its own folder: a relative LEVEL is looked up beside the program "
    "first, and only when no file of that name is there in the folder it was started from. The game's "
    "files are found in any letter case (of several names that differ only in case, the first in byte "
    "order, with a warning). The viewer reads files only and never writes one; a file chosen in the "
    "open-file dialog is added to the desktop's recently used files, as GTK does for every program.",
};

inline constexpr Entry kKeys[] = {
    {"arrows", "scroll one cell (held: again after a short pause, then every frame)"},
    {"F5, F6, F7, F8", "zoom 1, 2, 3, 4"},
    {"TAB", "objects as sprites or as numbers"},
    {"F1", "does the level hold all four letters F, E, N and X?"},
    {"ESC, or the close box", "quit"},
};

inline constexpr Entry kFiles[] = {
    {"BACK0.EXT ... BACK3.EXT, SOLID0.EXT ... SOLID3.EXT",
     "the eight tile files, beside the level, with the level's extension, in any letter case; a missing "
     "one is named in a message and ends the viewer"},
    {"objects.png",
     "the object sheet, beside the program (in any letter case), or else in the installed share/fenx/ "
     "folder; without it objects are shown as their numbers"},
};

// Answered only when no level file of that name is found (neither beside the program nor in the
// folder it was started from): such a file is the level.
inline constexpr Entry kOptions[] = {
    {"-h, --help", "print this text and end"},
    {"--version", "print the version and end"},
};

inline constexpr const char* kExitStatus = "0 on every way out, a rejected file included.";

// The usage as plain text, for a terminal.
std::string UsageText(const std::string& version);

// fenxview.1 in man(7) roff.
std::string ManualPage(const std::string& version);

// The bash completion: the options after "-", else one level (levels first, as fenxtool's
// completion offers them: its script, installed beside this one, is read for that).
std::string BashCompletion();

}  // namespace fenx::viewer_usage
