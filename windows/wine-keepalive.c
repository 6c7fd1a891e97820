/* Keeps Wine's desktop (explorer.exe) alive between programs: without a client on the desktop, Wine ends
 * explorer about a second after each program, and the next program starts it again with its own output
 * pipes, which a caller such as ctest then waits on. Argument: seconds to stay. */
#include <windows.h>
#include <stdlib.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR args, int show)
{
    (void)instance;
    (void)previous;
    (void)show;
    GetDesktopWindow();
    Sleep((DWORD)strtoul(args, NULL, 10) * 1000u);
    return 0;
}
