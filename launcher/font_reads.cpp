#include "font_reads.h"

#include <algorithm>

// Dear ImGui takes any readable file as a font and leaves the parsing to
// stb_truetype when the atlas is built, which trusts every offset and count it
// reads: a damaged file would crash the launcher on its first frame. So the
// reads of that build are walked here the way stb_truetype makes them, each
// held inside the table (or the glyph) it belongs to.

namespace {

// A stretch of the file, [begin, end).
struct Span {
    uint64_t begin = 0;
    uint64_t end = 0;
};

uint64_t size_of(const Span& span)
{
    return span.end - span.begin;
}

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

// stbtt_FindGlyphIndex, reading inside the character-map table only. Adds to
// steps the steps its search takes, which the subtable's own header drives.
uint32_t glyph_of(Reader& reader, const Span& cmap, uint32_t index_map, uint32_t codepoint, uint64_t& steps)
{
    ++steps;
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
        // The reader takes as many steps as the entry selector says, up to
        // 65,535; once the range is halved to nothing, its steps read the
        // same place and move nowhere, so they are counted, not taken.
        steps += entry_selector;
        while (entry_selector && search_range && reader.ok()) {
            search_range >>= 1;
            if (codepoint > reader.u16(cmap, search + search_range * 2))
                search += search_range * 2;
            --entry_selector;
        }
        if (entry_selector)
            reader.u16(cmap, search);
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
            ++steps;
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

uint64_t capped(uint64_t count)
{
    return std::min(count, count_cap);
}

// How deeply composites may nest. The reader joins them by recursion on the
// launcher's stack, a few hundred bytes a level, and so do the walk below and
// the check's own join; real fonts nest them at most 3 deep.
const int max_depth = 64;

// stb_truetype's reads of glyph outlines (stbtt__GetGlyphShapeTT and the
// glyph box), each held inside the glyph's own range of the glyph table.
class OutlineWalk {
public:
    OutlineWalk(Reader& reader, const stbtt_fontinfo& info, const Table& loca, const Table& glyf)
        : reader_(reader), info_(info), loca_(loca.span), glyf_(glyf.span),
          state_(info.numGlyphs > 0 ? info.numGlyphs : 0, State::unseen), outlines_(state_.size())
    {
    }

    // False when reading the glyph's outline would leave the file, or when
    // the reader could not follow it.
    bool check(uint32_t glyph, Outline& outline) { return walk(glyph, 0, outline); }

    // The box that the atlas sizes the glyph's picture by has its corners in
    // the order stb_truetype expects them.
    bool box_in_order(uint32_t glyph)
    {
        Span span;
        if (!glyph_span(glyph, span) || size_of(span) == 0)
            return reader_.ok();
        int32_t x0 = reader_.s16(span, span.begin + 2), y0 = reader_.s16(span, span.begin + 4);
        int32_t x1 = reader_.s16(span, span.begin + 6), y1 = reader_.s16(span, span.begin + 8);
        return reader_.ok() && x0 <= x1 && y0 <= y1;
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
                return depth + outline.depth <= max_depth;
            }
            state_[glyph] = State::walking;
        }
        Span span;
        if (!glyph_span(glyph, span))
            return false;
        bool ok = true;
        outline = {0, 1, 0};
        if (size_of(span) > 0) {
            // Contour count and box.
            int32_t contours = reader_.s16(span, span.begin);
            reader_.u16(span, span.begin + 8);
            if (contours > 0)
                ok = walk_simple(span, contours, outline);
            else if (contours < 0)
                ok = walk_composite(span, depth, outline);
        }
        ok = ok && reader_.ok();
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
        outline = {points + 2 * (uint64_t)contours, 1, 0};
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
            outline.vertices = capped(outline.vertices + part.vertices);
            outline.parts = capped(outline.parts + part.parts);
            outline.depth = std::max(outline.depth, part.depth + 1);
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

}  // namespace

FontReads read_font(const std::string& bytes, const ImWchar* ranges)
{
    FontReads font;
    // The reader keeps offsets in ints.
    if (bytes.size() < 12 || bytes.size() > INT32_MAX)
        return font;
    Reader reader(bytes);
    const Span file{0, bytes.size()};
    // The version tags stb_truetype takes for a single font, so that it looks
    // for the tables at the start of the file.
    const std::string version = bytes.substr(0, 4);
    if (version != std::string("\0\1\0\0", 4) && version != std::string("1\0\0\0", 4) && version != "OTTO" &&
        version != "true" && version != "typ1")
        return font;
    uint32_t table_count = reader.u16(file, 4);
    if (!reader.inside(file, 12, 16 * (uint64_t)table_count))
        return font;
    for (uint32_t i = 0; i < table_count; ++i) {
        uint64_t entry = 12 + 16 * (uint64_t)i;
        if (!reader.inside(file, reader.u32(file, entry + 8), reader.u32(file, entry + 12)))
            return font;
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
        return font;
    // The fields the set-up reads at fixed places: head's index format at 50,
    // hhea's metrics up to the long metrics count at 34, maxp's glyph count at
    // 4, and cmap's list of encodings.
    if (size_of(head.span) < 52 || size_of(hhea.span) < 36 || (maxp.present && size_of(maxp.span) < 6))
        return font;
    uint32_t encodings = reader.u16(cmap.span, cmap.span.begin + 2);
    if (!reader.inside(cmap.span, cmap.span.begin + 4, 8 * (uint64_t)encodings))
        return font;

    if (!stbtt_InitFont(&font.info, (const unsigned char*)bytes.data(), 0))
        return font;
    // The atlas scales each size by the font's height, ascent minus descent.
    const int32_t font_height = reader.s16(hhea.span, hhea.span.begin + 4) - reader.s16(hhea.span, hhea.span.begin + 6);
    if (font_height <= 0)
        return font;

    // Every glyph the atlas will draw, read as the reader reads it.
    OutlineWalk walk(reader, font.info, loca, glyf);
    for (const ImWchar* range = ranges; range[0] && range[1]; range += 2) {
        for (uint32_t codepoint = range[0]; codepoint <= range[1]; ++codepoint) {
            uint64_t steps = 0;
            const uint32_t index = glyph_of(reader, cmap.span, (uint32_t)font.info.index_map, codepoint, steps);
            if (!reader.ok())
                return font;
            font.lookup_steps_all += steps;
            if (index == 0)
                continue;
            font.lookup_steps_found += steps;
            auto seen = std::find_if(font.glyphs.begin(), font.glyphs.end(),
                                     [&](const FontGlyph& g) { return g.index == index; });
            if (seen != font.glyphs.end()) {
                ++seen->characters;
                continue;
            }
            FontGlyph glyph;
            glyph.index = index;
            glyph.characters = 1;
            if (index >= (uint32_t)font.info.numGlyphs || !metrics_inside(reader, hhea, hmtx, index) ||
                !walk.check(index, glyph.outline) || !walk.box_in_order(index))
                return font;
            font.glyphs.push_back(glyph);
        }
    }
    // Dear ImGui's atlas cannot hold a font with none of the characters.
    font.inside = !font.glyphs.empty();
    return font;
}
