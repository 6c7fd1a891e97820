/* Prints the texts of a window's visible controls, one a line in UTF-8: what a test reads of a page of
 * a dialog (the installer's, under Wine). Argument: the start of the window's title (the installer's
 * pages add to it). Exit status 1 when no visible window's title starts so. installer_wine_e2e.py
 * compiles it. */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

static const wchar_t *wanted;
static HWND found;

static BOOL CALLBACK find_window(HWND window, LPARAM unused)
{
    wchar_t title[1024];
    (void)unused;
    if (IsWindowVisible(window) && GetWindowTextW(window, title, 1024) > 0 &&
        wcsncmp(title, wanted, wcslen(wanted)) == 0) {
        found = window;
        return FALSE;
    }
    return TRUE;
}

static BOOL CALLBACK print_control(HWND control, LPARAM unused)
{
    wchar_t text[8192];
    char utf8[32768];
    (void)unused;
    if (!IsWindowVisible(control) || GetWindowTextW(control, text, 8192) <= 0)
        return TRUE;
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL) > 0)
        printf("%s\n", utf8);
    return TRUE;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;
    wanted = argv[1];
    EnumWindows(find_window, 0);
    if (!found)
        return 1;
    EnumChildWindows(found, print_control, 0);
    fflush(stdout);
    return 0;
}
