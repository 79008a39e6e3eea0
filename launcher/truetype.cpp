/*
 * Compiles the font reader and rectangle packer with Dear ImGui's maths and sorting, and builds
 * outlines on top of them. glyph_shape collects a glyph's vertices, calling itself for the parts
 * of a composite; flatten_shape turns such vertices into points grouped by contour. The macros
 * must stand before truetype.h, because the implementations take them up as they are included.
 */
#include <imgui.h>
#include <imgui_internal.h>

// Dear ImGui's own settings for the two readers (imgui_draw.cpp), so that
// every figure comes out as in its build.
#define STBRP_SORT ImQsort
#define STB_RECT_PACK_IMPLEMENTATION
#define STBTT_fmod(x, y) ImFmod(x, y)
#define STBTT_sqrt(x) ImSqrt(x)
#define STBTT_pow(x, y) ImPow(x, y)
#define STBTT_fabs(x) ImFabs(x)
#define STBTT_ifloor(x) ((int)ImFloor(x))
#define STBTT_iceil(x) ((int)ImCeil(x))
#define STB_TRUETYPE_IMPLEMENTATION
#include "truetype.h"

namespace {

bool fits_short(float value)
{
    // The cast to short cuts toward zero, so 32767.9 still fits as 32767 and -32768.9 as -32768.
    // NaN fails both comparisons.
    return value > -32769.0f && value < 32768.0f;
}

}  // namespace

bool glyph_shape(const stbtt_fontinfo& info, uint32_t glyph, std::vector<stbtt_vertex>& shape)
{
    const int at = stbtt__GetGlyfOffset(&info, (int)glyph);
    // A glyph without outline data, such as a space, succeeds and adds nothing.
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
    // Skips the contour count and the four box values, two bytes each.
    stbtt_uint8* part = data + 10;
    int flags = 0;
    // A negative contour count marks a composite; zero skips the loop and adds nothing. Flag 32
    // says that another part follows.
    for (int more = contours < 0; more; more = flags & 32) {
        flags = ttUSHORT(part);
        const uint32_t component = ttUSHORT(part + 2);
        part += 4;
        float matrix[6] = {1, 0, 0, 1, 0, 0};
        if (flags & 2) {
            // Flag 1 means that the offsets are shorts, otherwise signed bytes; part must advance
            // by the size read, or the scale below is read from the wrong place.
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
            // Scales are fixed point with 14 fraction bits: 8192 gives 0.5.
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
        // These lengths multiply the whole sum, offset included: with 0.5 on the diagonal and an
        // offset of 10, x = 100 becomes 0.5 * (50 + 10) = 30.
        const float m = ImSqrt(matrix[0] * matrix[0] + matrix[1] * matrix[1]);
        const float n = ImSqrt(matrix[2] * matrix[2] + matrix[3] * matrix[3]);
        // Marks where this part begins, so that its matrix leaves the vertices of earlier parts
        // alone.
        const size_t first = shape.size();
        if (!glyph_shape(info, component, shape))
            return false;
        for (size_t i = first; i < shape.size(); ++i) {
            stbtt_vertex& v = shape[i];
            const float x = m * (matrix[0] * v.x + matrix[2] * v.y + matrix[4]);
            const float y = n * (matrix[1] * v.x + matrix[3] * v.y + matrix[5]);
            const float cx = m * (matrix[0] * v.cx + matrix[2] * v.cy + matrix[4]);
            const float cy = n * (matrix[1] * v.cx + matrix[3] * v.cy + matrix[5]);
            // On failure shape keeps what was added so far, part of it perhaps not yet
            // transformed.
            if (!fits_short(x) || !fits_short(y) || !fits_short(cx) || !fits_short(cy))
                return false;
            // Cut at each nesting level, so an outer matrix works on whole numbers again.
            v.x = (stbtt_vertex_type)x;
            v.y = (stbtt_vertex_type)y;
            v.cx = (stbtt_vertex_type)cx;
            v.cy = (stbtt_vertex_type)cy;
        }
    }
    return true;
}

FlatOutline flatten_shape(const std::vector<stbtt_vertex>& shape, float flatness)
{
    FlatOutline flat;
    int* sizes = nullptr;
    int contours = 0;
    // The reader takes the vertices as writable but only reads them.
    stbtt__point* points = stbtt_FlattenCurves(const_cast<stbtt_vertex*>(shape.data()), (int)shape.size(), flatness,
                                               &sizes, &contours, nullptr);
    // Null when the shape has no contours or memory runs out; the result is then empty.
    if (points) {
        int total = 0;
        for (int i = 0; i < contours; ++i) {
            flat.contour_sizes.push_back(sizes[i]);
            total += sizes[i];
        }
        // The contours lie one after another: sizes 4 and 3 mean 7 points, the second contour
        // starting at index 4.
        for (int i = 0; i < total; ++i)
            flat.points.push_back({points[i].x, points[i].y});
    }
    STBTT_free(points, nullptr);
    STBTT_free(sizes, nullptr);
    return flat;
}
