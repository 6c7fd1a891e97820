// Helpers shared by the unit tests: byte strings written as hex, temporary folders, reading files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fenx::test {

// "08 00 00 00 81 01" -> bytes; spaces and line breaks are ignored.
std::vector<uint8_t> Hex(const std::string& text);
// bytes -> "08 00 00 00 81 01", for readable failure messages.
std::string ToHex(const std::vector<uint8_t>& bytes);

// Expects the action to raise the stream layer's write error ("Error writing to stream").
void ExpectWriteError(const std::function<void()>& action);

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// What a command run through the shell gave: its exit status (-1 when it did not exit by itself,
// killed by a signal for example) and what it wrote on standard output and standard error.
struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a shell command line in folder, standard input from /dev/null and standard output and error
// captured (through files in the folder, removed afterwards), except where the line redirects them
// itself. POSIX shells only.
CommandRun RunInFolder(const std::filesystem::path& folder, const std::string& command_line);
// fenxtool with args (shell words; redirections allowed) in folder, as RunInFolder runs it, so
// that the file names in its messages are the short ones given.
CommandRun RunFenxtool(const std::filesystem::path& folder, const std::string& args);
// The separator fenxtool writes its paths with for people: '\\' when the fenxtool the tests run is
// the Windows program (windows/build.sh puts a script that runs fenxtool.exe under Wine in its
// place), '/' otherwise.
char FenxtoolSeparator();

// A fresh, empty folder under the system's temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace fenx::test
