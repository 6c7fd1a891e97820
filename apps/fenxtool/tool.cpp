// The shared layer of fenxtool: command registry, inputs, outputs (-o, atomic writes), numbers and
// their ranges, PNG output.
#include "tool.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <tuple>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "export/png_write.h"
#include "level/level_file.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/pending_file.h"
#include "platform/printable_text.h"

namespace fenx::tool {

// --- commands ----------------------------------------------------------------------------------

CLI::App* CommandRegistry::Add(CLI::App& parent, const std::string& name, const std::string& description,
                               std::function<void()> run) {
  CLI::App* command = parent.add_subcommand(name, description);
  // The parent app owns the command and the registry holds a pointer to it, so the parent has to
  // live as long as the registry is asked for the chosen command.
  commands_.emplace_back(command, std::move(run));
  return command;
}

// To be called after the command line was parsed. CLI11 marks a parent command as parsed along
// with its nested one, so the order of Add decides when both are registered: the first parsed
// entry wins. With no parsed entry the function returned is empty and must be tested before it is
// called.
std::function<void()> CommandRegistry::Chosen() const {
  for (const auto& [command, run] : commands_) {
    if (command->parsed()) return run;
  }
  return nullptr;
}

namespace {
// One status for the whole process, without a lock. It stays at kExitOk until a command sets
// another, and a later call replaces an earlier one.
int command_status = kExitOk;
}  // namespace

void SetCommandStatus(int status) { command_status = status; }
int CommandStatus() { return command_status; }

// --- the values of options and arguments --------------------------------------------------------

namespace {

// The values kept with an option: the name of a check of its, this prefix and the values.
constexpr const char* kValueWordsPrefix = "values:";

// The separator goes in front of each word once the text has something in it, so {"1", "2"} with
// ", " gives "1, 2" and no words give "".
std::string Joined(const std::vector<std::string>& words, const std::string& between) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : between) + word;
  return text;
}

// The help's option text without a value name that only repeats the argument's own name.
class FenxtoolFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    // Options, and positionals whose value name says something new, keep CLI11's own text. The
    // rest of this method rebuilds that text without the value name, so a part wanted in the help
    // of such a positional (a default value, for one) has to be added here by hand.
    if (option->nonpositional() || option->get_type_name() != option->get_name(true)) {
      return CLI::Formatter::make_option_opts(option);
    }
    std::string text;
    if (option->get_expected_max() == CLI::detail::expected_max_vector_size) text += " ...";
    if (option->get_required()) text += " " + get_label("REQUIRED");
    if (!option->get_excludes().empty()) {
      text += " " + get_label("Excludes") + ":";
      for (const CLI::Option* other : option->get_excludes()) text += " " + other->get_name();
    }
    return text;
  }
};

}  // namespace

CLI::Option* PathValue(CLI::Option* option, const char* kind) {
  // CLI11 takes an empty string from a check as acceptance and other text as the error. The
  // check's own description stays empty because CLI11 appends descriptions to the type name, and
  // FenxtoolFormatter compares that type name with the argument's name.
  return option->type_name(kind)->check(CLI::Validator(
      [](const std::string& text) {
        return text.empty() ? std::string("an empty value names no file") : std::string();
      },
      "", ""));
}

CLI::Option* OneOf(CLI::Option* option, const std::vector<std::string>& values) {
  const std::string list = Joined(values, ", ");
  // The values travel in the check's name, which ValueWords reads back: {"1", "2"} is kept as
  // "values:1 2". They are split at spaces there, so a value must not contain one. The lambda
  // holds its own copies of the list, as it runs long after this call has returned.
  return option->check(CLI::Validator(
      [values, list](const std::string& text) {
        if (std::find(values.begin(), values.end(), text) != values.end()) return std::string();
        return "\"" + text + "\" is none of " + list;
      },
      "", kValueWordsPrefix + Joined(values, " ")));
}

