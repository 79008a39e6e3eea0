// Whether a font file can be handed to Dear ImGui's TrueType reader, and what
// building the atlas from it costs.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

// What the atlas build spends on one font at one pixel size, for the
// characters asked for, as the check works it out from their outlines.
struct FontSizeCost {
    float size = 0;            // in whole pixels, as Dear ImGui draws it
    uint64_t surface = 0;      // the atlas pixels its pictures take, padding included
    uint64_t work = 0;         // steps of joining, flattening and rasterizing its glyphs
    uint64_t glyph_bytes = 0;  // memory that drawing its most demanding glyph takes at once
};

struct FontCheck {
    // Every read of the build inside the file, each glyph within the limits
    // on its outline, and each outline inside its glyph's box.
    bool readable = false;
    std::vector<FontSizeCost> sizes;  // when readable: one for each size asked for
    // The largest outline among the glyphs to draw, when readable: its
    // vertices, contours, glyphs (a composite and its parts, at every level)
    // and levels of composites.
    uint64_t most_vertices = 0, most_contours = 0, most_parts = 0;
    int deepest = 0;
};

// Reads the font as Dear ImGui's atlas build will, for the code points in
// ranges (pairs of first and last, ended by 0, as Dear ImGui lists them), and
// works out what drawing them at each of the pixel sizes costs.
FontCheck check_font(const std::string& bytes, const ImWchar* ranges, const std::vector<float>& sizes);

// True when check_font finds the font readable and, at every size, within
// what real fonts cost, with room above.
bool is_usable_font(const std::string& bytes, const ImWchar* ranges, const std::vector<float>& sizes);

// How many pixels the atlas of fonts at these pixel sizes may take.
uint64_t atlas_pixel_budget(const std::vector<float>& sizes);

struct AtlasSize {
    int width = 0;
    int height = 0;  // 0 when the build would fail
};

// The size of the texture that ImFontAtlas::Build will make for the fonts
// added to the atlas so far, found as it finds it (the same glyph boxes, packed
// the same way) but without drawing a glyph or allocating the texture.
AtlasSize planned_atlas_size(ImFontAtlas* atlas);
