// toolshim: stands in for a ranlib command by running "zig ranlib" with the
// same argument text, from the Zig toolchain next to the shim's own folder.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "driver_command.h"

static wchar_t tool_root[1040];
static wchar_t child_command_line[32768];

int wmain()
{
    GetModuleFileNameW(nullptr, tool_root, 1040);
    cut_to_tool_root(tool_root);

    const wchar_t* tail = command_tail(GetCommandLineW());

    // mingw's swprintf answers a line that does not fit with its NUL by the
    // length it needed, not by a negative value; either answer means the
    // line was cut short and must not run.
    int written = swprintf(child_command_line, 32768, L"\"%ls\\zig\\zig.exe\" %ls %ls",
                           tool_root, L"ranlib", tail);
    if (written < 0 || written >= 32768) {
        fwprintf(stderr, L"zig shim: command line too long\n");
        return 1;
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    if (!CreateProcessW(nullptr, child_command_line, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child)) {
        DWORD error = GetLastError();
        fwprintf(stderr, L"zig shim: cannot start %ls\\zig\\zig.exe (error %lu)\n", tool_root, error);
        return 1;
    }

    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exit_status = 1;
    DWORD exit_code;
    if (GetExitCodeProcess(child.hProcess, &exit_code))
        exit_status = exit_code;
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return static_cast<int>(exit_status);
}
