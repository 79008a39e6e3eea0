#include "font_file.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Dear ImGui takes any readable file as a font and leaves the parsing to
// stb_truetype when the atlas is built, which trusts every offset and count it
// reads: a damaged file crashes the launcher on its first frame, and a hostile
// one can keep it busy for minutes or make it take gigabytes. So the check
// walks everything that build reads, the way stb_truetype reads it, but with
// each read held inside the table (or the glyph) it belongs to; then it works
// out, from the outlines it read, what drawing them at the launcher's sizes
// will cost, and refuses a font that asks for much more than real fonts do.
// Where the reader decides something (which tables, which character map, how
// many glyphs, the glyph boxes at a size), its own code decides it: a private
// copy of the stb_truetype and stb_rect_pack that Dear ImGui carries is
// compiled here for that, set up as Dear ImGui sets up its own, so that every
// figure here comes out as in its build.
#define STBRP_STATIC
#define STBRP_SORT ImQsort
#define STB_RECT_PACK_IMPLEMENTATION
#include <imstb_rectpack.h>
#define STBTT_fmod(x, y) ImFmod(x, y)
#define STBTT_sqrt(x) ImSqrt(x)
#define STBTT_pow(x, y) ImPow(x, y)
#define STBTT_fabs(x) ImFabs(x)
#define STBTT_ifloor(x) ((int)ImFloor(x))
#define STBTT_iceil(x) ((int)ImCeil(x))
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>

namespace {

// A stretch of the file, [begin, end).
struct Span {
    uint64_t begin = 0;
    uint64_t end = 0;
};

// Big-endian reads, each inside the span it is given. A read outside fails
// and leaves the reader failed, so a walk can follow stb_truetype's reads one
// for one and ask once whether all of them were inside.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}

    bool inside(const Span& span, uint64_t at, uint64_t size)
    {
        if (at >= span.begin && at <= span.end && size <= span.end - at)
            return true;
        ok_ = false;
        return false;
    }
    uint32_t u8(const Span& span, uint64_t at) { return inside(span, at, 1) ? byte(at) : 0; }
    uint32_t u16(const Span& span, uint64_t at) { return inside(span, at, 2) ? byte(at) << 8 | byte(at + 1) : 0; }
    uint32_t u32(const Span& span, uint64_t at)
    {
        return inside(span, at, 4) ? byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3) : 0;
    }
    int32_t s16(const Span& span, uint64_t at) { return (int16_t)u16(span, at); }
    void fail() { ok_ = false; }
    bool ok() const { return ok_; }

private:
    uint32_t byte(uint64_t at) const { return (unsigned char)bytes_[at]; }

    const std::string& bytes_;
    bool ok_ = true;
};

struct Table {
    Span span;
    bool present = false;
};

// The first directory entry with the tag, as stb_truetype looks tables up;
// it takes a table at offset 0 for a missing one.
Table find_table(Reader& reader, const Span& file, uint32_t table_count, const char* tag)
{
    const uint32_t wanted = (uint32_t)tag[0] << 24 | (uint32_t)tag[1] << 16 | (uint32_t)tag[2] << 8 | (uint32_t)tag[3];
    for (uint32_t i = 0; i < table_count; ++i) {
        uint64_t entry = 12 + 16 * (uint64_t)i;
        if (reader.u32(file, entry) == wanted) {
            uint64_t offset = reader.u32(file, entry + 8);
            return {{offset, offset + reader.u32(file, entry + 12)}, offset != 0};
        }
    }
    return {};
}

uint64_t size_of(const Span& span)
{
    return span.end - span.begin;
}

