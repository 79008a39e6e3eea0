#include "game_host.h"
#include "game_host_support.h"
#include "log.h"
#include "paths.h"
#include "settings.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

const char* const mismatch = "The built game does not match this launcher. Rebuild it.";

// A data folder whose work folder holds one stand-in as the built game module,
// with a launcher log of its own. The module is unloaded again at the end so
// that the folder can go and a later case can load a module by the same name.
class InstalledGame {
public:
    explicit InstalledGame(const std::wstring& standin, bool with_dependency = false)
    {
        LauncherPaths& p = launcher_paths;
        p = LauncherPaths();
        p.data_folder = temp / L"data";
        p.work_folder = p.data_folder + L"\\work";
        p.logs_folder = p.data_folder + L"\\logs";
        p.game_module_file = p.work_folder + L"\\build\\drovane_game.dll";
        // CreateDirectoryW makes one level only, so each parent comes before its children in this
        // list.
        for (const std::wstring& folder : {p.data_folder, p.work_folder, p.work_folder + L"\\build", p.logs_folder})
            CreateDirectoryW(folder.c_str(), nullptr);
        CopyFileW(stand_in(standin).c_str(), p.game_module_file.c_str(), FALSE);
        if (with_dependency)
            CopyFileW(stand_in(L"standin_game_dependency.dll").c_str(),
                      (p.work_folder + L"\\build\\standin_game_dependency.dll").c_str(), FALSE);
        open_launcher_log(launcher_log());

        launcher_settings = LauncherSettings();
        game_entry_points = GameEntryPoints();
        game_error_text.clear();
        game_log_path.clear();
    }

    ~InstalledGame()
    {
        // GetModuleHandleW adds no reference and FreeLibrary drops one, so the loop goes on until
        // the last is gone and the module is unloaded.
        while (HMODULE module = GetModuleHandleW(launcher_paths.game_module_file.c_str()))
            FreeLibrary(module);
        // The log has to leave the folder here: temp is destroyed only after this body has run.
        open_launcher_log(temp / L"no such folder\\launcher.log");
    }

    std::wstring launcher_log() const { return launcher_paths.logs_folder + L"\\launcher.log"; }

    // How often the launcher called drovane_game_api; -1 when the module is not loaded.
    int api_calls() const
    {
        HMODULE module = GetModuleHandleW(launcher_paths.game_module_file.c_str());
        if (!module)
            return -1;
        auto calls = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "standin_game_api_calls")));
        return calls();
    }

private:
    TempFolder temp;
};

std::wstring log_name_at(const SYSTEMTIME& t)
{
    wchar_t name[64];
    // Zero-padded fields from year to second make text order the same as time order, which the log
    // name comparison below relies on.
    swprintf(name, 64, L"game-%04d%02d%02d-%02d%02d%02d.log", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return name;
}

}  // namespace

TEST(GameModule, EachOutcomeSetsItsTextEntryPointAndLogLines)
{
    struct Case {
        const wchar_t* standin;
        bool with_dependency;
        const char* error;  // "" when the game can be played; null for the prepare failure
        int api_calls;
        bool prepared;  // prepare was called, so the game log path is set
    };
    // The missing dependency comes before the case that supplies it: once loaded,
    // a library is found by its name alone.
    const Case cases[] = {
        {L"standin_game.dll", false, "", 1, true},
        {L"standin_game_without_run.dll", false, mismatch, 0, false},
        {L"standin_game_api_2.dll", false, mismatch, 1, false},
        {L"standin_game_prepare_fails.dll", false, nullptr, 1, true},
        {L"standin_game_dependent.dll", false, "The game could not be loaded (error 126).", -1, false},
        {L"standin_game_dependent.dll", true, "", 1, true},
        {L"no_such_module.dll", false, "The game could not be loaded (error 126).", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wide_to_utf8(c.standin) + (c.with_dependency ? " with its dependency" : ""));
        InstalledGame game(c.standin, c.with_dependency);
        load_game_module();

        std::string log_path = wide_to_utf8(game_log_path);
        std::string error = c.error ? c.error : "The game could not start. Details: " + log_path;
        EXPECT_EQ(game_error_text, error);
        EXPECT_EQ(game_entry_points.run != nullptr, error.empty());
        // A refused module stays loaded, so its counter can be read: standin_game_without_run.dll
        // is turned down before the call (0), standin_game_api_2.dll after it (1).
        EXPECT_EQ(game.api_calls(), c.api_calls);
        EXPECT_EQ(game_log_path.empty(), !c.prepared);

        std::string saves = wide_to_utf8(launcher_paths.data_folder) + "\\saves";
        // The log must hold exactly these two lines, the options before the outcome, also when the
        // load fails.
        std::vector<std::string> expected_log = {
            "options: brightness 0 (runtime 0), resolution 2x, GPU thread on, saves " + saves,
            error.empty() ? "game prepared; log " + log_path : "prepare failed: " + error,
        };
        EXPECT_EQ(log_messages(game.launcher_log()), expected_log);
    }
}

