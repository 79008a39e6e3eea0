/*
 * Joins and trims text, converts between UTF-16 and UTF-8 and reads whole files. read_key_values
 * runs the chain: read_file_bytes fetches the bytes, read_text_file decodes them and
 * parse_key_values splits them. Failed reads and conversions come back empty, so callers cannot
 * tell a missing file from an empty one.
 */
#include "text.h"

#include <windows.h>

#include <cstdio>

std::wstring join_path(const std::wstring& a, const std::wstring& b)
{
    if (a.empty())
        return b;
    wchar_t last = a.back();
    if (last == L'\\' || last == L'/')
        return a + b;
    return a + L'\\' + b;
}

std::string wide_to_utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The first call only measures. With the length passed explicitly, no terminator is counted
    // and embedded NULs are converted too.
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string bytes(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::wstring utf8_to_wide(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring text(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), text.data(), length);
    return text;
}

std::string read_file_bytes(const std::wstring& path)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return {};
    std::string bytes;
    char piece[4096];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0)
        bytes.append(piece, got);
    fclose(file);
    return bytes;
}

std::wstring read_text_file(const std::wstring& path)
{
    return utf8_to_wide(read_file_bytes(path));
}

KeyValues parse_key_values(const std::wstring& text)
{
    KeyValues values;
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find(L'\n', position);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(position, end - position);
        // Steps past the line feed; a last line without one ends at the text's size, which stops
        // the loop.
        position = end < text.size() ? end + 1 : end;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        size_t equals = line.find(L'=');
        if (equals == std::wstring::npos)
            continue;
        // "a=b=c" gives key "a" and value "b=c". Blanks around either side are kept, so "a =1" has
        // the key "a ".
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

KeyValues read_key_values(const std::wstring& path)
{
    return parse_key_values(read_text_file(path));
}

std::wstring absolute_path(const std::wstring& path)
{
    wchar_t buffer[1040];
    DWORD length = GetFullPathNameW(path.c_str(), 1040, buffer, nullptr);
    // On success the length leaves out the terminator; for a buffer too small it is the size
    // needed, so 1040 or more means the buffer holds no path.
    if (length == 0 || length >= 1040)
        return path;
    return std::wstring(buffer, length);
}

std::wstring get_env_wide(const wchar_t* name)
{
    std::wstring value(4096, L'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), 4096);
    // At most 4095 characters fit beside the terminator; a longer value is dropped whole, not cut.
    if (length == 0 || length >= 4096)
        return {};
    value.resize(length);
    return value;
}

std::wstring trim(const std::wstring& text)
{
    const wchar_t* trimmed = L"\t\n\r \"";
    size_t first = text.find_first_not_of(trimmed);
    if (first == std::wstring::npos)
        return {};
    // A character outside the set exists by now, so last is at least first. Quotes and blanks
    // inside the text stay.
    size_t last = text.find_last_not_of(trimmed);
    return text.substr(first, last - first + 1);
}
