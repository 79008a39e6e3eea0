/*
 * Checks the launcher's settings from text to disk and back, and the test for a finished build.
 * Text goes through parse_key_values and apply_settings_values into a LauncherSettings;
 * save_settings writes the shared launcher_settings to launcher_paths.settings_file, and
 * wait_for_settings_saved must come before the file is read. Normally a save replaces the file
 * through a temporary one beside it; while another program holds the file, it is rewritten in
 * place. The file tests hold it, kill savers or race two writers, and then accept just whole texts
 * and a folder without leftovers.
 */
#include "child_process.h"
#include "log.h"
#include "paths.h"
#include "settings.h"
#include "temp_folder.h"
#include "test_tools.h"
#include "two_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <thread>

namespace {

// Starts from default settings, so a key that the text lacks shows up as its default in the
// result.
LauncherSettings settings_from(const std::wstring& text)
{
    LauncherSettings settings;
    apply_settings_values(settings, parse_key_values(text));
    return settings;
}

// The names in a folder, sorted, without "." and "..".
std::wstring folder_listing(const std::wstring& folder)
{
    // The set does the sorting, since FindFirstFileW promises no order. Each name is followed by a
    // blank, so a folder with one file gives "settings.ini " and an empty or missing folder gives
    // an empty string.
    std::set<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..")
                names.insert(name);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    std::wstring listing;
    for (const std::wstring& name : names)
        listing += name + L" ";
    return listing;
}

// The text without its blank lines, which readers of the file skip.
std::string without_blank_lines(const std::string& text)
{
    std::string kept;
    for (size_t start = 0, end; start < text.size(); start = end) {
        // The end lies just past the line's newline, or at the end of the text if the last line
        // has none; the min keeps npos + 1 from wrapping to 0. In "a\n\nb" the lines are 0 to 2, 2
        // to 3 and 3 to 4.
        end = std::min(text.find('\n', start), text.size() - 1) + 1;
        // A line counts as blank if it holds nothing but spaces. In the example the search from 2
        // finds 'b' at 3, which is not below the end 3, so the middle line is dropped.
        if (text.find_first_not_of(" \n", start) < end)
            kept.append(text, start, end - start);
    }
    return kept;
}

}  // namespace

TEST(SettingsValues, NumbersParseAndClamp)
{
    // A missing key keeps the default, 0 for picture and 2 for scale. A key whose value has no
    // number reads as 0 and is then clamped, so "scale=abc" gives 1 and not 2. The ranges are -50
    // to 50 and 1 to 3. The large values are 2^32 + 10 and 2^32 + 1, which would wrap to numbers
    // within the range if they were cut to 32 bits.
    struct Case { const wchar_t* line; int picture; int scale; };
    const Case cases[] = {
        {L"", 0, 2},
        {L"picture=abc", 0, 2},
        {L"picture=-7", -7, 2},
        {L"picture=-70", -50, 2},
        {L"picture=99", 50, 2},
        {L"picture= 12", 12, 2},
        {L"picture=12px", 12, 2},
        {L"picture=4294967306", 50, 2},    // beyond 32 bits: saturates, does not wrap to 10
        {L"picture=-4294967306", -50, 2},
        {L"scale=abc", 0, 1},
        {L"scale=", 0, 1},
        {L"scale=-7", 0, 1},
        {L"scale=9", 0, 3},
        {L"scale=3", 0, 3},
        {L"scale=+1", 0, 1},
        {L"scale=4294967297", 0, 3},  // saturates, does not wrap to 1
    };
    for (const Case& c : cases) {
        LauncherSettings settings = settings_from(c.line);
        EXPECT_EQ(settings.picture, c.picture) << c.line;
        EXPECT_EQ(settings.scale, c.scale) << c.line;
    }
}

