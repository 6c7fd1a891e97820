// Message boxes and the open-file dialog on GTK 3, built as the module fenx_dialogs_gtk.so that
// dialogs_module.cpp loads when the first dialog is shown. GTK starts only then: loading its
// libraries costs about 20 ms and starting it about a tenth of a second, which a start with a
// level argument never pays.
#include <gtk/gtk.h>

#include <cstdio>

#include "platform/desktop/dialogs_gtk.h"

namespace fenx {
namespace {

bool StartGtk() {
  static int state = 0;  // 0 not tried yet, 1 running, -1 failed (no display)
  if (state == 0) {
    // Otherwise GTK switches the whole process to the user's locale: number formatting changes,
    // and so does the form in which the window title reaches the X server.
    gtk_disable_setlocale();
    state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
  }
  return state == 1;
}

// GTK insists on UTF-8; a file name in another encoding must not make the dialog fail.
std::string ValidUtf8(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  std::string result = valid;
  g_free(valid);
  return result;
}

void DestroyDialog(GtkWidget* dialog) {
  gtk_widget_destroy(dialog);
  // The dialog leaves the screen only once GTK has processed the events of its destruction.
  while (gtk_events_pending()) gtk_main_iteration();
}

gboolean FilterAccepts(const GtkFileFilterInfo* info, gpointer data) {
  const auto* filter = static_cast<const TFileFilter*>(data);
  return info->display_name && FilterMatches(*filter, info->display_name);
}

void DeleteFilter(gpointer data) { delete static_cast<TFileFilter*>(data); }

// Ctrl+L gives the keyboard focus to the chooser's location entry, which GTK realizes only when it
// next lays the dialog out; a key event that comes first (the release of Ctrl, a letter typed at
// once) would go to a widget that is not realized, which GTK refuses with a critical warning,
// losing the key. Realizing the focus widget before the event reaches it closes that gap.
gboolean RealizeFocusFirst(GtkWidget* dialog, GdkEvent*, gpointer) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  if (focus && !gtk_widget_get_realized(focus)) gtk_widget_realize(focus);
  return FALSE;  // the event then goes its usual way
}

void StartIn(GtkFileChooser* chooser, const std::string& initial_path) {
  if (initial_path.empty()) return;
  if (g_file_test(initial_path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, initial_path.c_str());
  } else if (g_file_test(initial_path.c_str(), G_FILE_TEST_IS_REGULAR)) {
    gtk_file_chooser_set_filename(chooser, initial_path.c_str());
  } else {
    gchar* folder = g_path_get_dirname(initial_path.c_str());
    if (g_file_test(folder, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder);
    g_free(folder);
  }
}

}  // namespace

extern "C" bool FENX_DIALOGS_EXPORT fenx_gtk_show_message(const std::string& caption, const std::string& text,
                                                          bool serious) {
  if (!StartGtk()) return false;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, serious ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", ValidUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), ValidUtf8(caption).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // GTK 3 shows no icon by default; the icon tells a warning from an information.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* icon = gtk_image_new_from_icon_name(serious ? "dialog-warning" : "dialog-information", GTK_ICON_SIZE_DIALOG);
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_show(icon);
  gtk_dialog_run(GTK_DIALOG(dialog));
  DestroyDialog(dialog);
  return true;
}

extern "C" bool FENX_DIALOGS_EXPORT fenx_gtk_request_file(const std::string& title, const TFileFilter& filter,
                                                          const std::string& initial_path, std::string& chosen) {
  chosen.clear();
  if (!StartGtk()) return false;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(ValidUtf8(title).c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                  "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(RealizeFocusFirst), nullptr);
  g_signal_connect(dialog, "key-release-event", G_CALLBACK(RealizeFocusFirst), nullptr);

  // One filter entry. GTK's patterns are case-sensitive, so a custom test matches the extensions.
  GtkFileFilter* entry = gtk_file_filter_new();
  gtk_file_filter_set_name(entry, ValidUtf8(filter.description).c_str());
  gtk_file_filter_add_custom(entry, GTK_FILE_FILTER_DISPLAY_NAME, FilterAccepts, new TFileFilter(filter), DeleteFilter);
  gtk_file_chooser_add_filter(chooser, entry);
  StartIn(chooser, initial_path);

  // GTK adds the chosen file to the desktop's list of recently used files, as the system dialogs
  // of other desktops do: the one file the viewer makes the system write. Turning that off
  // through GtkSettings would not keep the list as it is: GTK empties it.
  while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    const bool existing = name && g_file_test(name, G_FILE_TEST_IS_REGULAR);
    if (existing) chosen = name;
    g_free(name);
    if (existing) break;  // otherwise the dialog stays open: only an existing file is an answer
  }
  DestroyDialog(dialog);
  return true;
}

}  // namespace fenx
