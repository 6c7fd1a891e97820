// The process on Windows: the wide-character command line, split by the C runtime's rules and
// converted to UTF-8; standard streams switched to binary mode; program copies started with
// CreateProcessW over anonymous pipes.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/win32/wide_text.h"

// The C runtime's splitting of the wide-character command line (msvcrt.dll). It replaces the
// shell's CommandLineToArgvW, whose DLL brings the window system's with it: loading those took
// about a third of fenxtool.exe's start under Wine, which a batch pays for each worker process.
extern "C" {
struct StartupInfo {
  int new_mode;
};
__declspec(dllimport) int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment,
                                                  int expand_wildcards, StartupInfo* startup);
}

namespace fenx {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo startup{0};
  // The C runtime's own split of the wide command line (no wildcards expanded), as it split argv.
  if (__wgetmainargs(&count, &wide, &environment, 0, &startup) == 0 && wide) {
    for (int i = 0; i < count && wide[i]; ++i) args.push_back(Utf8FromWide(wide[i]));
    return args;
  }
  // Without the wide command line (out of memory), the C runtime's reading is the best there is.
  for (int i = 0; i < argc && argv[i]; ++i) args.emplace_back(argv[i]);
  return args;
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

struct TProgramCopy {
  HANDLE process = nullptr;
  HANDLE input = nullptr;   // the copy's standard input, written here
  HANDLE output = nullptr;  // its standard output, read here
};

namespace {

// One argument as CommandLineToArgvW (and the C runtime) will split it again: quoted when it is
// empty or holds a space, a tab or a quote; a quote, and the backslashes before a quote or before
// the closing quote, escaped with a backslash each.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

void CloseHandleOnce(HANDLE& handle) {
  if (handle) CloseHandle(handle);
  handle = nullptr;
}

int Finish(TProgramCopy* copy) {
  CloseHandleOnce(copy->input);
  CloseHandleOnce(copy->output);
  DWORD status = 0;
  const bool exited = WaitForSingleObject(copy->process, INFINITE) == WAIT_OBJECT_0 &&
                      GetExitCodeProcess(copy->process, &status);
  CloseHandleOnce(copy->process);
  delete copy;
  return exited ? static_cast<int>(status) : -1;
}

// An inheritable copy of a handle of this process; null when there is none to copy.
HANDLE Inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

}  // namespace

void ProgramCopyEnd::operator()(TProgramCopy* copy) const { Finish(copy); }

ProgramCopyPtr StartProgramCopy(const std::vector<std::string>& args) {
  const std::string program = ExecutablePath();
  const std::optional<std::wstring> wide_program = WideFromUtf8(program);
  if (program.empty() || !wide_program) return nullptr;
  std::wstring line;
  AppendQuoted(line, *wide_program);
  for (const std::string& arg : args) {
    const std::optional<std::wstring> wide = WideFromUtf8(arg);
    if (!wide) return nullptr;
    line += L' ';
    AppendQuoted(line, *wide);
  }

  // The copy inherits its own ends of the pipes and standard error, and nothing else: the list of
  // handles to inherit keeps it from taking the ends of a copy that another thread starts meanwhile
  // (holding another copy's input open, it would keep that copy from ever seeing its end). No lock
  // is needed, so the copies start at once: under Wine, CreateProcessW returns only once the new
  // process has started (tens of milliseconds), and a lock would start them one after another.
  HANDLE child_input = nullptr, parent_input = nullptr, parent_output = nullptr, child_output = nullptr;
  if (!CreatePipe(&child_input, &parent_input, nullptr, 0)) return nullptr;
  if (!CreatePipe(&parent_output, &child_output, nullptr, 0)) {
    CloseHandle(child_input);
    CloseHandle(parent_input);
    return nullptr;
  }
  SetHandleInformation(child_input, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  SetHandleInformation(child_output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  HANDLE error = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
  HANDLE handles[3] = {child_input, child_output, error};
  const DWORD handle_count = error ? 3 : 2;
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<char> list_bytes(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_bytes.data());
  BOOL ok = InitializeProcThreadAttributeList(list, 1, 0, &list_size);
  const bool list_made = ok;
  ok = ok && UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                       handle_count * sizeof(HANDLE), nullptr, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = child_input;
  startup.StartupInfo.hStdOutput = child_output;
  startup.StartupInfo.hStdError = error;
  startup.lpAttributeList = list;
  PROCESS_INFORMATION started{};
  ok = ok && CreateProcessW(wide_program->c_str(), line.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                            nullptr, nullptr, &startup.StartupInfo, &started);
  if (list_made) DeleteProcThreadAttributeList(list);
  CloseHandle(child_input);
  CloseHandle(child_output);
  if (error) CloseHandle(error);
  if (!ok) {
    CloseHandle(parent_input);
    CloseHandle(parent_output);
    return nullptr;
  }
  CloseHandle(started.hThread);
  ProgramCopyPtr copy(new TProgramCopy);
  copy->process = started.hProcess;
  copy->input = parent_input;
  copy->output = parent_output;
  return copy;
}

bool WriteToProgramCopy(TProgramCopy& copy, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && copy.input) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    if (!WriteFile(copy.input, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return done == bytes.size();
}

int32_t ReadFromProgramCopy(TProgramCopy& copy, char* buffer, int32_t size) {
  DWORD got = 0;
  // A broken pipe (the copy ended) is the end of its output.
  if (!copy.output || !ReadFile(copy.output, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return static_cast<int32_t>(got);
}

int EndProgramCopy(ProgramCopyPtr copy) { return Finish(copy.release()); }

}  // namespace fenx
