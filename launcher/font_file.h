// Whether a font file can be handed to Dear ImGui's TrueType reader, and what
// building the atlas from it costs.
#pragma once

#include "atlas_plan.h"
#include "font_cost.h"

#include <imgui.h>

#include <string>
#include <vector>

struct FontCheck {
    // Every read of the build inside the file, and outlines that the reader
    // can follow and join.
    bool readable = false;
    // When readable: whether the file and every size are within their
    // budgets, and what each size costs (up to the first over a budget,
    // where the check stops).
    bool within_budgets = false;
    std::vector<FontSizeCost> sizes;
};

// Reads the font as Dear ImGui's atlas build will, for the code points in
// ranges (pairs of first and last, ended by 0, as Dear ImGui lists them), and
// works out what drawing them at each of the pixel sizes costs.
FontCheck check_font(const std::string& bytes, const ImWchar* ranges, const std::vector<float>& sizes);

// True when check_font finds the font readable and, at every size, within
// its budgets.
bool is_usable_font(const std::string& bytes, const ImWchar* ranges, const std::vector<float>& sizes);
