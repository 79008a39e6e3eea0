#include "settings.h"

#include "log.h"
#include "paths.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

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

void save_settings()
{
    FILE* file = _wfopen(launcher_paths.settings_file.c_str(), L"wb");
    if (!file) {
        log_line("cannot write settings.ini");
        return;
    }
    const LauncherSettings& s = launcher_settings;
    fprintf(file, "iso=%s\n", wide_to_utf8(s.iso).c_str());
    fprintf(file, "picture=%d\n", s.picture);
    fprintf(file, "scale=%d\n", s.scale);
    fprintf(file, "async=%d\n", s.async ? 1 : 0);
    fprintf(file, "saves=%s\n", wide_to_utf8(s.saves).c_str());
    fprintf(file, "fullscreen=%d\n", s.fullscreen ? 1 : 0);
    fclose(file);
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
