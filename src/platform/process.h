// The program's side of the process: its command line as UTF-8 texts, standard streams that
// carry bytes as they are, and copies of the program started as worker processes. One
// implementation per OS (posix/, win32/), chosen by CMake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fenx {

// The arguments, the first one the program's own path. main's argc and argv are what the C runtime
// made of the command line: on POSIX systems the bytes as given, which this returns; on Windows the
// ANSI code page's reading of it, which loses letters outside that page, so the wide-character
// command line is read there instead.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard input, output and error in binary mode: on Windows the C runtime would otherwise turn
// "\n" into "\r\n" on output and back on input. A command-line program then writes the same bytes
// (messages, text and binary outputs alike) on every system.
void UseBinaryStandardStreams();

// Whether standard error is a terminal (a progress line redrawn in place suits it), not a file or pipe.
bool StandardErrorIsTerminal();

// A copy of the running program, started by StartProgramCopy: its standard input and output are
// pipes to the caller, its standard error is the caller's, its current directory the caller's.
// One thread at a time may use a copy; several threads may each start and use their own.
struct TProgramCopy;
struct ProgramCopyEnd {
  void operator()(TProgramCopy* copy) const;  // as EndProgramCopy, the status dropped
};
using ProgramCopyPtr = std::unique_ptr<TProgramCopy, ProgramCopyEnd>;

// Starts the program's own executable with the arguments that follow its path; null when it
// cannot be started. No copy inherits what the caller opens for another. On POSIX systems a
// non-empty environment variable FENX_EMULATOR names a program (a path, or a name looked up in PATH)
// that starts the copy instead, given the executable's path and the arguments: the emulator that runs
// a build for another CPU (qemu-user, without the kernel's binfmt_misc).
ProgramCopyPtr StartProgramCopy(const std::vector<std::string>& args);
// Writes the bytes to the copy's standard input; false when the copy no longer reads it.
bool WriteToProgramCopy(TProgramCopy& copy, const std::string& bytes);
// Reads what the copy has written to its standard output, up to size bytes, waiting until there
// is something; the count read, 0 at the end of its output.
int32_t ReadFromProgramCopy(TProgramCopy& copy, char* buffer, int32_t size);
// Closes the copy's standard input, waits for it to end and gives its exit status (-1 when it did
// not exit by itself, killed by a signal for example).
int EndProgramCopy(ProgramCopyPtr copy);

}  // namespace fenx
