/*
 * Checks where mirror_copy_rect puts a 4:3 picture in a mirror buffer and how much of the source
 * it copies. The picture is centred between bars. The copy is not scaled, so it is cut to the
 * smaller of picture and source, and a buffer without pixels yields no rectangle at all.
 */
#include "frame_mirror.h"

#include <gtest/gtest.h>

TEST(MirrorCopyRect, PutsThePictureAtTheLetterboxedPlaceAndNeverBeyondIt)
{
    struct Case {
        const char* name;
        int mirror_width, mirror_height, source_width, source_height;
        int x, y, width, height;
    };
    // In 1920 x 1080 the picture is 1440 wide, so x is (1920 - 1440) / 2 = 240.
    const Case cases[] = {
        {"windowed, no bars", 960, 720, 960, 720, 0, 0, 960, 720},
        {"full screen 16:9", 1920, 1080, 1440, 1080, 240, 0, 1440, 1080},
        {"bars above and below", 1280, 1024, 1280, 960, 0, 32, 1280, 960},
        {"source still of the old, larger size", 1920, 1080, 1920, 1080, 240, 0, 1440, 1080},
        {"source still of the old, smaller size", 1920, 1080, 960, 720, 240, 0, 960, 720},
    };
    for (const Case& c : cases) {
        std::optional<PixelRect> place = mirror_copy_rect(c.mirror_width, c.mirror_height, c.source_width, c.source_height);
        ASSERT_TRUE(place) << c.name;
        EXPECT_EQ(place->x, c.x) << c.name;
        EXPECT_EQ(place->y, c.y) << c.name;
        EXPECT_EQ(place->width, c.width) << c.name;
        EXPECT_EQ(place->height, c.height) << c.name;
    }
}

TEST(MirrorCopyRect, CopiesNothingFromOrIntoAnEmptyBuffer)
{
    const int sizes[][4] = {{0, 0, 960, 720}, {960, 0, 960, 720}, {960, 720, 0, 720}, {960, 720, 960, 0}};
    for (const auto& size : sizes)
        EXPECT_FALSE(mirror_copy_rect(size[0], size[1], size[2], size[3]))
            << size[0] << " x " << size[1] << " from " << size[2] << " x " << size[3];
}
