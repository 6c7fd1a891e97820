// Helpers shared by the unit tests.
#include "test_support.h"

#include <gtest/gtest.h>

#include "level/tile_files.h"
#include "platform/path.h"
#include "platform/stream.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fenx::test {

// Turns hex text into bytes and back, builds level and tile files made to order, and runs shell
// commands in a folder to collect what they gave. The builders stack up: a list of colours becomes
// mask and plane bytes, these go behind a three-byte header, and the level set writer asks a
// callback for such bytes slot by slot. Captured output passes through two files in the folder,
// read back with the same byte reader the tests call. The temporary folder object owns its folder,
// so paths taken from it are good only while it lives.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  // The high digit of a byte begun, or -1 when none is waiting. White space leaves it alone, so "8
  // 1" still gives 8 * 16 + 1 = 0x81.
  int high = -1;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("bad hex: " + text);
    const int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
    if (high < 0) {
      high = nibble;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + nibble));
      high = -1;
    }
  }
  // A digit still waiting means an odd count: "081" pushes 08, keeps the 1 and throws instead of
  // dropping it.
  if (high >= 0) throw std::invalid_argument("odd hex digits: " + text);
  return bytes;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The separator goes before each byte but the first, so no space leads or trails. A space, two
    // digits and the terminator just fill the four characters of buf.
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

void ExpectWriteError(const std::function<void()>& action) {
  try {
    action();
    // Reached only when the action returns normally. An exception of another type is not caught
    // here and goes on to the test.
    ADD_FAILURE() << "no write error";
  } catch (const TStreamError& e) {
    EXPECT_STREQ(e.what(), "Error writing to stream");
  }
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, just as an empty file does; a test that
  // must tell them apart has to ask whether the file exists.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

LevelGrid LevelWith(const std::vector<std::pair<int, uint16_t>>& placed) {
  LevelGrid words{};
  // A cell listed twice keeps the later word.
  for (const auto& [cell, word] : placed) words.at(cell) = word;
  return words;
}

void WriteLevelFile(const std::filesystem::path& path, const LevelGrid& words) {
  WriteFileBytes(path, LevelBytesFromWords(words));
}

std::vector<uint8_t> TileFileBytes(uint8_t count, uint8_t width, uint8_t height, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes(3 + data.size());
  bytes[0] = count;
  bytes[1] = width;
  bytes[2] = height;
  std::copy(data.begin(), data.end(), bytes.begin() + 3);
  return bytes;
}

std::vector<uint8_t> TileFileBytes(uint8_t count, uint8_t width, uint8_t height, uint8_t fill) {
  // The 5 is one mask byte and four plane bytes per group: 2 tiles of 2 groups by 16 rows take 2 *
  // 2 * 16 * 5 = 320 bytes.
  return TileFileBytes(count, width, height, std::vector<uint8_t>(size_t{count} * width * height * 5, fill));
}

std::vector<uint8_t> TileFileOfColours(const std::vector<uint8_t>& colours) {
  std::vector<uint8_t> data;
  for (uint8_t index : colours) {
    for (int group = 0; group < 16 * 2; ++group) {
      data.push_back(0xFF);  // mask: opaque (the viewer forces every pixel opaque anyway)
      // Plane 0 takes the lowest bit of the index. Colour 5 (binary 0101) gives FF 00 FF 00, the
      // same for all eight pixels of the group.
      for (int plane = 0; plane < 4; ++plane) data.push_back((index >> plane) & 1 ? 0xFF : 0x00);
    }
  }
  // The header holds the count in one byte, so the list may have at most 255 colours.
  return TileFileBytes(static_cast<uint8_t>(colours.size()), 2, 16, data);
}

std::vector<uint8_t> SlotTileFile(int slot, int tiles) {
  std::vector<uint8_t> colours;
  for (int t = 0; t < tiles; ++t) colours.push_back(SlotColourIndex(slot, t));
  return TileFileOfColours(colours);
}

void WriteLevelSet(const std::filesystem::path& folder, const std::string& level_name, const LevelGrid& words,
                   const std::function<std::vector<uint8_t>(int slot)>& tile_file, const std::string& extension) {
  std::filesystem::create_directories(folder);
  WriteLevelFile(folder / level_name, words);
  const std::string tile_extension = extension.empty() ? PathExtension(level_name) : extension;
  for (int slot = 0; slot < TileSetCount; ++slot) WriteFileBytes(folder / TileFileName(slot, tile_extension), tile_file(slot));
}

CommandRun RunInFolder(const std::filesystem::path& folder, const std::string& command_line) {
  // The shell opens both files after its cd, so folder has to be an absolute path.
  const std::filesystem::path out = folder / ".run-stdout";
  const std::filesystem::path err = folder / ".run-stderr";
  // The line's own redirections, inside the braces, win over those of the group.
  const std::string command = "cd '" + folder.string() + "' && { " + command_line + "\n} </dev/null >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  CommandRun run;
#ifdef _WIN32
  run.status = std::system(command.c_str());
#else
  // The shell as a child of its own, so that its resource use (with all it waited for) is this run's.
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves without running the exit handlers or flushing
    // the buffers that the child copied from the test program.
    _exit(127);
  }
  int raw = 0;
  rusage usage{};
  // Stays -1 when fork fails, which skips the block below and leaves the status at -1.
  pid_t waited = -1;
  if (pid > 0) {
    do {
      // A signal can interrupt the wait before the child has ended, so that case alone is tried
      // again.
      waited = wait4(pid, &raw, 0, &usage);
    } while (waited < 0 && errno == EINTR);
  }
  if (waited == pid) {
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#ifdef __linux__
    // Linux counts ru_maxrss in KiB; other systems may use another unit, so peak_kb stays 0 there.
    run.peak_kb = usage.ru_maxrss;
#endif
  }
#endif
  const std::vector<uint8_t> out_bytes = ReadFileBytes(out);
  const std::vector<uint8_t> err_bytes = ReadFileBytes(err);
  run.out.assign(out_bytes.begin(), out_bytes.end());
  run.err.assign(err_bytes.begin(), err_bytes.end());
  // With an error code the removals cannot throw, so a file that was not made does no harm.
  std::error_code ignored;
  std::filesystem::remove(out, ignored);
  std::filesystem::remove(err, ignored);
  return run;
}