TEST(GameModule, PreparedGameSeesItsOptionsFromTheStartAndAFreshLogPath)
{
    InstalledGame game(L"standin_game.dll");
    launcher_settings.picture = 25;
    launcher_settings.scale = 3;
    launcher_settings.async = false;
    launcher_settings.saves = L"D:\\Spielst\u00e4nde\\\u30b2\u30fc\u30e0 \U0001F3AE";
    // Without this a value from an earlier test or the shell would be kept instead of the default
    // 1024.
    SetEnvironmentVariableW(L"VENDRALITH_PFIFO_MAX_PENDING_PUTS", nullptr);

    SYSTEMTIME before, after;
    GetLocalTime(&before);
    load_game_module();
    GetLocalTime(&after);
    ASSERT_EQ(game_error_text, "");

    std::wstring folder = game_log_path.substr(0, game_log_path.find_last_of(L'\\'));
    std::wstring name = game_log_path.substr(folder.size() + 1);
    EXPECT_EQ(folder, launcher_paths.logs_folder);
    // The name carries the second of the load, so it must lie between the times taken before and
    // after it.
    EXPECT_GE(name, log_name_at(before));
    EXPECT_LE(name, log_name_at(after));
    EXPECT_EQ(read_file(game_log_path), "stand-in game prepared\n");

    KeyValues record = read_key_values(game_log_path + L".record.txt");
    EXPECT_EQ(record[L"work"], launcher_paths.work_folder);
    EXPECT_EQ(record[L"log"], game_log_path);
    const struct { std::wstring name, value; } expected[] = {
        {L"VENDRALITH_BRIGHTNESS", L"41"},
        {L"VENDRALITH_RES_SCALE", L"3"},
        {L"VENDRALITH_PFIFO_ASYNC", L"0"},
        {L"VENDRALITH_PFIFO_MAX_PENDING_PUTS", L"1024"},
        {L"VENDRALITH_SAVE_DIR", launcher_settings.saves},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(wide_to_utf8(e.name));
        // The attach entries have to match as well, so the variables must be set before the module
        // is loaded.
        EXPECT_EQ(record[L"attach." + e.name], e.value);
        EXPECT_EQ(record[L"system." + e.name], e.value);
        EXPECT_EQ(record[L"runtime." + e.name], e.value);
        // A narrow string goes through the code page, which may lack the Japanese letters and the
        // emoji of this path.
        if (e.name != L"VENDRALITH_SAVE_DIR") {
            EXPECT_EQ(record[L"narrow." + e.name], e.value);
        }
    }
    EXPECT_EQ(log_messages(game.launcher_log()).front(),
              u8"options: brightness 25 (runtime 41), resolution 3x, GPU thread off, saves "
              u8"D:\\Spielst\u00e4nde\\\u30b2\u30fc\u30e0 \U0001F3AE");
}

TEST(GameModule, GameLogOfAnotherLauncherIsNeverReused)
{
    InstalledGame game(L"standin_game.dll");
    // Another launcher on this data folder took the names of this second and the next.
    SYSTEMTIME now, next;
    GetLocalTime(&now);
    FILETIME file_time;
    SystemTimeToFileTime(&now, &file_time);
    ULARGE_INTEGER ticks = {{file_time.dwLowDateTime, file_time.dwHighDateTime}};
    // FILETIME counts in units of 100 ns, so 10000000 is one second; adding it there carries over
    // minutes, hours and days.
    ticks.QuadPart += 10000000;
    file_time = {ticks.LowPart, ticks.HighPart};
    FileTimeToSystemTime(&file_time, &next);
    // The clock may reach the next second before the load, so blocking one name would not be
    // enough.
    std::wstring taken[] = {launcher_paths.logs_folder + L"\\" + log_name_at(now),
                            launcher_paths.logs_folder + L"\\" + log_name_at(next)};
    for (const std::wstring& path : taken)
        write_file(path, "the other launcher's game\n");

    load_game_module();
    ASSERT_EQ(game_error_text, "");
    const std::wstring suffix = L"-2.log";
    ASSERT_GT(game_log_path.size(), suffix.size());
    EXPECT_EQ(game_log_path.substr(game_log_path.size() - suffix.size()), suffix) << wide_to_utf8(game_log_path);
    EXPECT_EQ(read_file(game_log_path), "stand-in game prepared\n");
    for (const std::wstring& path : taken)
        EXPECT_EQ(read_file(path), "the other launcher's game\n");
}
