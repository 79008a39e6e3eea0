// Result files that the end-to-end runs poll for.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// Writes TEXT to PATH whole under another name first, then renames it, so a
// reader polling for PATH never sees half of it.
inline bool write_whole_file(const std::wstring& path, const std::string& text)
{
    std::wstring partial = path + L".partial";
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (!file)
        return false;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    written = fclose(file) == 0 && written;
    return written && MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}
