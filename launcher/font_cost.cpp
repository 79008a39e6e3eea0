#include "font_cost.h"

#include "edge_sort.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

// A hostile font can keep the atlas build busy for minutes or make it take
// gigabytes while every read stays inside the file. So what the build will
// spend is worked out here from the outlines, the way stb_truetype spends it,
// and the font is judged by that: an outline of any shape is let through as
// long as what it costs is within the budgets below.

namespace {

// Dear ImGui's space between pictures in the atlas (TexGlyphPadding).
const uint64_t atlas_padding = 1;
// How far, in pixels, stb_truetype lets a flattened curve stray from the curve.
const float flatness_pixels = 0.35f;

// The steps of the work, each weighed by about what it costs next to one
// pixel of a row that the rasterizer clears, sums and stores (about a
// nanosecond on the machine the weights were measured on).
const uint64_t lookup_step = 2;     // a step of the character map's search
const uint64_t read_step = 6;       // a vertex of a simple glyph read and made
const uint64_t copied_per_step = 4;  // vertices copied at once as a composite's part is joined to it
const uint64_t part_step = 32;      // a glyph of a composite fetched, with its own allocation
const uint64_t flatten_step = 2;    // a halving of a curve, twice over (counted, then kept)
const uint64_t edge_step = 48;      // an edge made, joined to the active ones and dropped again
const uint64_t edge_row_step = 4;   // an active edge on a row: kept, advanced, drawn from its ends
const uint64_t clipped_step = 8;    // a pixel of a row on which an edge leaves the picture
const uint64_t pixel_step = 1;      // a pixel of a row: cleared, summed, stored, or crossed by an edge

// Blocks of memory this large are mapped afresh by Wine's heap for every
// allocation (by Windows' own heap past 512 KiB), and each of their pages is
// faulted in as the reader fills them: measured under Wine in this project's
// containers, about 4 ns a byte, against well under 1 for smaller blocks.
const uint64_t large_block = 64 * 1024;
const uint64_t large_block_byte_step = 4;

// Dear ImGui's choice of horizontal oversampling for a size.
int oversample_for(float size)
{
    ImFontConfig config;
    config.SizePixels = size;
    int horizontal = 1, vertical = 1;
    ImFontAtlasBuildGetOversampleFactors(&config, &horizontal, &vertical);
    return horizontal;
}

// Where a glyph's picture lies at a size: its box as stb_truetype works it
// out, in the picture's pixels.
struct Picture {
    float scale_x = 0, scale_y = 0;
    int x0 = 0, y0 = 0;
    uint64_t width = 0, height = 0;
};

Picture picture_of(const stbtt_fontinfo& info, uint32_t glyph, float size, int oversample)
{
    Picture picture;
    picture.scale_y = stbtt_ScaleForPixelHeight(&info, size);
    picture.scale_x = picture.scale_y * oversample;
    int x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, (int)glyph, picture.scale_x, picture.scale_y, 0, 0, &picture.x0,
                                    &picture.y0, &x1, &y1);
    picture.width = (uint64_t)((int64_t)x1 - picture.x0);
    picture.height = (uint64_t)((int64_t)y1 - picture.y0);
    return picture;
}

// How stb_truetype flattens an outline, worked out without flattening it:
// it halves a curve while the curve's middle strays from its chord by more
// than the flatness, at most 16 times over. A quadratic's halves stray a
// quarter as far as the whole, so all its parts are halved equally often;
// halved a 17th time, the curve gives no points at all.
struct Flattening {
    uint64_t calls = 0;   // halvings tried, in one of its two passes
    uint64_t points = 0;
};

Flattening flattening_of(const std::vector<stbtt_vertex>& shape, float flatness)
{
    Flattening flattening;
    // The reader compares in floats: a part near the flatness may be
    // halved once more than its whole would say.
    const double limit = (double)flatness * flatness * (1 - 1e-3);
    float x = 0, y = 0;
    for (const stbtt_vertex& v : shape) {
        if (v.type == STBTT_vcurve) {
            const double dx = (x + v.x) / 2.0 - (x + 2.0 * v.cx + v.x) / 4.0;
            const double dy = (y + v.y) / 2.0 - (y + 2.0 * v.cy + v.y) / 4.0;
            double stray = dx * dx + dy * dy;
            int halvings = 0;
            while (stray > limit && halvings <= 16) {
                stray /= 16;
                ++halvings;
            }
            flattening.calls += (uint64_t(2) << std::min(halvings, 17)) - 1;
            flattening.points += halvings <= 16 ? uint64_t(1) << halvings : 0;
        } else {
            ++flattening.calls;
            ++flattening.points;
        }
        x = v.x;
        y = v.y;
    }
    return flattening;
}

