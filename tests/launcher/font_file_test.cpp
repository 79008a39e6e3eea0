/*
 * Checks which font files are accepted for the Dear ImGui atlas and how large a texture is planned
 * for it. The first two tests take tahoma.ttf from the Windows fonts folder, change some bytes in
 * a copy and compare is_usable_font's answer; the small helpers read and write big-endian fields
 * and find tables, glyphs and the character map for those changes. A further test gets its fonts
 * from craft_font and compares both whether they are readable and whether they are usable. The
 * last one plans the atlas first, then builds it and compares the two sizes.
 */
#include "font_file.h"

#include "crafted_font.h"
#include "font_atlas.h"
#include "look.h"
#include "text.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace {

std::string prefix_font(const wchar_t* name)
{
    wchar_t windows_folder[MAX_PATH];
    GetWindowsDirectoryW(windows_folder, MAX_PATH);
    return read_file_bytes(std::wstring(windows_folder) + L"\\Fonts\\" + name);
}

uint32_t get_u16(const std::string& bytes, size_t at)
{
    // Font files store numbers high byte first. The unsigned casts matter: where char is signed, a
    // byte like 0xF4 would turn negative and fill the upper bits; with them 0x01 0xF4 reads as
    // 500.
    return (uint32_t)(unsigned char)bytes[at] << 8 | (unsigned char)bytes[at + 1];
}

uint32_t get_u32(const std::string& bytes, size_t at)
{
    return get_u16(bytes, at) << 16 | get_u16(bytes, at + 2);
}

void put_u16(std::string& bytes, size_t at, uint32_t value)
{
    // Only the low 16 bits are stored, so a negative coordinate cast to uint16_t comes back
    // through an int16_t cast unchanged.
    bytes[at] = (char)(value >> 8);
    bytes[at + 1] = (char)value;
}

void put_u32(std::string& bytes, size_t at, uint32_t value)
{
    put_u16(bytes, at, value >> 16);
    put_u16(bytes, at + 2, value & 0xFFFF);
}

// Where the directory entry of a table starts.
size_t entry_of(const std::string& font, const char* tag)
{
    // The table count is at byte 4. The directory starts at byte 12 with 16 bytes per table: tag,
    // checksum, offset at +8 and length at +12.
    for (size_t i = 0; i < get_u16(font, 4); ++i)
        if (font.compare(12 + 16 * i, 4, tag) == 0)
            return 12 + 16 * i;
    ADD_FAILURE() << "the font has no " << tag;
    return 0;
}

size_t end_of_last_table(const std::string& font)
{
    // Entries are normally sorted by tag, not by place in the file, so the end is the largest
    // offset plus length over all of them. Bytes after it belong to no table, which is why a cut
    // right there still leaves a usable font.
    size_t end = 0;
    for (size_t i = 0; i < get_u16(font, 4); ++i)
        end = std::max<size_t>(end, get_u32(font, 12 + 16 * i + 8) + get_u32(font, 12 + 16 * i + 12));
    return end;
}

size_t table_at(const std::string& font, const char* tag)
{
    return get_u32(font, entry_of(font, tag) + 8);
}

// Where a glyph's data starts (tahoma.ttf keeps half offsets in loca).
size_t glyph_at(const std::string& font, uint32_t glyph)
{
    // An entry of 300 stands for byte 600 of glyf.
    return table_at(font, "glyf") + 2 * get_u16(font, table_at(font, "loca") + 2 * glyph);
}

// The character map the reader uses in tahoma.ttf: the last one, Microsoft Unicode.
size_t unicode_map(const std::string& font)
{
    size_t cmap = table_at(font, "cmap");
    // Records of 8 bytes follow the 4-byte header, each with its offset at +4, counted from the
    // start of cmap. With 3 records the last begins at byte 20 and its offset is at byte 24.
    return cmap + get_u32(font, cmap + 4 + 8 * (get_u16(font, cmap + 2) - 1) + 4);
}

const ImWchar* atlas_ranges()
{
    // GetGlyphRangesDefault is a member function, so an atlas is needed to call it; the list it
    // returns is static data that ends with a zero and covers Basic Latin and Latin-1.
    static ImFontAtlas atlas;
    return atlas.GetGlyphRangesDefault();
}

}  // namespace

