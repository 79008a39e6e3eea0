#include "child_process.h"

std::wstring program_beside(const std::wstring& name)
{
    wchar_t path[1040];
    std::wstring self(path, GetModuleFileNameW(nullptr, path, 1040));
    return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

HANDLE start_process(std::wstring command_line, DWORD flags)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}