// What the rasterizer spends on one edge, from its upper end (xa, ya) to its
// lower end (xb, yb), in the picture's pixels (rows counted down from 0). It
// takes the edge among the active ones on the row whose bottom reaches the
// edge's top and drops it on the first row whose top passes the edge's
// bottom, having drawn it on one row at least. On each row the edge's part
// in that row is drawn from its two ends: across the pixels between them
// while both lie inside the picture, and by a slow path over every pixel of
// the row when one does not.
double edge_work(double xa, double ya, double xb, double yb, uint64_t width, uint64_t height)
{
    const double first = ya <= 1 ? 0 : std::ceil(ya) - 1;
    if (first >= (double)height)
        return edge_step;
    const double last = std::max(first, std::min((double)height - 1, std::ceil(yb) - 1));
    const double rows = last - first + 1;
    double work = edge_step + rows * edge_row_step;
    if (xa == xb)
        return work;  // straight down: a step a row wherever it lies

    const double w = (double)width;
    const double slope = (xb - xa) / (yb - ya);
    // The rasterizer steps the edge's position down the rows in floats: room
    // for the rounding that it gathers on the way.
    const double margin = rows * (std::fabs(xa) + std::fabs(xb) + std::fabs(slope) + 1) * 0x1p-23;
    double clipped_rows = 0;
    if (yb <= first) {
        // Wholly above the picture: drawn once, from the line's position at
        // the top of the first row.
        const double x_top = xa + (first - ya) * slope;
        clipped_rows = std::min(x_top, xb) < margin || std::max(x_top, xb) >= w - margin;
    } else {
        // The rows whose part of the edge reaches into [p, q].
        auto rows_meeting = [&](double p, double q) {
            const double from = std::max(first, std::ceil(p) - 1), to = std::min(last, std::floor(q));
            return p <= q ? std::max(0.0, to - from + 1) : 0.0;
        };
        // Where the edge passes the picture's left and right sides: it lies
        // left of the one at one end and right of the other at the other.
        const double y_left = ya + (margin - xa) / slope, y_right = ya + (w - margin - xa) / slope;
        if (slope > 0)
            clipped_rows = rows_meeting(ya, std::min(yb, y_left)) + rows_meeting(std::max(ya, y_right), yb);
        else
            clipped_rows = rows_meeting(std::max(ya, y_left), yb) + rows_meeting(ya, std::min(yb, y_right));
        clipped_rows = std::min(clipped_rows, rows);
    }
    const double drawn_rows = rows - clipped_rows;
    const double crossed = std::min(std::fabs(xb - xa), drawn_rows * w) + 2 * drawn_rows;
    return work + clipped_rows * w * clipped_step + crossed * pixel_step;
}

// Products of counts, which stop far past any budget rather than wrap.
uint64_t times(uint64_t a, uint64_t b)
{
    return b != 0 && a > UINT64_MAX / 4 / b ? UINT64_MAX / 4 : a * b;
}

// What allocating and filling a block of memory costs beyond filling it.
uint64_t block_work(uint64_t bytes)
{
    return bytes >= large_block ? times(bytes, large_block_byte_step) : 0;
}

uint64_t whole_steps(double steps)
{
    return steps < 0x1p62 ? (uint64_t)steps : uint64_t(1) << 62;
}

// The comparisons of stb_truetype's sort of a glyph's edges, counted by
// sorting their tops the same way. An outline can order its edges to drive
// that sort to n² comparisons, so the count is not guessed from n; it stops
// once it passes its limit, where the font is over its budget anyway.
uint64_t sort_steps(std::vector<float>& tops, uint64_t limit)
{
    struct Counted {
        uint64_t steps = 0, limit = 0;
        bool less(float a, float b)
        {
            ++steps;
            return a < b;
        }
        bool stopped() const { return steps > limit; }
    } order;
    order.limit = limit;
    sort_like_edges(tops.data(), (int)tops.size(), order);
    return order.steps;
}