// stbtt_FindGlyphIndex, reading inside the character-map table only.
uint32_t glyph_of(Reader& reader, const Span& cmap, uint32_t index_map, uint32_t codepoint)
{
    uint32_t format = reader.u16(cmap, index_map);
    if (format == 0) {
        uint32_t bytes = reader.u16(cmap, index_map + 2);
        return (int64_t)codepoint < (int64_t)bytes - 6 ? reader.u8(cmap, index_map + 6 + codepoint) : 0;
    }
    if (format == 6) {
        uint32_t first = reader.u16(cmap, index_map + 6);
        uint32_t count = reader.u16(cmap, index_map + 8);
        if (codepoint >= first && codepoint < first + count)
            return reader.u16(cmap, index_map + 10 + (uint64_t)(codepoint - first) * 2);
        return 0;
    }
    if (format == 4) {
        // The binary search steps by the header's own fields, not by the
        // segment count, so each of its reads is checked as it comes.
        uint16_t segments = (uint16_t)(reader.u16(cmap, index_map + 6) >> 1);
        uint16_t search_range = (uint16_t)(reader.u16(cmap, index_map + 8) >> 1);
        uint16_t entry_selector = (uint16_t)reader.u16(cmap, index_map + 10);
        uint16_t range_shift = (uint16_t)(reader.u16(cmap, index_map + 12) >> 1);
        uint32_t end_count = index_map + 14;
        uint32_t search = end_count;
        if (codepoint > 0xFFFF)
            return 0;
        if (codepoint >= reader.u16(cmap, search + range_shift * 2))
            search += range_shift * 2;
        search -= 2;
        while (entry_selector && reader.ok()) {
            search_range >>= 1;
            if (codepoint > reader.u16(cmap, search + search_range * 2))
                search += search_range * 2;
            --entry_selector;
        }
        search += 2;
        uint16_t item = (uint16_t)((search - end_count) >> 1);
        uint32_t start = reader.u16(cmap, index_map + 14 + segments * 2 + 2 + 2 * item);
        uint32_t last = reader.u16(cmap, end_count + 2 * item);
        if (codepoint < start || codepoint > last)
            return 0;
        uint32_t offset = reader.u16(cmap, index_map + 14 + segments * 6 + 2 + 2 * item);
        if (offset == 0)
            return (uint16_t)(codepoint + reader.s16(cmap, index_map + 14 + segments * 4 + 2 + 2 * item));
        return reader.u16(cmap, offset + (codepoint - start) * 2 + index_map + 14 + segments * 6 + 2 + 2 * item);
    }
    if (format == 12 || format == 13) {
        uint32_t groups = reader.u32(cmap, index_map + 12);
        // All groups inside the table: the reader's own arithmetic on the
        // group count only stays in range then.
        if (!reader.inside(cmap, index_map + 16, 12 * (uint64_t)groups))
            return 0;
        uint32_t low = 0, high = groups;
        while (low < high) {
            uint32_t middle = low + (high - low) / 2;
            uint64_t group = index_map + 16 + 12 * (uint64_t)middle;
            uint32_t start_char = reader.u32(cmap, group);
            uint32_t end_char = reader.u32(cmap, group + 4);
            if (codepoint < start_char)
                high = middle;
            else if (codepoint > end_char)
                low = middle + 1;
            else {
                uint32_t start_glyph = reader.u32(cmap, group + 8);
                return format == 12 ? start_glyph + codepoint - start_char : start_glyph;
            }
        }
        return 0;
    }
    return 0;
}
// What one glyph's outline asks of stb_truetype: the vertices it allocates,
// its contours, the glyphs it is made of (itself and every part of a
// composite, at every level), and how deeply composites nest below it.
struct Outline {
    uint64_t vertices = 0;
    uint64_t contours = 0;
    uint64_t parts = 0;
    int depth = 0;
};

// Limits on one glyph's outline. The launcher draws the characters of Dear
// ImGui's default ranges (Basic Latin and Latin-1); over the 1,985 TrueType
// fonts of Debian's font packages and Wine that have some of them, their
// glyphs take at most 148 vertices (as stb_truetype counts them), 5 contours,
// 6 glyphs in a composite, composites nested 3 deep, and boxes 1.5 font
// heights across. The limits leave room above that, and keep what
// stb_truetype does per glyph small: it copies a composite's vertices once
// more for every part it joins, allocates the vertices of each part, and
// reads composites by recursion, on the launcher's stack.
const uint64_t max_vertices = 1024;
const uint64_t max_contours = 64;
const uint64_t max_parts = 32;
const int max_depth = 8;
const int max_box_heights = 4;

bool within_limits(const Outline& outline)
{
    return outline.vertices <= max_vertices && outline.contours <= max_contours && outline.parts <= max_parts &&
           outline.depth <= max_depth;
}

// stb_truetype's reads of glyph outlines (stbtt__GetGlyphShapeTT and the
// glyph box), each held inside the glyph's own range of the glyph table.
class OutlineWalk {
public:
    OutlineWalk(Reader& reader, const stbtt_fontinfo& info, const Table& loca, const Table& glyf)
        : reader_(reader), info_(info), loca_(loca.span), glyf_(glyf.span),
          state_(info.numGlyphs > 0 ? info.numGlyphs : 0, State::unseen), outlines_(state_.size())
    {
    }

    // False when reading the glyph's outline would leave the file or pass a limit.
    bool check(uint32_t glyph, Outline& outline) { return walk(glyph, 0, outline); }

