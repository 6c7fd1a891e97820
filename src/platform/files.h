// The operating system's side of files and the process: opening native files, the file-type
// query, the program's own directory and the current directory. One implementation per OS
// (posix/, win32/), chosen by CMake.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace fenx {

enum class FileType { None, File, Directory };

// What is at a path: nothing, a regular file, or a directory. Anything else (a device, a socket)
// counts as a regular file only if it can be opened as one; here it reports None.
FileType GetFileType(const std::string& path);

// Opens a file in binary mode for reading ("rb") or writing ("wb"); null on failure. Paths are UTF-8.
// For reading it must be a regular file when it is opened, whatever GetFileType said before; a
// directory or a FIFO gives null at once, without blocking.
std::FILE* OpenNativeFile(const std::string& path, bool write);

// The running program's executable, and the directory that holds it; "" when it cannot be found.
std::string ExecutablePath();
std::string ExecutableDirectory();

// Changes the process's current directory; false on failure.
bool ChangeCurrentDirectory(const std::string& path);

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
