/*
 * Covers a helper program's life: its path is built from the test's own folder, and the handle
 * start_process returns belongs to the caller until wait_for_exit closes it.
 */
#include "child_process.h"

std::wstring program_beside(const std::wstring& name)
{
    wchar_t path[1040];
    std::wstring self(path, GetModuleFileNameW(nullptr, path, 1040));
    return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

HANDLE start_process(std::wstring command_line, DWORD flags, HANDLE* thread)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, so it gets the by-value parameter's own
    // buffer.
    if (!CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    if (thread)
        *thread = process.hThread;
    else
        CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD wait_for_exit(HANDLE process)
{
    DWORD exit_code = 99;
    if (WaitForSingleObject(process, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &exit_code);
    CloseHandle(process);
    return exit_code;
}
