// What the font check adds to the launcher's start: for each of the prefix's
// TrueType fonts, the time of is_usable_font beside the two costs that the
// start pays for the same file anyway, reading it and building Dear ImGui's
// atlas from it at the five sizes (scale 1), measured in the same run.
#include "font_file.h"
#include "text.h"

#include <imgui.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

static double seconds_since(const LARGE_INTEGER& start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

// The best of a few rounds, in milliseconds.
template <typename Work>
static double best_ms(Work work)
{
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        work();
        double elapsed = seconds_since(start) * 1000.0;
        if (elapsed < best)
            best = elapsed;
    }
    return best;
}

int main()
{
    wchar_t windows_folder[MAX_PATH];
    GetWindowsDirectoryW(windows_folder, MAX_PATH);
    const std::wstring fonts = std::wstring(windows_folder) + L"\\Fonts\\";
    ImFontAtlas ranges_owner;
    const ImWchar* ranges = ranges_owner.GetGlyphRangesDefault();

    printf("%-18s %9s %9s %9s %12s\n", "font", "bytes", "read ms", "check ms", "atlas ms");
    for (const wchar_t* name : {L"tahoma.ttf", L"tahomabd.ttf"}) {
        const std::wstring path = fonts + name;
        std::string bytes;
        double read = best_ms([&] { bytes = read_file_bytes(path); });
        bool usable = false;
        double check = best_ms([&] { usable = is_usable_font(bytes, ranges); });
        double atlas = best_ms([&] {
            ImFontAtlas built;
            for (float size : {20.0f, 15.0f, 40.0f, 26.0f, 96.0f}) {
                void* data = IM_ALLOC(bytes.size());
                memcpy(data, bytes.data(), bytes.size());
                built.AddFontFromMemoryTTF(data, (int)bytes.size(), size);
            }
            built.Build();
        });
        printf("%-18s %9zu %9.2f %9.2f %12.2f%s\n", wide_to_utf8(name).c_str(), bytes.size(), read, check, atlas,
               usable ? "" : "  (refused)");
    }
    return 0;
}
