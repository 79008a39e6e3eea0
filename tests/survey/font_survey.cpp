// font_survey SCALE[,SCALE...] < LIST: for each font file named on a line of
// LIST and each interface scale, what the font check works out for each of
// the launcher's five sizes beside what building Dear ImGui's atlas of the
// font at that size alone takes (the best of three builds, in this thread's
// processor time), so that the check's budgets can be set from and tried on
// real fonts. Built natively without the sanitizers, which would distort
// the times. Prints one tab-separated line per font, scale and size:
//   file scale size verdict work work_budget surface surface_budget
//   glyph_bytes glyph_bytes_budget build_ms
// verdict is "unreadable" (once for the scale, and nothing else follows),
// "over" (the size is over a budget; its figures stop where the check
// stopped) or "within". Fonts the check finds unreadable are not built.
// After the sizes of a readable font comes one line for its atlas at the
// five sizes, as the launcher plans it before the build:
//   file scale atlas width height pixel_budget

#include "font_file.h"
#include "font_atlas.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

double thread_ms()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double build_ms(const std::string& font, float size)
{
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        ImFontAtlas atlas;
        add_font_sizes(atlas, font, {size});
        const double start = thread_ms();
        atlas.Build();
        best = std::min(best, thread_ms() - start);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: font_survey SCALE[,SCALE...] < LIST\n");
        return 2;
    }
    std::vector<float> scales;
    std::stringstream list(argv[1]);
    for (std::string scale; std::getline(list, scale, ',');)
        scales.push_back(std::stof(scale));
    ImFontAtlas ranges_owner;
    const ImWchar* ranges = ranges_owner.GetGlyphRangesDefault();

    for (std::string path; std::getline(std::cin, path);) {
        std::ifstream file(path, std::ios::binary);
        const std::string font((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (float scale : scales) {
            const std::vector<float> sizes = {20.0f * scale, 15.0f * scale, 40.0f * scale, 26.0f * scale,
                                              96.0f * scale};
            bool readable = true;
            for (float size : sizes) {
                // Each size on its own, so that one over its budgets leaves the others' figures whole.
                const FontCheck check = check_font(font, ranges, {size});
                if (!check.readable) {
                    printf("%s\t%g\t\tunreadable\n", path.c_str(), scale);
                    readable = false;
                    break;
                }
                const FontSizeCost& cost = check.sizes.back();
                printf("%s\t%g\t%g\t%s\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%.3f\n", path.c_str(), scale, cost.size,
                       check.within_budgets ? "within" : "over", (unsigned long long)cost.work,
                       (unsigned long long)work_budget(cost.size), (unsigned long long)cost.surface,
                       (unsigned long long)surface_budget(cost.size), (unsigned long long)cost.glyph_bytes,
                       (unsigned long long)glyph_bytes_budget(), build_ms(font, cost.size));
            }
            if (readable) {
                ImFontAtlas atlas;
                add_font_sizes(atlas, font, sizes);
                const AtlasSize planned = planned_atlas_size(&atlas);
                printf("%s\t%g\tatlas\t%d\t%d\t%llu\n", path.c_str(), scale, planned.width, planned.height,
                       (unsigned long long)atlas_pixel_budget(sizes));
            }
            fflush(stdout);
        }
    }
    return 0;
}
