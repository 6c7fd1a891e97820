// The progress bar of batch work.
#include "progress_bar.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/printable_text.h"
#include "tool.h"

namespace fenx::tool {
namespace {

inline constexpr size_t kBarCells = 20;
inline constexpr size_t kBarLineMax = 79;  // so the line never wraps on a terminal 80 wide

void ClearBar(Progress& p) {
  if (p.bar_length == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(p.bar_length, ' ').c_str());
  p.bar_length = 0;
}

void DrawBar(Progress& p, const std::string& input) {
  const size_t filled = p.total == 0 ? kBarCells : p.done * kBarCells / p.total;
  std::string line = "[" + std::string(filled, '#') + std::string(kBarCells - filled, '.') + "] " +
                     std::to_string(p.done) + "/" + std::to_string(p.total) + " ";
  // A name from a folder is escaped: it would otherwise reach the terminal with its control characters.
  std::string name = EscapedText(DisplayPath(InputName(input)));
  const size_t room = line.size() < kBarLineMax ? kBarLineMax - line.size() : 0;
  if (name.size() > room) name = room > 3 ? "..." + name.substr(name.size() - (room - 3)) : "";
  line += name;
  // Spaces over the rest of a longer line before.
  const size_t length = line.size();
  if (length < p.bar_length) line += std::string(p.bar_length - length, ' ');
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
  p.bar_length = length;
}

// A failure's own line (the bar, if any, cleared for it; it is drawn again after).
void WriteFailure(Progress& p, const std::string& failure) {
  ++p.failed;
  if (p.terminal) ClearBar(p);
  std::fprintf(stderr, "fenxtool: %s\n", EscapedText(failure).c_str());
}

}  // namespace

void ReportFailure(Progress& p, const std::string& failure) {
  std::lock_guard<std::mutex> hold(p.lock);
  WriteFailure(p, failure);
  std::fflush(stderr);
}

void ReportDone(Progress& p, const std::string& input, const std::string& output, const std::string& failure) {
  std::lock_guard<std::mutex> hold(p.lock);
  ++p.done;
  if (!failure.empty()) {
    WriteFailure(p, failure);
  } else if (!p.terminal && !p.verb.empty()) {
    // Both paths in the system's separators: a level given as demo/A.FT1 beside an -o of pics\.
    std::fprintf(stderr, "%s %zu/%zu: %s -> %s\n", p.verb.c_str(), p.done, p.total,
                 EscapedText(DisplayPath(InputName(input))).c_str(), EscapedText(DisplayPath(output)).c_str());
  }
  if (p.terminal) DrawBar(p, input);
  std::fflush(stderr);
}

void FinishProgress(Progress& p) {
  std::lock_guard<std::mutex> hold(p.lock);
  if (p.terminal && p.bar_length > 0) std::fprintf(stderr, "\n");
}

}  // namespace fenx::tool
