/*
 * Checks how the launcher's paths follow from three environment variables, the program's own
 * folder and the current folder. Each test sets the variables with set_env, calls
 * init_launcher_paths to fill the shared launcher_paths, and compares its fields, or the folders
 * that create_launcher_folders then makes. The variables belong to the whole process, so a test
 * sets all three before it relies on any of them.
 */
#include "paths.h"
#include "temp_folder.h"
#include "text.h"

#include <gtest/gtest.h>

namespace {

// Sets or (with null) removes the three variables the paths come from.
void set_env(const wchar_t* tools, const wchar_t* data, const wchar_t* local)
{
    SetEnvironmentVariableW(L"DROVANE_TOOLS", tools);
    SetEnvironmentVariableW(L"DROVANE_DATA", data);
    SetEnvironmentVariableW(L"LOCALAPPDATA", local);
}

std::wstring exe_folder()
{
    wchar_t path[1040];
    GetModuleFileNameW(nullptr, path, 1040);
    std::wstring folder = path;
    // Cut before the last separator, so the result has no trailing backslash and the tests can
    // append "\\tools" to it.
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

std::wstring current_folder()
{
    wchar_t path[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, path);
    return path;
}

}  // namespace

TEST(LauncherPaths, DefaultsAndDerivedPaths)
{
    set_env(nullptr, nullptr, L"C:\\Users\\p\\AppData\\Local");
    init_launcher_paths();
    const LauncherPaths& p = launcher_paths;
    EXPECT_EQ(p.exe_folder, exe_folder());
    EXPECT_EQ(p.tools_folder, exe_folder() + L"\\tools");
    EXPECT_EQ(p.data_folder, L"C:\\Users\\p\\AppData\\Local\\DrovaneRecomp");
    EXPECT_EQ(p.work_folder, p.data_folder + L"\\work");
    EXPECT_EQ(p.logs_folder, p.data_folder + L"\\logs");
    EXPECT_EQ(p.settings_file, p.data_folder + L"\\settings.ini");
    EXPECT_EQ(p.ready_marker_file, p.work_folder + L"\\ready.txt");
    EXPECT_EQ(p.game_module_file, p.work_folder + L"\\build\\drovane_game.dll");
    EXPECT_EQ(p.interpreter_file, p.tools_folder + L"\\python\\python.exe");
    EXPECT_EQ(p.build_script_file, p.tools_folder + L"\\project\\tools\\build_from_iso.py");
}

TEST(LauncherPaths, EnvironmentOverrides)
{
    struct Case {
        const char* name;
        const wchar_t* tools;
        const wchar_t* data;
        const wchar_t* local;
        std::wstring tools_folder;
        std::wstring data_folder;
        std::wstring work_folder;
    };
    // Relative results are resolved against the current folder: a relative DROVANE_TOOLS, and the
    // data folder when nothing is set, which is then DrovaneRecomp below the current folder.
    const std::wstring here = current_folder();
    const std::wstring too_long(4096, L'x');
    const Case cases[] = {
        {"relative tools", L"kit\\tools", L"D:\\data", nullptr, join_path(here, L"kit\\tools"), L"D:\\data", L"D:\\data\\work"},
        {"empty data counts as unset", nullptr, L"", L"C:\\L", exe_folder() + L"\\tools", L"C:\\L\\DrovaneRecomp", L"C:\\L\\DrovaneRecomp\\work"},
        {"nothing set", nullptr, nullptr, nullptr, exe_folder() + L"\\tools", join_path(here, L"DrovaneRecomp"), join_path(here, L"DrovaneRecomp\\work")},
        {"data ends in a backslash", nullptr, L"D:\\data\\", nullptr, exe_folder() + L"\\tools", L"D:\\data\\", L"D:\\data\\work"},
        {"4096 characters count as unset", too_long.c_str(), nullptr, L"C:\\L", exe_folder() + L"\\tools", L"C:\\L\\DrovaneRecomp", L"C:\\L\\DrovaneRecomp\\work"},
    };
    for (const Case& c : cases) {
        set_env(c.tools, c.data, c.local);
        init_launcher_paths();
        EXPECT_EQ(launcher_paths.tools_folder, c.tools_folder) << c.name;
        EXPECT_EQ(launcher_paths.data_folder, c.data_folder) << c.name;
        EXPECT_EQ(launcher_paths.work_folder, c.work_folder) << c.name;
    }
    // Keeps the last case's values from reaching later tests. LOCALAPPDATA is removed too, not put
    // back to what it was before the test.
    set_env(nullptr, nullptr, nullptr);
}

TEST(LauncherPaths, CreatesDataAndLogsFoldersOnly)
{
    TempFolder temp;
    set_env(nullptr, (temp / L"data").c_str(), nullptr);
    init_launcher_paths();
    // The second call runs with the folders already there, as on any later start of the launcher.
    create_launcher_folders();
    create_launcher_folders();
    EXPECT_EQ(GetFileAttributesW((temp / L"data\\logs").c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW((temp / L"data\\work").c_str()), INVALID_FILE_ATTRIBUTES);

    // Now the parent of the data folder is missing as well. The call must not create that parent,
    // so nothing at all appears below temp\\missing.
    set_env(nullptr, (temp / L"missing\\data").c_str(), nullptr);
    init_launcher_paths();
    create_launcher_folders();
    EXPECT_EQ(GetFileAttributesW((temp / L"missing").c_str()), INVALID_FILE_ATTRIBUTES);
    set_env(nullptr, nullptr, nullptr);
}