TEST(FontFile, AcceptsOnlyFontsWhoseTablesTheReaderCanUse)
{
    const std::string tahoma = prefix_font(L"tahoma.ttf");
    // The helpers read at offsets taken from the font, so a missing or tiny file has to end the
    // test here.
    ASSERT_GT(tahoma.size(), 10000u) << "the Wine prefix has no tahoma.ttf; run scripts/setup";
    std::mt19937 random(12);
    std::string noise(65536, '\0');
    for (char& byte : noise)
        byte = (char)random();

    // Each case changes a copy of tahoma.ttf.
    using Change = std::function<void(std::string&)>;
    auto rename = [](const char* from, const char* to) {
        // Only the tag's four bytes change, so offset and length stay valid and the table is just
        // no longer found under its old name. The new tag must be four characters too, or the rest
        // of the file would shift; hence the space in "CFF ".
        return Change([=](std::string& font) { font.replace(entry_of(font, from), 4, to); });
    };
    struct Case {
        const char* name;
        Change change;
        bool usable;
    };
    // Apart from the untouched font, only two changes leave it usable: cutting off what follows
    // the last table, and one very wide glyph box.
    const Case cases[] = {
        {"tahoma.ttf as it is", [](std::string&) {}, true},
        {"empty", [](std::string& font) { font.clear(); }, false},
        {"random bytes", [&](std::string& font) { font = noise; }, false},
        {"random bytes after a TrueType version", [&](std::string& font) { font.replace(4, std::string::npos, noise); },
         false},
        {"cut inside the table directory", [](std::string& font) { font.resize(12 + 16 * 3); }, false},
        {"cut in half", [](std::string& font) { font.resize(font.size() / 2); }, false},
        {"cut one byte before its last table ends",
         [](std::string& font) { font.resize(end_of_last_table(font) - 1); }, false},
        {"cut right where its last table ends", [](std::string& font) { font.resize(end_of_last_table(font)); }, true},
        {"a table that starts at the end",
         [](std::string& font) { put_u32(font, entry_of(font, "glyf") + 8, (uint32_t)font.size()); }, false},
        {"a table whose end passes 4 GiB",
         [](std::string& font) {
             // 0xFFFFFF00 + 0x200 is 0x100000100, which wraps to 0x100 in 32 bits and would look
             // like a place inside the file.
             put_u32(font, entry_of(font, "GPOS") + 8, 0xFFFFFF00);
             put_u32(font, entry_of(font, "GPOS") + 12, 0x200);
         },
         false},
        {"no cmap", rename("cmap", "xmap"), false},
        {"no hmtx", rename("hmtx", "xmtx"), false},
        {"glyf without loca", rename("loca", "xoca"), false},
        {"neither glyf nor CFF", rename("glyf", "xlyf"), false},
        {"CFF in place of glyf", rename("glyf", "CFF "), false},
        {"head at offset 0, where the reader sees none",
         [](std::string& font) { put_u32(font, entry_of(font, "head") + 8, 0); }, false},
        {"head too short for its index format", [](std::string& font) { put_u32(font, entry_of(font, "head") + 12, 50); },
         false},
        {"hhea too short for its metrics count",
         [](std::string& font) { put_u32(font, entry_of(font, "hhea") + 12, 34); }, false},
        {"maxp too short for its glyph count", [](std::string& font) { put_u32(font, entry_of(font, "maxp") + 12, 4); },
         false},
        {"no Unicode character map",
         [](std::string& font) {
             size_t cmap = get_u32(font, entry_of(font, "cmap") + 8);
             for (size_t i = 0; i < get_u16(font, cmap + 2); ++i)
                 put_u16(font, cmap + 4 + 8 * i, 1);  // Macintosh
         },
         false},
        {"Unicode character map outside its table",
         [](std::string& font) {
             size_t entry = entry_of(font, "cmap");
             size_t cmap = get_u32(font, entry + 8);
             for (size_t i = 0; i < get_u16(font, cmap + 2); ++i)
                 put_u32(font, cmap + 4 + 8 * i + 4, get_u32(font, entry + 12));
         },
         false},
        // What the reader follows from there, for the characters the atlas asks for.
        {"character map groups running far past its table",
         [](std::string& font) {
             // In format 12 the group count is at byte 12 and a group takes 12 bytes: 0x0AAAAAAA
             // groups need 0x7FFFFFF8 bytes, just under 2 GiB.
             size_t map = unicode_map(font);
             put_u16(font, map, 12);
             put_u32(font, map + 12, 0x0AAAAAAA);
         },
         false},
        {"character map segments past its table",
         [](std::string& font) { put_u16(font, unicode_map(font) + 12, 0xFFFE); }, false},
        {"a character map of a kind the reader maps nothing with",
         [](std::string& font) { put_u16(font, unicode_map(font), 2); }, false},
        {"characters mapped past the glyph count",
         [](std::string& font) { put_u16(font, table_at(font, "maxp") + 4, 100); }, false},
        {"glyph locations out of order",
         [](std::string& font) { put_u16(font, table_at(font, "loca") + 2 * 5, 0); }, false},
        {"a glyph location past the glyph table",
         [](std::string& font) { put_u16(font, table_at(font, "loca") + 2 * 5, 0xFFFF); }, false},
        {"no long metrics", [](std::string& font) { put_u16(font, table_at(font, "hhea") + 34, 0); }, false},
        {"hmtx shorter than its metrics count",
         [](std::string& font) { put_u32(font, entry_of(font, "hmtx") + 12, 4 * 100); }, false},
        {"a glyph whose instructions run past its end",
         [](std::string& font) {
             size_t glyph = glyph_at(font, 4);  // '!', two contours
             // A glyph starts with a 10-byte header and two bytes per contour for its last point,
             // so with two contours the instruction length is at byte 14.
             put_u16(font, glyph + 10 + 2 * 2, 0xFFFF);
         },
         false},
        {"a glyph whose last contour is one point off the curve",
         [](std::string& font) {
             size_t glyph = glyph_at(font, 4);
             // The flags come after 10 bytes of header, 4 of contour ends, 2 of instruction length
             // and the instructions themselves.
             size_t flags = glyph + 10 + 2 * 2 + 2 + get_u16(font, glyph + 10 + 2 * 2);
             uint32_t points = 1 + get_u16(font, glyph + 10 + 2);
             // With 8 points the contours now end at 6 and 7, which leaves point 7 alone in the
             // second one.
             put_u16(font, glyph + 10, points - 2);  // the first contour ends one point earlier
             // This index counts one flag byte per point; bit 8 would mean that a flag repeats.
             // The assertion only leaves the lambda, but it still fails the test.
             ASSERT_EQ(font[flags + points - 1] & 8, 0);
             font[flags + points - 1] &= ~1;  // the last point off the curve
         },
         false},
        // What the atlas sizes each glyph's picture by.
        {"a descent at the ascent",
         [](std::string& font) { put_u16(font, table_at(font, "hhea") + 6, get_u16(font, table_at(font, "hhea") + 4)); },
         false},
        {"a glyph box with its corners swapped",
         [](std::string& font) {
             size_t glyph = glyph_at(font, 4);
             uint32_t x_min = get_u16(font, glyph + 2);
             // xMin is at byte 2 and xMax at byte 6; after the swap the box has a negative width.
             put_u16(font, glyph + 2, get_u16(font, glyph + 6));
             put_u16(font, glyph + 6, x_min);
         },
         false},
        {"a glyph box five times the font's height across",
         [](std::string& font) {
             size_t hhea = table_at(font, "hhea");
             // Descent is normally negative, so both values need the signed cast: 0xFE00 has to
             // count as -512, not 65024.
             int height = (int16_t)get_u16(font, hhea + 4) - (int16_t)get_u16(font, hhea + 6);
             put_u16(font, glyph_at(font, 4) + 2, 0);
             // One such box is accepted, while the crafted fonts further down are refused when
             // every box is this kind of wide.
             put_u16(font, glyph_at(font, 4) + 6, (uint32_t)(5 * height));
         },
         true},
        {"a composite glyph that contains itself",
         [](std::string& font) { put_u16(font, glyph_at(font, 131) + 12, 131); }, false},  // 'À'
    };
    for (const Case& c : cases) {
        std::string font = tahoma;
        c.change(font);
        EXPECT_EQ(is_usable_font(font, atlas_ranges(), font_sizes(1.0f)), c.usable) << c.name;
    }
    EXPECT_TRUE(is_usable_font(prefix_font(L"tahomabd.ttf"), atlas_ranges(), font_sizes(1.0f)));
}

