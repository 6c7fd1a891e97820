// fenxtool rle, rleb and rlew: encoding and decoding the run-length byte format, decoding the
// flag-escaped byte and word formats, and the word-file expansion.
#include <memory>
#include <string>

#include "commands.h"
#include "rle/flag_rle_streams.h"
#include "rle/rle_stream.h"

namespace fenx::tool {
namespace {

struct RleOptions {
  std::string input;
  std::string output;
  int64_t flag = 0;
  bool pad = false;  // flag-escaped formats: decode past the end of the data, with zeros
};

void RunRleEncode(const RleOptions& o) {
  const std::vector<uint8_t> bytes = ReadInputBytes(o.input);
  auto encoded = std::make_shared<TMemoryStream>();
  std::shared_ptr<TRLEStream> writer = WriteRLEStream(encoded);
  writer->WriteBytes(bytes);
  if (writer->Close() != 0) throw ToolError(InputName(o.input), "cannot be encoded");
  WriteOutput(o.output, encoded->Bytes());
}

// Copies every byte the decoding stream delivers, until its end, to the output; the byte count.
int64_t CopyDecoded(TStream& decoded, OutputFile& out) {
  uint8_t chunk[65536];
  int64_t delivered = 0;
  for (;;) {
    const int32_t got = decoded.Read(chunk, static_cast<int32_t>(sizeof chunk));
    if (got <= 0) break;
    out.Write(chunk, static_cast<size_t>(got));
    delivered += got;
  }
  return delivered;
}

// The output is what the stream delivers, even when the data ends before the header's size; a
// warning says so. The run-length byte stream then stops short; the flag-escaped streams go on
// with zeros up to the size.
void WarnIfShort(const std::string& name, int64_t delivered, int32_t size, const TEndWatchStream& data) {
  if (delivered < size) {
    Warn(name, "the compressed data ends before the size in its header: the output has " +
                   std::to_string(delivered) + " of its " + std::to_string(size) + " bytes");
  } else if (data.RanOut()) {
    Warn(name, "the compressed data ends before the size in its header (" + std::to_string(size) +
                   " bytes): the missing data decoded as zeros");
  }
}

enum class DecodeFormat { Rle, Rleb, Rlew };
enum class FlagItems { Bytes, StreamWords, ExpandedWords };

// Takes the items of compressed data from a stream in chunks; false where the data has ended.
class TItemReader {
 public:
  explicit TItemReader(TStream& data) : data_(data) {}
  bool Byte(uint16_t& value) {
    if (pos_ == end_) {
      end_ = data_.Read(chunk_, static_cast<int32_t>(sizeof chunk_));
      pos_ = 0;
      if (end_ <= 0) {
        end_ = 0;
        return false;
      }
    }
    value = chunk_[pos_++];
    return true;
  }
  bool Word(uint16_t& value) {
    uint16_t low = 0, high = 0;
    if (!Byte(low) || !Byte(high)) return false;
    value = static_cast<uint16_t>(low | (high << 8));
    return true;
  }
  bool Item(FlagItems items, uint16_t& value) { return items == FlagItems::Bytes ? Byte(value) : Word(value); }

