// The launcher's end and restart right after a change of a setting, as the
// main loop runs them: the brightness is set to 33 and saved, then the
// process ends ("exit") or first starts a new copy of itself ("restart").
// That copy, started without arguments, writes the brightness it read from
// the settings file to restarted.txt in the data folder and ends.
// The data folder comes from DROVANE_DATA, as the launcher's does.
// Usage: change_setting_and_end exit|restart
#include "lifecycle.h"
#include "paths.h"
#include "settings.h"
#include "text.h"
#include "whole_file.h"

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv)
{
    init_launcher_paths();
    load_settings();
    if (argc == 1) {
        std::string read = "picture=" + std::to_string(launcher_settings.picture) + "\n";
        return write_whole_file(join_path(launcher_paths.data_folder, L"restarted.txt"), read) ? 0 : 1;
    }
    launcher_settings.picture = 33;
    save_settings();
    if (std::wstring(argv[1]) == L"restart")
        restart_launcher();
    exit_launcher();
}