// Real fonts whose outlines leave their glyphs' boxes are drawn with: what
// an outline costs decides, not where it lies.
TEST(FontFile, AcceptsOutlinesOutsideTheirBoxesAsRealFontsHaveThem)
{
    const std::string tahoma = prefix_font(L"tahoma.ttf");
    ASSERT_GT(tahoma.size(), 10000u) << "the Wine prefix has no tahoma.ttf; run scripts/setup";
    using Change = std::function<void(std::string&)>;
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        // As static instances of variable fonts commonly are.
        {"every outline a unit past its glyph's box on each side",
         [](std::string& font) {
             const uint32_t glyphs = get_u16(font, table_at(font, "maxp") + 4);
             const size_t loca = table_at(font, "loca");
             for (uint32_t glyph = 0; glyph < glyphs; ++glyph) {
                 // Equal neighbours in loca mean a glyph without data. loca has one entry more
                 // than there are glyphs, so the read at glyph + 1 also works for the last one.
                 if (get_u16(font, loca + 2 * glyph) == get_u16(font, loca + 2 * glyph + 2))
                     continue;  // empty
                 const size_t box = glyph_at(font, glyph) + 2;
                 const int x0 = (int16_t)get_u16(font, box), y0 = (int16_t)get_u16(font, box + 2);
                 const int x1 = (int16_t)get_u16(font, box + 4), y1 = (int16_t)get_u16(font, box + 6);
                 // A box under 2 units would get swapped corners: 0 to 1 would become 1 to 0,
                 // which is refused for another reason. From 2 units on it at worst shrinks to
                 // zero width.
                 if (x1 - x0 < 2 || y1 - y0 < 2)
                     continue;
                 // Point coordinates do not depend on the box, so only the box shrinks and the
                 // outline now sticks out by a unit on each side.
                 put_u16(font, box, (uint16_t)(x0 + 1));
                 put_u16(font, box + 2, (uint16_t)(y0 + 1));
                 put_u16(font, box + 4, (uint16_t)(x1 - 1));
                 put_u16(font, box + 6, (uint16_t)(y1 - 1));
             }
         }},
        // As a few real fonts have one (outlines 165 to 205 units outside).
        {"a glyph's outline up to 205 units left of its box",
         [](std::string& font) {
             const size_t box = glyph_at(font, 4) + 2;  // '!'
             // Both sides move right by the same 205 units, so the width stays and only the
             // outline's place relative to the box changes.
             put_u16(font, box, (uint16_t)((int16_t)get_u16(font, box) + 205));
             put_u16(font, box + 4, (uint16_t)((int16_t)get_u16(font, box + 4) + 205));
         }},
    };
    for (const auto& c : cases) {
        std::string font = tahoma;
        c.change(font);
        for (float scale : {1.0f, 2.0f})
            EXPECT_TRUE(is_usable_font(font, atlas_ranges(), font_sizes(scale))) << c.name << " at scale " << scale;
    }
}

