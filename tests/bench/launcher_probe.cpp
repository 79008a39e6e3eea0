// Watches a running launcher from outside, for scripts/bench-build-flood:
//   launcher_probe.exe GO_FILE LAUNCHER_LOG [PHASE_SECONDS [FLOOD_LIMIT_SECONDS]]
// Waits until the launcher has started its build and its window answers, then
// samples it every 20 ms: its working set (GetProcessMemoryInfo) and how long
// its window takes to answer a WM_NULL sent with SendMessageTimeoutW. Phases:
//   start  until ten answers in a row took less than 50 ms (at most a minute);
//   idle   PHASE_SECONDS (default 3) on the build screen before any output;
//   flood  from creating GO_FILE (the stand-in pipeline's "#await") until the
//          launcher log says "build finished" (at most FLOOD_LIMIT_SECONDS,
//          default 600);
//   after  PHASE_SECONDS more.
// Prints one line per phase and the process's peak working set.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double now_ms()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * double(now.QuadPart) / double(frequency.QuadPart);
}

struct Phase {
    explicit Phase(const char* name) : name(name) {}
    const char* name;
    std::vector<double> answer_ms;  // a send that timed out counts as its whole timeout
    std::vector<double> working_set_mib;
    double seconds = 0;
};

struct Launcher {
    HWND window;
    HANDLE process;
};

void sample(const Launcher& launcher, Phase& phase)
{
    DWORD_PTR result = 0;
    double start = now_ms();
    SendMessageTimeoutW(launcher.window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
    phase.answer_ms.push_back(now_ms() - start);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(launcher.process, &counters, sizeof counters))
        phase.working_set_mib.push_back(counters.WorkingSetSize / 1048576.0);
    Sleep(20);
}

bool log_has(const std::wstring& log, const char* wanted)
{
    HANDLE file = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string text;
    char piece[4096];
    DWORD got = 0;
    while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0)
        text.append(piece, got);
    CloseHandle(file);
    return text.find(wanted) != std::string::npos;
}

template <class Done>
void run_phase(const Launcher& launcher, Phase& phase, Done done)
{
    double start = now_ms();
    do
        sample(launcher, phase);
    while (!done(now_ms() - start));
    phase.seconds = (now_ms() - start) / 1000.0;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * values.size()))];
}

double largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void report(const Phase& phase, double idle_mib)
{
    printf("%-6s %6.1f s  working set median %7.1f MiB, max %7.1f MiB (%+7.1f MiB over idle)   "
           "answer median %7.1f ms, 95%% %7.1f ms, max %7.1f ms  (%zu samples)\n",
           phase.name, phase.seconds, percentile(phase.working_set_mib, 0.5), largest(phase.working_set_mib),
           largest(phase.working_set_mib) - idle_mib, percentile(phase.answer_ms, 0.5),
           percentile(phase.answer_ms, 0.95), largest(phase.answer_ms), phase.answer_ms.size());
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: launcher_probe GO_FILE LAUNCHER_LOG [PHASE_SECONDS [FLOOD_LIMIT_SECONDS]]\n");
        return 2;
    }
    const std::wstring go_file = argv[1], log = argv[2];
    const double phase_ms = 1000.0 * (argc > 3 ? _wtof(argv[3]) : 3.0);
    const double flood_limit_ms = 1000.0 * (argc > 4 ? _wtof(argv[4]) : 600.0);

    // The build starts right before the main loop; the first answer comes from the loop.
    Launcher launcher = {};
    for (int waited = 0; !log_has(log, "build started: ") || !(launcher.window = FindWindowW(L"DrovaneFrame", nullptr));
         waited += 50) {
        if (waited > 120000) {
            fprintf(stderr, "launcher_probe: no launcher window and build within two minutes\n");
            return 1;
        }
        Sleep(50);
    }
    DWORD_PTR result = 0;
    SendMessageTimeoutW(launcher.window, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &result);
    DWORD pid = 0;
    GetWindowThreadProcessId(launcher.window, &pid);
    launcher.process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!launcher.process) {
        fprintf(stderr, "launcher_probe: cannot open the launcher's process %lu\n", pid);
        return 1;
    }

    // The first frames build fonts and shaders; idle starts once ten answers in a row came quickly.
    Phase start("start"), idle("idle"), flood("flood"), after("after");
    int quick = 0;
    run_phase(launcher, start, [&](double elapsed) {
        quick = start.answer_ms.back() < 50 ? quick + 1 : 0;
        return quick >= 10 || elapsed >= 60000;
    });
    run_phase(launcher, idle, [&](double elapsed) { return elapsed >= phase_ms; });
    const double idle_mib = percentile(idle.working_set_mib, 0.5);

    HANDLE go = CreateFileW(go_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(go);
    bool finished = false;
    run_phase(launcher, flood, [&](double elapsed) {
        finished = log_has(log, "build finished: ");
        return finished || elapsed >= flood_limit_ms;
    });
    run_phase(launcher, after, [&](double elapsed) { return elapsed >= phase_ms; });

    report(start, idle_mib);
    report(idle, idle_mib);
    report(flood, idle_mib);
    report(after, idle_mib);
    if (!finished)
        printf("the build had not finished after %.0f s\n", flood_limit_ms / 1000.0);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(launcher.process, &counters, sizeof counters))
        printf("peak working set of the launcher's life: %.1f MiB (%+.1f MiB over idle)\n",
               counters.PeakWorkingSetSize / 1048576.0, counters.PeakWorkingSetSize / 1048576.0 - idle_mib);
    CloseHandle(launcher.process);
    return finished ? 0 : 1;
}
