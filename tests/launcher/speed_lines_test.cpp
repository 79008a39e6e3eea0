/*
 * Tests the menu's streak animation mostly by prediction: a second generator with the same seed
 * replays the random draws, and the expected positions, opacities and timer values are computed
 * from it. Whole updates run inside a Dear ImGui frame, where the vertices added to the window's
 * draw list show what was drawn. The flash timer, flash look, rectangle and spawning functions are
 * also called directly with fixed inputs. Comparing generator states afterwards proves how many
 * numbers were drawn, so the order and count of draws are part of what is tested.
 */
#include "speed_lines.h"

#include "window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The offset is not zero and the sides differ, so a forgotten offset or swapped axes change the
// expected vertices.
const ImVec2 area_pos(10.0f, 20.0f);
const ImVec2 area_size(640.0f, 480.0f);

ImU32 alpha_of(ImU32 color)
{
    return (color >> IM_COL32_A_SHIFT) & 0xFF;
}

ImU32 rgb_of(ImU32 color)
{
    return color & ~IM_COL32_A_MASK;
}

// Packs through Dear ImGui so that rounding matches drawn vertices. GetColorU32 reads the current
// context's style, so this overload works only between SetUp and TearDown.
ImU32 rgb_of(const ImVec4& color)
{
    return rgb_of(ImGui::GetColorU32(color));
}

// Each test runs inside one Dear ImGui frame with an open window whose draw list takes the streaks.
class SpeedLinesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name Dear ImGui neither loads nor saves window settings, so runs cannot
        // influence each other.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        // The font atlas is built here because no renderer backend does it before NewFrame; the
        // returned pixels are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ImGui::NewFrame();
        ImGui::Begin("##streaks");
    }

    void TearDown() override
    {
        ImGui::End();
        ImGui::EndFrame();
        ImGui::DestroyContext();
        // ui_scale is global and outlives the context, so a test that changes it would otherwise
        // alter the next one.
        ui_scale = 1.0f;
    }

    // One update with the given frame time; returns the vertices it added.
    static std::vector<ImDrawVert> update(SpeedLines& lines, float dt)
    {
        // Written after NewFrame, so a zero or negative time reaches only the code under test, and
        // many updates can share one open frame.
        ImGui::GetIO().DeltaTime = dt;
        ImDrawList* draw_list = ImGui::GetWindowDrawList();
        // The buffer keeps growing during the frame, so the old size marks where this update's
        // vertices start. Data is read again after the call because growth may move the buffer.
        const int before = draw_list->VtxBuffer.Size;
        lines.update_and_draw(draw_list, area_pos, area_size);
        return std::vector<ImDrawVert>(draw_list->VtxBuffer.Data + before,
                                       draw_list->VtxBuffer.Data + draw_list->VtxBuffer.Size);
    }
};

TEST_F(SpeedLinesTest, FirstUpdateMakesMovesAndDrawsSeventyStreaks)
{
    ui_scale = 1.5f;
    SpeedLines lines;
    lines.rng.seed(7);
    std::mt19937 twin(7);

    const std::vector<ImDrawVert> vertices = update(lines, 0.02f);

    ASSERT_EQ(lines.streaks.size(), 70u);
    EXPECT_EQ(lines.streaks.capacity(), 70u);
    // Four corners per streak; the loop below indexes by this, so a wrong count has to stop the
    // test.
    ASSERT_EQ(vertices.size(), 70u * 4);
    const ImU32 base_rgb = rgb_of(ImVec4(0.55f, 0.58f, 0.66f, 1.0f));
    for (size_t i = 0; i < 70; ++i) {
        SCOPED_TRACE(i);
        const SpeedLine made = spawn_streak(twin, true);
        const SpeedLine& streak = lines.streaks[i];
        EXPECT_EQ(streak.row, made.row);
        // Streaks made by the first update also move in it, unlike a later replacement, which
        // stays where it was made.
        EXPECT_FLOAT_EQ(streak.x, made.x - made.speed * 0.02f);

        const float y = area_pos.y + made.row * area_size.y;
        const float left = area_pos.x + streak.x * area_size.x;
        const ImDrawVert* v = &vertices[i * 4];  // upper left, upper right, lower right, lower left
        EXPECT_FLOAT_EQ(v[0].pos.x, left);
        EXPECT_FLOAT_EQ(v[0].pos.y, y - 1.5f);
        EXPECT_FLOAT_EQ(v[2].pos.x, left + made.length * area_size.x);
        EXPECT_FLOAT_EQ(v[2].pos.y, y + 1.5f);
        // Adding 0.5 before the cast rounds to the nearest byte: an alpha of 0.05 gives 13.25 and
        // so 13.
        const ImU32 lead_alpha = static_cast<ImU32>(made.alpha * 255.0f + 0.5f);
        EXPECT_EQ(alpha_of(v[0].col), lead_alpha);
        EXPECT_EQ(alpha_of(v[3].col), lead_alpha);
        // The streak moves left, so its left end leads at full alpha and the right end fades to
        // nothing.
        EXPECT_EQ(alpha_of(v[1].col), 0u);
        EXPECT_EQ(alpha_of(v[2].col), 0u);
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_EQ(rgb_of(v[corner].col), base_rgb);
    }
    EXPECT_TRUE(lines.rng == twin) << "350 numbers for the first streaks, none for the timer";
    EXPECT_EQ(lines.next_flash, 2.5f - 0.02f);
    EXPECT_EQ(lines.flash, 0.0f);
}

