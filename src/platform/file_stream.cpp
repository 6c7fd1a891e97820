// The buffered file stream over the C library's FILE, opened through the OS file layer.
#include <cstdio>

#include "platform/files.h"
#include "platform/stream.h"

namespace fenx {
namespace {

// Positions and sizes are 32-bit, as in the game's formats: a file of 2 GiB or more is not opened.
class TFileStream : public TStream {
 public:
  TFileStream(std::FILE* file, int64_t size) : file_(file), size_(size) {}
  ~TFileStream() override { Close(); }

  int32_t Eof() override { return file_ && pos_ == size_ ? 1 : (file_ ? 0 : 1); }
  int32_t Pos() override { return static_cast<int32_t>(pos_); }
  int32_t Size() override { return static_cast<int32_t>(size_); }
  int32_t Seek(int32_t pos) override {
    if (!file_ || pos < 0 || std::fseek(file_, pos, SEEK_SET) != 0) return -1;
    pos_ = pos;
    return pos;
  }
  int32_t Flush() override { return file_ ? std::fflush(file_) : 0; }
  // A write that failed earlier (a full disk, a file-size limit) may leave nothing pending, and
  // then fclose alone reports success: the stream's error flag counts as a failure too.
  int32_t Close() override {
    int32_t result = 0;
    if (file_) {
      const bool failed = std::ferror(file_) != 0;
      result = std::fclose(file_) == 0 && !failed ? 0 : -1;
    }
    file_ = nullptr;
    return result;
  }
  int32_t Read(uint8_t* buf, int32_t count) override {
    if (!file_ || count <= 0 || pos_ >= size_) return 0;
    const size_t got = std::fread(buf, 1, static_cast<size_t>(count), file_);
    pos_ += static_cast<int64_t>(got);
    return static_cast<int32_t>(got);
  }
  int32_t Write(const uint8_t* buf, int32_t count) override {
    if (!file_ || count <= 0 || pos_ + count > INT32_MAX) return 0;
    size_t put = std::fwrite(buf, 1, static_cast<size_t>(count), file_);
    // fwrite can count bytes that went into its buffer although passing them on failed; once the
    // error flag is set, the write took nothing, so that the caller sees the failure.
    if (std::ferror(file_)) put = 0;
    pos_ += static_cast<int64_t>(put);
    if (pos_ > size_) size_ = pos_;
    return static_cast<int32_t>(put);
  }

 private:
  std::FILE* file_;
  int64_t size_;
  int64_t pos_ = 0;
};

}  // namespace

StreamPtr OpenFileStream(const std::string& path, StreamMode mode) {
  const bool write = mode == StreamMode::Write;
  if (!write && GetFileType(path) != FileType::File) return nullptr;
  std::FILE* file = OpenNativeFile(path, write);
  if (!file) return nullptr;
  int64_t size = 0;
  if (!write) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
      std::fclose(file);
      return nullptr;
    }
    const long end = std::ftell(file);
    if (end < 0 || end > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
      std::fclose(file);
      return nullptr;
    }
    size = end;
  }
  return std::make_shared<TFileStream>(file, size);
}

}  // namespace fenx