    // The box that the atlas sizes the glyph's picture by, from its corners,
    // in the order stb_truetype expects them and at most max_box_heights
    // times the font's height (ascent minus descent) across.
    bool box_fits(uint32_t glyph, int32_t font_height)
    {
        Span span;
        if (!glyph_span(glyph, span) || size_of(span) == 0)
            return reader_.ok();
        int64_t x0 = reader_.s16(span, span.begin + 2), y0 = reader_.s16(span, span.begin + 4);
        int64_t x1 = reader_.s16(span, span.begin + 6), y1 = reader_.s16(span, span.begin + 8);
        const int64_t most = (int64_t)max_box_heights * font_height;
        return reader_.ok() && x0 <= x1 && y0 <= y1 && x1 - x0 <= most && y1 - y0 <= most;
    }

private:
    enum class State { unseen, walking, done };

    // The glyph's bytes; empty when the reader takes it for an empty glyph.
    bool glyph_span(uint32_t glyph, Span& span)
    {
        span = {};
        if (glyph >= (uint32_t)info_.numGlyphs || info_.indexToLocFormat >= 2)
            return true;
        uint64_t from, to;
        if (info_.indexToLocFormat == 0) {
            from = 2 * (uint64_t)reader_.u16(loca_, loca_.begin + 2 * (uint64_t)glyph);
            to = 2 * (uint64_t)reader_.u16(loca_, loca_.begin + 2 * (uint64_t)glyph + 2);
        } else {
            from = reader_.u32(loca_, loca_.begin + 4 * (uint64_t)glyph);
            to = reader_.u32(loca_, loca_.begin + 4 * (uint64_t)glyph + 4);
        }
        // In order and inside the glyph table.
        if (!reader_.ok() || from > to || to > size_of(glyf_))
            return false;
        if (from < to)
            span = {glyf_.begin + from, glyf_.begin + to};
        return true;
    }

    // depth: how many composites lie above the glyph.
    bool walk(uint32_t glyph, int depth, Outline& outline)
    {
        if (depth > max_depth)
            return false;
        if (glyph < state_.size()) {
            if (state_[glyph] == State::walking)
                return false;  // a composite that contains itself
            if (state_[glyph] == State::done) {
                outline = outlines_[glyph];
                return within_limits(outline) && depth + outline.depth <= max_depth;
            }
            state_[glyph] = State::walking;
        }
        Span span;
        if (!glyph_span(glyph, span))
            return false;
        bool ok = true;
        outline = {0, 0, 1, 0};
        if (size_of(span) > 0) {
            // Contour count and box.
            int32_t contours = reader_.s16(span, span.begin);
            reader_.u16(span, span.begin + 8);
            if (contours > 0)
                ok = walk_simple(span, contours, outline);
            else if (contours < 0)
                ok = walk_composite(span, depth, outline);
        }
        ok = ok && reader_.ok() && within_limits(outline);
        if (glyph < state_.size()) {
            state_[glyph] = State::done;
            outlines_[glyph] = outline;
        }
        return ok;
    }

    bool walk_simple(const Span& span, int32_t contours, Outline& outline)
    {
        const uint64_t end_points = span.begin + 10;
        uint32_t instructions = reader_.u16(span, end_points + 2 * (uint64_t)contours);
        uint32_t points = 1 + reader_.u16(span, end_points + 2 * (uint64_t)contours - 2);
        // The reader allocates this many vertices for the glyph.
        outline = {points + 2 * (uint64_t)contours, (uint64_t)contours, 1, 0};
        if (!within_limits(outline))
            return false;
        uint64_t at = end_points + 2 * (uint64_t)contours + 2 + instructions;

        std::vector<uint8_t> flags(points);
        uint32_t flag = 0, repeat = 0;
        for (uint32_t i = 0; i < points && reader_.ok(); ++i) {
            if (repeat == 0) {
                flag = reader_.u8(span, at++);
                if (flag & 8)
                    repeat = reader_.u8(span, at++);
            } else {
                --repeat;
            }
            flags[i] = (uint8_t)flag;
        }
        // The x coordinates, then the y coordinates: one or two bytes each, or none.
        const uint64_t coordinates = at;
        for (uint8_t f : flags)
            at += (f & 2) ? 1 : (f & 16) ? 0 : 2;
        for (uint8_t f : flags)
            at += (f & 4) ? 1 : (f & 32) ? 0 : 2;
        if (!reader_.inside(span, coordinates, at - coordinates))
            return false;

        // A contour that starts off the curve makes the reader look at the
        // point after its first one: there must be one.
        uint32_t next_start = 0, contour = 0;
        for (uint32_t i = 0; i < points && reader_.ok(); ++i) {
            if (i != next_start)
                continue;
            if (!(flags[i] & 1)) {
                if (i + 1 == points)
                    return false;
                if (flags[i + 1] & 1)
                    ++i;
            }
            next_start = 1 + reader_.u16(span, end_points + 2 * (uint64_t)contour++);
        }
        return true;
    }

