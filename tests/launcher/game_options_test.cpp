/*
 * Checks how the settings become the game's environment variables. apply_game_options is run
 * several times in one process, and the variables are read back through several routes: the system
 * block, this program's C runtime in wide and narrow form, the Universal CRT and a fresh child
 * process. The fixture gives each test default settings, a log in a temp folder and a loaded
 * ucrtbase.dll, which universal_crt_env needs. The brightness curve is tested on its own, without
 * the fixture.
 */
#include "child_process.h"
#include "game_host.h"
#include "game_host_support.h"
#include "log.h"
#include "paths.h"
#include "settings.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <iterator>

namespace {

const wchar_t* const pending_puts = L"VENDRALITH_PFIFO_MAX_PENDING_PUTS";

std::wstring runtime_env(const wchar_t* name)
{
    // The C runtime keeps its own copy of the environment, so this can differ from what system_env
    // reads.
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"(unset)";
}

std::string narrow_runtime_env(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "(unset)";
}

// The variable as a module built against the Universal CRT reads it; the
// fixture has ucrtbase loaded, as such a module would.
std::wstring universal_crt_env(const wchar_t* name)
{
    using Getter = const wchar_t* (*)(const wchar_t*);
    // This only looks the module up and takes no reference; the fixture's LoadLibraryW keeps it
    // loaded.
    HMODULE ucrt = GetModuleHandleW(L"ucrtbase.dll");
    auto get = reinterpret_cast<Getter>(reinterpret_cast<void*>(GetProcAddress(ucrt, "_wgetenv")));
    const wchar_t* value = get ? get(name) : nullptr;
    return value ? value : L"(unset)";
}

// The five variables as a freshly started child process of this one sees them.
KeyValues child_environment(const std::wstring& output)
{
    HANDLE process = start_process(L"\"" + stand_in(L"standin_game_environment.exe") + L"\" \"" + output + L"\"");
    if (!process)
        return {};
    // The child writes its file before it ends, so the result is read only after the wait.
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    return read_key_values(output);
}

class GameOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        launcher_paths = LauncherPaths();
        launcher_paths.data_folder = temp / L"data";
        launcher_settings = LauncherSettings();
        open_launcher_log(temp / L"launcher.log");
        universal_crt = LoadLibraryW(L"ucrtbase.dll");
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(universal_crt);
    }
    void TearDown() override
    {
        // Fixture members are destroyed after TearDown, so the log leaves the temp folder before
        // the folder goes.
        open_launcher_log(temp / L"no such folder\\launcher.log");
        FreeLibrary(universal_crt);
    }

    TempFolder temp;
    HMODULE universal_crt = nullptr;
};

}  // namespace