TEST_F(SpeedLinesTest, FrameTimesOutsideTheRangeCountAsClamped)
{
    // Frame times are held to 0 to 0.1 s. Three frames of 0.5 s therefore advance the menu by 0.3
    // s, not 1.5 s, and a negative time leaves timer and streaks still.
    const struct {
        float dt;
        float counts_as;
    } cases[] = {{0.5f, 0.1f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt);
        SpeedLines raw;
        SpeedLines clamped;
        raw.rng.seed(11);
        clamped.rng.seed(11);
        for (int frame = 0; frame < 3; ++frame) {
            update(raw, c.dt);
            update(clamped, c.counts_as);
        }
        EXPECT_EQ(raw.next_flash, clamped.next_flash);
        EXPECT_EQ(raw.flash, clamped.flash);
        ASSERT_EQ(raw.streaks.size(), clamped.streaks.size());
        for (size_t i = 0; i < raw.streaks.size(); ++i)
            EXPECT_EQ(raw.streaks[i].x, clamped.streaks[i].x) << "slot " << i;
    }
}

TEST(FlashTimer, CountsDownFiresAndDecays)
{
    const struct {
        float flash;
        float next_flash;
        float dt;
        bool fires;
        float level;
        float flash_after;
    } cases[] = {
        {0.0f, 0.25f, 0.25f, true, 1.0f, 0.775f},    // reaching exactly 0 fires
        {0.0f, 0.25f, 0.125f, false, 0.0f, 0.0f},
        {0.5f, 1.0f, 0.25f, false, 0.5f, 0.275f},   // dies away at 0.9 per second
        {0.1f, 2.0f, 0.125f, false, 0.1f, 0.0f},    // and stops at 0
        {0.3f, 0.0625f, 0.0f, false, 0.3f, 0.3f},   // no time, no change
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flash << " " << c.next_flash << " " << c.dt);
        std::mt19937 rng(3);
        std::mt19937 twin(3);
        float flash = c.flash;
        float next_flash = c.next_flash;

        // Returns the level to draw with in this frame and then lets flash decay for the next. In
        // the first case the timer reaches 0, the level is 1, and 1 - 0.9 * 0.25 = 0.775 remains.
        EXPECT_FLOAT_EQ(advance_flash(flash, next_flash, c.dt, rng), c.level);

        EXPECT_FLOAT_EQ(flash, c.flash_after);
        if (c.fires) {
            EXPECT_EQ(next_flash, 3.0f + 4.0f * uniform(twin));
            EXPECT_GE(next_flash, 3.0f);
            EXPECT_LE(next_flash, 7.0f);
        } else {
            EXPECT_EQ(next_flash, c.next_flash - c.dt);
        }
        EXPECT_TRUE(rng == twin) << "a flash draws one number, a quiet frame none";
    }
}

