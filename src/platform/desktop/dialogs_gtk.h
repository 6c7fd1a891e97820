// The entry points of the GTK dialogs module (fenx_dialogs_gtk.so), looked up by name by
// dialogs_module.cpp. Both sides are built together, so C++ types may cross.
#pragma once

#include <string>

#include "platform/desktop/file_filter.h"

#define FENX_DIALOGS_EXPORT __attribute__((visibility("default")))

namespace fenx {

// False when GTK cannot start (no display); otherwise as ShowSystemMessage.
using ShowMessageEntry = bool (*)(const std::string& caption, const std::string& text, bool serious);
inline constexpr const char* kShowMessageEntry = "fenx_gtk_show_message";

// False when GTK cannot start; otherwise true, with the chosen file or "" in `chosen`.
using RequestFileEntry = bool (*)(const std::string& title, const TFileFilter& filter,
                                  const std::string& initial_path, std::string& chosen);
inline constexpr const char* kRequestFileEntry = "fenx_gtk_request_file";

extern "C" bool FENX_DIALOGS_EXPORT fenx_gtk_show_message(const std::string& caption, const std::string& text,
                                                          bool serious);
extern "C" bool FENX_DIALOGS_EXPORT fenx_gtk_request_file(const std::string& title, const TFileFilter& filter,
                                                          const std::string& initial_path, std::string& chosen);

}  // namespace fenx
