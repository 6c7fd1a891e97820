// The operating system's side of files and the process: opening native files, the file-type
// query, the program's own directory and the current directory. One implementation per OS
// (posix/, win32/), chosen by CMake.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fenx {

enum class FileType { None, File, Directory };

// What is at a path: nothing, a regular file, or a directory. Anything else (a device, a socket)
// counts as a regular file only if it can be opened as one; here it reports None.
FileType GetFileType(const std::string& path);

// What stands at a path that GetFileType reports as None, for messages: nothing, a FIFO (named
// pipe), a device, a socket or something else; and whether a symbolic link led there (a link to
// nothing: Nothing, through a link).
enum class OtherFileKind { Nothing, Fifo, Device, Socket, Other };
struct OtherFile {
  OtherFileKind kind = OtherFileKind::Nothing;
  bool through_link = false;
};
OtherFile LookAtOtherFile(const std::string& path);

// Opens a file in binary mode for reading ("rb") or writing ("wb"); null on failure. Paths are UTF-8.
// For reading it must be a regular file when it is opened, whatever GetFileType said before; a
// directory or a FIFO gives null at once, without blocking.
std::FILE* OpenNativeFile(const std::string& path, bool write);

// The file `name` in `directory` ("" for the current directory) found as the game's DOS and
// Windows file systems find it, without regard to letter case: the exact path when something is
// there; otherwise, on a file system whose names are case-sensitive, the regular file in that
// directory whose name differs only in the case of the letters A to Z (the first in the byte
// order of the names when several do, the others then named in `others`); otherwise the exact
// path, which names nothing. On Windows the file system itself is case-blind: the exact path.
std::string FindFileAnyCase(const std::string& directory, const std::string& name,
                            std::vector<std::string>* others = nullptr);

// `path` as seen from `directory`: path itself when it is absolute, otherwise the two joined.
std::string ResolvePath(const std::string& directory, const std::string& path);

// The process's current directory, or "" when it cannot be had.
std::string CurrentDirectory();

// The running program's executable, and the directory that holds it; "" when it cannot be found.
std::string ExecutablePath();
std::string ExecutableDirectory();

// Changes the process's current directory; false on failure.
bool ChangeCurrentDirectory(const std::string& path);

// A path as the system writes its paths for people: on Windows with '\\' for every '/' (a path
// given as "demo/DEMO.FT1" and one joined with '\\' then read alike in one line); elsewhere as it is.
std::string DisplayPath(const std::string& path);

// Whether a file name is short enough for the file system of `folder` (or, while that does not
// exist, of the nearest folder above it that does): at most 255 bytes on the common POSIX file
// systems (what pathconf says), 255 UTF-16 units on Windows.
bool FileNameFits(const std::string& folder, const std::string& name);

// Moves a finished file into place, replacing what is there (the last step of writing outputs
// through a temporary file). False on failure.
bool ReplaceFile(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

// A UTF-8 path as a std::filesystem path, and a std::filesystem path as UTF-8. Every path of the
// system is UTF-8, while on Windows the standard library reads a narrow path in the ANSI code
// page: std::filesystem is given and gives paths only through these two. A name that is not valid
// UTF-8 gives an empty path on Windows (it names no file).
std::filesystem::path FileSystemPath(const std::string& path);
std::string Utf8Path(const std::filesystem::path& path);

}  // namespace fenx
