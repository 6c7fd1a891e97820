// What every fenxtool command shares: the command registry, errors with their exit status, reading
// inputs (a path or - for standard input), the -o option and writing outputs atomically (or to
// standard output), numbers in decimal or 0x hex with their ranges, and PNG output of pictures.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/pending_file.h"
#include "platform/pixmap.h"
#include "platform/png_text.h"
#include "platform/stream.h"

namespace fenx::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;  // bad input, or a file that cannot be read or written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCheckFailed = 3;  // a check that ran and answers no (letters --check)

// A failure of a command, reported as one line "fenxtool: FILE: problem" and the exit status.
class ToolError : public std::runtime_error {
 public:
  ToolError(const std::string& file, const std::string& problem, int exit_code = kExitBadInput)
      : std::runtime_error(file.empty() ? problem : file + ": " + problem), exit_code(exit_code) {}
  int exit_code;
};

// The commands: each is a subcommand (possibly under a group such as "decode") with the action
// that runs when it was chosen on the command line.
class CommandRegistry {
 public:
  CLI::App* Add(CLI::App& parent, const std::string& name, const std::string& description,
                std::function<void()> run);
  // The action of the command the command line chose, or null.
  std::function<void()> Chosen() const;

 private:
  std::vector<std::pair<CLI::App*, std::function<void()>>> commands_;
};

// The exit status of a command that did its work (kExitOk unless the command set another, as a
// check that answers no does); read by main once the command has returned.
void SetCommandStatus(int status);
int CommandStatus();

// --- the values of options and arguments ---------------------------------------------------------

// The name --help and the manual page show for what an option or argument takes; the shell
// completion offers by it what fits (BashCompletion in manual.cpp).
inline constexpr const char* kFileValue = "FILE";          // any file
inline constexpr const char* kLevelValue = "LEVEL";        // a level file (or a folder of them, where said)
inline constexpr const char* kDirValue = "DIR";            // a folder
inline constexpr const char* kPngValue = "PNG";            // a PNG picture to read
inline constexpr const char* kSheetValue = "SHEET";        // an object sheet PNG, or none
inline constexpr const char* kMapValue = "MAP";            // a Tiled map (.tmx)
inline constexpr const char* kEncodingValue = "ENCODING";  // a name of one of a few encodings
inline constexpr const char* kZoomValue = "ZOOM";          // a zoom factor
inline constexpr const char* kKindLabel = "KIND";          // the decode group's commands, in its usage line

// Marks an option or argument as a path of the kind named (kFileValue, kLevelValue, ...): its
// value name, and an empty value refused as a usage error that names it.
CLI::Option* PathValue(CLI::Option* option, const char* kind);

// Allows an option only the values named (a usage error otherwise, listing them), and keeps them
// with the option for the shell completion.
CLI::Option* OneOf(CLI::Option* option, const std::vector<std::string>& values);
// The values an option allows when they are few (OneOf, a number option of a small range): what the
// completion offers; empty for any other option.
std::vector<std::string> ValueWords(const CLI::Option& option);

// The words of fenxtool's help for its table: the value names as given, a positional argument
// without a value name that repeats its own name ("LEVEL", not "LEVEL LEVEL"), and label for the
// commands that follow a group ("COMMAND", or "KIND" for the decode group).
std::shared_ptr<CLI::Formatter> HelpFormatter(const std::string& commands_label);

// --- inputs and outputs --------------------------------------------------------------------------

inline constexpr const char* kStdio = "-";

// How a path shows in messages: "stdin" / "stdout" for -.
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// Opens an input for reading: a file, or all of standard input in memory for -.
StreamPtr OpenInput(const std::string& path);
// All bytes of an input.
std::vector<uint8_t> ReadInputBytes(const std::string& path);

// A stream over another that notes whether a read ever ran into the end of the data: how the
// run-length commands tell that compressed data ended before its header's size.
class TEndWatchStream : public TStream {
 public:
  explicit TEndWatchStream(StreamPtr inner) : inner_(std::move(inner)) {}
  int32_t Eof() override { return inner_->Eof(); }
  int32_t Pos() override { return inner_->Pos(); }
  int32_t Size() override { return inner_->Size(); }
  int32_t Seek(int32_t pos) override { return inner_->Seek(pos); }
  int32_t Flush() override { return inner_->Flush(); }
  int32_t Close() override { return 0; }
  int32_t Read(uint8_t* buf, int32_t count) override;
  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  bool RanOut() const { return ran_out_; }

 private:
  StreamPtr inner_;
  bool ran_out_ = false;
};

// What an output does with a symbolic link standing under its name. Follow: the link's target is
// replaced and the link stays (an output the user named). Replace: the link itself is replaced by
// the file, never written through, and so is a device or pipe (the files of an output folder).
enum class OutputLinks { Follow, Replace };

