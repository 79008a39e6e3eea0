#include "log_files.h"

#include "text.h"

#include <cwchar>

std::wstring timed_log_stem(const wchar_t* kind, const SYSTEMTIME& time)
{
    wchar_t stem[64];
    swprintf(stem, 64, L"%ls-%04d%02d%02d-%02d%02d%02d", kind, time.wYear, time.wMonth, time.wDay, time.wHour,
             time.wMinute, time.wSecond);
    return stem;
}

ReservedLog reserve_log_file(const std::wstring& folder, const std::wstring& stem)
{
    for (unsigned number = 1;; ++number) {
        std::wstring name = number == 1 ? stem + L".log" : stem + L"-" + std::to_wstring(number) + L".log";
        std::wstring path = join_path(folder, name);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return {path, true};
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return {join_path(folder, stem + L".log"), false};
    }
}
