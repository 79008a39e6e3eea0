#include "lifecycle.h"

#include "log.h"
#include "settings.h"
#include "window.h"

#include <windows.h>

void restart_launcher()
{
    log_line("restarting");
    // The new copy reads the settings as this one left them.
    wait_for_settings_saved();

    wchar_t exe_path[1040] = {};
    GetModuleFileNameW(nullptr, exe_path, 1040);
    std::wstring command_line = L"\"" + std::wstring(exe_path) + L"\"";

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The new copy inherits the environment, game options included.
    if (CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        log_line("restart failed: %lu", GetLastError());
    }
}

void exit_launcher()
{
    if (ui_alive)
        shutdown_ui();
    if (IsWindow(frame_window))
        DestroyWindow(frame_window);
    wait_for_settings_saved();
    log_line("launcher exiting");
    // Straight out: the game thread and the build readers end with the process.
    ExitProcess(0);
}