// An output written atomically: a file is written as a pending file (platform/pending_file.h: no
// name, or a hidden temporary one, until complete) and takes its name by Commit; on any failure
// before that (or without Commit) it is dropped, so nothing half-written ever stands under the
// target's name, and a replaced file's mode is kept. For - the bytes go to standard output as they
// come, and so they do to a device or pipe given by its path. A name the folder cannot hold is
// refused when the output is made, before anything is written.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path, OutputLinks links = OutputLinks::Follow);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The stream to write to (for library functions that write to a stream themselves).
  const StreamPtr& Stream() const { return stream_; }
  void Write(const uint8_t* bytes, size_t count);
  void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
  void Write(const std::string& text) { Write(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
  // Finishes the output; a ToolError when it cannot be written.
  void Commit();
  const std::string& Name() const { return name_; }

 private:
  void Discard();

  std::string path_;
  std::string name_;
  std::shared_ptr<TPendingFile> pending_;  // null for standard output and for devices and pipes
  StreamPtr stream_;
  bool committed_ = false;
};

// The option -o,--output (required) for the file, or folder, a command writes; its value a path
// of the kind named.
CLI::Option* AddOutputOption(CLI::App* command, std::string& output, const std::string& description,
                             const char* kind = kFileValue);
// The same for a command that writes a PNG picture: a name that ends in another picture format's
// extension (a.jpg) is a usage error, as the picture would be a PNG under a wrong name. A folder (an
// existing one, or a name ending in a separator) is let through, for commands that write into one.
CLI::Option* AddPngOutputOption(CLI::App* command, std::string& output, const std::string& description);
// The picture format (in capitals: "JPEG") that a file name's extension names, when it is not PNG.
std::string OtherPictureFormat(const std::string& path);
// The same beside the positional argument that names the output in a command's older form
// ("encode-tiles IN OUT", "rle decode IN OUT", "demo DIR"): one of the two is required, not both.
void AddOutputArgument(CLI::App* command, const std::string& positional, std::string& output,
                       const std::string& description, const char* kind = kFileValue);

// Writes bytes to an output in one go.
void WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes);

// Makes an output folder and its parents when missing; an error when something else stands there.
void MakeDirectory(const std::string& directory);

// Writes a decoded picture as an 8-bit RGBA PNG, with text entries when given. input_name names the
// input in messages: a null pixmap is reported as bad data there ("cannot be decoded: " + why_null),
// a pixmap without pixels as "the decoded picture has no pixels".
void WritePicture(const PixmapPtr& pixmap, const std::string& input_name, const std::string& why_null,
                  const std::string& output_path, const std::vector<PngText>& text = {});

// --- numbers -------------------------------------------------------------------------------------

// A whole number in decimal or 0x hexadecimal, with an optional sign: "12", "-1", "0x1F", "-0x10".
// Nothing when the text is not such a number or does not fit in 64 bits.
std::optional<int64_t> ParseNumber(const std::string& text);

// The values an option takes, both ends included.
struct NumberRange {
  int64_t min;
  int64_t max;
};
inline constexpr NumberRange kAnyNumber{INT64_MIN, INT64_MAX};
inline constexpr NumberRange kByteRange{0, 0xFF};
inline constexpr NumberRange kWordRange{0, 0xFFFF};
inline constexpr NumberRange kSizeRange{0, INT32_MAX};       // a 32-bit size
inline constexpr NumberRange kPositionRange{-1, INT32_MAX};  // a 32-bit position, -1 for none

// Adds an option taking such a number in a range. A text that is no number, or a number out of
// the range, is a usage error that names the option ("--zoom: 7 is out of range (1 to 4)").
// Whether a value suits the input is the command's own check (bad input, exit 1).
CLI::Option* AddNumberOption(CLI::App* command, const std::string& name, int64_t& value,
                             const std::string& description, NumberRange range = kAnyNumber);
// The message for a value out of a range, "7 is out of range (1 to 4)"; empty when it is inside.
std::string OutOfRange(int64_t value, NumberRange range);

// "COL,ROW", each a number as fenxtool takes them and a cell of the map (render's and diff's
// --view); nothing, and the problem, for any other text. A position past the zoom's scroll limits
// is clamped later, as the viewer clamps its scroll position.
std::optional<std::pair<int32_t, int32_t>> ParseCellPosition(const std::string& text, std::string& problem);

// Refuses a picture whose pixel bytes (width_pixels * rows * 4) would not fit in a pixmap.
void CheckPictureSize(const std::string& input_name, int64_t width_pixels, int64_t rows);

// Prints a warning about an input on standard error: "fenxtool: FILE: warning: text".
void Warn(const std::string& input_name, const std::string& text);
// Prints a note on standard error, for what a command chose or did that the user may not expect:
// "fenxtool: FILE: note: text".
void Note(const std::string& input_name, const std::string& text);

// Warns when a tile file holds fewer bytes than its header (or the counts it was read with) asks
// for: "FILE: warning: 100 of 3683 bytes present; the rest drawn as zeros".
void WarnShortTileFile(const std::string& input_name, int64_t present, int64_t needed);

}  // namespace fenx::tool
