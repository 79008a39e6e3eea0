// Starts a program, waits for it and writes its full 32-bit exit status to a
// file: a shell sees only the low 8 bits of a Windows program's status.
// Usage: exit_status_runner STATUS_FILE PROGRAM
#include "whole_file.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        fwprintf(stderr, L"usage: exit_status_runner STATUS_FILE PROGRAM\n");
        return 2;
    }
    std::wstring command_line = L"\"" + std::wstring(argv[2]) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        fwprintf(stderr, L"exit_status_runner: cannot start %ls (error %lu)\n", argv[2], GetLastError());
        return 2;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);

    return write_whole_file(argv[1], std::to_string(status) + "\n") ? 0 : 2;
}
