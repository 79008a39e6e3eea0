// Hostile and damaged TrueType fonts made from a real one, for the font
// check's fuzz test, the end-to-end test and the benchmark: plain C++, built
// natively and for Windows alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Kinds that a check of the table directory alone lets pass, each damaging or
// replacing the outlines in one way. The characters of Dear ImGui's default
// ranges all map to the kind's outline, in a font whose height (ascent,
// descent 0) is shape.height:
//   outside-box    one contour of shape.count points zigzagging up and down
//                  the box, shape.reach units to its left: the rasterizer
//                  clips every edge on every row
//   long-curves    shape.count off-curve points at the corners of a square
//                  shape.reach from the middle of the box, in turn: long
//                  curves, each flattened into many pieces
//   many-parts     a composite of shape.count parts, each a glyph of one point:
//                  the reader copies the outline so far for every part
//   many-contours  shape.count contours of one point each, spread over the box
//   large-boxes    a small square, in a box shape.box units across for the
//                  first shape.count characters and half a font height for the others
//   short-cut      a composite whose one part, scaled twice over by the
//                  reader, lands outside the range of a short
//   outline-tag    the glyf table's directory entry renamed "CFF "
//   table-at-zero  the head table's directory entry at offset 0
//   cmap-counts    a format 12 character map whose group count runs far past
//                  its table
//   cmap-search    the format 4 character map's search header set to take
//                  shape.count steps (at most 65,535) for every character
//                  looked up, each reading inside the table
//   edge-order     shape.count contours of two points, a unit high and
//                  shape.box wide, stacked up the box from the bottom (with
//                  shape.reach 0) or from the top, for the one character
//                  'A': the rasterizer sorts their edges, two to a height,
//                  in a number of steps that grows with the square of
//                  their count
extern const std::vector<std::string> crafted_kinds;

struct CraftShape {
    uint32_t count = 1;
    int16_t height = 1;
    int16_t box = 4;  // the glyph box's side; from 0, or centred for long-curves
    int32_t reach = 0;
};

// The shape each kind is made with unless told otherwise: one found to keep
// Dear ImGui's atlas build busy for minutes or make it take gigabytes.
CraftShape crafted_default(const std::string& kind);

// A big-endian field of width bytes in a font file: a read past the end
// gives zeros, a write past it is dropped.
uint32_t get_field(const std::string& font, uint64_t at, int width);
void put_field(std::string& font, uint64_t at, int width, uint32_t value);

// Where the character map that stb_truetype reads characters from starts: the
// last Unicode subtable of the cmap table at cmap (among its first 64
// encodings, however many a damaged count names); 0 when there is none.
uint64_t unicode_map(const std::string& font, uint64_t cmap);

// The font made from base, or an empty string for an unknown kind or a base
// that lacks a table the kind needs.
std::string craft_font(const std::string& base, const std::string& kind, const CraftShape& shape);