    bool walk_composite(const Span& span, int depth, Outline& outline)
    {
        uint64_t at = span.begin + 10;
        uint32_t flags;
        do {
            const uint64_t record = at;
            flags = reader_.u16(span, at);
            uint32_t component = reader_.u16(span, at + 2);
            at += 4;
            if (flags & 2)  // offsets, as words or bytes
                at += (flags & 1) ? 4 : 2;
            if (flags & 8)  // one scale
                at += 2;
            else if (flags & 64)  // x and y scales
                at += 4;
            else if (flags & 128)  // two by two
                at += 8;
            Outline part;
            if (!reader_.inside(span, record, at - record) || !walk(component, depth + 1, part))
                return false;
            outline.vertices += part.vertices;
            outline.contours += part.contours;
            outline.parts += part.parts;
            outline.depth = std::max(outline.depth, part.depth + 1);
            if (!within_limits(outline))
                return false;
        } while (flags & 32);
        return true;
    }

    Reader& reader_;
    const stbtt_fontinfo& info_;
    Span loca_, glyf_;
    std::vector<State> state_;
    std::vector<Outline> outlines_;
};

// stbtt_GetGlyphHMetrics: a glyph past the long metrics shares the last
// advance and has a side bearing of its own after them.
bool metrics_inside(Reader& reader, const Table& hhea, const Table& hmtx, uint32_t glyph)
{
    const Span& span = hmtx.span;
    uint32_t long_metrics = reader.u16(hhea.span, hhea.span.begin + 34);
    if (glyph < long_metrics)
        return reader.inside(span, span.begin + 4 * (uint64_t)glyph, 4);
    return long_metrics > 0 && reader.inside(span, span.begin + 4 * (uint64_t)(long_metrics - 1), 2) &&
           reader.inside(span, span.begin + 4 * (uint64_t)long_metrics + 2 * (uint64_t)(glyph - long_metrics), 2);
}

// A glyph the atlas will draw, for as many characters as map to it: its
// outline as stb_truetype puts it together.
struct Glyph {
    uint32_t index = 0;
    uint64_t characters = 0;
    Outline outline;
    std::vector<stbtt_vertex> shape;
};

// stb_truetype cuts each point of a composite's part to a short, which is
// only defined for values that fit.
bool fits_short(float value)
{
    return value > -32769.0f && value < 32768.0f;
}

// The glyph's outline as stbtt_GetGlyphShape gives it: a simple glyph by that
// very code, a composite joined as it joins one: each part's points through
// the part's matrix, scaled once more by the lengths of the matrix's columns,
// then cut to shorts. Only for glyphs the walk has found inside the file and
// within the limits; false when a cut would not fit.
bool glyph_shape(const stbtt_fontinfo& info, uint32_t glyph, std::vector<stbtt_vertex>& shape)
{
    const int at = stbtt__GetGlyfOffset(&info, (int)glyph);
    if (at < 0)
        return true;
    stbtt_uint8* data = info.data + at;
    const int contours = ttSHORT(data);
    if (contours > 0) {
        stbtt_vertex* vertices = nullptr;
        const int count = stbtt_GetGlyphShape(&info, (int)glyph, &vertices);
        shape.insert(shape.end(), vertices, vertices + count);
        stbtt_FreeShape(&info, vertices);
        return true;
    }
    stbtt_uint8* part = data + 10;
    int flags = 0;
    for (int more = contours < 0; more; more = flags & 32) {
        flags = ttUSHORT(part);
        const uint32_t component = ttUSHORT(part + 2);
        part += 4;
        float matrix[6] = {1, 0, 0, 1, 0, 0};
        if (flags & 2) {
            if (flags & 1) {
                matrix[4] = ttSHORT(part);
                matrix[5] = ttSHORT(part + 2);
                part += 4;
            } else {
                matrix[4] = ttCHAR(part);
                matrix[5] = ttCHAR(part + 1);
                part += 2;
            }
        }
        if (flags & 8) {
            matrix[0] = matrix[3] = ttSHORT(part) / 16384.0f;
            part += 2;
        } else if (flags & 64) {
            matrix[0] = ttSHORT(part) / 16384.0f;
            matrix[3] = ttSHORT(part + 2) / 16384.0f;
            part += 4;
        } else if (flags & 128) {
            for (int i = 0; i < 4; ++i)
                matrix[i] = ttSHORT(part + 2 * i) / 16384.0f;
            part += 8;
        }
        const float m = ImSqrt(matrix[0] * matrix[0] + matrix[1] * matrix[1]);
        const float n = ImSqrt(matrix[2] * matrix[2] + matrix[3] * matrix[3]);
        const size_t first = shape.size();
        if (!glyph_shape(info, component, shape))
            return false;
        for (size_t i = first; i < shape.size(); ++i) {
            stbtt_vertex& v = shape[i];
            const float x = m * (matrix[0] * v.x + matrix[2] * v.y + matrix[4]);
            const float y = n * (matrix[1] * v.x + matrix[3] * v.y + matrix[5]);
            const float cx = m * (matrix[0] * v.cx + matrix[2] * v.cy + matrix[4]);
            const float cy = n * (matrix[1] * v.cx + matrix[3] * v.cy + matrix[5]);
            if (!fits_short(x) || !fits_short(y) || !fits_short(cx) || !fits_short(cy))
                return false;
            v.x = (stbtt_vertex_type)x;
            v.y = (stbtt_vertex_type)y;
            v.cx = (stbtt_vertex_type)cx;
            v.cy = (stbtt_vertex_type)cy;
        }
    }
    return true;
}