// Fonts that the build reads inside the file, judged by what drawing them
// would cost it: every character of the font maps to the one outline (or,
// for the character map, is looked up with the one search).
TEST(FontFile, RefusesFontsThatWouldCostTheAtlasBuildFarMoreThanRealFonts)
{
    const std::string tahoma = prefix_font(L"tahoma.ttf");
    ASSERT_GT(tahoma.size(), 10000u) << "the Wine prefix has no tahoma.ttf; run scripts/setup";
    struct Case {
        const char* name;
        const char* kind;
        CraftShape shape;
        // The two answers are separate: the costly fonts can be read and are still refused, and
        // only the short-cut case is not even readable.
        bool readable, usable;
    };
    const Case cases[] = {
        // Each as it was found to keep the build busy for minutes or take
        // gigabytes, or twelve times as long as the slowest real font.
        {"points far left of the box", "outside-box", crafted_default("outside-box"), true, false},
        {"curves far outside the box", "long-curves", crafted_default("long-curves"), true, false},
        {"43,690 parts", "many-parts", crafted_default("many-parts"), true, false},
        {"30,000 contours", "many-contours", crafted_default("many-contours"), true, false},
        {"every box 4 font heights across", "large-boxes", crafted_default("large-boxes"), true, false},
        {"a character map searched 65,535 steps a character", "cmap-search", crafted_default("cmap-search"), true,
         false},
        {"20,000 contours whose edges take the rasterizer's sort n² steps", "edge-order",
         crafted_default("edge-order"), true, false},
        {"a part scaled out of the range of a short", "short-cut", {}, false, false},
        // Shapes that cost little, wherever the outline lies.
        {"points on the box's edge", "outside-box", {4, 2048, 4, -1}, true, true},
        {"points a unit left of the box", "outside-box", {4, 2048, 4, 0}, true, true},
        {"a glyph of 67 contours", "many-contours", {67, 2048, 4, 0}, true, true},
        {"a composite of 31 parts", "many-parts", {31, 2048, 4, 0}, true, true},
        {"a character map searched 15 steps a character", "cmap-search", {15, 1, 4, 0}, true, true},
        // Within and past the budgets, for all the characters at the launcher's five sizes.
        {"64 long edges leaving each glyph's picture", "outside-box", {64, 512, 256, -128}, true, true},
        {"1,000 long edges leaving each glyph's picture", "outside-box", {1000, 512, 256, -128}, true, false},
        {"8 curves past the box", "long-curves", {8, 2048, 1024, 512}, true, true},
        {"100 curves reaching far past the box", "long-curves", {100, 2048, 1024, 32767}, true, false},
        {"a composite of 100 parts", "many-parts", {100, 2048, 4, 0}, true, true},
        {"a composite of 1,000 parts", "many-parts", {1000, 2048, 4, 0}, true, false},
        {"10,000 contours", "many-contours", {10000, 2048, 4, 0}, true, false},
        {"a character map searched 2,000 steps a character", "cmap-search", {2000, 1, 4, 0}, true, true},
        {"1,000 contours whose edges take the rasterizer's sort n² steps", "edge-order", {1000, 1001, 2, 0}, true,
         true},
        {"boxes half a font height across", "large-boxes", {0, 2048, 4096, 0}, true, true},
        {"every box a font height across", "large-boxes", {224, 2048, 2048, 0}, true, true},
        {"every box twice a font height across", "large-boxes", {224, 2048, 4096, 0}, true, false},
    };
    // One expected answer serves both scales, so a font near a budget must fall on the same side
    // at the normal and the doubled sizes.
    for (float scale : {1.0f, 2.0f}) {
        for (const Case& c : cases) {
            const std::string font = craft_font(tahoma, c.kind, c.shape);
            // An empty font would be refused too and make the unusable cases pass for nothing.
            ASSERT_FALSE(font.empty()) << c.name;
            EXPECT_EQ(check_font(font, atlas_ranges(), font_sizes(scale)).readable, c.readable)
                << c.name << " at scale " << scale;
            EXPECT_EQ(is_usable_font(font, atlas_ranges(), font_sizes(scale)), c.usable)
                << c.name << " at scale " << scale;
        }
    }
}

// The atlas's texture is known before the build allocates it.
TEST(FontFile, PlansTheAtlasAsDearImGuiBuildsIt)
{
    for (const wchar_t* name : {L"tahoma.ttf", L"tahomabd.ttf", L""}) {
        for (float scale : {1.0f, 1.5f, 2.0f, 3.0f, 5.0f}) {
            ImFontAtlas atlas;
            const std::string bytes = *name ? prefix_font(name) : std::string();
            if (bytes.empty()) {
                for (float size : font_sizes(scale)) {
                    ImFontConfig config;
                    config.SizePixels = size;
                    atlas.AddFontDefault(&config);
                }
            } else {
                add_font_sizes(atlas, bytes, font_sizes(scale));
            }
            // The plan is taken while the atlas only has its fonts listed; Build then rasterizes
            // them and fills in TexWidth and TexHeight.
            const AtlasSize planned = planned_atlas_size(&atlas);
            ASSERT_TRUE(atlas.Build());
            const std::string font = *name ? wide_to_utf8(name) : "the built-in font";
            EXPECT_EQ(planned.width, atlas.TexWidth) << font << " at scale " << scale;
            EXPECT_EQ(planned.height, atlas.TexHeight) << font << " at scale " << scale;
        }
    }
}
