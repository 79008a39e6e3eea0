// The menu's animated background: horizontal streaks flying right to left,
// with a periodic orange flash.
#pragma once

#include <imgui.h>

#include <random>
#include <vector>

// One streak; positions and lengths are fractions of the area's width or height.
struct SpeedLine {
    float row;     // centre line, from the top
    float x;       // left end, from the left edge
    float length;  // before the flash widening
    float speed;   // area widths per second, before the flash factor
    float alpha;   // opacity of the left end, before the flash factor
};

// How the flash level of one frame shows on every streak.
struct FlashLook {
    ImVec4 color;  // alpha 1
    float speed_factor;
    float widening;
    float opacity_factor;
};

// One streak's rectangle in screen pixels and the opacity of its left end.
struct StreakRect {
    ImVec2 min;
    ImVec2 max;
    float alpha;
};

// 0 to 1 inclusive from one 32-bit output.
float uniform(std::mt19937& rng);
// Draws exactly five uniform numbers; a first streak lies anywhere across
// the width, a later one starts just beyond the right edge.
SpeedLine spawn_streak(std::mt19937& rng, bool first);
// Frame times outside 0..0.1 s are clamped so a stall does not teleport the streaks.
float clamp_frame_time(float dt);
// Counts next_flash down by the (clamped) dt, fires a flash when it reaches 0,
// lets flash decay for the next frame and returns this frame's level.
float advance_flash(float& flash, float& next_flash, float dt, std::mt19937& rng);
FlashLook flash_look(float level);
// The rectangle is 2 * half_height high, centred on the streak's row.
StreakRect streak_rect(const SpeedLine& streak, ImVec2 pos, ImVec2 size, const FlashLook& look,
                       float half_height);

struct SpeedLines {
    static constexpr int streak_count = 70;

    // Seeds rng once from the random device.
    SpeedLines();

    // Advances one frame by ImGui's DeltaTime and draws every streak into draw_list
    // over the area at pos with the given size (screen pixels).
    void update_and_draw(ImDrawList* draw_list, ImVec2 pos, ImVec2 size);
    SpeedLine spawn(bool first);

    std::vector<SpeedLine> streaks;
    std::mt19937 rng;
    float flash = 0.0f;
    float next_flash = 2.5f;
};

extern SpeedLines speed_lines;
