/*
 * Checks how log files are named and reserved. A stem is made from a kind and a local time, and a
 * folder plus a stem then gives a path: the stem with .log, or with -2, -3 and so on before it
 * when that name is taken. reserve_log_file creates the empty file as it picks the name, while
 * unused_log_name finds a name and creates nothing. Each case works in its own TempFolder, filled
 * beforehand with the names that count as taken.
 */
#include "log_files.h"
#include "temp_folder.h"
#include "text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LogFiles, StemIsKindAndZeroPaddedLocalTime)
{
    SYSTEMTIME time = {};
    time.wYear = 2026;
    time.wMonth = 1;
    time.wDay = 2;
    time.wHour = 3;
    time.wMinute = 4;
    time.wSecond = 5;
    EXPECT_EQ(timed_log_stem(L"build", time), L"build-20260102-030405");
    // SYSTEMTIME has the day of the week between month and day, so the 0 is that field and 31 is
    // the day. The 999 milliseconds must not show in the stem.
    time = {9999, 12, 0, 31, 23, 59, 59, 999};
    EXPECT_EQ(timed_log_stem(L"game", time), L"game-99991231-235959");
}

TEST(LogFiles, EachRunTakesTheFirstFreeName)
{
    // The first gap wins, not the number after the highest: with the plain name and -3 taken the
    // answer is -2, and with just -2 taken it is the plain name.
    struct Case {
        std::vector<const wchar_t*> taken;
        const wchar_t* expected;
    } cases[] = {
        {{}, L"build-20260102-030405.log"},
        {{L"build-20260102-030405.log"}, L"build-20260102-030405-2.log"},
        {{L"build-20260102-030405.log", L"build-20260102-030405-2.log"}, L"build-20260102-030405-3.log"},
        {{L"build-20260102-030405.log", L"build-20260102-030405-3.log"}, L"build-20260102-030405-2.log"},
        {{L"build-20260102-030405-2.log"}, L"build-20260102-030405.log"},
        {{L"build-20260102-030406.log", L"game-20260102-030405.log"}, L"build-20260102-030405.log"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        SCOPED_TRACE(wide_to_utf8(c.expected));
        for (const wchar_t* name : c.taken)
            write_file(folder / name, "another run");

        ReservedLog log = reserve_log_file(folder.path(), L"build-20260102-030405");
        EXPECT_EQ(log.path, folder / c.expected);
        EXPECT_TRUE(log.created);
        EXPECT_NE(GetFileAttributesW(log.path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(read_file(log.path), "");
        for (const wchar_t* name : c.taken)
            EXPECT_EQ(read_file(folder / name), "another run");
    }
}

TEST(LogFiles, FolderThatTakesNoFileGivesTheFirstNameUncreated)
{
    // A path comes back even here, so a caller has to look at created to know whether there is a
    // file.
    TempFolder folder;
    ReservedLog log = reserve_log_file(folder / L"missing", L"game-20260102-030405");
    EXPECT_EQ(log.path, folder / L"missing\\game-20260102-030405.log");
    EXPECT_FALSE(log.created);
}

TEST(LogFiles, GameLogNameIsTheFirstThatNoFileHasAndIsNotCreated)
{
    struct Case {
        std::vector<const wchar_t*> taken;
        const wchar_t* expected;
    } cases[] = {
        {{}, L"game-20260102-030405.log"},
        {{L"game-20260102-030405.log"}, L"game-20260102-030405-2.log"},
        {{L"game-20260102-030405.log", L"game-20260102-030405-2.log"}, L"game-20260102-030405-3.log"},
        {{L"build-20260102-030405.log"}, L"game-20260102-030405.log"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        SCOPED_TRACE(wide_to_utf8(c.expected));
        for (const wchar_t* name : c.taken)
            write_file(folder / name, "another run");
        std::wstring path = unused_log_name(folder.path(), L"game-20260102-030405");
        EXPECT_EQ(path, folder / c.expected);
        EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    }

    // A folder of that name counts as taken too.
    TempFolder folder;
    CreateDirectoryW((folder / L"game-20260102-030405.log").c_str(), nullptr);
    EXPECT_EQ(unused_log_name(folder.path(), L"game-20260102-030405"), folder / L"game-20260102-030405-2.log");
}
