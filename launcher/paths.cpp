/*
 * Works out where the launcher's files live and keeps the result in the shared launcher_paths.
 * init_launcher_paths must run first, since create_launcher_folders and the log and settings
 * set-up after it read those paths.
 */
#include "paths.h"

#include "text.h"

#include <windows.h>

LauncherPaths launcher_paths;

void init_launcher_paths()
{
    LauncherPaths& p = launcher_paths;

    wchar_t exe_path[1040] = {};
    GetModuleFileNameW(nullptr, exe_path, 1040);
    p.exe_folder = exe_path;
    // Drops the file name and its separator: "C:\Games\launcher.exe" leaves "C:\Games".
    size_t cut = p.exe_folder.find_last_of(L"\\/");
    if (cut != std::wstring::npos)
        p.exe_folder.resize(cut);

    std::wstring tools = get_env_wide(L"DROVANE_TOOLS");
    p.tools_folder = tools.empty() ? join_path(p.exe_folder, L"tools") : absolute_path(tools);

    std::wstring data = get_env_wide(L"DROVANE_DATA");
    if (data.empty())
        data = join_path(get_env_wide(L"LOCALAPPDATA"), L"DrovaneRecomp");
    p.data_folder = absolute_path(data);

    p.work_folder = join_path(p.data_folder, L"work");
    p.logs_folder = join_path(p.data_folder, L"logs");
    p.settings_file = join_path(p.data_folder, L"settings.ini");
    p.ready_marker_file = join_path(p.work_folder, L"ready.txt");
    p.game_module_file = join_path(p.work_folder, L"build\\drovane_game.dll");
    p.interpreter_file = join_path(p.tools_folder, L"python\\python.exe");
    p.build_script_file = join_path(p.tools_folder, L"project\\tools\\build_from_iso.py");
}

void create_launcher_folders()
{
    // The parent comes first because CreateDirectoryW makes one level only; a folder that already
    // exists just makes the call fail, which is ignored.
    CreateDirectoryW(launcher_paths.data_folder.c_str(), nullptr);
    CreateDirectoryW(launcher_paths.logs_folder.c_str(), nullptr);
}
