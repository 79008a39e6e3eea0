#include "settings.h"

#include "log.h"
#include "paths.h"

#include <windows.h>

#include <cstdlib>
#include <string>

LauncherSettings launcher_settings;

static const std::wstring* find_value(const KeyValues& values, const wchar_t* key)
{
    auto found = values.find(key);
    return found == values.end() ? nullptr : &found->second;
}

void apply_settings_values(LauncherSettings& settings, const KeyValues& values)
{
    const std::wstring* iso = find_value(values, L"iso");
    settings.iso = iso ? *iso : std::wstring();

    const std::wstring* picture = find_value(values, L"picture");
    settings.picture = picture ? _wtoi(picture->c_str()) : 0;
    if (settings.picture < -50)
        settings.picture = -50;
    if (settings.picture > 50)
        settings.picture = 50;

    if (const std::wstring* scale = find_value(values, L"scale"))
        settings.scale = _wtoi(scale->c_str());
    if (settings.scale <= 0)
        settings.scale = 1;
    if (settings.scale >= 4)
        settings.scale = 3;

    if (const std::wstring* async = find_value(values, L"async"))
        settings.async = *async != L"0";

    const std::wstring* saves = find_value(values, L"saves");
    settings.saves = saves ? *saves : std::wstring();

    const std::wstring* fullscreen = find_value(values, L"fullscreen");
    settings.fullscreen = fullscreen && *fullscreen == L"1";
}

void load_settings()
{
    apply_settings_values(launcher_settings, read_key_values(launcher_paths.settings_file));
}

// The six lines, each ended by a line feed alone.
static std::string settings_file_text(const LauncherSettings& s)
{
    return "iso=" + wide_to_utf8(s.iso) + "\npicture=" + std::to_string(s.picture) +
           "\nscale=" + std::to_string(s.scale) + "\nasync=" + (s.async ? "1" : "0") +
           "\nsaves=" + wide_to_utf8(s.saves) + "\nfullscreen=" + (s.fullscreen ? "1" : "0") + "\n";
}

// Written beside settings.ini and then moved over it, so that a crash or a power
// cut leaves either the old file or the new one, never an empty or cut one. The
// temporary name carries the process id: launchers that run side by side on one
// data folder never write into each other's file.
static bool write_settings_file(const std::string& text)
{
    const std::wstring& target = launcher_paths.settings_file;
    const std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool complete = WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) && written == text.size();
    // On disk before the move, or the move could outlive the data it points to.
    complete = FlushFileBuffers(file) && complete;
    complete = CloseHandle(file) && complete;
    if (complete &&
        MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}

void save_settings()
{
    if (!write_settings_file(settings_file_text(launcher_settings)))
        log_line("cannot write settings.ini");
}

std::wstring effective_saves_folder()
{
    if (!launcher_settings.saves.empty())
        return launcher_settings.saves;
    return join_path(launcher_paths.data_folder, L"saves");
}

bool is_build_ready()
{
    KeyValues marker = read_key_values(launcher_paths.ready_marker_file);
    const std::wstring* iso = find_value(marker, L"iso");
    if ((iso ? *iso : std::wstring()) != launcher_settings.iso)
        return false;
    std::wstring version = trim(read_text_file(join_path(launcher_paths.tools_folder, L"VERSION")));
    const std::wstring* marker_version = find_value(marker, L"version");
    if ((marker_version ? *marker_version : std::wstring()) != version)
        return false;
    DWORD attributes = GetFileAttributesW(launcher_paths.game_module_file.c_str());
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
