// The program's side of the process: its command line as UTF-8 texts, and standard streams that
// carry bytes as they are. One implementation per OS (posix/, win32/), chosen by CMake.
#pragma once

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

// Whether several threads may each hold their own thread-local module state (the drawing layer,
// the viewer's view) at once. Where not, work that would use such threads runs on the calling
// thread, one item after another.
bool ThreadLocalStateIsSafe();

}  // namespace fenx
