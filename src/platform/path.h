// Parts of a path. Both '/' and '\' separate, on every OS, since the game's files come from DOS
// and Windows folders.
#pragma once

#include <string>

namespace fenx {

// Everything after the last separator: "C:\levels\ABC.FT2" gives "ABC.FT2".
std::string PathFileName(const std::string& path);
// Everything before the last separator, without it: "C:\levels\ABC.FT2" gives "C:\levels";
// "ABC.FT2" gives "" (the current directory); "/ABC.FT2" gives "/".
std::string PathDirectory(const std::string& path);
// The file name's extension without its dot, letter case kept; "" when the file name has no dot.
std::string PathExtension(const std::string& path);
// dir and name joined with '/', or name alone when dir is "". A separator already ending dir is kept.
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace fenx