std::string FenxtoolCommand(const std::string& args) { return "'" FENX_BIN_DIR "/fenxtool' " + args; }

CommandRun RunFenxtool(const std::filesystem::path& folder, const std::string& args) {
  return RunInFolder(folder, FenxtoolCommand(args));
}

std::string PathShownBetween(const std::string& text, const std::string& before, const std::string& after) {
  const size_t at = text.find(before);
  if (at == std::string::npos) return "";
  const size_t start = at + before.size();
  const size_t end = text.find(after, start);
  if (end == std::string::npos) return "";
  std::string path = text.substr(start, end - start);
  // Wine's drive Z: is the Unix root.
  if (path.size() >= 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':') {
    path.erase(0, 2);
    std::replace(path.begin(), path.end(), '\\', '/');
  }
  return path;
}

char FenxtoolSeparator() {
  const std::vector<uint8_t> head = ReadFileBytes(FENX_BIN_DIR "/fenxtool");
  const std::string text(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(head.size(), 4096)));
  // Both signs are needed: the first two bytes mark a script, and ".exe" near its start tells what
  // it runs. A missing file reads as empty and gives '/'.
  return text.rfind("#!", 0) == 0 && text.find(".exe") != std::string::npos ? '\\' : '/';
}

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("fenx-test-" + std::to_string(rd()));
    // True only when this call made the folder. A name already taken gives false and the next
    // number is tried, so two objects never share a folder.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace fenx::test
