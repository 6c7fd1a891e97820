// The system dialogs on Windows: the common open-file dialog (GetOpenFileNameW) and MessageBoxW,
// both modal to the program's windows, with UTF-16 text.
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>

#include <cstdio>
#include <string>

#include "platform/desktop/common_dialog_filter.h"
#include "platform/desktop/dialogs.h"
#include "platform/printable_text.h"
#include "platform/win32/wide_text.h"

namespace fenx {
namespace {

// The dialogs may host shell objects, which want a single-threaded apartment on this thread.
void EnterComApartment() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);  // a failure changes nothing here
}

std::wstring WithBackslashes(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace

void ShowSystemMessage(const std::string& caption, const std::string& text, bool serious) {
  // Owned by the viewer's window when it is active: the window is disabled until OK and then gets
  // the keyboard back. Before any window exists (or when none of ours is active) the box is
  // modal to the whole thread instead.
  HWND owner = GetActiveWindow();
  UINT style = MB_OK | (serious ? MB_ICONWARNING : MB_ICONINFORMATION) | MB_SETFOREGROUND;
  if (!owner) style |= MB_TASKMODAL;
  if (MessageBoxW(owner, DisplayWideFromUtf8(text).c_str(), DisplayWideFromUtf8(caption).c_str(), style) == 0) {
    std::fprintf(stderr, "%s\n", EscapedText(caption + ": " + text).c_str());
  }
}

std::optional<std::string> RequestSystemFile(const std::string& title, const TFileFilter& filter,
                                             const std::string& initial_path) {
  EnterComApartment();
  const std::wstring wide_title = DisplayWideFromUtf8(title);
  const std::wstring filter_spec = DisplayWideFromUtf8(CommonDialogFilter(filter));

  // The chosen path comes back in `file`; a file as the initial path is offered there, a folder
  // becomes the starting folder, and an empty one leaves the start to the system.
  std::wstring file(32768, L'\0');
  std::wstring initial_dir;
  if (!initial_path.empty()) {
    const std::wstring initial = WithBackslashes(WideFromUtf8(initial_path).value_or(std::wstring()));
    const DWORD attributes = GetFileAttributesW(initial.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      initial_dir = initial;
    } else if (initial.size() < file.size()) {
      file.replace(0, initial.size(), initial);
    }
  }

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.lpstrFilter = filter_spec.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = initial_dir.empty() ? nullptr : initial_dir.c_str();
  dialog.lpstrTitle = wide_title.c_str();
  // OFN_NOCHANGEDIR: the dialog would otherwise make the chosen file's folder the current
  // directory, and the viewer finds objects.png in the current directory (its own).
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!GetOpenFileNameW(&dialog)) {
    if (const DWORD error = CommDlgExtendedError()) {
      std::fprintf(stderr, "cannot show the open-file dialog (error 0x%lx)\n", static_cast<unsigned long>(error));
      return std::nullopt;
    }
    return "";  // cancelled
  }
  file.resize(file.find(L'\0'));
  return Utf8FromWide(file);
}

}  // namespace fenx
