// Starts a build as the launcher does (folders from DROVANE_TOOLS and DROVANE_DATA,
// the disc image from the command line), waits, then ends the process directly
// as the launcher's exit does. The second argument says what it waits for:
// "read", the build's reader thread to be done with all of the output, or a
// number, the pipeline's processes to have written <work>\pids.txt with that
// many lines. Exit code 0, or 1 when that never came.
#include "build_job.h"
#include "log.h"
#include "paths.h"
#include "settings.h"
#include "text.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
    init_launcher_paths();
    create_launcher_folders();
    open_launcher_log(join_path(launcher_paths.logs_folder, L"launcher.log"));
    launcher_settings.iso = argv[1];
    begin_build();

    bool until_read = std::wstring(argv[2]) == L"read";
    long wanted = wcstol(argv[2], nullptr, 10);
    std::wstring pids = join_path(launcher_paths.work_folder, L"pids.txt");
    for (int waited = 0; waited < 30000; waited += 20) {
        std::wstring text = read_text_file(pids);
        // The reader gives up its reference to the job when it is done.
        if (until_read ? current_build.use_count() == 1 : std::count(text.begin(), text.end(), L'\n') >= wanted)
            ExitProcess(0);
        Sleep(20);
    }
    ExitProcess(1);
}