// Goes through the option's checks by index until one has the values prefix in its name, and
// splits the rest of that name at spaces. The result is empty for an option that takes free
// values. OneOf and the short ranges of AddNumberOption are what put such names there.
std::vector<std::string> ValueWords(const CLI::Option& option) {
  // CLI11 hands out an option's checks only from a non-const option; none is changed here.
  auto& checked = const_cast<CLI::Option&>(option);
  for (int i = 0;; ++i) {
    const CLI::Validator* check = nullptr;
    try {
      // CLI11 gives no count of checks; it throws OptionNotFound for an index past the last, and
      // that ends the loop.
      check = checked.get_validator(i);
    } catch (const CLI::OptionNotFound&) {
      return {};
    }
    const std::string& name = check->get_name();
    if (name.rfind(kValueWordsPrefix, 0) != 0) continue;
    std::vector<std::string> words;
    std::istringstream list(name.substr(std::strlen(kValueWordsPrefix)));
    for (std::string word; list >> word;) words.push_back(word);
    return words;
  }
}

std::shared_ptr<CLI::Formatter> HelpFormatter(const std::string& commands_label) {
  auto formatter = std::make_shared<FenxtoolFormatter>();
  formatter->label("SUBCOMMAND", commands_label);
  return formatter;
}

// --- inputs ------------------------------------------------------------------------------------