// The stretch a quadratic curve covers on one axis: its ends, and the turn
// between them when it has one.
struct Extent {
    double low, high;
};

Extent curve_extent(double from, double control, double to)
{
    Extent extent{std::min(from, to), std::max(from, to)};
    const double bend = from - 2 * control + to;
    if (bend != 0) {
        const double t = (from - control) / bend;
        if (t > 0 && t < 1) {
            const double turn = (1 - t) * (1 - t) * from + 2 * t * (1 - t) * control + t * t * to;
            extent = {std::min(extent.low, turn), std::max(extent.high, turn)};
        }
    }
    return extent;
}

// Whether every line and curve of the outline stays inside the glyph's box.
// The atlas sizes the glyph's picture by that box, and stb_truetype's
// rasterizer takes an edge that leaves the picture on a slow path that visits
// every pixel of a row on each row the edge crosses. Curves are held by where
// they run, not by their control points, which real fonts leave outside.
bool inside_box(const std::vector<stbtt_vertex>& shape, int x0, int y0, int x1, int y1)
{
    // Room for rounding in the turn of a curve that touches the box.
    const double slack = 1e-6;
    auto inside = [&](Extent x, Extent y) {
        return x.low >= x0 - slack && x.high <= x1 + slack && y.low >= y0 - slack && y.high <= y1 + slack;
    };
    double x = 0, y = 0;
    for (const stbtt_vertex& v : shape) {
        Extent across{(double)v.x, (double)v.x}, down{(double)v.y, (double)v.y};
        if (v.type == STBTT_vcurve) {
            across = curve_extent(x, v.cx, v.x);
            down = curve_extent(y, v.cy, v.y);
        }
        if (!inside(across, down))
            return false;
        x = v.x;
        y = v.y;
    }
    return true;
}

// Dear ImGui's space between pictures in the atlas (TexGlyphPadding).
const uint64_t atlas_padding = 1;
// How far, in pixels, stb_truetype lets a flattened curve stray from the curve.
const double flatness_pixels = 0.35;
// How close to the picture's left and right edges, in pixels, an edge may run
// and still be taken for one inside it, allowing for the rounding of its
// position as the rasterizer steps it down the rows.
const double edge_margin = 0.25;

// Dear ImGui's choice of horizontal oversampling for a size.
int oversample_for(float size)
{
    ImFontConfig config;
    config.SizePixels = size;
    int horizontal = 1, vertical = 1;
    ImFontAtlasBuildGetOversampleFactors(&config, &horizontal, &vertical);
    return horizontal;
}

