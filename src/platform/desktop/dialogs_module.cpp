// The system dialogs on Linux: the GTK dialogs module, loaded from beside the program (the build
// tree) or from the installation's private library folder when the first dialog is shown. Without
// it (or without GTK), message boxes are SDL's own, and there is no open-file dialog; a message
// that no box can show goes to stderr.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/dialogs_gtk.h"
#include "platform/files.h"
#include "platform/printable_text.h"
#include "platform/system.h"

namespace fenx {
namespace {

struct DialogsModule {
  bool tried = false;
  ShowMessageEntry show_message = nullptr;
  RequestFileEntry request_file = nullptr;
};

DialogsModule& Module() {
  static DialogsModule module;
  return module;
}

#ifndef FENX_LIBRARY_FROM_PROGRAM
#define FENX_LIBRARY_FROM_PROGRAM "../lib/fenx"
#endif

// The module beside the program, or else in the private library folder that the install puts
// beside the bin folder; both found from the program's own folder, so a moved tree still works.
std::string DialogsModulePath() {
  const std::string name = "fenx_dialogs_gtk.so";
  const std::string program = ExecutableDirectory();
  const std::string beside = program + "/" + name;
  if (GetFileType(beside) == FileType::File) return beside;
  return program + "/" FENX_LIBRARY_FROM_PROGRAM "/" + name;
}

const DialogsModule& LoadedModule() {
  DialogsModule& module = Module();
  if (module.tried) return module;
  module.tried = true;
  const std::string path = DialogsModulePath();
  // Never unloaded: GTK cannot be unloaded once started.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr,
                 "cannot load the dialogs (%s): message boxes are shown without GTK, and there is no "
                 "open-file dialog\n",
                 dlerror());
    return module;
  }
  module.show_message = reinterpret_cast<ShowMessageEntry>(dlsym(handle, kShowMessageEntry));
  module.request_file = reinterpret_cast<RequestFileEntry>(dlsym(handle, kRequestFileEntry));
  return module;
}

// SDL's own message box: it needs neither GTK nor SDL's video to be started. Its X11 form draws
// no icon; the flag still tells a warning from an information wherever SDL can show it.
bool ShowSdlMessage(const std::string& caption, const std::string& text, bool serious) {
  const Uint32 flags = serious ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
  return SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace

void ShowSystemMessage(const std::string& caption, const std::string& text, bool serious) {
  const DialogsModule& module = LoadedModule();
  if (module.show_message && module.show_message(caption, text, serious)) return;
  if (ShowSdlMessage(caption, text, serious)) return;
  std::fprintf(stderr, "%s\n", EscapedText(caption + ": " + text).c_str());
}

std::optional<std::string> RequestSystemFile(const std::string& title, const TFileFilter& filter,
                                             const std::string& initial_path) {
  const DialogsModule& module = LoadedModule();
  // Given no folder, GTK's chooser opens on its "Recent" list; it opens in the folder the program
  // was started from instead, the one a relative path on its command line would name.
  const std::string start_in = initial_path.empty() ? StartDirectory() : initial_path;
  std::string chosen;
  if (module.request_file && module.request_file(title, filter, start_in, chosen)) return chosen;
  if (module.request_file) {
    static bool said = false;  // once, however often the dialog is asked for
    if (!said) std::fprintf(stderr, "cannot show the open-file dialog: GTK cannot start (no display?)\n");
    said = true;
  }
  return std::nullopt;
}

}  // namespace fenx
