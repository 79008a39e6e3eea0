/*
 * Builds each line completely before taking the lock, then writes and flushes it under the lock,
 * so lines from different threads don't mix.
 */
#include "log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <share.h>

static FILE* launcher_log = nullptr;
static std::mutex launcher_log_guard;

void open_launcher_log(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(launcher_log_guard);
    if (launcher_log)
        fclose(launcher_log);
    launcher_log = _wfsopen(path.c_str(), L"ab", _SH_DENYNO);
}

void log_line(const char* format, ...)
{
    if (!launcher_log)
        return;

    SYSTEMTIME now;
    GetLocalTime(&now);
    char prefix[16];
    snprintf(prefix, sizeof prefix, "%02d:%02d:%02d ", now.wHour, now.wMinute, now.wSecond);

    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so it works on a copy and args stays fresh for the real
    // formatting.
    va_list measure;
    va_copy(measure, args);
    int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line(prefix);
    if (length > 0) {
        size_t start = line.size();
        // One byte more for the terminating null, cut off again below: "hi" after the 9-byte
        // prefix takes 12 bytes, then 11.
        line.resize(start + length + 1);
        vsnprintf(&line[start], length + 1, format, args);
        line.resize(start + length);
    }
    va_end(args);
    line += '\n';

    std::lock_guard<std::mutex> lock(launcher_log_guard);
    fwrite(line.data(), 1, line.size(), launcher_log);
    fflush(launcher_log);
}
