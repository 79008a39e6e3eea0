// What Dear ImGui's atlas build spends on a font, worked out from the outlines
// that stb_truetype reads, and what the launcher lets it spend.
#pragma once

#include "font_reads.h"

#include <cstdint>
#include <vector>

// What the atlas build spends on one font at one pixel size, for the
// characters asked for.
struct FontSizeCost {
    float size = 0;            // in whole pixels, as Dear ImGui draws it
    uint64_t surface = 0;      // the atlas pixels its pictures take, padding included
    uint64_t work = 0;         // steps of looking up, joining, flattening and rasterizing its glyphs
    uint64_t glyph_bytes = 0;  // memory that drawing its most demanding glyph takes at once
};

struct FontCosts {
    // Every composite's parts fit the reader's shorts once it has joined them.
    bool shapes_fit = true;
    bool within_budgets = true;
    // One for each size, up to the first over its budget (where the working
    // out stops, so that a hostile font costs the check little).
    std::vector<FontSizeCost> sizes;
};

// The costs of drawing the font's glyphs at each of the pixel sizes.
FontCosts font_costs(const FontReads& font, const std::vector<float>& sizes);

// What a font may spend at a pixel size.
uint64_t surface_budget(float size);
uint64_t work_budget(float size);
uint64_t glyph_bytes_budget();
// How large the font file itself may be.
uint64_t file_bytes_budget();

// How many pixels the atlas of fonts at these pixel sizes may take.
uint64_t atlas_pixel_budget(const std::vector<float>& sizes);