TEST(SettingsValues, SwitchesReadOnlyTheirExactValues)
{
    // The two switches lean opposite ways: async is on unless its value is exactly "0", and
    // fullscreen is off unless its value is exactly "1". Blanks and extra digits are not forgiven,
    // but a carriage return at the line's end is.
    struct Case { const wchar_t* line; bool async; bool fullscreen; };
    const Case cases[] = {
        {L"", true, false},
        {L"async=0", false, false},
        {L"async=00", true, false},
        {L"async=false", true, false},
        {L"async=", true, false},
        {L"fullscreen=1", true, true},
        {L"fullscreen=01", true, false},
        {L"fullscreen=true", true, false},
        {L"fullscreen= 1", true, false},
        {L"fullscreen=1\r", true, true},
    };
    for (const Case& c : cases) {
        LauncherSettings settings = settings_from(c.line);
        EXPECT_EQ(settings.async, c.async) << c.line;
        EXPECT_EQ(settings.fullscreen, c.fullscreen) << c.line;
    }
}

TEST(SettingsValues, ByteOrderMarkHidesTheFirstKey)
{
    // The mark becomes part of the first key, which then matches no setting, so picture keeps its
    // default 0 instead of 20. The next line reads as usual.
    LauncherSettings settings = settings_from(L"\ufeffpicture=20\nscale=1\n");
    EXPECT_EQ(settings.picture, 0);
    EXPECT_EQ(settings.scale, 1);
}

// Points the shared launcher_paths into a fresh temporary folder and resets launcher_settings
// before each test. Nothing is put back afterwards, so a test that changes these globals relies on
// the next SetUp to overwrite them.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Paths that are not assigned below become empty, so none is left over from a test that
        // ran init_launcher_paths.
        launcher_paths = LauncherPaths();
        launcher_paths.data_folder = temp.path();
        launcher_paths.settings_file = temp / L"settings.ini";
        launcher_paths.tools_folder = temp / L"tools";
        launcher_paths.work_folder = temp / L"work";
        launcher_paths.ready_marker_file = temp / L"work\\ready.txt";
        launcher_paths.game_module_file = temp / L"work\\build\\drovane_game.dll";
        launcher_settings = LauncherSettings();
    }
    TempFolder temp;
};

