// Whether a font file can be handed to Dear ImGui's TrueType reader.
#pragma once

#include <imgui.h>

#include <string>

// True when Dear ImGui's atlas can be built from the bytes without reading
// outside them, for the code points in ranges (pairs of first and last, ended
// by 0, as Dear ImGui lists them): a TrueType-outline font whose table
// directory, tables, character map, glyph locations, metrics and the outlines
// of the glyphs those code points lead to all lie where the reader looks.
bool is_usable_font(const std::string& bytes, const ImWchar* ranges);