// What drawing one glyph once at one size costs beyond joining its parts: its
// flattening, its edges, and the picture's rows. When the flattening alone,
// worked out first, would take more than work_left (for all the glyph's
// characters) or the memory budget, the outline is not flattened and the
// cost stops there, over its budget.
struct DrawCost {
    uint64_t work = 0;
    uint64_t bytes = 0;
};

DrawCost draw_cost(const std::vector<stbtt_vertex>& shape, const Picture& picture, int oversample,
                   uint64_t characters, uint64_t work_left)
{
    DrawCost cost;
    const uint64_t width = picture.width, height = picture.height;
    // The pictures' rows: cleared, summed into the atlas and filtered once
    // per oversampling.
    cost.work = times((width + 1) * height, (2 + oversample) * pixel_step);

    // Points, edges and active edges at once, with the row buffers and the
    // first block of active edges, besides the outline itself.
    auto raster_bytes = [&](uint64_t points, uint64_t contours) {
        return shape.size() * sizeof(stbtt_vertex) + points * 8 + contours * 4 + (points + 1) * (20 + 32) +
               (2 * width + 1) * sizeof(float) + 800 * 32;
    };
    const float flatness = flatness_pixels / std::min(picture.scale_x, picture.scale_y);
    const Flattening estimate = flattening_of(shape, flatness);
    const uint64_t contours = (uint64_t)std::count_if(shape.begin(), shape.end(),
                                                      [](const stbtt_vertex& v) { return v.type == STBTT_vmove; });
    cost.work += times(estimate.calls, 2 * flatten_step);
    cost.work = std::min(cost.work, uint64_t(1) << 62);
    cost.bytes = raster_bytes(estimate.points, contours);
    if (times(cost.work, characters) > work_left || cost.bytes > glyph_bytes_budget())
        return cost;

    // The edges as stb_truetype makes them from the flattened outline:
    // between neighbouring points of each contour, the last back to the
    // first, but for level ones; scaled, turned upside down and placed in the
    // picture.
    const FlatOutline flat = flatten_shape(shape, flatness);
    cost.bytes = raster_bytes(flat.points.size(), flat.contour_sizes.size());
    // Its blocks: the points and the contours' lengths, the edges (one for
    // each point, and one more), and the two row buffers once they do not
    // fit on the stack.
    cost.work += block_work(flat.points.size() * 8) + block_work(flat.contour_sizes.size() * 4) +
                 block_work((flat.points.size() + 1) * 20) + (width > 64 ? block_work((2 * width + 1) * sizeof(float)) : 0);
    std::vector<float> tops;
    double edges_work = 0;
    size_t start = 0;
    for (int size : flat.contour_sizes) {
        for (int k = 0, j = size - 1; k < size; j = k++) {
            const FlatOutline::Point &a = flat.points[start + j], &b = flat.points[start + k];
            if (a.y == b.y)
                continue;
            const FlatOutline::Point& top = a.y > b.y ? a : b;
            const FlatOutline::Point& bottom = a.y > b.y ? b : a;
            const float xa = top.x * picture.scale_x, ya = top.y * -picture.scale_y;
            const float xb = bottom.x * picture.scale_x, yb = bottom.y * -picture.scale_y;
            edges_work += edge_work((double)xa - picture.x0, (double)ya - picture.y0, (double)xb - picture.x0,
                                   (double)yb - picture.y0, width, height);
            tops.push_back(ya);
        }
        start += size;
    }
    cost.work += whole_steps(edges_work);
    const uint64_t left = work_left / std::max<uint64_t>(characters, 1);
    cost.work += sort_steps(tops, left - std::min(left, cost.work));
    return cost;
}

// stb_truetype reads each simple glyph's points into vertices, and joins a
// composite by fetching each of its parts in turn and copying the outline so
// far with it into a new block. Its outline is held twice at the end of a
// join.
uint64_t join_work(const Outline& outline)
{
    return times(outline.vertices, read_step) + times(outline.parts - 1, outline.vertices / copied_per_step + part_step) +
           times(outline.parts, block_work(outline.vertices * sizeof(stbtt_vertex)));
}

uint64_t join_bytes(const Outline& outline)
{
    return 2 * outline.vertices * sizeof(stbtt_vertex);
}

}  // namespace