namespace {

// Reads errno as the last system call left it. Callers set errno to 0 before the operation they
// report on, or an older, unrelated error would be named; the fallback is for failures that set
// none.
std::string SystemReason(const char* fallback) {
  return errno != 0 ? std::string(std::strerror(errno)) : std::string(fallback);
}

void SetBinary(std::FILE* file) {
#ifdef _WIN32
  // Standard input and output carry binary data (tile files, PNG): no newline translation.
  _setmode(_fileno(file), _O_BINARY);
#else
  (void)file;
#endif
}

// Takes standard input into memory whole, since a pipe cannot be sought in and the callers expect
// an ordinary stream. The size is held to INT32_MAX because streams count positions and sizes in
// int32_t.
StreamPtr ReadStandardInput() {
  SetBinary(stdin);
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
    if (got == 0) break;
    // Tested before the chunk is added, so the buffer does not grow past the limit.
    if (bytes.size() + got > static_cast<size_t>(INT32_MAX)) {
      throw ToolError("stdin", "is too large (2 GiB or more)");
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  // fread gives 0 both at the end and on an error; ferror tells the two apart once the loop is
  // over.
  if (std::ferror(stdin)) throw ToolError("stdin", "cannot be read: " + SystemReason("read error"));
  return MemoryStream(std::move(bytes));
}

}  // namespace

std::string InputName(const std::string& path) { return path == kStdio ? "stdin" : path; }
std::string OutputName(const std::string& path) { return path == kStdio ? "stdout" : path; }

// Rejects a path that is not a regular file before opening it, so that the message can say what is
// wrong with it. Standard input skips these tests.
StreamPtr OpenInput(const std::string& path) {
  if (path == kStdio) return ReadStandardInput();
  errno = 0;
  switch (GetFileType(path)) {
    case FileType::Directory:
      throw ToolError(path, "is a directory");
    case FileType::None:
      // errno was cleared before the lookup: a value now is the system's reason, and 0 means that
      // the lookup failed without one.
      throw ToolError(path, errno != 0 ? "cannot be opened: " + SystemReason("") : "is not a regular file");
    case FileType::File:
      break;
  }
  // Cleared again, so that a value left by the lookup is not taken for the reason the open failed.
  // If the open sets none, the size limit is given as the reason.
  errno = 0;
  StreamPtr stream = OpenReadStream(path);
  if (!stream) throw ToolError(path, "cannot be opened: " + SystemReason("too large (2 GiB or more)"));
  return stream;
}

std::vector<uint8_t> ReadInputBytes(const std::string& path) {
  StreamPtr stream = OpenInput(path);
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const int32_t got = stream->Read(chunk, static_cast<int32_t>(sizeof chunk));
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

int32_t TEndWatchStream::Read(uint8_t* buf, int32_t count) {
  const int32_t got = inner_->Read(buf, count);
  // Stays set once a read got less than it asked for. Reading exactly up to the end does not set
  // it: of 10 bytes, a read of 10 leaves it false and a further read of 1 sets it.
  if (got < count) ran_out_ = true;
  return got;
}

// --- outputs -----------------------------------------------------------------------------------

namespace {

// Standard output as a write-only, sequential stream.
class TStdoutStream : public TStream {
 public:
  int32_t Eof() override { return 1; }
  int32_t Pos() override { return written_; }
  int32_t Size() override { return written_; }
  // Standard output may be a pipe, so a seek is refused; position and size are both the number of
  // bytes written so far.
  int32_t Seek(int32_t) override { return -1; }
  int32_t Flush() override { return std::fflush(stdout) == 0 ? 0 : -1; }
  // The process's standard output is flushed but left open, as it does not belong to this stream.
  int32_t Close() override { return Flush(); }
  int32_t Read(uint8_t*, int32_t) override { return 0; }
  int32_t Write(const uint8_t* buf, int32_t count) override {
    if (count <= 0) return 0;
    const size_t put = std::fwrite(buf, 1, static_cast<size_t>(count), stdout);
    written_ += static_cast<int32_t>(put);
    // A count below the one asked for is how the caller learns of a failed write.
    return static_cast<int32_t>(put);
  }

 private:
  int32_t written_ = 0;
};

// Something that exists but is neither a regular file nor a directory (a link: what it points to).
bool IsSpecialFile(const std::string& path) {
  // The status is read through links, and an error counts as "not special", so a path that cannot
  // be looked up takes the ordinary way, where opening it gives the reason.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(FileSystemPath(path), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

bool IsLink(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_symlink(FileSystemPath(path), error);
}

// The file a symbolic link points to, so that the link stays a link when the output replaces the
// file; any other path as it is.
std::string LinkTarget(const std::string& path) {
  if (!IsLink(path)) return path;
  std::error_code error;
  const std::filesystem::path target = std::filesystem::weakly_canonical(FileSystemPath(path), error);
  return error ? path : Utf8Path(target);
}

}  // namespace

// Chooses one of three ways to write, which Commit tells apart later: standard output (path_ is
// kStdio), a device or pipe in place (no pending_), or a pending file that takes the name at
// Commit. Just the last can be taken back; what the other two have written is already out.
OutputFile::OutputFile(const std::string& path, OutputLinks links) : path_(path), name_(OutputName(path)) {
  if (path == kStdio) {
    SetBinary(stdout);
    stream_ = std::make_shared<TStdoutStream>();
    return;
  }
  // In an output folder a link, device or pipe under the name is replaced by the file; a folder
  // (not a link to one) stays an error.
  const bool in_folder = links == OutputLinks::Replace;
  if ((!in_folder || !IsLink(path)) && GetFileType(path) == FileType::Directory) throw ToolError(path, "is a directory");
  if (!in_folder && IsSpecialFile(path)) {
    // A device or pipe (/dev/null, a FIFO) is written in place: moving a file over it would
    // replace the device node itself.
    errno = 0;
    stream_ = OpenWriteStream(path);
    if (!stream_) throw ToolError(path, "cannot be written: " + SystemReason("cannot be opened"));
    return;
  }
  // From here path_ may be the link's target, while name_ keeps the path as it was given, for the
  // messages of Write and Commit.
  if (!in_folder) path_ = LinkTarget(path);
  std::string reason;
  pending_ = BeginPendingFile(path_, &reason);
  if (!pending_) throw ToolError(path, "cannot be written: " + reason);
  // The stream and pending_ share one object: bytes go in through the stream, and pending_ is kept
  // to commit or discard it.
  stream_ = OpenStream(StreamSource(std::static_pointer_cast<TStream>(pending_)), StreamMode::Write);
}

// An exception between opening and Commit ends here, so a half-written output is dropped and does
// not take the place of an earlier file.
OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

void OutputFile::Discard() {
  if (pending_) pending_->Discard();
}

void OutputFile::Write(const uint8_t* bytes, size_t count) {
  try {
    while (count > 0) {
      // WriteBytes takes an int32_t count, so large data goes in pieces of at most 1 GiB: 2.5 GiB
      // is written as 1, 1 and 0.5.
      const auto n = static_cast<int32_t>(std::min<size_t>(count, 1 << 30));
      errno = 0;
      stream_->WriteBytes(bytes, n);
      bytes += n;
      count -= static_cast<size_t>(n);
    }
  } catch (const TStreamError& e) {
    // Taken before Discard, whose own system calls could change errno.
    const std::string reason = SystemReason(e.what());
    Discard();
    throw ToolError(name_, "cannot be written: " + reason);
  }
}

// The last step of an output: without it the destructor discards a pending file. A second call
// does nothing. committed_ is set after success alone, so a failed commit is still cleaned up by
// the destructor.
void OutputFile::Commit() {
  if (committed_) return;
  errno = 0;
  if (path_ == kStdio) {
    // Flushing brings out errors that buffering had held back, such as a full disk, and ferror
    // remembers a write that failed earlier.
    if (stream_->Flush() != 0 || std::ferror(stdout)) {
      throw ToolError(name_, "cannot be written: " + SystemReason("write error"));
    }
    committed_ = true;
    return;
  }
  if (!pending_) {  // a device or pipe, written in place
    // Closing is part of the write here: a device or pipe may report its error no sooner.
    if (stream_->Close() != 0) throw ToolError(name_, "cannot be written: " + SystemReason("write error"));
    committed_ = true;
    return;
  }
  std::string reason;
  if (!pending_->Commit(&reason)) throw ToolError(name_, "cannot be written: " + reason);
  committed_ = true;
}

CLI::Option* AddOutputOption(CLI::App* command, std::string& output, const std::string& description, const char* kind) {
  return PathValue(command->add_option("-o,--output", output, description), kind)->required();
}

// Judges by the name alone, without opening the file: "a.JPG" gives "JPEG", while "a.png", "a" and
// an extension outside the table give "".
std::string OtherPictureFormat(const std::string& path) {
  static const std::pair<const char*, const char*> kFormats[] = {
      {"jpg", "JPEG"},      {"jpeg", "JPEG"}, {"jpe", "JPEG"},  {"jfif", "JPEG"}, {"gif", "GIF"},   {"bmp", "BMP"},
      {"dib", "BMP"},       {"tif", "TIFF"},  {"tiff", "TIFF"}, {"webp", "WebP"}, {"tga", "TGA"},   {"pcx", "PCX"},
      {"ico", "ICO"},       {"ppm", "PPM"},   {"pgm", "PGM"},   {"pbm", "PBM"},   {"pnm", "PNM"},   {"xpm", "XPM"},
      {"xbm", "XBM"},       {"svg", "SVG"},   {"avif", "AVIF"}, {"heic", "HEIF"}, {"heif", "HEIF"}, {"jxl", "JPEG XL"},
      {"jp2", "JPEG 2000"}, {"lbm", "ILBM"},  {"iff", "ILBM"},  {"psd", "PSD"},   {"qoi", "QOI"},   {"exr", "OpenEXR"},
  };
  // Cut down to the file name first, so that a dot in a folder does not count: "pics.bmp/out" has
  // no extension.
  std::string extension = PathExtension(PathFileName(path));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [name, format] : kFormats) {
    if (extension == name) return format;
  }
  return "";
}

CLI::Option* AddPngOutputOption(CLI::App* command, std::string& output, const std::string& description) {
  return AddOutputOption(command, output, description + " (a name of another picture format, a.jpg, is refused)")
      ->check(CLI::Validator(
          [](const std::string& path) {
            const std::string format = OtherPictureFormat(path);
            // A folder may carry such a name: "shots.jpg/", or an existing folder shots.jpg,
            // passes because the pictures inside get names of their own.
            const bool folder = !path.empty() &&
                                (path.back() == '/' || path.back() == '\\' || GetFileType(path) == FileType::Directory);
            if (format.empty() || folder) return std::string();
            return "\"" + path + "\" names a " + format + " picture, but fenxtool writes PNG: name it .png";
          },
          "", ""));
}

// Lets the output be given in either of two places, both stored in the same string. Neither can be
// marked as required, since the other would then not do, so the callback makes that test. A CLI11
// command has a single final callback: setting another on this command would drop the test.
void AddOutputArgument(CLI::App* command, const std::string& positional, std::string& output,
                       const std::string& description, const char* kind) {
  CLI::Option* argument =
      PathValue(command->add_option(positional, output, description + " (or give it with -o)"), kind);
  CLI::Option* option = PathValue(command->add_option("-o,--output", output, description), kind);
  argument->excludes(option);  // "OUT excludes --output"
  // After the whole command line, whichever of the two came.
  command->final_callback([argument, option, positional] {
    if (argument->count() == 0 && option->count() == 0) {
      // The constructor with an exit code takes the message as it stands; the one with just a name
      // would add its own "is required".
      throw CLI::RequiredError(positional + " is required (as an argument or with -o)", CLI::ExitCodes::RequiredError);
    }
  });
}

// If Write or Commit throws, the OutputFile's destructor cleans up on the way out.
void WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
  OutputFile out(path);
  out.Write(bytes);
  out.Commit();
}

// Decoding, size and encoding are checked before the output is opened, so a failure in them leaves
// an existing file as it was. Failures of the picture name the input, those of the encoding name
// the output.
void WritePicture(const PixmapPtr& pixmap, const std::string& input_name, const std::string& why_null,
                  const std::string& output_path, const std::vector<PngText>& text) {
  if (!pixmap) throw ToolError(input_name, "cannot be decoded: " + why_null);
  if (pixmap->Width() == 0 || pixmap->Height() == 0) {
    throw ToolError(input_name, "the decoded picture has no pixels (" + std::to_string(pixmap->Width()) + " by " +
                                    std::to_string(pixmap->Height()) + ")");
  }
  std::string error;
  const std::vector<uint8_t> png = EncodePng(*pixmap, PngColour::Rgba, 6, &error);
  if (png.empty()) throw ToolError(OutputName(output_path), "cannot be encoded as PNG: " + error);
  WriteOutput(output_path, text.empty() ? png : WithPngText(png, text));
}

// --- numbers -----------------------------------------------------------------------------------

std::optional<int64_t> ParseNumber(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  // At least one character must follow the prefix. A bare "0x" is thus read as decimal and
  // rejected at its x.
  if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Nothing left: the text was empty or a lone sign.
  if (i == text.size()) return std::nullopt;
  // The largest magnitude allowed. The negative side reaches one further, to 2^63.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // Tested before multiplying, so value cannot wrap. In decimal, 922337203685477580 may be
    // followed by a 7, giving the largest int64_t; for an 8 the quotient is one less and the
    // number is refused.
    if (value > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  if (!negative) return static_cast<int64_t>(value);
  // 2^63 has no positive int64_t to negate, so the smallest value is returned directly.
  return value == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(value);
}

// Both ends belong to the range. An empty result means "in range", which is also what a CLI11
// check returns to accept.
std::string OutOfRange(int64_t value, NumberRange range) {
  if (value >= range.min && value <= range.max) return {};
  return std::to_string(value) + " is out of range (" + std::to_string(range.min) + " to " +
         std::to_string(range.max) + ")";
}

CLI::Option* AddNumberOption(CLI::App* command, const std::string& name, int64_t& value,
                             const std::string& description, NumberRange range) {
  // The transform turns the accepted forms into plain decimal before CLI11 converts the value, so
  // that "010" stays ten (no octal) and "0x10" is sixteen.
  CLI::Validator decimal_or_hex(
      [range](std::string& text) -> std::string {
        const std::optional<int64_t> number = ParseNumber(text);
        if (!number) return "not a number (decimal or 0x hex): " + text;
        // Rewrites the argument itself: "0x10" reaches the conversion as "16".
        text = std::to_string(*number);
        return OutOfRange(*number, range);
      },
      "", "NUMBER");
  // A range of a few numbers (--zoom's 1 to 4) is kept with the option for the shell completion.
  if (static_cast<uint64_t>(range.max) - static_cast<uint64_t>(range.min) < 16) {
    std::vector<std::string> numbers;
    for (int64_t n = range.min; n <= range.max; ++n) numbers.push_back(std::to_string(n));
    // Replaces the name "NUMBER" with the form OneOf uses, here "values:1 2 3 4", so that
    // ValueWords finds it.
    decimal_or_hex.name(kValueWordsPrefix + Joined(numbers, " "));
  }
  return command->add_option(name, value, description)->transform(decimal_or_hex)->type_name("NUMBER");
}

void CheckPictureSize(const std::string& input_name, int64_t width_pixels, int64_t rows) {
  // At 4 bytes a pixel, the limit is divided instead of the sides multiplied, as the product could
  // overflow. With a limit of 4000 bytes and 10 rows, a width of 100 passes and 101 does not. The
  // test for rows also keeps the division from zero.
  if (rows > 0 && width_pixels > kMaxPixmapBytes / 4 / rows) {
    throw ToolError(input_name, "a picture of " + std::to_string(width_pixels) + " by " + std::to_string(rows) +
                                    " pixels is too large");
  }
}

void Warn(const std::string& input_name, const std::string& text) {
  // The finished text is escaped as a whole, so control characters in the name or the message do
  // not reach the terminal.
  std::cerr << "fenxtool: " << EscapedText(input_name + ": warning: " + text) << '\n';
}

void Note(const std::string& input_name, const std::string& text) {
  std::cerr << "fenxtool: " << EscapedText(input_name + ": note: " + text) << '\n';
}

void WarnShortTileFile(const std::string& input_name, int64_t present, int64_t needed) {
  // Having just enough bytes is not worth a warning. The function only reports; filling the gap
  // with zeros is left to the drawing.
  if (present >= needed) return;
  Warn(input_name,
       std::to_string(present) + " of " + std::to_string(needed) + " bytes present; the rest drawn as zeros");
}

// Makes missing parents too, and accepts a folder that is already there. Something else under the
// name gets its own message before creation is tried.
void MakeDirectory(const std::string& directory) {
  std::error_code error;
  const std::filesystem::path path = FileSystemPath(directory);
  if (std::filesystem::is_directory(path, error)) return;
  if (std::filesystem::exists(path, error)) throw ToolError(directory, "is not a directory");
  std::filesystem::create_directories(path, error);
  if (error) throw ToolError(directory, "cannot be made: " + error.message());
}

// Each half goes through ParseNumber, so hex and signs are understood. Without a comma there is no
// row, and in "1,2,3" the row text is "2,3", which is no number; both are refused. problem is
// written on failure alone.
std::optional<std::pair<int32_t, int32_t>> ParseCellPosition(const std::string& text, std::string& problem) {
  const size_t comma = text.find(',');
  const std::optional<int64_t> column = ParseNumber(text.substr(0, comma));
  const std::optional<int64_t> row = comma == std::string::npos ? std::nullopt : ParseNumber(text.substr(comma + 1));
  if (!column || !row) {
    problem = "\"" + text + "\" is not COL,ROW";
    return std::nullopt;
  }
  // COL is tested first, so with both outside their ranges the message is about the column.
  // Positions count from 0, which makes the last valid one count - 1.
  for (const auto& [name, value, count] : {std::tuple{"COL", *column, LevelColumns}, std::tuple{"ROW", *row, LevelRows}}) {
    const std::string outside = OutOfRange(value, {0, count - 1});
    if (!outside.empty()) {
      problem = std::string(name) + " " + outside;
      return std::nullopt;
    }
  }
  // Both values lie within the level by now, so narrowing them loses nothing.
  return std::pair{static_cast<int32_t>(*column), static_cast<int32_t>(*row)};
}

}  // namespace fenx::tool
