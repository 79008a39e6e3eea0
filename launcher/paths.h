// Where the launcher keeps everything: fixed once at start-up, then read-only.
#pragma once

#include <string>

struct LauncherPaths {
    std::wstring exe_folder;
    std::wstring tools_folder;
    std::wstring data_folder;
    std::wstring work_folder;
    std::wstring logs_folder;
    std::wstring settings_file;
    std::wstring ready_marker_file;
    std::wstring game_module_file;
    std::wstring interpreter_file;
    std::wstring build_script_file;
};

extern LauncherPaths launcher_paths;

// From the executable's folder and DROVANE_TOOLS, DROVANE_DATA, LOCALAPPDATA.
void init_launcher_paths();

// The data and logs folders; failures are left for their users to meet.
void create_launcher_folders();
