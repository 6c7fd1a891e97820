// The writing side of a pending file that both OS implementations share: sequential writes to a
// C stream, with the position and size a TStream reports. Commit and Discard are each OS's own.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/pending_file.h"

namespace fenx {

class TStdioPendingFile : public TPendingFile {
 public:
  explicit TStdioPendingFile(std::FILE* file) : file_(file) {}

  int32_t Eof() override { return 1; }
  int32_t Pos() override { return static_cast<int32_t>(pos_); }
  int32_t Size() override { return static_cast<int32_t>(size_); }
  int32_t Seek(int32_t pos) override {
    if (!file_ || pos < 0 || pos > size_ || std::fseek(file_, pos, SEEK_SET) != 0) return -1;
    pos_ = pos;
    return pos;
  }
  int32_t Flush() override { return file_ && (std::fflush(file_) != 0 || std::ferror(file_)) ? -1 : 0; }
  // Ends the writing (a library writer closes its stream when done); the file waits for Commit.
  int32_t Close() override { return Flush(); }
  int32_t Read(uint8_t*, int32_t) override { return 0; }
  int32_t Write(const uint8_t* buf, int32_t count) override {
    if (!file_ || count <= 0 || pos_ + count > INT32_MAX) return 0;
    size_t put = std::fwrite(buf, 1, static_cast<size_t>(count), file_);
    if (std::ferror(file_)) put = 0;  // passing buffered bytes on failed: the write took nothing
    pos_ += static_cast<int64_t>(put);
    if (pos_ > size_) size_ = pos_;
    return static_cast<int32_t>(put);
  }

 protected:
  std::FILE* file_;  // null once committed or discarded

 private:
  int64_t pos_ = 0;
  int64_t size_ = 0;
};

}  // namespace fenx