TEST_F(SpeedLinesTest, FirstFlashComesAfterTwoAndAHalfSecondsOfMenuTime)
{
    SpeedLines lines;
    lines.rng.seed(5);
    const ImU32 orange_rgb = rgb_of(ImVec4(1.0f, 0.55f, 0.06f, 1.0f));
    // 1/16 s is exact in binary and below the 0.1 s clamp, so 39 subtractions from 2.5 leave
    // exactly one frame time and equality can be tested.
    const float dt = 0.0625f;  // 40 frames make exactly 2.5 s

    for (int frame = 1; frame < 40; ++frame)
        update(lines, dt);
    EXPECT_EQ(lines.flash, 0.0f);
    EXPECT_EQ(lines.next_flash, dt);

    const std::vector<ImDrawVert> vertices = update(lines, dt);
    // The stored level has already decayed to 0.94375, yet the vertices below are pure orange
    // because the frame was drawn at level 1.
    EXPECT_FLOAT_EQ(lines.flash, 1.0f - 0.9f * dt);
    EXPECT_GE(lines.next_flash, 3.0f);
    EXPECT_LE(lines.next_flash, 7.0f);
    ASSERT_EQ(vertices.size(), 70u * 4);
    for (const ImDrawVert& v : vertices)
        EXPECT_EQ(rgb_of(v.col), orange_rgb);
}

