// Writing the files of a level set: the refusal of a write that would put a level where a tile file
// belongs or a tile file over a level, and the warning about a level written where its tile files
// are not.
#pragma once

#include <string>

namespace fenx::tool {

// Refuses (exit 1, nothing written) to write a level to `output` when its file name, or the name of
// the file a link there points to, is a tile file's (BACK0 to SOLID3 with any extension, in any
// letter case), whether or not that file exists; `force` writes it all the same. Standard output
// is never refused.
void RefuseLevelUnderTileFileName(const std::string& output, bool force);

// Refuses (exit 1, nothing written) to write a tile file over a file of exactly LevelFileSize bytes,
// which is most likely a level; `force` replaces it all the same.
void RefuseTileFileOverLevel(const std::string& output, bool force);

// Warns when any of the eight tile files is missing beside a level just written to `output` (found
// in any letter case, as the viewer finds them), naming the folder and the missing files: the viewer
// cannot show the level until they are there. Nothing for standard output.
void WarnAboutTileFilesMissingBeside(const std::string& output);

}  // namespace fenx::tool
