#include "crafted_font.h"

#include <algorithm>

uint32_t get_field(const std::string& font, uint64_t at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | (at + i < font.size() ? (unsigned char)font[at + i] : 0);
    return value;
}

void put_field(std::string& font, uint64_t at, int width, uint32_t value)
{
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        if (at + i < font.size())
            font[at + i] = (char)value;
}

uint64_t unicode_map(const std::string& font, uint64_t cmap)
{
    uint64_t chosen = 0;
    for (uint64_t i = 0, count = get_field(font, cmap + 2, 2); i < count && i < 64; ++i) {
        const uint64_t record = cmap + 4 + 8 * i;
        const uint32_t platform = get_field(font, record, 2), encoding = get_field(font, record + 2, 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            chosen = cmap + get_field(font, record + 4, 4);
    }
    return chosen;
}

namespace {

void append(std::string& out, int width, uint32_t value)
{
    out.append(width, '\0');
    put_field(out, out.size() - width, width, value);
}

// Where the directory entry of a table starts, or 0 when the font has none.
uint64_t entry_of(const std::string& font, const char* tag)
{
    for (uint64_t i = 0, count = get_field(font, 4, 2); i < count && 12 + 16 * i + 16 <= font.size(); ++i)
        if (font.compare(12 + 16 * i, 4, tag) == 0)
            return 12 + 16 * i;
    return 0;
}

uint64_t table_at(const std::string& font, const char* tag)
{
    return get_field(font, entry_of(font, tag) + 8, 4);
}

// The table's contents replaced: the new ones go at the end of the file.
void replace_table(std::string& font, const char* tag, const std::string& contents)
{
    const uint64_t entry = entry_of(font, tag);
    font.append((4 - font.size() % 4) % 4, '\0');
    put_field(font, entry + 8, 4, (uint32_t)font.size());
    put_field(font, entry + 12, 4, (uint32_t)contents.size());
    font += contents;
}

struct Point {
    int32_t x, y;
    bool on_curve;
};

struct Box {
    int16_t x0, y0, x1, y1;
};

void append_box(std::string& glyph, const Box& box)
{
    append(glyph, 2, (uint16_t)box.x0);
    append(glyph, 2, (uint16_t)box.y0);
    append(glyph, 2, (uint16_t)box.x1);
    append(glyph, 2, (uint16_t)box.y1);
}

// A simple glyph: each point with its own flag, coordinates as two-byte
// steps, which the reader adds up and cuts to shorts.
std::string simple_glyph(const Box& box, const std::vector<std::vector<Point>>& contours)
{
    std::string glyph;
    append(glyph, 2, (uint32_t)contours.size());
    append_box(glyph, box);
    uint32_t last = 0;
    for (const std::vector<Point>& contour : contours) {
        last += (uint32_t)contour.size();
        append(glyph, 2, last - 1);
    }
    append(glyph, 2, 0);  // no instructions
    for (const std::vector<Point>& contour : contours)
        for (const Point& point : contour)
            glyph += (char)(point.on_curve ? 1 : 0);
    for (int axis = 0; axis < 2; ++axis) {
        int32_t at = 0;
        for (const std::vector<Point>& contour : contours)
            for (const Point& point : contour) {
                const int32_t to = axis ? point.y : point.x;
                append(glyph, 2, (uint16_t)(to - at));
                at = to;
            }
    }
    return glyph;
}

struct Part {
    uint16_t glyph;
    int16_t dx, dy;
    int16_t scale;  // 2.14 fixed point; 0 for none
};

std::string composite_glyph(const Box& box, const std::vector<Part>& parts)
{
    std::string glyph;
    append(glyph, 2, 0xFFFF);  // -1 contours
    append_box(glyph, box);
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        // Offsets as words, as x and y; a scale when there is one; more to come.
        uint32_t flags = 1 | 2 | (part.scale ? 8 : 0) | (i + 1 < parts.size() ? 32 : 0);
        append(glyph, 2, flags);
        append(glyph, 2, part.glyph);
        append(glyph, 2, (uint16_t)part.dx);
        append(glyph, 2, (uint16_t)part.dy);
        if (part.scale)
            append(glyph, 2, (uint16_t)part.scale);
    }
    return glyph;
}

// A character map of one format 13 subtable (Unicode, full repertoire):
// each group maps a run of characters to one glyph.
struct Group {
    uint32_t first, last, glyph;
};

std::string character_map(const std::vector<Group>& groups)
{
    std::string cmap;
    append(cmap, 2, 0);   // version
    append(cmap, 2, 1);   // one encoding
    append(cmap, 2, 3);   // Microsoft,
    append(cmap, 2, 10);  // Unicode full repertoire,
    append(cmap, 4, 12);  // at this offset
    append(cmap, 2, 13);
    append(cmap, 2, 0);
    append(cmap, 4, (uint32_t)(16 + 12 * groups.size()));
    append(cmap, 4, 0);  // language
    append(cmap, 4, (uint32_t)groups.size());
    for (const Group& group : groups) {
        append(cmap, 4, group.first);
        append(cmap, 4, group.last);
        append(cmap, 4, group.glyph);
    }
    return cmap;
}

// A name table of the four names a font is known by, in UTF-16 for Windows.
// The crafted fonts get a family of their own: a copy still named after the
// font it was made from would be the font that Wine draws its own interface
// text with (Tahoma), and its outlines would slow down every window's title
// and every program in the prefix, not only the launcher.
std::string name_table(const std::string& family)
{
    const std::vector<std::pair<uint32_t, std::string>> names = {
        {1, family}, {2, "Regular"}, {4, family}, {6, family}};
    std::string strings;
    std::string table;
    append(table, 2, 0);
    append(table, 2, (uint32_t)names.size());
    append(table, 2, (uint32_t)(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        append(table, 2, 3);      // Microsoft,
        append(table, 2, 1);      // Unicode BMP,
        append(table, 2, 0x409);  // English
        append(table, 2, id);
        append(table, 2, (uint32_t)(2 * text.size()));
        append(table, 2, (uint32_t)strings.size());
        for (char c : text)
            append(strings, 2, (unsigned char)c);
    }
    return table + strings;
}

// The font's outlines replaced: glyph 1 onwards are the outlines given, every
// other glyph is empty, and the characters that Dear ImGui's default ranges
// hold (0x20 to 0xFF) map to glyph 1, except those that groups map elsewhere.
// The glyph locations become long ones, and the font's height (ascent minus
// descent) becomes height.
std::string with_outlines(std::string font, const std::vector<std::string>& outlines, int16_t height,
                          std::vector<Group> groups = {})
{
    const uint32_t glyphs = entry_of(font, "maxp") ? get_field(font, table_at(font, "maxp") + 4, 2) : 0xFFFF;
    std::string glyf, loca;
    append(loca, 4, 0);  // glyph 0, empty
    for (uint32_t g = 1; g < glyphs; ++g) {
        if (g <= outlines.size()) {
            append(loca, 4, (uint32_t)glyf.size());
            glyf += outlines[g - 1];
            glyf.append(glyf.size() % 2, '\0');
        } else {
            append(loca, 4, (uint32_t)glyf.size());
        }
    }
    append(loca, 4, (uint32_t)glyf.size());
    if (groups.empty())
        groups = {{0x20, 0xFF, 1}};
    replace_table(font, "glyf", glyf);
    replace_table(font, "loca", loca);
    replace_table(font, "cmap", character_map(groups));
    if (entry_of(font, "name"))
        replace_table(font, "name", name_table("Drovane Crafted"));
    put_field(font, table_at(font, "head") + 50, 2, 1);
    const uint64_t hhea = table_at(font, "hhea");
    put_field(font, hhea + 4, 2, (uint16_t)height);
    put_field(font, hhea + 6, 2, 0);
    return font;
}

}  // namespace

const std::vector<std::string> crafted_kinds = {"outside-box", "long-curves",   "many-parts",  "many-contours",
                                                "large-boxes", "short-cut",     "outline-tag", "table-at-zero",
                                                "cmap-counts", "cmap-search", "edge-order"};

CraftShape crafted_default(const std::string& kind)
{
    if (kind == "outside-box")
        return {1000, 1, 4, 100};
    if (kind == "long-curves")
        return {1000, 1, 4, 32767};
    if (kind == "many-parts")
        return {43690, 1, 4, 0};
    if (kind == "many-contours")
        return {30000, 1, 4, 0};
    if (kind == "large-boxes")
        return {0xFFFF, 2048, 4 * 2048, 0};
    if (kind == "cmap-search")
        return {0xFFFF, 1, 4, 0};
    if (kind == "edge-order")
        return {20000, 20001, 2, 0};
    return {};
}

std::string craft_font(const std::string& base, const std::string& kind, const CraftShape& shape)
{
    for (const char* tag : {"cmap", "head", "hhea", "loca", "glyf"})
        if (!entry_of(base, tag))
            return {};
    std::string font = base;
    const uint32_t count = shape.count;
    const int16_t side = shape.box;
    const int16_t half = (int16_t)(side / 2);

    if (kind == "outside-box") {
        std::vector<Point> contour;
        for (uint32_t i = 0; i < count; ++i)
            contour.push_back({-shape.reach - (int32_t)(i % 2), (int32_t)(i % 2) * side, true});
        return with_outlines(font, {simple_glyph({0, 0, side, side}, {contour})}, shape.height);
    }
    if (kind == "long-curves") {
        const int32_t r = shape.reach;
        const int32_t corners[4][2] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
        std::vector<Point> contour;
        for (uint32_t i = 0; i < count; ++i)
            contour.push_back({corners[i % 4][0], corners[i % 4][1], false});
        return with_outlines(font, {simple_glyph({(int16_t)-half, (int16_t)-half, half, half}, {contour})},
                            shape.height);
    }
    if (kind == "many-parts" || kind == "short-cut") {
        // Glyph 1 a composite of glyph 2, a single point.
        const std::string point = simple_glyph({0, 0, 0, 0}, {{{0, 0, true}}});
        std::vector<Part> parts;
        if (kind == "short-cut") {
            // Offset 32,767 and a scale of almost 2, which the reader applies
            // twice: about 131,000, far outside a short.
            parts.push_back({2, 32767, 0, 0x7FFF});
        } else {
            for (uint32_t i = 0; i < count; ++i)
                parts.push_back({2, (int16_t)(i % (side + 1)), (int16_t)(i / (side + 1) % (side + 1)), 0});
        }
        const std::string composite = composite_glyph({0, 0, side, side}, parts);
        return with_outlines(font, {composite, point}, shape.height);
    }
    if (kind == "many-contours") {
        std::vector<std::vector<Point>> contours;
        for (uint32_t i = 0; i < count; ++i)
            contours.push_back({{(int32_t)(i % (side + 1)), (int32_t)(i / (side + 1) % (side + 1)), true}});
        return with_outlines(font, {simple_glyph({0, 0, side, side}, contours)}, shape.height);
    }
    if (kind == "large-boxes") {
        const int16_t height = shape.height;
        const int16_t small = (int16_t)std::min<int>(64, height);
        const std::vector<Point> square = {{0, 0, true}, {small, 0, true}, {small, small, true}, {0, small, true}};
        const std::string large = simple_glyph({0, 0, side, side}, {square});
        const std::string usual = simple_glyph({0, 0, (int16_t)(height / 2), (int16_t)(height / 2)}, {square});
        // Characters 0x20 onwards: count of them large, the rest usual.
        std::vector<Group> groups;
        if (count > 0)
            groups.push_back({0x20, std::min<uint32_t>(0xFF, 0x20 + count - 1), 1});
        if (count < 0xFF - 0x20 + 1)
            groups.push_back({0x20 + count, 0xFF, 2});
        return with_outlines(font, {large, usual}, height, groups);
    }
    if (kind == "edge-order") {
        // Contours of two points a unit apart, whose two edges share their
        // top: bottom up, the rasterizer gets them top down, two by two.
        std::vector<std::vector<Point>> contours;
        for (uint32_t i = 0; i < count && i < 32767; ++i) {
            const int32_t level = shape.reach == 0 ? (int32_t)i : (int32_t)(count - 1 - i);
            contours.push_back({{0, level + 1, true}, {side, level, true}});
        }
        // One character draws it: its cost is the sort's, not the many
        // characters'.
        return with_outlines(font, {simple_glyph({0, 0, side, (int16_t)std::min<uint32_t>(count, 32767)}, contours)},
                             shape.height, {{'A', 'A', 1}});
    }
    if (kind == "outline-tag") {
        font.replace(entry_of(font, "glyf"), 4, "CFF ");
        return font;
    }
    if (kind == "table-at-zero") {
        put_field(font, entry_of(font, "head") + 8, 4, 0);
        return font;
    }
    if (kind == "cmap-search") {
        // searchRange, entrySelector and rangeShift of a format 4 subtable
        const uint64_t map = unicode_map(font, table_at(font, "cmap"));
        if (!map || get_field(font, map, 2) != 4)
            return {};
        put_field(font, map + 8, 2, 0);
        put_field(font, map + 10, 2, std::min<uint32_t>(count, 0xFFFF));
        put_field(font, map + 12, 2, 0);
        return font;
    }
    if (kind == "cmap-counts") {
        // format, reserved, length, language, group count
        const uint64_t map = unicode_map(font, table_at(font, "cmap"));
        if (!map)
            return {};
        put_field(font, map, 2, 12);
        put_field(font, map + 2, 2, 0);
        put_field(font, map + 4, 4, 28);
        put_field(font, map + 8, 4, 0);
        put_field(font, map + 12, 4, 0x0AAAAAAA);
        return font;
    }
    return {};
}