FontCosts font_costs(const FontReads& font, const std::vector<float>& sizes)
{
    FontCosts costs;
    std::vector<int> oversample;
    std::vector<uint64_t> budget;
    for (float size : sizes) {
        // Dear ImGui draws fonts at whole pixel sizes.
        FontSizeCost cost;
        cost.size = ImTrunc(size);
        oversample.push_back(oversample_for(cost.size));
        budget.push_back(work_budget(cost.size));
        // The character map is searched for every code point asked for, by
        // the atlas plan and by the build, and once more by each for every
        // character the font has, by the build twice.
        cost.work = (2 * font.lookup_steps_all + 3 * font.lookup_steps_found) * lookup_step;
        costs.sizes.push_back(cost);
    }
    auto over = [&](size_t i) {
        const FontSizeCost& cost = costs.sizes[i];
        return cost.surface > surface_budget(cost.size) || cost.work > budget[i] ||
               cost.glyph_bytes > glyph_bytes_budget();
    };

    std::vector<stbtt_vertex> shape;
    for (const FontGlyph& glyph : font.glyphs) {
        // The parts are joined at every size, before anything is drawn.
        const uint64_t join = times(join_work(glyph.outline), glyph.characters);
        for (size_t i = 0; i < sizes.size(); ++i) {
            costs.sizes[i].work += join;
            costs.sizes[i].glyph_bytes = std::max(costs.sizes[i].glyph_bytes, join_bytes(glyph.outline));
            if (over(i)) {
                costs.within_budgets = false;
                return costs;
            }
        }
        shape.clear();
        if (!glyph_shape(font.info, glyph.index, shape)) {
            costs.shapes_fit = false;
            return costs;
        }
        for (size_t i = 0; i < sizes.size(); ++i) {
            FontSizeCost& cost = costs.sizes[i];
            const Picture picture = picture_of(font.info, glyph.index, cost.size, oversample[i]);
            cost.surface += times((picture.width + atlas_padding + oversample[i] - 1) * (picture.height + atlas_padding),
                                  glyph.characters);
            if (picture.width > 0 && picture.height > 0 && !over(i)) {
                const DrawCost draw =
                    draw_cost(shape, picture, oversample[i], glyph.characters, budget[i] - std::min(budget[i], cost.work));
                cost.work += times(draw.work, glyph.characters);
                cost.glyph_bytes = std::max(cost.glyph_bytes, draw.bytes);
            }
            if (over(i)) {
                costs.within_budgets = false;
                return costs;
            }
        }
    }
    return costs;
}

// What a font may cost at one pixel size S, where o is the oversampling
// (2 up to 36 pixels, else 1). The atlas's pictures take pixels in
// proportion to S² o, and so does drawing them; outlines of many points cost
// steps at any size. Each budget leaves room above what the most demanding
// real fonts take, and bounds what a hostile font can cost:
// - pictures: 512 S² o pixels. Real fonts take up to 286 S² o (a pixel font
//   whose every glyph fills its cell, twice as wide as high); most take
//   under 100.
// - work: 16 million steps (about 16 ms) plus 2,048 S² o. Real fonts take up
//   to 8.7 million at 15 to 20 pixels (decorative fonts of thousands of
//   points a glyph) and up to 718 S² o at 192 to 480 pixels (the same pixel
//   font); drawing pictures of 512 S² o takes about 1,536 S² o.
// - memory while one glyph is drawn: 16 MiB. Real fonts take up to 354 KB.
// - the file: 128 MiB. The launcher holds it six times over while it loads
//   it (as read, and Dear ImGui's own copy for each of the five sizes); real
//   fonts are at most 62 MiB (a Chinese font of 65,000 glyphs).
// Set from the 1,700 readable TrueType files (2,131 in all) of 205 of
// Debian's font packages at interface scales 1, 2 and 5, and tried on the
// 2,979 readable files (3,571 in all) of 233 others, which take at most 44%
// of any budget (scripts/survey-fonts).
uint64_t surface_budget(float size)
{
    return (uint64_t)(512.0 * size * size * oversample_for(size));
}

uint64_t work_budget(float size)
{
    return 16000000 + (uint64_t)(2048.0 * size * size * oversample_for(size));
}

uint64_t glyph_bytes_budget()
{
    return 16 << 20;
}

uint64_t file_bytes_budget()
{
    return 128 << 20;
}

uint64_t atlas_pixel_budget(const std::vector<float>& sizes)
{
    // Whole powers of two and the packing's gaps: real fonts' atlases hold up
    // to twice the pixels their pictures take.
    uint64_t budget = 0;
    for (float size : sizes)
        budget += 2 * surface_budget(ImTrunc(size));
    return budget;
}
