// The launcher's end and its restart wait for a save still under way, so that
// a setting changed right before them is in the file that the next start reads.
#include "child_process.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(LauncherEnd, ExitAndRestartWaitForThePendingSave)
{
    for (const wchar_t* way : {L"exit", L"restart"}) {
        SCOPED_TRACE(way);
        TempFolder data;
        SetEnvironmentVariableW(L"DROVANE_DATA", data.path().c_str());
        write_file(data / L"settings.ini", "picture=5\n");
        // Held, the file cannot be replaced for about a second: the save is
        // still under way when the process ends or restarts.
        HANDLE held = hold_open(data / L"settings.ini");
        ASSERT_NE(held, INVALID_HANDLE_VALUE);

        HANDLE launcher = start_process(L"\"" + program_beside(L"change_setting_and_end.exe") + L"\" " + way);
        ASSERT_NE(launcher, nullptr);
        EXPECT_EQ(wait_for_exit(launcher), 0u);

        if (std::wstring(way) == L"exit") {
            EXPECT_EQ(read_file(data / L"settings.ini"), "iso=\npicture=33\nscale=2\nasync=1\nsaves=\nfullscreen=0\n");
        } else {
            // The new copy ends on its own once it has read the settings.
            std::wstring read = data / L"restarted.txt";
            for (int waited = 0; waited < 60000 && GetFileAttributesW(read.c_str()) == INVALID_FILE_ATTRIBUTES;
                 waited += 20)
                Sleep(20);
            EXPECT_EQ(read_file(read), "picture=33\n");
        }
        CloseHandle(held);
    }
}
