/* Reads and presses the controls of a dialog in another process (the installer's pages, under Wine):
 *   dialog_control.exe TITLE          prints the texts of its visible controls, one a line, in UTF-8
 *   dialog_control.exe TITLE BUTTON   clicks its visible, enabled button whose text is BUTTON ('&' left out)
 * TITLE is the start of the window's title (the installer's pages add to it). Exit status 1 when no
 * visible window's title starts so, or no such button is there. installer_wine_e2e.py compiles it. */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

static const wchar_t *wanted_title;
static const wchar_t *wanted_button;
static HWND found_window;
static HWND found_button;

static BOOL CALLBACK find_window(HWND window, LPARAM unused)
{
    wchar_t title[1024];
    (void)unused;
    if (IsWindowVisible(window) && GetWindowTextW(window, title, 1024) > 0 &&
        wcsncmp(title, wanted_title, wcslen(wanted_title)) == 0) {
        found_window = window;
        return FALSE;
    }
    return TRUE;
}

/* The text without its '&' (which underlines the next letter). */
static void plain_text(HWND control, wchar_t *text, int size)
{
    wchar_t raw[8192];
    int i, j = 0;
    GetWindowTextW(control, raw, 8192);
    for (i = 0; raw[i] && j < size - 1; ++i)
        if (raw[i] != L'&')
            text[j++] = raw[i];
    text[j] = 0;
}

static BOOL CALLBACK visit_control(HWND control, LPARAM unused)
{
    wchar_t text[8192], kind[64];
    char utf8[32768];
    (void)unused;
    if (!IsWindowVisible(control))
        return TRUE;
    if (wanted_button) {
        GetClassNameW(control, kind, 64);
        plain_text(control, text, 8192);
        if (_wcsicmp(kind, L"Button") == 0 && IsWindowEnabled(control) && wcscmp(text, wanted_button) == 0) {
            found_button = control;
            return FALSE;
        }
        return TRUE;
    }
    if (GetWindowTextW(control, text, 8192) > 0 &&
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL) > 0)
        printf("%s\n", utf8);
    return TRUE;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2 && argc != 3)
        return 2;
    wanted_title = argv[1];
    wanted_button = argc == 3 ? argv[2] : NULL;
    EnumWindows(find_window, 0);
    if (!found_window)
        return 1;
    EnumChildWindows(found_window, visit_control, 0);
    fflush(stdout);
    if (wanted_button) {
        if (!found_button)
            return 1;
        PostMessageW(found_button, BM_CLICK, 0, 0);
    }
    return 0;
}
