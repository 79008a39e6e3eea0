/*
 * Builds time-stamped log names and finds free ones by counting up from 1. unused_log_name only
 * looks whether a name is taken, while reserve_log_file claims it by creating the file.
 */
#include "log_files.h"

#include "text.h"

#include <cwchar>

std::wstring timed_log_stem(const wchar_t* kind, const SYSTEMTIME& time)
{
    wchar_t stem[64];
    // Fixed-width, zero-padded fields make the names of one kind sort by time.
    swprintf(stem, 64, L"%ls-%04d%02d%02d-%02d%02d%02d", kind, time.wYear, time.wMonth, time.wDay, time.wHour,
             time.wMinute, time.wSecond);
    return stem;
}

static std::wstring numbered_log_path(const std::wstring& folder, const std::wstring& stem, unsigned number)
{
    // The first name carries no number; the second ends in "-2".
    return join_path(folder, number == 1 ? stem + L".log" : stem + L"-" + std::to_wstring(number) + L".log");
}

std::wstring unused_log_name(const std::wstring& folder, const std::wstring& stem)
{
    for (unsigned number = 1;; ++number) {
        std::wstring path = numbered_log_path(folder, stem, number);
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        // Not found, or a folder that cannot be asked: in the second case the
        // game's own attempt to create its log meets the same refusal.
        return path;
    }
}

ReservedLog reserve_log_file(const std::wstring& folder, const std::wstring& stem)
{
    for (unsigned number = 1;; ++number) {
        std::wstring path = numbered_log_path(folder, stem, number);
        // CREATE_NEW checks and creates in one step, so no other process can take the name in
        // between.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return {path, true};
        }
        DWORD error = GetLastError();
        // Only a taken name leads to the next number. Another error, such as a missing folder,
        // would come back for every number and the loop would not end.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return {numbered_log_path(folder, stem, 1), false};
    }
}