 private:
  TStream& data_;
  uint8_t chunk_[65536];
  int32_t pos_ = 0;
  int32_t end_ = 0;
};

// The decoded bytes that whole items of the data give, up to size: size itself when the data holds
// all of them. It walks the items as the readers decode them (a flag, its count, its value; a count
// of 0 is 256 bytes or 65536 words to the streams and nothing to the expander), without decoding.
// This is how the flag-escaped commands find, before writing a byte, that the data ends before its
// header's size; the format would have the readers go on with zeros, up to 2 GiB from 5 bytes.
int64_t DecodedByTheData(TStream& data, FlagItems items, uint16_t flag, int64_t size) {
  TItemReader reader(data);
  const int64_t unit = items == FlagItems::Bytes ? 1 : 2;
  const int64_t zero_count = items == FlagItems::Bytes ? 256 : items == FlagItems::StreamWords ? 65536 : 0;
  int64_t decoded = 0;
  while (decoded < size) {
    uint16_t value = 0, count = 0;
    if (!reader.Item(items, value)) return decoded;
    if (value != flag) {
      decoded += unit;
    } else if (reader.Item(items, count) && reader.Item(items, value)) {
      decoded += unit * (count == 0 ? zero_count : count);
    } else {
      return decoded;
    }
  }
  return size;
}

// Without --pad, refuses compressed data that ends before the size in its header: nothing is
// written. Reads the input from its start and leaves it there.
void RefuseShortData(TStream& input, const std::string& name, FlagItems items, uint16_t flag, bool pad) {
  if (pad) return;
  const int32_t size = input.ReadInt();
  const int64_t decoded = DecodedByTheData(input, items, flag, size);
  if (input.Seek(0) != 0) throw ToolError(name, "cannot be read again from its start");
  if (decoded >= size) return;
  const bool zeros_follow = items != FlagItems::ExpandedWords || flag != 0;
  throw ToolError(name, "the compressed data ends after " + std::to_string(decoded) + " of the " +
                            std::to_string(size) + " bytes in its header; --pad writes " +
                            (zeros_follow ? "the rest as zeros" : "what there is"));
}

void RunDecode(const RleOptions& o, DecodeFormat format) {
  const std::string name = InputName(o.input);
  const int64_t flag = format == DecodeFormat::Rle ? 0 : o.flag;  // in range: the command line checked it
  StreamPtr input = OpenInput(o.input);
  if (format != DecodeFormat::Rle) {
    const FlagItems items = format == DecodeFormat::Rleb ? FlagItems::Bytes : FlagItems::StreamWords;
    RefuseShortData(*input, name, items, static_cast<uint16_t>(flag), o.pad);
  }
  auto data = std::make_shared<TEndWatchStream>(input);
  StreamPtr decoded;
  switch (format) {
    case DecodeFormat::Rle: decoded = ReadRLEStream(data); break;
    case DecodeFormat::Rleb: decoded = ReadRLEBStream(data, static_cast<uint8_t>(flag)); break;
    case DecodeFormat::Rlew: decoded = ReadRLEWStream(data, static_cast<uint16_t>(flag)); break;
  }
  if (!decoded) throw ToolError(name, "cannot be opened");
  const int32_t size = decoded->Size();
  OutputFile out(o.output);
  int64_t delivered = 0;
  try {
    delivered = CopyDecoded(*decoded, out);
  } catch (const TStreamError& e) {
    throw ToolError(name, std::string("cannot be read: ") + e.what());
  }
  out.Commit();
  WarnIfShort(name, delivered, size, *data);
}

void RunExpand(const RleOptions& o) {
  const std::string name = InputName(o.input);
  const auto flag = static_cast<uint16_t>(o.flag);  // in range: the command line checked it
  StreamPtr input = OpenInput(o.input);
  RefuseShortData(*input, name, FlagItems::ExpandedWords, flag, o.pad);
  const int32_t total = input->ReadInt();
  input->Seek(0);
  auto data = std::make_shared<TEndWatchStream>(input);
  OutputFile out(o.output);
  const int32_t result = ExpandRLEWFile(data, out.Stream(), flag);
  if (result != kExpandOk) throw ToolError(out.Name(), "cannot be written (or " + name + " read)");
  const int32_t written = out.Stream()->Pos();
  out.Commit();
  if (written < total) {
    Warn(name, "the compressed data ends before the size in its header: the output has " +
                   std::to_string(written) + " of its " + std::to_string(total) + " bytes");
  } else if (data->RanOut()) {
    Warn(name, "the compressed data ends before the size in its header (" + std::to_string(total) +
                   " bytes): the missing words were written as zeros");
  }
}

CLI::App* AddInOut(CLI::App* command, RleOptions& o) {
  PathValue(command->add_option("IN", o.input, "file to read, or - for standard input"), kFileValue)->required();
  AddOutputArgument(command, "OUT", o.output, "file to write, or - for standard output");
  return command;
}

// The data of a flag-escaped file may end before the size in its header; by default the command
// then writes nothing and fails, saying where the data ends.
void AddPadOption(CLI::App* command, RleOptions& o, const std::string& what) {
  command->add_flag("--pad", o.pad, "when the data ends before the size in its header: " + what +
                                        " (a warning says so) instead of writing nothing");
}

}  // namespace

void AddRleCommands(CLI::App& program, CommandRegistry& registry) {
  CLI::App* rle = program.add_subcommand("rle", "The run-length byte format (4-byte size, then records).");
  rle->require_subcommand(1);
  auto encode = std::make_shared<RleOptions>();
  AddInOut(registry.Add(*rle, "encode", "Compress a file.", [encode] { RunRleEncode(*encode); }), *encode);
  auto decode = std::make_shared<RleOptions>();
  AddInOut(registry.Add(*rle, "decode", "Decompress a file: exactly the bytes the stream delivers.",
                        [decode] { RunDecode(*decode, DecodeFormat::Rle); }),
           *decode);

  CLI::App* rleb = program.add_subcommand("rleb", "The flag-escaped byte format (4-byte size, then bytes).");
  rleb->require_subcommand(1);
  auto bytes = std::make_shared<RleOptions>();
  CLI::App* bytes_decode = AddInOut(
      registry.Add(*rleb, "decode", "Decompress a file.", [bytes] { RunDecode(*bytes, DecodeFormat::Rleb); }), *bytes);
  AddNumberOption(bytes_decode, "--flag", bytes->flag, "the flag byte that introduces a run", kByteRange)->required();
  AddPadOption(bytes_decode, *bytes, "decode the rest as zeros, as the format says");

  CLI::App* rlew = program.add_subcommand("rlew", "The flag-escaped word format (4-byte size, then 16-bit words).");
  rlew->require_subcommand(1);
  auto words = std::make_shared<RleOptions>();
  CLI::App* words_decode = AddInOut(registry.Add(*rlew, "decode", "Decompress a file through the word stream.",
                                                 [words] { RunDecode(*words, DecodeFormat::Rlew); }),
                                    *words);
  AddNumberOption(words_decode, "--flag", words->flag, "the flag word that introduces a run", kWordRange)->required();
  AddPadOption(words_decode, *words, "decode the rest as zeros, as the format says");
  auto expand = std::make_shared<RleOptions>();
  CLI::App* words_expand = AddInOut(registry.Add(*rlew, "expand",
                                                 "Expand a file with the word-file expander (a run count of 0 "
                                                 "writes nothing).",
                                                 [expand] { RunExpand(*expand); }),
                                    *expand);
  AddNumberOption(words_expand, "--flag", expand->flag, "the flag word that introduces a run", kWordRange)->required();
  AddPadOption(words_expand, *expand,
               "write what the expansion gives: zero words up to the total (with --flag 0 it ends with the data)");
}

}  // namespace fenx::tool
