// What a settings save costs the interface thread, against the plain write of
// the whole file in place (open emptied, six lines, close) measured in the
// same run, in the same folder, in alternating blocks so that a change in the
// machine's load meets both alike. A slider drag saves on every step, so this
// is the cost that every such frame carries. Also shown, for what the disk
// does meanwhile: the time from a save until its file is in place (written
// beside, flushed and moved over the old one by the saving thread).
//
// Usage: bench_settings_save [SAVES]   (saves per kind, default 3000)
#include "log.h"
#include "paths.h"
#include "settings.h"
#include "temp_folder.h"
#include "text.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int block_saves = 100;

double now_microseconds()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) * 1e6 / double(frequency.QuadPart);
}

// The whole settings file written in place, as a launcher without a safe
// replace would write it.
void write_plainly(const std::wstring& path, const LauncherSettings& s)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return;
    fprintf(file, "iso=%s\n", wide_to_utf8(s.iso).c_str());
    fprintf(file, "picture=%d\n", s.picture);
    fprintf(file, "scale=%d\n", s.scale);
    fprintf(file, "async=%d\n", s.async ? 1 : 0);
    fprintf(file, "saves=%s\n", wide_to_utf8(s.saves).c_str());
    fprintf(file, "fullscreen=%d\n", s.fullscreen ? 1 : 0);
    fclose(file);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile_90(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() * 9 / 10];
}

}  // namespace

int main(int argc, char** argv)
{
    const int saves = argc > 1 ? std::max(block_saves, atoi(argv[1])) : 3000;
    TempFolder folder;
    launcher_paths.data_folder = folder.path();
    launcher_paths.settings_file = folder / L"settings.ini";
    const std::wstring in_place_file = folder / L"in-place.ini";
    launcher_settings.iso = L"D:\\Games\\Drovane (USA).iso";
    launcher_settings.saves = L"D:\\Games\\Drovane saves";

    std::vector<double> in_place, handed_over, until_written;
    for (int done = 0; done < saves; done += block_saves) {
        for (int i = 0; i < block_saves; ++i) {
            launcher_settings.picture = (done + i) % 101 - 50;
            double start = now_microseconds();
            write_plainly(in_place_file, launcher_settings);
            in_place.push_back(now_microseconds() - start);
        }
        for (int i = 0; i < block_saves; ++i) {
            launcher_settings.picture = (done + i) % 101 - 50;
            double start = now_microseconds();
            save_settings();
            handed_over.push_back(now_microseconds() - start);
            // Each save waits for the one before, as frames a few milliseconds
            // apart would; what is timed above is the interface thread's part only.
            wait_for_settings_saved();
            until_written.push_back(now_microseconds() - start);
        }
    }

    const double base = median(in_place);
    printf("settings saves: %d of each kind, in blocks of %d\n", saves, block_saves);
    printf("  %-44s median %8.1f us   90th %8.1f us\n", "write in place (baseline)", base, percentile_90(in_place));
    printf("  %-44s median %8.1f us   90th %8.1f us   ratio %.3f\n", "save_settings on the interface thread",
           median(handed_over), percentile_90(handed_over), median(handed_over) / base);
    printf("  %-44s median %8.1f us   90th %8.1f us   ratio %.3f\n", "until the file is in place",
           median(until_written), percentile_90(until_written), median(until_written) / base);
    return 0;
}
