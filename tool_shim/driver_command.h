// How the shim finds the toolchain driver and its own argument text.
#pragma once

#include <cwchar>

// Turns the shim's own path into the folder above the one that holds it:
// D:\kit\bin\toolshim.exe gives D:\kit, and D:\toolshim.exe gives D:.
// Only backslashes separate; a slash stays part of a name.
inline void cut_to_tool_root(wchar_t* path)
{
    for (int cut = 0; cut < 2; ++cut) {
        wchar_t* separator = wcsrchr(path, L'\\');
        if (separator)
            *separator = L'\0';
    }
}

// What follows the program name and the blanks behind it in a raw command
// line. The rest is handed on as it stands, so the driver splits its
// arguments exactly as it would have had it been started directly.
inline const wchar_t* command_tail(const wchar_t* command_line)
{
    const wchar_t* at = command_line;
    if (*at == L'"') {
        ++at;
        while (*at && *at != L'"')
            ++at;
        // A name that never closes swallows the whole line.
        if (!*at)
            return at;
        ++at;
    } else {
        while (*at && *at != L' ' && *at != L'\t')
            ++at;
    }
    while (*at == L' ' || *at == L'\t')
        ++at;
    return at;
}
