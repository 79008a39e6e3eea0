// What the font check costs the launcher's start and what it saves it, in one
// run: for real fonts (the prefix's and any given on the command line) and
// for each crafted kind (tests/fuzz/crafted_font.h, made from the prefix's
// tahoma.ttf), at the interface scales of 96 and 192 DPI, the time of reading
// the file and of the check, the check's verdict, and for each font it lets
// through, the time of building Dear ImGui's atlas at the launcher's five
// sizes and the most memory that build holds at once. Each crafted kind comes
// twice: as it was found to keep the build busy for minutes or take
// gigabytes, which the check refuses, and in a shape near the check's budgets
// that it lets through. Each line ends with the largest share of a budget
// that the font takes at any of the five sizes (or, for a font refused for
// its cost, the share where the check stopped).
//
// Usage: bench_font_check [FONT...]   (Windows paths)
#include "crafted_font.h"
#include "font_atlas.h"
#include "font_file.h"
#include "imgui_memory.h"
#include "look.h"
#include "text.h"

#include <imgui.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static double seconds_since(const LARGE_INTEGER& start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

// The best of a few rounds, in milliseconds.
template <typename Work>
static double best_ms(Work work, int rounds = 5)
{
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        work();
        best = std::min(best, seconds_since(start) * 1000.0);
    }
    return best;
}

struct Font {
    std::string name;
    std::string bytes;
    double read_ms = 0;
};

// The largest share of a budget that the font takes at any of the sizes,
// and which budget it is.
static std::string largest_share(const FontCheck& check)
{
    double share = 0;
    const char* budget = "";
    auto consider = [&](uint64_t cost, uint64_t limit, const char* name) {
        if ((double)cost / (double)limit > share) {
            share = (double)cost / (double)limit;
            budget = name;
        }
    };
    for (const FontSizeCost& cost : check.sizes) {
        consider(cost.surface, surface_budget(cost.size), "surface");
        consider(cost.work, work_budget(cost.size), "work");
        consider(cost.glyph_bytes, glyph_bytes_budget(), "glyph memory");
    }
    char text[64];
    snprintf(text, sizeof text, "%.0f%% %s", 100 * share, budget);
    return text;
}

static void measure(const Font& font, float scale, const ImWchar* ranges)
{
    const std::vector<float> sizes = font_sizes(scale);
    FontCheck check;
    const double check_ms = best_ms([&] { check = check_font(font.bytes, ranges, sizes); });
    printf("%-36s %5.2f %9zu %8.2f %8.2f ", font.name.c_str(), scale, font.bytes.size(), font.read_ms, check_ms);
    if (!check.readable) {
        printf("%9s %9s %8s %11s  unreadable\n", "refused", "", "", "");
        return;
    }
    if (!check.within_budgets) {
        printf("%9s %9s %8s %11s  over: %s\n", "refused", "", "", "", largest_share(check).c_str());
        return;
    }
    int width = 0, height = 0;
    size_t bytes = 0;
    const double atlas = best_ms(
        [&] {
            ImFontAtlas built;
            add_font_sizes(built, font.bytes, sizes);
            bytes = most_imgui_memory_during([&] { built.Build(); });
            width = built.TexWidth;
            height = built.TexHeight;
        },
        3);
    printf("%9s %9.1f %8.1f %11s  %s\n", "accepted", atlas, bytes / 1048576.0,
           (std::to_string(width) + "x" + std::to_string(height)).c_str(), largest_share(check).c_str());
}

int main(int argc, char** argv)
{
    count_imgui_memory();
    wchar_t windows_folder[MAX_PATH];
    GetWindowsDirectoryW(windows_folder, MAX_PATH);
    const std::wstring prefix_fonts = std::wstring(windows_folder) + L"\\Fonts\\";
    ImFontAtlas ranges_owner;
    const ImWchar* ranges = ranges_owner.GetGlyphRangesDefault();

    std::vector<Font> fonts;
    auto add_file = [&](const std::string& name, const std::wstring& path) {
        Font font;
        font.name = name;
        font.read_ms = best_ms([&] { font.bytes = read_file_bytes(path); });
        if (font.bytes.empty())
            fprintf(stderr, "bench_font_check: cannot read %s\n", name.c_str());
        else
            fonts.push_back(font);
    };
    add_file("tahoma.ttf", prefix_fonts + L"tahoma.ttf");
    add_file("tahomabd.ttf", prefix_fonts + L"tahomabd.ttf");
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        add_file(path.substr(path.find_last_of("\\/") + 1), utf8_to_wide(path));
    }
    const std::string tahoma = fonts.empty() ? std::string() : fonts[0].bytes;
    // A shape of each kind near the check's budgets that it lets through.
    const struct {
        const char* kind;
        CraftShape shape;
    } accepted[] = {
        {"outside-box", {300, 512, 256, -128}}, {"long-curves", {100, 2048, 1024, 512}},
        {"many-parts", {250, 2048, 4, 0}},      {"many-contours", {1400, 2048, 4, 0}},
        {"large-boxes", {224, 2048, 2867, 0}},  {"cmap-search", {10000, 1, 4, 0}},
        {"edge-order", {5000, 5001, 2, 0}},
    };
    for (const std::string& kind : crafted_kinds)
        fonts.push_back({kind, craft_font(tahoma, kind, crafted_default(kind)), 0});
    for (const auto& a : accepted)
        fonts.push_back({std::string(a.kind) + " (let through)", craft_font(tahoma, a.kind, a.shape), 0});

    printf("%-36s %5s %9s %8s %8s %9s %9s %8s %11s  %s\n", "font", "scale", "bytes", "read ms", "check ms", "verdict",
           "atlas ms", "atlas MB", "atlas", "largest share of a budget");
    for (float scale : {1.0f, 2.0f})
        for (const Font& font : fonts)
            measure(font, scale, ranges);
    return 0;
}