// What drawing one glyph at one size costs stb_truetype: the picture's area
// in the atlas, the steps of its work (joining the parts, flattening the
// curves, stepping each edge down the rows and across the pixels it touches,
// and each row of the picture), and the memory it takes while drawing it.
FontSizeCost glyph_cost(const stbtt_fontinfo& info, const Glyph& glyph, float size)
{
    const int oversample = oversample_for(size);
    const float scale = stbtt_ScaleForPixelHeight(&info, size);
    const float scale_x = scale * oversample;
    int ix0, iy0, ix1, iy1;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, (int)glyph.index, scale_x, scale, 0, 0, &ix0, &iy0, &ix1, &iy1);
    const uint64_t width = (uint64_t)(ix1 - ix0), height = (uint64_t)(iy1 - iy0);

    FontSizeCost cost;
    cost.surface = (width + atlas_padding + oversample - 1) * (height + atlas_padding);
    // Each part joined copies the vertices joined before it.
    const uint64_t vertices = glyph.shape.size();
    cost.work = vertices * glyph.outline.parts;
    cost.glyph_bytes = 2 * vertices * sizeof(stbtt_vertex);
    if (width == 0 || height == 0)
        return cost;

    const double flatness = flatness_pixels / std::min(scale_x, scale);  // in font units
    auto column = [&](double x) { return x * scale_x - ix0; };
    uint64_t points = 0;
    double x = 0, y = 0;
    for (const stbtt_vertex& v : glyph.shape) {
        if (v.type == STBTT_vmove) {
            ++points;
        } else {
            uint64_t pieces = 1;
            Extent across{std::min(x, (double)v.x), std::max(x, (double)v.x)};
            Extent down{std::min(y, (double)v.y), std::max(y, (double)v.y)};
            bool vertical = x == v.x;
            if (v.type == STBTT_vcurve) {
                // Halved while the middle of the curve strays from its chord by
                // more than the flatness; the reader stops at 16 halvings.
                const double bend_x = x - 2.0 * v.cx + v.x, bend_y = y - 2.0 * v.cy + v.y;
                double stray = std::sqrt(bend_x * bend_x + bend_y * bend_y) / 4;
                int halvings = 0;
                while (stray > flatness && halvings <= 16) {
                    stray /= 4;
                    ++halvings;
                }
                pieces = uint64_t(1) << halvings;
                cost.work += 2 * pieces;  // the subdivision's steps
                across = curve_extent(x, v.cx, v.x);
                down = curve_extent(y, v.cy, v.y);
                vertical = vertical && v.cx == v.x;
            }
            points += pieces;
            // Rows and pixels its pieces touch: a quadratic runs back at most
            // once on each axis, so over at most twice its extent.
            const uint64_t rows = (uint64_t)(2 * (down.high - down.low) * scale) + 2 * pieces;
            const uint64_t pixels = (uint64_t)(2 * (across.high - across.low) * scale_x) + 2 * pieces;
            if (vertical)
                cost.work += rows;
            else if (column(across.low) >= edge_margin && column(across.high) <= width - edge_margin)
                cost.work += rows + pixels;
            else
                cost.work += rows * (width + 1);  // the slow path, on every row
        }
        x = v.x;
        y = v.y;
    }
    // Each row is cleared and summed, and filtered once per oversampling.
    cost.work += (width + 1) * height * (2 + oversample);
    // The edges are sorted.
    cost.work += points * (uint64_t)std::log2(points + 1);
    cost.glyph_bytes = std::max<uint64_t>(
        cost.glyph_bytes,
        points * (sizeof(stbtt__point) + sizeof(stbtt__edge) + sizeof(stbtt__active_edge)) + (2 * width + 1) * sizeof(float));
    return cost;
}

}  // namespace

