// Whether a font file can be handed to Dear ImGui's TrueType reader.
#pragma once

#include <string>

// True when the bytes hold a TrueType or OpenType font whose table directory
// and tables lie inside them, with the tables the rasterizer reads: cmap, head,
// hhea and hmtx, and glyf with loca or else CFF, and a Unicode character map.
bool is_usable_font(const std::string& bytes);
