// Holds a Wine session's desktop open for the length of an end-to-end test.
//
// Wine starts its desktop process (explorer.exe) for the first program that
// makes a window and waits for it at most ten seconds; on a busy machine it
// can take longer, or two programs can start it at the same moment, and then
// the session's desktop has no display driver behind it: every window fails
// until the desktop closes, one second after its last program ends. Started
// first in each test's session and kept running, this program brings the
// desktop up once, tells whether windows can be made, and keeps the desktop
// (and the Wine server) from closing between the launcher's starts.
// Usage: desktop_keeper READY_FILE  (writes "ready", or "no window N" and ends)
#include "whole_file.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        fwprintf(stderr, L"usage: desktop_keeper READY_FILE\n");
        return 2;
    }
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DWORD error = GetLastError();

    std::string said = window ? "ready\n" : "no window " + std::to_string(error) + "\n";
    if (!write_whole_file(argv[1], said) || !window)
        return 1;

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