FontCheck check_font(const std::string& bytes, const ImWchar* ranges, const std::vector<float>& sizes)
{
    FontCheck check;
    // The reader keeps offsets in ints.
    if (bytes.size() < 12 || bytes.size() > INT32_MAX)
        return check;
    Reader reader(bytes);
    const Span file{0, bytes.size()};
    // The version tags stb_truetype takes for a single font, so that it looks
    // for the tables at the start of the file.
    const std::string version = bytes.substr(0, 4);
    if (version != std::string("\0\1\0\0", 4) && version != std::string("1\0\0\0", 4) && version != "OTTO" &&
        version != "true" && version != "typ1")
        return check;
    uint32_t table_count = reader.u16(file, 4);
    if (!reader.inside(file, 12, 16 * (uint64_t)table_count))
        return check;
    for (uint32_t i = 0; i < table_count; ++i) {
        uint64_t entry = 12 + 16 * (uint64_t)i;
        if (!reader.inside(file, reader.u32(file, entry + 8), reader.u32(file, entry + 12)))
            return check;
    }

    const Table cmap = find_table(reader, file, table_count, "cmap");
    const Table head = find_table(reader, file, table_count, "head");
    const Table hhea = find_table(reader, file, table_count, "hhea");
    const Table hmtx = find_table(reader, file, table_count, "hmtx");
    const Table loca = find_table(reader, file, table_count, "loca");
    const Table glyf = find_table(reader, file, table_count, "glyf");
    const Table maxp = find_table(reader, file, table_count, "maxp");
    // Without glyf the reader takes the font for CFF outlines, which it reads
    // with no bound but the 512 MiB after the table's start: refused.
    if (!cmap.present || !head.present || !hhea.present || !hmtx.present || !loca.present || !glyf.present)
        return check;
    // The fields the set-up reads at fixed places: head's index format at 50,
    // hhea's metrics up to the long metrics count at 34, maxp's glyph count at
    // 4, and cmap's list of encodings.
    if (size_of(head.span) < 52 || size_of(hhea.span) < 36 || (maxp.present && size_of(maxp.span) < 6))
        return check;
    uint32_t encodings = reader.u16(cmap.span, cmap.span.begin + 2);
    if (!reader.inside(cmap.span, cmap.span.begin + 4, 8 * (uint64_t)encodings))
        return check;

    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, (const unsigned char*)bytes.data(), 0))
        return check;
    // The atlas scales each size by the font's height, ascent minus descent.
    const int32_t font_height = reader.s16(hhea.span, hhea.span.begin + 4) - reader.s16(hhea.span, hhea.span.begin + 6);
    if (font_height <= 0)
        return check;

    // Every glyph the atlas will draw, read as the reader reads it.
    OutlineWalk walk(reader, info, loca, glyf);
    std::vector<Glyph> glyphs;
    for (const ImWchar* range = ranges; range[0] && range[1]; range += 2) {
        for (uint32_t codepoint = range[0]; codepoint <= range[1]; ++codepoint) {
            const uint32_t index = glyph_of(reader, cmap.span, (uint32_t)info.index_map, codepoint);
            if (!reader.ok())
                return check;
            if (index == 0)
                continue;
            auto seen = std::find_if(glyphs.begin(), glyphs.end(), [&](const Glyph& g) { return g.index == index; });
            if (seen != glyphs.end()) {
                ++seen->characters;
                continue;
            }
            Glyph glyph;
            glyph.index = index;
            glyph.characters = 1;
            if (index >= (uint32_t)info.numGlyphs || !metrics_inside(reader, hhea, hmtx, index) ||
                !walk.check(index, glyph.outline) || !walk.box_fits(index, font_height))
                return check;
            glyphs.push_back(std::move(glyph));
        }
    }
    // Dear ImGui's atlas cannot hold a font with none of the characters.
    if (glyphs.empty())
        return check;

    // Their outlines, all read inside the file now, each inside its box.
    for (Glyph& glyph : glyphs) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBox(&info, (int)glyph.index, &x0, &y0, &x1, &y1);
        if (!glyph_shape(info, glyph.index, glyph.shape) || !inside_box(glyph.shape, x0, y0, x1, y1))
            return check;
        check.most_vertices = std::max(check.most_vertices, glyph.outline.vertices);
        check.most_contours = std::max(check.most_contours, glyph.outline.contours);
        check.most_parts = std::max(check.most_parts, glyph.outline.parts);
        check.deepest = std::max(check.deepest, glyph.outline.depth);
    }
    check.readable = true;

    for (float size : sizes) {
        // Dear ImGui draws fonts at whole pixel sizes.
        FontSizeCost total;
        total.size = ImTrunc(size);
        for (const Glyph& glyph : glyphs) {
            const FontSizeCost cost = glyph_cost(info, glyph, total.size);
            total.surface += cost.surface * glyph.characters;
            total.work += cost.work * glyph.characters;
            total.glyph_bytes = std::max(total.glyph_bytes, cost.glyph_bytes);
        }
        check.sizes.push_back(total);
    }
    return check;
}

namespace {

// What a font may cost at one pixel size. Over the 1,985 fonts of Debian's
// font packages and Wine that have characters to draw, at every size the
// launcher draws at scales 1 to 5, the pictures take at most 96 x size² x
// oversampling pixels of the atlas, the work comes to at most 0.95 x
// (256 size² + 5120 size) x oversampling steps, and drawing the most
// demanding glyph takes at most 20 KB. The budgets leave a third more atlas,
// four times the work, and 25 times the memory; on this machine a font that
// fills its work budget at every size adds about 0.1 s at scale 1.
uint64_t surface_budget(float size)
{
    return (uint64_t)(128.0 * size * size * oversample_for(size));
}

uint64_t work_budget(float size)
{
    return (uint64_t)(4.0 * (256.0 * size * size + 5120.0 * size) * oversample_for(size));
}

const uint64_t glyph_bytes_budget = 512 * 1024;

}  // namespace

uint64_t atlas_pixel_budget(const std::vector<float>& sizes)
{
    // Whole powers of two and the packing's gaps: real fonts' atlases hold up
    // to twice the pixels their pictures take.
    uint64_t budget = 0;
    for (float size : sizes)
        budget += 2 * surface_budget(ImTrunc(size));
    return budget;
}

bool is_usable_font(const std::string& bytes, const ImWchar* ranges, const std::vector<float>& sizes)
{
    const FontCheck check = check_font(bytes, ranges, sizes);
    if (!check.readable)
        return false;
    for (const FontSizeCost& cost : check.sizes)
        if (cost.surface > surface_budget(cost.size) || cost.work > work_budget(cost.size) ||
            cost.glyph_bytes > glyph_bytes_budget)
            return false;
    return true;
}