TEST_F(SettingsFile, MissingFileGivesDefaultsAndIsNotCreated)
{
    load_settings();
    EXPECT_EQ(launcher_settings.iso, L"");
    EXPECT_EQ(launcher_settings.picture, 0);
    EXPECT_EQ(launcher_settings.scale, 2);
    EXPECT_TRUE(launcher_settings.async);
    EXPECT_EQ(launcher_settings.saves, L"");
    EXPECT_FALSE(launcher_settings.fullscreen);
    EXPECT_EQ(GetFileAttributesW(launcher_paths.settings_file.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsFile, SavesSixLinesAndReadsThemBack)
{
    // The save may still be under way when save_settings returns. Without the wait, the read could
    // find no file yet.
    save_settings();
    wait_for_settings_saved();
    EXPECT_EQ(read_file(launcher_paths.settings_file), "iso=\npicture=0\nscale=2\nasync=1\nsaves=\nfullscreen=0\n");

    // The second save replaces the first file whole.
    launcher_settings.iso = L"D:\\Spiele\\Dr\u00f6vane (USA).iso";
    launcher_settings.picture = -7;
    launcher_settings.scale = 3;
    launcher_settings.async = false;
    launcher_settings.saves = L"E:\\\u5b58\u6863";
    launcher_settings.fullscreen = true;
    save_settings();
    wait_for_settings_saved();
    // The file is UTF-8: U+00F6 in the iso path is written as the bytes C3 B6, and U+5B58 in the
    // saves path as E5 AD 98.
    EXPECT_EQ(read_file(launcher_paths.settings_file),
              "iso=D:\\Spiele\\Dr\xc3\xb6vane (USA).iso\npicture=-7\nscale=3\nasync=0\n"
              "saves=E:\\\xe5\xad\x98\xe6\xa1\xa3\nfullscreen=1\n");
    // The temporary file must be gone once the save is done.
    EXPECT_EQ(folder_listing(temp.path()), L"settings.ini ");

    // Back to defaults, so that the values checked below can have come from the file alone.
    launcher_settings = LauncherSettings();
    load_settings();
    EXPECT_EQ(launcher_settings.iso, L"D:\\Spiele\\Dr\u00f6vane (USA).iso");
    EXPECT_EQ(launcher_settings.picture, -7);
    EXPECT_EQ(launcher_settings.scale, 3);
    EXPECT_FALSE(launcher_settings.async);
    EXPECT_EQ(launcher_settings.saves, L"E:\\\u5b58\u6863");
    EXPECT_TRUE(launcher_settings.fullscreen);
}

TEST_F(SettingsFile, SavesInQuickSuccessionEndWithTheNewest)
{
    // A slider dragged across its range saves on every step.
    for (int picture = -50; picture <= 50; ++picture) {
        launcher_settings.picture = picture;
        save_settings();
    }
    // A single wait after 101 saves must cover the last of them: the file has to hold picture=50,
    // whatever became of the steps before it.
    wait_for_settings_saved();
    EXPECT_EQ(read_file(launcher_paths.settings_file), "iso=\npicture=50\nscale=2\nasync=1\nsaves=\nfullscreen=0\n");
    EXPECT_EQ(folder_listing(temp.path()), L"settings.ini ");
}

TEST_F(SettingsFile, CrLfLinesReadLikeLfLines)
{
    // The carriage return must not end up in the values: the iso path would name another file, and
    // "1\r" would not switch fullscreen on.
    write_file(launcher_paths.settings_file, "iso=C:\\a.iso\r\npicture=5\r\nasync=0\r\nfullscreen=1\r\n");
    load_settings();
    EXPECT_EQ(launcher_settings.iso, L"C:\\a.iso");
    EXPECT_EQ(launcher_settings.picture, 5);
    EXPECT_FALSE(launcher_settings.async);
    EXPECT_TRUE(launcher_settings.fullscreen);
}

TEST_F(SettingsFile, SaveReachesTheFileWhereverItCanAndLogsWhereItCannot)
{
    // The holds differ in what they still allow. One from hold_open prevents replacing the file
    // but lets it be rewritten in place; HeldFromWriting shares reading alone, which rules out
    // both ways. With a folder in the file's place or no data folder, there is nothing to write
    // to.
    enum class Obstacle { HeldOpen, HeldForAMoment, HeldFromWriting, Folder, NoDataFolder };
    struct Case {
        const char* name;
        Obstacle obstacle;
        bool saved;
        const char* listing;
    };
    const Case cases[] = {
        {"settings.ini held open by another program", Obstacle::HeldOpen, true, "settings.ini "},
        {"settings.ini held open for a moment", Obstacle::HeldForAMoment, true, "settings.ini "},
        {"settings.ini held open without write sharing", Obstacle::HeldFromWriting, false, "settings.ini "},
        {"a folder in the file's place", Obstacle::Folder, false, "settings.ini "},
        {"no data folder", Obstacle::NoDataFolder, false, ""},
    };
    const std::string old_file = "iso=C:\\old.iso\npicture=5\nscale=1\nasync=0\nsaves=\nfullscreen=1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder case_temp;
        // The launcher log goes beside this folder and not into it, so the listing checked below
        // shows just what the save left.
        std::wstring data = case_temp / L"data";
        launcher_paths.settings_file = data + L"\\settings.ini";
        const bool held_open = c.obstacle == Obstacle::HeldOpen || c.obstacle == Obstacle::HeldForAMoment ||
                               c.obstacle == Obstacle::HeldFromWriting;
        HANDLE held = INVALID_HANDLE_VALUE;
        std::string old_identity;
        if (c.obstacle != Obstacle::NoDataFolder)
            CreateDirectoryW(data.c_str(), nullptr);
        if (held_open) {
            write_file(launcher_paths.settings_file, old_file);
            // Tells a rewrite from a replacement later: a file rewritten in place keeps its
            // identity, while one moved over it brings its own.
            old_identity = file_identity(launcher_paths.settings_file);
            held = c.obstacle == Obstacle::HeldFromWriting
                       ? CreateFileW(launcher_paths.settings_file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr)
                       : hold_open(launcher_paths.settings_file);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        if (c.obstacle == Obstacle::Folder)
            CreateDirectoryW(launcher_paths.settings_file.c_str(), nullptr);

        open_launcher_log(case_temp / L"launcher.log");
        launcher_settings.picture = 9;
        save_settings();
        if (c.obstacle == Obstacle::HeldForAMoment) {
            // Let go while the saver tries to move its file over settings.ini.
            std::wstring temporary =
                launcher_paths.settings_file + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
            // The temporary file appears before the first attempt to move it, so seeing it means
            // that the saver has got that far. After 10 seconds without it the test goes on, and
            // the checks below decide.
            for (int waited = 0; waited < 10000; waited += 5) {
                if (GetFileAttributesW(temporary.c_str()) != INVALID_FILE_ATTRIBUTES)
                    break;
                Sleep(5);
            }
            // The saver keeps trying for about a second. Letting go before its first move would
            // test no hold at all, and letting go too late would find the file already rewritten
            // in place.
            Sleep(200);  // time for the first moves to meet the hold
            CloseHandle(held);
        }
        wait_for_settings_saved();
        // Opening a log in a folder that does not exist closes the case's log and opens no other,
        // so the file can be read below.
        open_launcher_log(case_temp / L"no such folder\\launcher.log");
        // These two holds must outlast the whole save, so they end after the wait. HeldForAMoment
        // closed its handle above, and closing it again would be an error.
        if (c.obstacle == Obstacle::HeldOpen || c.obstacle == Obstacle::HeldFromWriting)
            CloseHandle(held);

        std::string log = read_file(case_temp / L"launcher.log");
        // The message must be there exactly when the save failed: a missing one in a failed case
        // counts as wrong just as a needless one in a saved case does.
        EXPECT_EQ(log.find(" cannot write settings.ini\n") == std::string::npos, c.saved) << log;
        EXPECT_EQ(wide_to_utf8(folder_listing(data)), c.listing);
        if (held_open) {
            EXPECT_EQ(read_file(launcher_paths.settings_file),
                      c.saved ? "iso=\npicture=9\nscale=2\nasync=1\nsaves=\nfullscreen=0\n" : old_file);
            // Rewritten in place only while the hold lasts; replaced once it ends.
            EXPECT_EQ(file_identity(launcher_paths.settings_file) == old_identity,
                      c.obstacle != Obstacle::HeldForAMoment);
        }
    }
}

TEST_F(SettingsFile, SavesKilledAtRandomLeaveTheOldOrTheNewSettings)
{
    struct Case {
        const char* name;
        const wchar_t* mode;
        bool held;
        int kills;
        // The bound itself is not reached: 30 gives waits of 0 to 29 ms. The held case needs 1200,
        // because the saver first spends about a second trying to replace the file, and kills
        // should also fall into the rewrite that follows.
        int longest_wait;  // ms from the saver's start to the kill
    };
    const Case cases[] = {
        {"settings.ini free", L"save", false, 25, 30},
        {"settings.ini held open", L"save", true, 8, 1200},
        {"settings.ini held open, rewritten in place", L"in-place", true, 50, 20},
    };
    const std::string long_text = settings_file_text(long_settings());
    const std::string short_text = settings_file_text(short_settings());
    // The process id keeps two test runs at the same time from sharing one event.
    const std::wstring event_name = L"drovane-settings-test-" + std::to_wstring(GetCurrentProcessId());
    // Created before any saver starts, since the saver only opens the event and ends with code 2
    // if there is none. It is a manual-reset event, so it stays set until ResetEvent clears it for
    // the next saver.
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
    ASSERT_NE(started, nullptr);
    std::mt19937 random(std::random_device{}());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder case_temp;
        launcher_paths.settings_file = case_temp / L"settings.ini";
        // With a whole text there from the start, a saver killed before its first write also
        // leaves one of the two accepted texts.
        write_file(launcher_paths.settings_file, short_text);
        HANDLE held = c.held ? hold_open(launcher_paths.settings_file) : INVALID_HANDLE_VALUE;
        // Both sides are bools that must differ: a held case needs a valid handle, and a free case
        // has INVALID_HANDLE_VALUE.
        ASSERT_NE(c.held, held == INVALID_HANDLE_VALUE);

        int wrong = 0;
        for (int kill = 0; kill < c.kills; ++kill) {
            ResetEvent(started);
            HANDLE saver = start_process(L"\"" + program_beside(L"save_settings_until_killed.exe") + L"\" " + c.mode +
                                         L" \"" + launcher_paths.settings_file + L"\" " + event_name);
            ASSERT_NE(saver, nullptr);
            // The saver sets the event right before its first save, so the random wait counts from
            // there and is not used up by the process starting.
            ASSERT_EQ(WaitForSingleObject(started, 60000), WAIT_OBJECT_0);
            DWORD wait = random() % c.longest_wait;
            Sleep(wait);
            TerminateProcess(saver, 1);
            // TerminateProcess returns before the process is gone. Without this wait the saver
            // could still be writing while the file is read.
            WaitForSingleObject(saver, INFINITE);
            CloseHandle(saver);
            // A short text written over a longer one may leave blanks behind it, which do not
            // change the settings.
            std::string seen = without_blank_lines(read_file(launcher_paths.settings_file));
            // A mix of the two sets or a text cut short equals neither. The failure does not end
            // the test, so the remaining kills still run and are counted.
            if (seen != long_text && seen != short_text) {
                ++wrong;
                ADD_FAILURE() << "killed " << wait << " ms after its start, the saver left:\n" << seen;
            }
        }
        EXPECT_EQ(wrong, 0) << "of " << c.kills << " kills";

        // The next save removes what the killed savers left beside the file.
        launcher_settings = long_settings();
        // This save runs in the test's own process, whose id differs from those of the killed
        // savers, so their temporary files are removed as those of ended processes.
        save_settings();
        wait_for_settings_saved();
        EXPECT_EQ(read_file(launcher_paths.settings_file), long_text);
        EXPECT_EQ(folder_listing(case_temp.path()), L"settings.ini ");
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
    }
    CloseHandle(started);
}

TEST_F(SettingsFile, InPlaceWritesAtOnceLeaveOneWholeText)
{
    // Two launchers on one data folder, both writing in place while another
    // program holds the file, one making it longer and one shorter.
    const std::string texts[2] = {settings_file_text(long_settings()), settings_file_text(short_settings())};
    write_file(launcher_paths.settings_file, texts[1]);
    HANDLE held = hold_open(launcher_paths.settings_file);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const int rounds = 100;
    int wrong = 0;
    for (int round = 0; round < rounds; ++round) {
        // Both are made anew for each round. Each thread writes just its own element of written,
        // and the elements are read after both joins, so they need no lock.
        std::atomic<int> ready{0};
        bool written[2] = {};
        auto writer = [&](int which) {
            // Both start at once, so that their writes meet.
            ++ready;
            // Spins instead of sleeping, since a sleep would let the two writers start at
            // different times and miss each other.
            while (ready < 2) {
            }
            written[which] = write_in_place(launcher_paths.settings_file, texts[which]);
        };
        std::thread first(writer, 0), second(writer, 1);
        first.join();
        second.join();
        std::string seen = without_blank_lines(read_file(launcher_paths.settings_file));
        // Either writer may come last, so both texts are right, but both calls must also report
        // success.
        if (written[0] && written[1] && (seen == texts[0] || seen == texts[1]))
            continue;
        // Describes the first bad round alone; the others are just counted, and the total is
        // reported after the loop.
        if (wrong++ == 0)
            ADD_FAILURE() << "round " << round << (written[0] && written[1] ? "" : ", a writer failed")
                          << ", the file holds " << ::testing::PrintToString(seen);
    }
    EXPECT_EQ(wrong, 0) << "of " << rounds << " rounds";
    CloseHandle(held);
}

TEST_F(SettingsFile, SaveRemovesOnlyTheTemporaryFilesOfEndedProcesses)
{
    // One process that runs (held suspended) and one that has ended; its handle
    // stays open, so that no other process takes its id meanwhile.
    const std::wstring program = L"\"" + program_beside(L"save_settings_until_killed.exe") + L"\"";
    // Suspended, it runs none of its code but its process id is in use, which is all that the save
    // can go by.
    HANDLE running = start_process(program, CREATE_SUSPENDED);
    // Started without arguments, the program returns at once with code 2, which makes it a process
    // that has ended.
    HANDLE ended = start_process(program);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(ended, nullptr);
    ASSERT_EQ(WaitForSingleObject(ended, 60000), WAIT_OBJECT_0);
    const std::wstring running_id = std::to_wstring(GetProcessId(running));
    const std::wstring ended_id = std::to_wstring(GetProcessId(ended));

    struct Case {
        std::wstring name;
        bool removed;
    };
    // Just the exact form settings.ini.<id>.tmp with the id of an ended process may be removed. A
    // zero before the id gives the same number but not the same name, "backup" is no id, and
    // ".tmp.old" has something after the ending.
    const Case cases[] = {
        {L"settings.ini." + ended_id + L".tmp", true},
        {L"settings.ini." + running_id + L".tmp", false},
        {L"settings.ini.0" + ended_id + L".tmp", false},  // no save writes this name
        {L"settings.ini.backup.tmp", false},
        {L"settings.ini." + ended_id + L".tmp.old", false},
    };
    for (const Case& c : cases)
        write_file(temp / c.name, "iso=C:\\left.iso\n");
    save_settings();
    wait_for_settings_saved();
    for (const Case& c : cases)
        EXPECT_EQ(GetFileAttributesW((temp / c.name).c_str()) == INVALID_FILE_ATTRIBUTES, c.removed)
            << wide_to_utf8(c.name);

    // A suspended process would not end by itself and would outlive the test.
    TerminateProcess(running, 1);
    CloseHandle(running);
    CloseHandle(ended);
}

TEST_F(SettingsFile, EffectiveSavesFolder)
{
    // An empty saves setting means the saves folder in the data folder. A chosen one is given back
    // as it stands, even if no such folder exists.
    EXPECT_EQ(effective_saves_folder(), temp / L"saves");
    launcher_settings.saves = L"Q:\\not\\there";
    EXPECT_EQ(effective_saves_folder(), L"Q:\\not\\there");
}

TEST_F(SettingsFile, BuildIsReadyOnlyWhenMarkerVersionAndModuleAgree)
{
    enum class Module { File, Folder, Missing };
    struct Case {
        const char* name;
        const char* marker;  // null: no marker file
        const char* version; // null: no VERSION file
        Module module;
        // Each case that is not ready has one thing wrong, so the expected text also shows which
        // check spoke up.
        const char* reason;  // empty when ready; {marker} and {module} stand for the two paths
    };
    // The iso path and the marker's version must match to the letter: another case or a trailing
    // blank is a mismatch. The VERSION file may have a line end or quotes around its text. A
    // version missing on both sides counts as equal, and so does an empty one against a missing
    // file. In the Latin-1 case the lone byte F6 is not valid UTF-8 and turns into U+FFFD, so the
    // path no longer matches.
    const Case cases[] = {
        {"all agree", "iso=C:\\g\\Dr\xc3\xb6vane.iso\nversion=1.2\n", "1.2", Module::File, ""},
        {"version with CR LF", "iso=C:\\g\\Dr\xc3\xb6vane.iso\nversion=1.2\n", "1.2\r\n", Module::File, ""},
        {"quoted version", "iso=C:\\g\\Dr\xc3\xb6vane.iso\nversion=1.2\n", "\"1.2\"", Module::File, ""},
        {"no version anywhere", "iso=C:\\g\\Dr\xc3\xb6vane.iso\n", nullptr, Module::File, ""},
        {"empty marker version", "iso=C:\\g\\Dr\xc3\xb6vane.iso\nversion=\n", nullptr, Module::File, ""},
        {"no marker", nullptr, "1.2", Module::File, "There is no ready marker at {marker}."},
        {"empty marker", "", "1.2", Module::File, "There is no ready marker at {marker}."},
        {"iso differs in case", "iso=c:\\g\\dr\xc3\xb6vane.iso\nversion=1.2\n", "1.2", Module::File,
         "The ready marker is for the disc image \"c:\\g\\dr\xc3\xb6vane.iso\", not for the chosen "
         "\"C:\\g\\Dr\xc3\xb6vane.iso\"."},
        {"iso written in Latin-1", "iso=C:\\g\\Dr\xf6vane.iso\nversion=1.2\n", "1.2", Module::File,
         "The ready marker is for the disc image \"C:\\g\\Dr\xef\xbf\xbdvane.iso\", not for the chosen "
         "\"C:\\g\\Dr\xc3\xb6vane.iso\"."},
        {"marker without iso", "version=1.2\n", "1.2", Module::File,
         "The ready marker is for the disc image \"\", not for the chosen \"C:\\g\\Dr\xc3\xb6vane.iso\"."},
        {"marker version has a trailing blank", "iso=C:\\g\\Dr\xc3\xb6vane.iso\nversion=1.2 \n", "1.2", Module::File,
         "The ready marker is for the tools version \"1.2 \", but the tools have \"1.2\"."},
        {"other version", "iso=C:\\g\\Dr\xc3\xb6vane.iso\nversion=1.3\n", "1.2", Module::File,
         "The ready marker is for the tools version \"1.3\", but the tools have \"1.2\"."},
        {"no VERSION file", "iso=C:\\g\\Dr\xc3\xb6vane.iso\nversion=1.2\n", nullptr, Module::File,
         "The ready marker is for the tools version \"1.2\", but the tools have \"\"."},
        {"no module", "iso=C:\\g\\Dr\xc3\xb6vane.iso\nversion=1.2\n", "1.2", Module::Missing,
         "There is no game module at {module}."},
        {"module is a folder", "iso=C:\\g\\Dr\xc3\xb6vane.iso\nversion=1.2\n", "1.2", Module::Folder,
         "The game module {module} is a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder case_temp;
        launcher_paths.tools_folder = case_temp / L"tools";
        launcher_paths.work_folder = case_temp / L"work";
        launcher_paths.ready_marker_file = case_temp / L"work\\ready.txt";
        launcher_paths.game_module_file = case_temp / L"work\\build\\drovane_game.dll";
        // CreateDirectoryW makes one level at a time, so work has to exist before work\\build.
        CreateDirectoryW(launcher_paths.tools_folder.c_str(), nullptr);
        CreateDirectoryW(launcher_paths.work_folder.c_str(), nullptr);
        CreateDirectoryW((case_temp / L"work\\build").c_str(), nullptr);
        if (c.marker)
            write_file(launcher_paths.ready_marker_file, c.marker);
        if (c.version)
            write_file(case_temp / L"tools\\VERSION", c.version);
        if (c.module == Module::Folder)
            CreateDirectoryW(launcher_paths.game_module_file.c_str(), nullptr);
        // Two bytes are no module that could be loaded: the check looks at whether a file is
        // there, not at what it holds.
        if (c.module == Module::File)
            write_file(launcher_paths.game_module_file, "MZ");
        launcher_settings.iso = L"C:\\g\\Dr\u00f6vane.iso";

        std::string reason = c.reason;
        // The temporary folder differs from case to case, so the paths are filled in here and not
        // in the table. A reason names each placeholder at most once, and one replacement is
        // enough.
        for (auto [name, path] : {std::pair{"{marker}", &launcher_paths.ready_marker_file},
                                  std::pair{"{module}", &launcher_paths.game_module_file}}) {
            size_t at = reason.find(name);
            if (at != std::string::npos)
                reason.replace(at, std::string(name).size(), wide_to_utf8(*path));
        }
        EXPECT_EQ(build_not_ready_reason(), reason);
        // Both functions must tell the same story: an empty reason means ready, and any other text
        // means not ready.
        EXPECT_EQ(is_build_ready(), reason.empty());
    }
}
