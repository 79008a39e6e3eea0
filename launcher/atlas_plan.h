// The font atlas's texture, known before Dear ImGui's build allocates it.
#pragma once

#include <imgui.h>

struct AtlasSize {
    int width = 0;
    int height = 0;  // 0 when the build would fail
};

// The size of the texture that ImFontAtlas::Build will make for the fonts
// added to the atlas so far, found as it finds it (the same glyph boxes, packed
// the same way) but without drawing a glyph or allocating the texture.
AtlasSize planned_atlas_size(ImFontAtlas* atlas);