TEST_F(SpeedLinesTest, FlashLevelSetsColourSpeedLengthAndOpacity)
{
    const struct {
        float level;
        float red, green, blue;
        float speed_factor;
        float widening;
        float opacity_factor;
    } cases[] = {
        {0.0f, 0.55f, 0.58f, 0.66f, 1.0f, 1.0f, 1.0f},
        {0.5f, 0.775f, 0.565f, 0.36f, 1.55f, 1.5f, 2.0f},
        {0.99f, 0.9955f, 0.5503f, 0.066f, 3.15622f, 1.99f, 2.98f},
        {0.995f, 1.0f, 0.55f, 0.06f, 3.2f, 2.0f, 3.0f},  // just after a flash: drawn in full
        {1.0f, 1.0f, 0.55f, 0.06f, 3.2f, 2.0f, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Colour, widening and opacity follow the level linearly, but speed follows its square: at
        // 0.5 it is 1 + 2.2 * 0.25 = 1.55. Level 0.995 already gives the full look, while 0.99 is
        // still blended.
        const FlashLook look = flash_look(c.level);
        EXPECT_FLOAT_EQ(look.color.x, c.red);
        EXPECT_FLOAT_EQ(look.color.y, c.green);
        EXPECT_FLOAT_EQ(look.color.z, c.blue);
        EXPECT_EQ(look.color.w, 1.0f);
        EXPECT_FLOAT_EQ(look.speed_factor, c.speed_factor);
        EXPECT_FLOAT_EQ(look.widening, c.widening);
        EXPECT_FLOAT_EQ(look.opacity_factor, c.opacity_factor);
    }
    const FlashLook full = flash_look(0.995f);
    EXPECT_EQ(ImGui::GetColorU32(full.color), ImGui::GetColorU32(ImVec4(1.0f, 0.55f, 0.06f, 1.0f)));
    EXPECT_EQ(full.speed_factor, 3.2f);
}

TEST(StreakRect, CoversRowWideningAndCappedOpacity)
{
    const ImVec2 pos(100.0f, 50.0f);
    const ImVec2 size(400.0f, 300.0f);
    const struct {
        SpeedLine streak;
        float widening;
        float opacity_factor;
        ImVec2 min, max;
        float alpha;
    } cases[] = {
        {{0.0f, 0.5f, 0.25f, 1.0f, 0.2f}, 1.0f, 1.0f, {300.0f, 48.0f}, {400.0f, 52.0f}, 0.2f},  // past the top
        {{1.0f, 0.5f, 0.25f, 1.0f, 0.2f}, 1.0f, 1.0f, {300.0f, 348.0f}, {400.0f, 352.0f}, 0.2f},  // past the bottom
        {{0.5f, -0.25f, 0.25f, 1.0f, 0.25f}, 2.0f, 3.0f, {0.0f, 198.0f}, {200.0f, 202.0f}, 0.75f},
        {{0.5f, 1.25f, 0.125f, 1.0f, 0.5f}, 2.0f, 3.0f, {600.0f, 198.0f}, {700.0f, 202.0f}, 1.0f},  // capped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.streak.row << " " << c.streak.x);
        // The last argument below, 2.0f, reaches that far both above and below the row. Widening
        // extends only the right end: in the third case left is 100 - 0.25 * 400 = 0 and the width
        // 0.25 * 400 * 2 = 200.
        FlashLook look{ImVec4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, c.widening, c.opacity_factor};
        const StreakRect rect = streak_rect(c.streak, pos, size, look, 2.0f);
        EXPECT_FLOAT_EQ(rect.min.x, c.min.x);
        EXPECT_FLOAT_EQ(rect.min.y, c.min.y);
        EXPECT_FLOAT_EQ(rect.max.x, c.max.x);
        EXPECT_FLOAT_EQ(rect.max.y, c.max.y);
        EXPECT_FLOAT_EQ(rect.alpha, c.alpha);
    }
}

TEST_F(SpeedLinesTest, StreakIsReplacedOnlyOnceItsRightEndIsPastTheLeftEdge)
{
    SpeedLines lines;
    lines.rng.seed(9);
    // A zero frame time fills the slots without moving anything, so two of them can be overwritten
    // with known streaks.
    update(lines, 0.0f);
    const SpeedLine at_edge{0.5f, -0.25f, 0.25f, 0.0f, 0.2f};  // right end exactly on the edge
    lines.streaks[0] = at_edge;
    // Moves to -0.30, which puts its right end at -0.05 and makes it the first slot to draw new
    // numbers.
    lines.streaks[1] = SpeedLine{0.5f, -0.25f, 0.25f, 1.0f, 0.2f};  // moves past it this frame
    // Copied after the first fill, so the twin's next five numbers are those of the first
    // replacement. Slot 0 must stay in place, or it would take them instead.
    std::mt19937 twin = lines.rng;

    const std::vector<ImDrawVert> vertices = update(lines, 0.05f);

    EXPECT_EQ(lines.streaks[0].x, at_edge.x);
    EXPECT_EQ(lines.streaks[0].length, at_edge.length);
    const SpeedLine fresh = spawn_streak(twin, false);
    const SpeedLine& replaced = lines.streaks[1];
    EXPECT_EQ(replaced.row, fresh.row);
    EXPECT_EQ(replaced.x, fresh.x) << "a new streak does not move in the update that makes it";
    EXPECT_GE(replaced.x, 1.0f);
    EXPECT_LE(replaced.x, 1.3f);
    ASSERT_GE(vertices.size(), 2u * 4);
    EXPECT_GE(vertices[4].pos.x, area_pos.x + area_size.x) << "drawn beyond the right edge";
}

TEST(SpawnStreak, DrawsFiveNumbersInOrder)
{
    std::mt19937 rng(21);
    std::mt19937 twin(21);
    for (int i = 0; i < 20; ++i) {
        const bool first = i % 2 == 0;
        SCOPED_TRACE(i);
        const SpeedLine streak = spawn_streak(rng, first);
        // A braced list is evaluated left to right, so u[i] is the draw number i; function
        // arguments would not guarantee that order.
        const float u[5] = {uniform(twin), uniform(twin), uniform(twin), uniform(twin), uniform(twin)};
        // Distance from the middle row, 0 to 0.5. Rows further out can be longer, faster and more
        // opaque: at d = 0.4 speed reaches up to 0.35 + 2.5 * 0.4 = 1.35.
        const float d = std::fabs(u[0] - 0.5f);
        EXPECT_EQ(streak.row, u[0]);
        EXPECT_FLOAT_EQ(streak.x, first ? u[1] : 1.0f + 0.3f * u[1]);
        EXPECT_FLOAT_EQ(streak.length, 0.05f + 0.1f * u[2] + 0.5f * d * u[2]);
        EXPECT_FLOAT_EQ(streak.speed, 0.35f + 2.5f * d * u[3]);
        EXPECT_FLOAT_EQ(streak.alpha, 0.05f + 0.4f * d * u[4]);
        EXPECT_TRUE(rng == twin);
    }
}

TEST(SpawnStreak, TopOutputCountsAsExactlyOne)
{
    // Output 18,743,124 of a generator seeded with 1 is 0xFFFFFF8E, among the 128 largest.
    const unsigned long long before_top = 18743123;
    std::mt19937 probe(1);
    probe.discard(before_top);
    // As a float, anything from 0xFFFFFF80 up rounds to 2^32, so scaling to the unit range gives
    // exactly 1. The probe confirms the position before the checks rely on it.
    ASSERT_GE(probe(), 0xFFFFFF80u);

    std::mt19937 rng(1);
    rng.discard(before_top);
    EXPECT_EQ(spawn_streak(rng, true).row, 1.0f);  // on the bottom edge

    rng.seed(1);
    // One output fewer is skipped, so the row takes the one before and x, the second draw, gets
    // the top value.
    rng.discard(before_top - 1);
    EXPECT_EQ(spawn_streak(rng, false).x, 1.3f);  // furthest right
}

}  // namespace
