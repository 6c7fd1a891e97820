// Message boxes and the open-file dialog on GTK 3, built as the module fenx_dialogs_gtk.so that
// dialogs_module.cpp loads when the first dialog is shown. GTK starts only then: loading its
// libraries costs about 20 ms and starting it about a tenth of a second, which a start with a
// level argument never pays.
#include <gtk/gtk.h>
// The memory backend of the file chooser's settings.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/desktop/dialogs_gtk.h"

namespace fenx {
namespace {

// A place no folder can be made: GTK, pointed there, finds nothing and makes nothing.
constexpr const char* kNowhere = "/dev/null/fenxview";

// The open-file dialog makes the user's data folder (~/.local/share, for its list of recently used
// files) and config folder (~/.config, for ~/.config/gtk-3.0 and its bookmarks) when they are
// missing, only to watch them. A folder that does not exist holds none of the user's settings, so
// GTK is pointed at a place where none can be made instead, before it first asks for the folders;
// existing folders are left to it.
// GTK's complaints that it could not make its folders there (the point of it) are not shown. GTK
// logs in GLib's structured form; the process has no other log writer.
GLogWriterOutput PassOnAllButNowhere(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0 && fields[i].value &&
        std::strstr(static_cast<const char*>(fields[i].value), kNowhere)) {
      return G_LOG_WRITER_HANDLED;
    }
  }
  return g_log_writer_default(level, fields, count, data);
}

void KeepGtkFromMakingFolders() {
  g_log_set_writer_func(PassOnAllButNowhere, nullptr, nullptr);
  const auto keep_away = [](const char* variable, const char* default_below_home) {
    const gchar* set = g_getenv(variable);
    const std::string folder = set && *set ? std::string(set) : std::string(g_get_home_dir()) + default_below_home;
    if (!g_file_test(folder.c_str(), G_FILE_TEST_EXISTS)) g_setenv(variable, kNowhere, TRUE);
  };
  keep_away("XDG_DATA_HOME", "/.local/share");
  keep_away("XDG_CONFIG_HOME", "/.config");
}

// The file chooser writes its settings (the folder shown, sort order, window size) back through
// GSettings when it closes, cancelled or not: with dconf, the user's database, through its D-Bus
// service. GTK 3 keeps the chooser's GSettings object on the screen's GtkSettings under this name
// and makes it only when none is there; given one over a memory backend holding the user's own
// values, the dialog reads the user's settings as ever and its writes stay in the process.
void KeepFileChooserSettingsInMemory() {
  GtkSettings* gtk_settings = gtk_settings_get_default();
  const GQuark quark = g_quark_from_static_string("-gtk-file-chooser-settings");
  if (!gtk_settings || g_object_get_qdata(G_OBJECT(gtk_settings), quark)) return;
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gtk.Settings.FileChooser", TRUE) : nullptr;
  if (!schema) return;
  GSettings* user = g_settings_new_full(schema, nullptr, nullptr);
  GSettingsBackend* memory = g_memory_settings_backend_new();
  GSettings* copy = g_settings_new_full(schema, memory, nullptr);
  gchar** keys = g_settings_schema_list_keys(schema);
  for (gchar** key = keys; key && *key; ++key) {
    if (GVariant* value = g_settings_get_user_value(user, *key)) {
      g_settings_set_value(copy, *key, value);
      g_variant_unref(value);
    }
  }
  g_strfreev(keys);
  g_settings_delay(copy);  // as GTK's own object: changes wait for its g_settings_apply
  g_object_set_qdata_full(G_OBJECT(gtk_settings), quark, copy, g_object_unref);
  g_object_unref(user);
  g_object_unref(memory);
  g_settings_schema_unref(schema);
}

bool StartGtk() {
  static int state = 0;  // 0 not tried yet, 1 running, -1 failed (no display)
  if (state == 0) {
    // Otherwise GTK switches the whole process to the user's locale: number formatting changes,
    // and so does the form in which the window title reaches the X server.
    gtk_disable_setlocale();
    KeepGtkFromMakingFolders();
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
  KeepFileChooserSettingsInMemory();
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