TEST(RuntimeBrightness, RoundsTheCurveHalfAwayFromZero)
{
    struct Case { int picture, runtime; };
    // The curve is not symmetric: 25 gives 41 but -25 gives -29, and the ends are 100 and -50.
    // INT_MIN is worth a row because its negation does not fit an int.
    const Case cases[] = {
        {-50, -50}, {-25, -29}, {-13, -16}, {-8, -10}, {-1, -1}, {0, 0}, {1, 1}, {25, 41}, {43, 82}, {50, 100},
        // Past the range, as a typed value once reached the game: the nearer end.
        {51, 100}, {1000, 100}, {100000, 100}, {INT_MAX, 100},
        {-51, -50}, {-1000, -50}, {-100000, -50}, {INT_MIN, -50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runtime_brightness(c.picture), c.runtime) << "picture " << c.picture;
}

// Applied again and again, as at start-up and at every "Play Game", each time
// with other values: a copy of the environment taken earlier must not keep the
// old ones.
TEST_F(GameOptions, ReachTheRuntimesTheSystemBlockAndChildProcesses)
{
    struct Case {
        int picture, scale;
        bool async;
        std::wstring saves;  // empty: the data folder's "saves"
        const char* brightness;
        const char* async_text;
        const char* log_line;  // the saves folder follows it
    };
    const Case cases[] = {
        {-50, 1, false, L"", "-50", "0", "options: brightness -50 (runtime -50), resolution 1x, GPU thread off, saves "},
        {50, 2, true, L"E:\\saves", "100", "1", "options: brightness 50 (runtime 100), resolution 2x, GPU thread on, saves "},
        {43, 3, true, L"D:\\Spielst\u00e4nde\\\u30b2\u30fc\u30e0 \U0001F3AE", "82", "1",
         "options: brightness 43 (runtime 82), resolution 3x, GPU thread on, saves "},
    };
    for (const Case& c : cases) {
        launcher_settings.picture = c.picture;
        launcher_settings.scale = c.scale;
        launcher_settings.async = c.async;
        launcher_settings.saves = c.saves;
        std::wstring saves = c.saves.empty() ? temp / L"data\\saves" : c.saves;
        apply_game_options();

        const std::string scale = std::to_string(c.scale);
        const struct { const wchar_t* name; std::wstring value; } expected[] = {
            {L"VENDRALITH_BRIGHTNESS", utf8_to_wide(c.brightness)},
            {L"VENDRALITH_RES_SCALE", utf8_to_wide(scale)},
            {L"VENDRALITH_PFIFO_ASYNC", utf8_to_wide(c.async_text)},
            {L"VENDRALITH_PFIFO_MAX_PENDING_PUTS", L"1024"},
            {L"VENDRALITH_SAVE_DIR", saves},
        };
        // A process gets its environment when it starts, so a new child is needed after each
        // apply_game_options.
        KeyValues child = child_environment(temp / L"child.txt");
        for (const auto& e : expected) {
            SCOPED_TRACE(wide_to_utf8(std::wstring(e.name) + L"=" + e.value));
            EXPECT_EQ(system_env(e.name), e.value);
            EXPECT_EQ(runtime_env(e.name), e.value);
            EXPECT_EQ(universal_crt_env(e.name), e.value);
            EXPECT_EQ(child[e.name], e.value);
        }
        // The saves folder is left out of the narrow reads, since its characters may not exist in
        // the code page.
        EXPECT_EQ(narrow_runtime_env("VENDRALITH_BRIGHTNESS"), c.brightness);
        EXPECT_EQ(narrow_runtime_env("VENDRALITH_RES_SCALE"), scale);
        EXPECT_EQ(narrow_runtime_env("VENDRALITH_PFIFO_ASYNC"), c.async_text);
        EXPECT_EQ(log_messages(temp / L"launcher.log").back(), c.log_line + wide_to_utf8(saves));
    }
    // Each run adds exactly one line, so three cases leave three lines.
    EXPECT_EQ(log_messages(temp / L"launcher.log").size(), std::size(cases));
}

TEST_F(GameOptions, PendingPutsKeepsOnlyAValueThatFits)
{
    struct Case { const wchar_t* label; std::wstring inherited; bool is_set; const wchar_t* result; };
    // 4095 characters and the closing NUL fill 4096 places; one more character and the default
    // replaces the value.
    const std::wstring longest(4095, L'7'), too_long(4096, L'7');
    const Case cases[] = {
        {L"unset", L"", false, L"1024"},
        {L"empty", L"", true, L"1024"},
        {L"64", L"64", true, L"64"},
        {L"4095 characters", longest, true, longest.c_str()},
        {L"4096 characters", too_long, true, L"1024"},
        {L"5000 characters", std::wstring(5000, L'7'), true, L"1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wide_to_utf8(c.label));
        // A null pointer removes the variable while an empty string sets it to nothing; both have
        // to end at 1024.
        SetEnvironmentVariableW(pending_puts, c.is_set ? c.inherited.c_str() : nullptr);
        apply_game_options();  // at start-up
        EXPECT_EQ(system_env(pending_puts), c.result);
        // The second run finds the first one's result in the environment and has to leave it as it
        // is.
        apply_game_options();  // again at play
        EXPECT_EQ(system_env(pending_puts), c.result);
    }
}
