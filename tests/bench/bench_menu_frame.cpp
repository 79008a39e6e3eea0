// The interface frame of the menu's main page, streaks included, against the
// frame of the disc-image screen, measured in the same run: one Dear ImGui frame
// from NewFrame to the end of Render, with the theme and the body font pushed
// as the launcher's main loop does, at 960x720 and scale 1, without platform
// or renderer backend. The fonts are the launcher's own choice from the Wine
// prefix's Fonts folder.
//
// Every frame is timed with the performance counter. A frame runs on one
// thread and never waits, so that time is its CPU time except where the
// thread was preempted, which the median leaves out. (Wine counts a thread's
// CPU time in 10 ms steps, too coarse for frames this short.) The screens run
// in alternating blocks, each in a Dear ImGui context of its own sharing one
// font atlas, so a change in the machine's load meets both alike.
//
// Usage: bench_menu_frame [FRAMES]   (frames per screen, default 20000)
#include "game_host.h"
#include "look.h"
#include "screens.h"

#include <imgui.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

const int block_frames = 1000;
const int warm_up_frames = 300;

struct Measured {
    const char* name;
    void (*draw)();
    ImGuiContext* context;
    std::vector<double> frame_microseconds;
    int vertices;  // in the last frame, to show what a frame draws
};

void run_game(HWND) {}

double counter_seconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

ImGuiContext* make_context(ImFontAtlas* shared_fonts)
{
    ImGuiContext* context = ImGui::CreateContext(shared_fonts);
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    io.DisplaySize = ImVec2(960.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    return context;
}

void frame(void (*draw)())
{
    ImGui::NewFrame();
    push_theme();
    ImGui::PushFont(font_body);
    draw();
    ImGui::PopFont();
    pop_theme();
    ImGui::Render();
}

void run_frames(Measured& screen, int frames, bool timed)
{
    ImGui::SetCurrentContext(screen.context);
    for (int i = 0; i < frames; ++i) {
        const double start = counter_seconds();
        frame(screen.draw);
        if (timed)
            screen.frame_microseconds.push_back((counter_seconds() - start) * 1e6);
    }
    screen.vertices = ImGui::GetDrawData()->TotalVtxCount;
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double mean(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(block_frames, atoi(argv[1])) / block_frames * block_frames : 20000;

    ImGuiContext* first = make_context(nullptr);
    load_fonts(1.0f);
    unsigned char* pixels;
    int atlas_width, atlas_height;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &atlas_width, &atlas_height);

    // The menu as it shows a game that can be played.
    game_entry_points.run = run_game;
    Measured disc = {"disc screen", draw_disc_screen, first, {}, 0};
    Measured menu = {"menu main page", draw_menu_screen, make_context(ImGui::GetIO().Fonts), {}, 0};

    run_frames(disc, warm_up_frames, false);
    run_frames(menu, warm_up_frames, false);
    for (int block = 0; block < frames / block_frames; ++block) {
        Measured& earlier = block % 2 ? menu : disc;
        Measured& later = block % 2 ? disc : menu;
        run_frames(earlier, block_frames, true);
        run_frames(later, block_frames, true);
    }

    printf("interface frame, 960x720 at scale 1, %d frames per screen in blocks of %d, microseconds\n", frames,
           block_frames);
    printf("%-16s %9s %9s %9s\n", "", "median", "mean", "vertices");
    for (const Measured* screen : {&disc, &menu})
        printf("%-16s %9.1f %9.1f %9d\n", screen->name, median(screen->frame_microseconds),
               mean(screen->frame_microseconds), screen->vertices);
    printf("%-16s %9.2f %9.2f\n", "menu / disc", median(menu.frame_microseconds) / median(disc.frame_microseconds),
           mean(menu.frame_microseconds) / mean(disc.frame_microseconds));
    return 0;
}
