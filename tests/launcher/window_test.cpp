/*
 * Tables of inputs and expected results pin down the launcher window's arithmetic and key
 * handling: starting size, interface scale, 4:3 placement and the fullscreen keys. The last test
 * drives the query wait with scripted answers in place of a graphics device, then with one that
 * stays busy. Each loop streams its row's inputs or name into the checks, so a failure tells which
 * row broke.
 */
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(StartClientSize, FollowsTheScreenDpiAndTheWorkArea)
{
    struct Case {
        int logpixelsx, work_area_height, width, height;
    };
    // Height is the smaller of 720 scaled by DPI / 96 and nine tenths of the work area; width
    // follows at 4:3, fractions dropped. For 728 lines: 655.2 gives 655, and 655 x 4 / 3 = 873.3
    // gives 873.
    const Case cases[] = {
        {96, 1040, 960, 720},     // 720 lines at 96 DPI
        {96, 728, 873, 655},      // nine tenths of a short work area
        {120, 1040, 1200, 900},   // 720 x 1.25
        {144, 2120, 1440, 1080},  // 720 x 1.5
    };
    for (const Case& c : cases) {
        ClientSize size = start_client_size(c.logpixelsx, c.work_area_height);
        EXPECT_EQ(size.width, c.width) << c.logpixelsx << " DPI, work area " << c.work_area_height;
        EXPECT_EQ(size.height, c.height) << c.logpixelsx << " DPI, work area " << c.work_area_height;
    }
}

TEST(InterfaceScale, FollowsTheDpiUpToWindowsLargestSetting)
{
    const struct {
        // The scale is DPI / 96 and stops at 5, which 480 DPI reaches exactly. 4000000000 does not
        // fit a signed int, so a signed conversion on the way would show up as a wrong scale.
        unsigned dpi;
        float scale;
    } cases[] = {{96, 1.0f}, {144, 1.5f}, {192, 2.0f}, {480, 5.0f}, {481, 5.0f}, {960, 5.0f}, {4000000000u, 5.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(interface_scale(c.dpi), c.scale) << c.dpi << " DPI";
}

TEST(LetterboxRect, CentresTheLargest4To3Rectangle)
{
    struct Case {
        int client_width, client_height, x, y, width, height;
    };
    const Case cases[] = {
        {1920, 1080, 240, 0, 1440, 1080},
        {1280, 1024, 0, 32, 1280, 960},
        {1001, 750, 0, 0, 1001, 750},  // a tie keeps the full width
        {1003, 751, 1, 0, 1001, 751},  // the odd pixel goes to the right
        {1001, 751, 0, 0, 1001, 750},  // ... or to the bottom
    };
    for (const Case& c : cases) {
        std::optional<PixelRect> place = letterbox_rect(c.client_width, c.client_height);
        // An empty optional must not be dereferenced, so a missing result ends the test here.
        ASSERT_TRUE(place) << c.client_width << " x " << c.client_height;
        EXPECT_EQ(place->x, c.x) << c.client_width << " x " << c.client_height;
        EXPECT_EQ(place->y, c.y) << c.client_width << " x " << c.client_height;
        EXPECT_EQ(place->width, c.width) << c.client_width << " x " << c.client_height;
        EXPECT_EQ(place->height, c.height) << c.client_width << " x " << c.client_height;
    }
}

TEST(LetterboxRect, LeavesAnEmptyClientAreaAlone)
{
    // Zero or negative in either dimension must give no rectangle.
    const int sizes[][2] = {{0, 0}, {0, 600}, {800, 0}, {-8, 600}, {800, -8}};
    for (const auto& size : sizes)
        EXPECT_FALSE(letterbox_rect(size[0], size[1])) << size[0] << " x " << size[1];
}

TEST(FullscreenKey, SwitchesOnceOnF11AndAltEnter)
{
    // Bit 29 of a key message's lParam says Alt is down; bit 30 says the key was already down,
    // which marks auto-repeat.
    const LPARAM alt = 1 << 29;
    const LPARAM repeat = 1 << 30;
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        LPARAM flags;
        FullscreenKey expected;
    };
    // The last row shows why the message alone is not enough: after F10, Return also arrives as
    // WM_SYSKEYDOWN, but without the Alt bit.
    const Case cases[] = {
        {"F11", WM_KEYDOWN, VK_F11, 0, FullscreenKey::Switch},
        {"F11 held", WM_KEYDOWN, VK_F11, repeat, FullscreenKey::Swallow},
        {"F11 released", WM_KEYUP, VK_F11, 0, FullscreenKey::NotAKey},
        {"Alt+Enter", WM_SYSKEYDOWN, VK_RETURN, alt, FullscreenKey::Switch},
        {"Alt+Enter held", WM_SYSKEYDOWN, VK_RETURN, alt | repeat, FullscreenKey::Swallow},
        {"Alt+F11", WM_SYSKEYDOWN, VK_F11, alt, FullscreenKey::NotAKey},
        {"Return", WM_KEYDOWN, VK_RETURN, 0, FullscreenKey::NotAKey},
        {"Return after F10", WM_SYSKEYDOWN, VK_RETURN, 0, FullscreenKey::NotAKey},
    };
    const LPARAM one_press = 1;  // the repeat count in the low word
    for (const Case& c : cases)
        EXPECT_EQ(fullscreen_key(c.message, c.key, c.flags | one_press), c.expected) << c.name;
}

TEST(WaitForQuery, EndsOnTheFirstAnswerThatIsNotBusyAndGivesUpAfterItsLimit)
{
    struct Case {
        const char* name;
        std::vector<HRESULT> answers;  // the last one repeats
        bool finished;
        size_t asked;
    };
    // Finished means the answer was no longer S_FALSE, so an error code ends the wait with true as
    // well.
    const Case cases[] = {
        {"done at once", {S_OK}, true, 1},
        {"done after two busy answers", {S_FALSE, S_FALSE, S_OK}, true, 3},
        {"a lost device", {S_FALSE, DXGI_ERROR_DEVICE_REMOVED}, true, 2},
    };
    for (const Case& c : cases) {
        size_t asked = 0;
        // The index stops at the last answer while asked keeps counting, so a call too many fails
        // the count below instead of reading past the vector. Two busy answers use indexes 0, 1, 2
        // and leave asked at 3.
        bool finished = wait_for_query([&] { return c.answers[std::min(asked++, c.answers.size() - 1)]; }, 60000);
        EXPECT_EQ(finished, c.finished) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
    }

    // A device that never answers: the wait returns, false, once its limit has passed.
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(wait_for_query([] { return S_FALSE; }, 50));
    EXPECT_GE(GetTickCount64() - start, 50u);
}
