#include "test_tools.h"

#include "standin_pipeline_paths.h"
#include "temp_folder.h"

#include <windows.h>

#include <cstdio>

static const char scenario_marker[] = "# drovane stand-in scenario\n";

void make_test_tools(const std::wstring& tools, const std::string& scenario, const std::string& version)
{
    // Parents come before children, since CreateDirectoryW makes only the last folder of a path;
    // the empty entry is the tools folder itself.
    for (const wchar_t* folder : {L"", L"\\python", L"\\project", L"\\project\\tools"})
        CreateDirectoryW((tools + folder).c_str(), nullptr);
    CopyFileW(STANDIN_PIPELINE_EXE, (tools + L"\\python\\python.exe").c_str(), FALSE);
    write_file(tools + L"\\project\\tools\\build_from_iso.py", scenario_marker + scenario);
    write_file(tools + L"\\VERSION", version);
}

std::string standin_scenario(const std::wstring& name)
{
    std::string text = read_file(std::wstring(STANDIN_PIPELINE_SCENARIOS) + L"\\" + name);
    size_t first_line_end = text.find('\n');
    // The marker line is dropped because make_test_tools puts it back; text without a line feed
    // yields an empty scenario.
    return first_line_end == std::string::npos ? std::string() : text.substr(first_line_end + 1);
}

std::string file_identity(const std::wstring& path)
{
    // Backup semantics are needed to open a folder; no access is requested and all sharing is
    // allowed, so files in use can be identified.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!known)
        return {};
    char identity[32];
    // This format must match write_handles in standin_pipeline.cpp, or identities would never
    // compare equal.
    snprintf(identity, sizeof identity, "%08lx-%08lx%08lx", info.dwVolumeSerialNumber, info.nFileIndexHigh,
             info.nFileIndexLow);
    return identity;
}
