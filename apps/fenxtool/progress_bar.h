// The progress of batch work on standard error, written by the threads that look after its items
// under one lock. On a terminal one line is redrawn: "[#####...............] 12/64 LEVEL.FT1";
// elsewhere each item done gives a line "rendered 12/64: LEVEL.FT1 -> DIR/LEVEL_FT1.png". A
// failure is its own line in both.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

namespace fenx::tool {

struct Progress {
  std::mutex lock;
  bool terminal = false;  // standard error is a terminal: the bar is drawn
  std::string verb = "rendered";  // "": no line per item off a terminal, only the failures
  size_t total = 0;
  size_t done = 0;
  size_t failed = 0;
  size_t bar_length = 0;  // characters of the bar line now on the terminal
};

// A failure before any item was begun (an argument that gives none).
void ReportFailure(Progress& p, const std::string& failure);
// One item done, from input into output: its failure, or "" for success.
void ReportDone(Progress& p, const std::string& input, const std::string& output, const std::string& failure);
// Ends the bar's line, when one is drawn.
void FinishProgress(Progress& p);

}  // namespace fenx::tool
