// Throughput of the build output reader against a plain pipe copy, both fed by
// the same stand-in pipeline process in the same run:
//   reader: start_build, pipe, reader thread, build log, line cutting, handle_line;
//   copy:   the same process and pipe, 4096-byte reads written and flushed to a file.
// Second case: one long line without a line feed (16 and 64 MiB), then "DONE ",
// whose time must grow linearly with its length.
#include "build_job.h"
#include "log.h"
#include "paths.h"
#include "settings.h"
#include "temp_folder.h"
#include "test_tools.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

static double seconds_since(const LARGE_INTEGER& start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

static double time_reader()
{
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    begin_build();
    std::shared_ptr<BuildJob> job = current_build;
    current_build.reset();
    while (job.use_count() > 1)
        Sleep(1);
    double elapsed = seconds_since(start);
    if (!job->done || job->failed)
        printf("  (the reader's build did not end done: %s)\n", job->errors.empty() ? "" : job->errors[0].c_str());
    return elapsed;
}

static double time_plain_copy(const std::wstring& copy_file)
{
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    const LauncherPaths& p = launcher_paths;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE read_end, write_end;
    CreatePipe(&read_end, &write_end, &inheritable, 0);
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = build_command_line(p.interpreter_file, p.build_script_file, launcher_settings.iso,
                                              p.work_folder, p.tools_folder);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = write_end;
    PROCESS_INFORMATION process = {};
    CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                   &process);
    CloseHandle(write_end);
    CloseHandle(process.hThread);

    FILE* out = _wfopen(copy_file.c_str(), L"wb");
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        fwrite(buffer, 1, got, out);
        fflush(out);
    }
    CloseHandle(read_end);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    fclose(out);
    return seconds_since(start);
}

struct Figures {
    double reader;
    double copy;
};

// Best of a few alternating runs of both paths.
static Figures measure(const std::wstring& copy_file, int runs)
{
    Figures best = {1e9, 1e9};
    for (int run = 0; run < runs; ++run) {
        best.reader = std::min(best.reader, time_reader());
        best.copy = std::min(best.copy, time_plain_copy(copy_file));
    }
    return best;
}

static void report(const char* name, double mib, const Figures& f)
{
    printf("%-34s %7.1f MiB  reader %6.3f s %7.1f MiB/s   plain copy %6.3f s %7.1f MiB/s   ratio %.2f\n", name,
           mib, f.reader, mib / f.reader, f.copy, mib / f.copy, f.copy / f.reader);
}

int main()
{
    TempFolder root;
    SetEnvironmentVariableW(L"DROVANE_TOOLS", (root / L"tools").c_str());
    SetEnvironmentVariableW(L"DROVANE_DATA", (root / L"data").c_str());
    init_launcher_paths();
    create_launcher_folders();
    open_launcher_log(root / L"launcher.log");
    launcher_settings.iso = root / L"disc.iso";
    const std::wstring copy_file = root / L"copy.log";

    // Four 80-byte lines: protocol lines and free text, as a pipeline writes them.
    std::string block = "PROGRESS 42 compiling unit 0042 of 0096: src/game/render/pfifo_commands.c .....\\n"
                        "    cc -O2 -c src/game/render/pfifo_commands.c -o obj/pfifo_commands.o ........\\n"
                        "STAGE compile Compile the recompiled sources and link the game module .........\\n"
                        "  note: 3 functions were patched by the fix table; see fixes/render.txt .......\\n";
    const unsigned blocks = 100u * 1024 * 1024 / 320;
    make_test_tools(launcher_paths.tools_folder, "#repeat " + std::to_string(blocks) + " " + block + "\nDONE ok\n");
    report("100 MiB of 80-byte lines", 100.0, measure(copy_file, 5));

    double long_line_seconds[2];
    for (int i = 0; i < 2; ++i) {
        unsigned mib = i == 0 ? 16 : 64;
        std::string sixty_four(64, 'x');
        make_test_tools(launcher_paths.tools_folder,
                        "#repeat " + std::to_string(mib * 16384) + " " + sixty_four + "\n#raw \\nDONE \\n\n");
        std::string name = "one " + std::to_string(mib) + " MiB line, then DONE";
        Figures figures = measure(copy_file, 3);
        report(name.c_str(), mib, figures);
        long_line_seconds[i] = figures.reader;
    }
    printf("long line, reader time 64 MiB / 16 MiB: %.2f (linear: 4, quadratic: 16)\n",
           long_line_seconds[1] / long_line_seconds[0]);
    // Ends directly, like the launcher: the log stays open to the end.
    fflush(stdout);
    _fcloseall();
    return 0;
}
