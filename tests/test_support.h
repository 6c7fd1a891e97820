// Helpers shared by the unit tests: byte strings written as hex, temporary folders, reading and
// writing files, level files and tile files made to order, running fenxtool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "level/level_file.h"

namespace fenx::test {

// "08 00 00 00 81 01" -> bytes; spaces and line breaks are ignored.
std::vector<uint8_t> Hex(const std::string& text);
// bytes -> "08 00 00 00 81 01", for readable failure messages.
std::string ToHex(const std::vector<uint8_t>& bytes);

// Expects the action to raise the stream layer's write error ("Error writing to stream").
void ExpectWriteError(const std::function<void()>& action);

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A level's words: 0 but in the cells given, as (cell index, word).
LevelGrid LevelWith(const std::vector<std::pair<int, uint16_t>>& placed);
// The level file of the words (LevelBytesFromWords) at path.
void WriteLevelFile(const std::filesystem::path& path, const LevelGrid& words);

// A tile file: its header (count tiles, width 8-pixel groups across, height rows) and then `data`,
// the groups of a mask byte and four plane bytes, as many as the test wants (fewer than the header
// asks for makes a short file).
std::vector<uint8_t> TileFileBytes(uint8_t count, uint8_t width, uint8_t height, const std::vector<uint8_t>& data);
// The same with all count * width * height groups, every byte `fill` (0xFF: opaque, colour 15).
std::vector<uint8_t> TileFileBytes(uint8_t count, uint8_t width, uint8_t height, uint8_t fill = 0xFF);
// A tile file of 16 by 16 tiles (width 2 groups, height 16 rows), tile t one solid EGA colour colours[t].
std::vector<uint8_t> TileFileOfColours(const std::vector<uint8_t>& colours);

// The colour index of every pixel of the tiles of each slot's file: tile slot s is drawn in EGA
// colour s + 1 (its tile t in colour s + 1 + t), so no slot is black and none is the clear colour.
inline uint8_t SlotColourIndex(int slot, int tile = 0) { return static_cast<uint8_t>((slot + 1 + tile) % 16); }
// Slot s's tile file of `tiles` solid tiles in those colours.
std::vector<uint8_t> SlotTileFile(int slot, int tiles = 2);

// A level set in folder (made when missing): the level file level_name of the words, and the eight
// tile files beside it (TileFileName with `extension`, the level's own when none is given), slot s's
// bytes tile_file(s).
void WriteLevelSet(const std::filesystem::path& folder, const std::string& level_name, const LevelGrid& words,
                   const std::function<std::vector<uint8_t>(int slot)>& tile_file, const std::string& extension = {});

// What a command run through the shell gave: its exit status (-1 when it did not exit by itself,
// killed by a signal for example), what it wrote on standard output and standard error, and on
// Linux the peak resident memory of the command and everything it waited for, in KiB (else 0).
struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
  long peak_kb = 0;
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
// The shell words that run the built fenxtool with args, for a command line of a test's own
// ("timeout 20 " + FenxtoolCommand("tiles x -o y.png")).
std::string FenxtoolCommand(const std::string& args);
// The path a message shows between `before` and `after` (the first such stretch of text), as this
// system names it: fenxtool.exe tested under Wine shows /tmp/x as Z:\tmp\x. "" when text holds no
// such stretch.
std::string PathShownBetween(const std::string& text, const std::string& before, const std::string& after);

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
