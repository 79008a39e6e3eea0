// A fresh folder under the Windows temporary folder, removed with its contents at the end of the test.
#pragma once

#include <windows.h>

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Writes bytes to a file, replacing it.
void write_file(const std::wstring& path, const std::string& bytes);
// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::wstring& path);
// Opens the file as a virus scanner, an indexer or a sync tool may hold it:
// without delete sharing, so that it cannot be replaced, only rewritten.
// INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE hold_open(const std::wstring& path);
