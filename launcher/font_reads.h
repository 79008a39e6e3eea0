// stb_truetype's reads of a font file for Dear ImGui's atlas build, followed
// one for one, but each held inside the table (or the glyph) it belongs to.
#pragma once

#include "truetype.h"

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

// What one glyph's outline asks of stb_truetype: the vertices it allocates,
// the glyphs it is made of (itself and every part of a composite, at every
// level, as often as the reader visits them), and how deeply composites nest
// below it. Counts stop at count_cap, which is far past anything the budgets
// let through.
struct Outline {
    uint64_t vertices = 0;
    uint64_t parts = 0;
    int depth = 0;
};

const uint64_t count_cap = uint64_t(1) << 31;

// A glyph that the atlas draws, once for each character that maps to it.
struct FontGlyph {
    uint32_t index = 0;
    uint64_t characters = 0;
    Outline outline;
};

struct FontReads {
    // Every read inside the file, and outlines that the reader can follow:
    // no composite that contains itself, nesting the reader's recursion can
    // afford, glyph boxes with their corners in order, a font height above 0
    // and at least one character to draw.
    bool inside = false;
    stbtt_fontinfo info = {};  // as the reader sets it up, over the bytes given
    std::vector<FontGlyph> glyphs;
    // Steps of the reader's character-map search, summed over every code
    // point asked for and over those the font has.
    uint64_t lookup_steps_all = 0;
    uint64_t lookup_steps_found = 0;
};

// Reads the font as the atlas build reads it for the code points in ranges
// (pairs of first and last, ended by 0, as Dear ImGui lists them). The result
// points into bytes.
FontReads read_font(const std::string& bytes, const ImWchar* ranges);