AtlasSize planned_atlas_size(ImFontAtlas* atlas)
{
    ImFontAtlasBuildInit(atlas);
    const int fonts = atlas->ConfigData.Size;
    std::vector<std::vector<stbrp_rect>> rects(fonts);
    // The characters each font of the atlas already has, so that a source
    // merged into it adds only the others.
    std::vector<std::vector<bool>> taken(atlas->Fonts.Size);
    int64_t surface = 0;
    for (int i = 0; i < fonts; ++i) {
        const ImFontConfig& config = atlas->ConfigData[i];
        const unsigned char* data = (const unsigned char*)config.FontData;
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, config.FontNo)))
            return {};
        ImFont** font_of = std::find(atlas->Fonts.begin(), atlas->Fonts.end(), config.DstFont);
        if (font_of == atlas->Fonts.end())
            return {};  // the build refuses such an atlas
        const int font = atlas->Fonts.index_from_ptr(font_of);
        std::vector<bool> wanted;
        const ImWchar* ranges = config.GlyphRanges ? config.GlyphRanges : atlas->GetGlyphRangesDefault();
        for (const ImWchar* range = ranges; range[0] && range[1]; range += 2) {
            for (uint32_t codepoint = range[0]; codepoint <= range[1]; ++codepoint) {
                std::vector<bool>& font_taken = taken[font];
                if (font_taken.size() <= codepoint)
                    font_taken.resize(codepoint + 1);
                if (font_taken[codepoint] || !stbtt_FindGlyphIndex(&info, (int)codepoint))
                    continue;
                font_taken[codepoint] = true;
                if (wanted.size() <= codepoint)
                    wanted.resize(codepoint + 1);
                wanted[codepoint] = true;
            }
        }
        int oversample_h = 1, oversample_v = 1;
        ImFontAtlasBuildGetOversampleFactors(&config, &oversample_h, &oversample_v);
        const float pixels = config.SizePixels * config.RasterizerDensity;
        const float scale = config.SizePixels > 0.0f ? stbtt_ScaleForPixelHeight(&info, pixels)
                                                     : stbtt_ScaleForMappingEmToPixels(&info, -pixels);
        for (uint32_t codepoint = 0; codepoint < wanted.size(); ++codepoint) {
            if (!wanted[codepoint])
                continue;
            int x0, y0, x1, y1;
            stbtt_GetGlyphBitmapBoxSubpixel(&info, stbtt_FindGlyphIndex(&info, (int)codepoint), scale * oversample_h,
                                            scale * oversample_v, 0, 0, &x0, &y0, &x1, &y1);
            stbrp_rect rect = {};
            rect.w = x1 - x0 + atlas->TexGlyphPadding + oversample_h - 1;
            rect.h = y1 - y0 + atlas->TexGlyphPadding + oversample_v - 1;
            surface += (int64_t)rect.w * rect.h;
            rects[i].push_back(rect);
        }
    }
    for (const ImFontAtlasCustomRect& custom : atlas->CustomRects)
        surface += (int64_t)(custom.Width + atlas->TexGlyphPadding) * (custom.Height + atlas->TexGlyphPadding);
    // Dear ImGui sums the areas in an int.
    if (surface > INT32_MAX)
        return {};

    AtlasSize size;
    const int surface_sqrt = (int)ImSqrt((float)surface) + 1;
    size.width = atlas->TexDesiredWidth > 0                ? atlas->TexDesiredWidth
                 : (surface_sqrt >= 4096 * 0.7f) ? 4096
                 : (surface_sqrt >= 2048 * 0.7f) ? 2048
                 : (surface_sqrt >= 1024 * 0.7f) ? 1024
                                                 : 512;
    stbtt_pack_context packer = {};
    stbtt_PackBegin(&packer, nullptr, size.width, 1024 * 32, 0, 0, nullptr);
    packer.padding = atlas->TexGlyphPadding;
    // The pictures Dear ImGui places first, with their own padding; the call
    // leaves the height they take in TexHeight, which the build sets afresh.
    const int height_before = atlas->TexHeight;
    atlas->TexHeight = 0;
    ImFontAtlasBuildPackCustomRects(atlas, packer.pack_info);
    size.height = atlas->TexHeight;
    atlas->TexHeight = height_before;
    for (std::vector<stbrp_rect>& font_rects : rects) {
        if (font_rects.empty())
            continue;
        stbrp_pack_rects((stbrp_context*)packer.pack_info, font_rects.data(), (int)font_rects.size());
        for (const stbrp_rect& rect : font_rects)
            if (rect.was_packed)
                size.height = std::max(size.height, rect.y + rect.h);
    }
    stbtt_PackEnd(&packer);
    size.height = (atlas->Flags & ImFontAtlasFlags_NoPowerOfTwoHeight) ? size.height + 1
                                                                         : ImUpperPowerOfTwo(size.height);
    return size;
}
