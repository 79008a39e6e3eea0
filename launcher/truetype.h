// The stb_truetype and stb_rect_pack that Dear ImGui carries, as a private
// copy of the launcher's, set up as Dear ImGui sets up its own: where the font
// check needs a figure that the atlas build decides (which tables, which
// character map, the glyph boxes at a size, the outlines and how they are
// flattened, the packing), it asks the very same code.
#pragma once

#include <imstb_rectpack.h>
#include <imstb_truetype.h>

#include <cstdint>
#include <vector>

// The glyph's outline as stbtt_GetGlyphShape gives it: a simple glyph by that
// very code, a composite joined as it joins one (each part's points through
// the part's matrix, scaled once more by the lengths of the matrix's columns,
// then cut to shorts). Only for glyphs whose every read lies inside the file;
// false when a cut would not fit a short, which the reader leaves undefined.
bool glyph_shape(const stbtt_fontinfo& info, uint32_t glyph, std::vector<stbtt_vertex>& shape);

// An outline flattened into straight lines as the rasterizer flattens it,
// curves halved until they lie within flatness font units of their lines.
struct FlatOutline {
    struct Point {
        float x, y;
    };
    std::vector<Point> points;
    std::vector<int> contour_sizes;  // each contour's points, in order
};

FlatOutline flatten_shape(const std::vector<stbtt_vertex>& shape, float flatness);
