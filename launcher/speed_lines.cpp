/*
 * Animates and draws the menu's background streaks. For each frame, update_and_draw clamps the
 * frame time, turns the flash countdown into one look shared by all streaks, then moves, respawns
 * and draws each streak in turn. Streaks and flash times draw from the same generator, so an added
 * or dropped draw shifts every later number.
 */
#include "speed_lines.h"

#include "look.h"
#include "window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

SpeedLines speed_lines;

namespace {

const ImVec4 base_color(0.55f, 0.58f, 0.66f, 1.0f);

float blend(float base, float target, float level)
{
    return base + (target - base) * level;
}

}  // namespace

float uniform(std::mt19937& rng)
{
    // Rounding to float lifts the highest outputs to 2^32, so exactly 1 can come out.
    return static_cast<float>(static_cast<std::uint32_t>(rng())) * 0x1p-32f;
}

SpeedLine spawn_streak(std::mt19937& rng, bool first)
{
    SpeedLine streak;
    streak.row = uniform(rng);
    const float u2 = uniform(rng);
    // The number is drawn in both cases; later streaks start 1.0 to 1.3 widths in, so they do not
    // enter in step.
    streak.x = first ? u2 : 1.0f + 0.3f * u2;
    // Streaks near the middle line stay short, slow and faint.
    const float d = std::fabs(streak.row - 0.5f);
    // On the middle line (d = 0) length is 0.05 to 0.15 and speed 0.35; at the top or bottom edge
    // (d = 0.5) length reaches 0.4, speed 1.6 and alpha 0.25.
    streak.length = 0.05f + (0.4f + 2.0f * d) * (0.25f * uniform(rng));
    streak.speed = 0.35f + uniform(rng) * (2.0f * d * 1.25f);
    streak.alpha = 0.05f + uniform(rng) * (2.0f * d * 0.2f);
    return streak;
}

float clamp_frame_time(float dt)
{
    return std::min(std::max(dt, 0.0f), 0.1f);
}

float advance_flash(float& flash, float& next_flash, float dt, std::mt19937& rng)
{
    next_flash -= dt;
    float level = flash;
    if (next_flash <= 0.0f) {
        // Set afresh, not added to the overshoot, so flashes lie 3 to 7 seconds apart.
        next_flash = 3.0f + 4.0f * uniform(rng);
        level = 1.0f;
    }
    // Only the stored level decays here, so the firing frame still returns 1; the fade takes about
    // 1.1 seconds.
    flash = std::max(level - 0.9f * dt, 0.0f);
    return level;
}

FlashLook flash_look(float level)
{
    // At high frame rates the first frames after a flash still show it in full.
    const float f = level > 0.99f ? 1.0f : level;
    FlashLook look;
    look.color = ImVec4(blend(base_color.x, color_orange.x, f), blend(base_color.y, color_orange.y, f),
                        blend(base_color.z, color_orange.z, f), 1.0f);
    // The square makes the speed settle first: at f = 0.5 a quarter of its boost is left, but half
    // of the widening and opacity boosts.
    look.speed_factor = 2.2f * f * f + 1.0f;
    look.widening = 1.0f + f;
    look.opacity_factor = (f + f) + 1.0f;
    return look;
}

StreakRect streak_rect(const SpeedLine& streak, ImVec2 pos, ImVec2 size, const FlashLook& look,
                       float half_height)
{
    const float y = pos.y + streak.row * size.y;
    const float left = pos.x + streak.x * size.x;
    const float right = left + streak.length * size.x * look.widening;
    StreakRect rect;
    rect.min = ImVec2(left, y - half_height);
    rect.max = ImVec2(right, y + half_height);
    rect.alpha = std::min(streak.alpha * look.opacity_factor, 1.0f);
    return rect;
}

SpeedLines::SpeedLines() : rng(std::random_device{}())
{
}

SpeedLine SpeedLines::spawn(bool first)
{
    return spawn_streak(rng, first);
}

void SpeedLines::update_and_draw(ImDrawList* draw_list, ImVec2 pos, ImVec2 size)
{
    float dt = ImGui::GetIO().DeltaTime;
    if (streaks.empty()) {
        streaks.reserve(streak_count);
        for (int i = 0; i < streak_count; ++i)
            streaks.push_back(spawn(true));
    }
    dt = clamp_frame_time(dt);
    const FlashLook look = flash_look(advance_flash(flash, next_flash, dt, rng));

    for (SpeedLine& streak : streaks) {
        streak.x -= streak.speed * look.speed_factor * dt;
        if (streak.x + streak.length < 0.0f)
            streak = spawn(false);

        const StreakRect rect = streak_rect(streak, pos, size, look, ui_scale);
        ImVec4 color = look.color;
        color.w = rect.alpha;
        const ImU32 lead = ImGui::GetColorU32(color);
        color.w = 0.0f;
        const ImU32 tail = ImGui::GetColorU32(color);
        // Colours go clockwise from the upper left: the leading left end is opaque, the right end
        // fades out.
        draw_list->AddRectFilledMultiColor(rect.min, rect.max, lead, tail, tail, lead);
    }
}
