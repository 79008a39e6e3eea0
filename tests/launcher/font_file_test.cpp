#include "font_file.h"

#include "text.h"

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
    return (uint32_t)(unsigned char)bytes[at] << 8 | (unsigned char)bytes[at + 1];
}

uint32_t get_u32(const std::string& bytes, size_t at)
{
    return get_u16(bytes, at) << 16 | get_u16(bytes, at + 2);
}

void put_u16(std::string& bytes, size_t at, uint32_t value)
{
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
    for (size_t i = 0; i < get_u16(font, 4); ++i)
        if (font.compare(12 + 16 * i, 4, tag) == 0)
            return 12 + 16 * i;
    ADD_FAILURE() << "the font has no " << tag;
    return 0;
}

size_t end_of_last_table(const std::string& font)
{
    size_t end = 0;
    for (size_t i = 0; i < get_u16(font, 4); ++i)
        end = std::max<size_t>(end, get_u32(font, 12 + 16 * i + 8) + get_u32(font, 12 + 16 * i + 12));
    return end;
}

}  // namespace

TEST(FontFile, AcceptsOnlyFontsWhoseTablesTheReaderCanUse)
{
    const std::string tahoma = prefix_font(L"tahoma.ttf");
    ASSERT_GT(tahoma.size(), 10000u) << "the Wine prefix has no tahoma.ttf; run scripts/setup";
    std::mt19937 random(12);
    std::string noise(65536, '\0');
    for (char& byte : noise)
        byte = (char)random();

    // Each case changes a copy of tahoma.ttf.
    using Change = std::function<void(std::string&)>;
    auto rename = [](const char* from, const char* to) {
        return Change([=](std::string& font) { font.replace(entry_of(font, from), 4, to); });
    };
    struct Case {
        const char* name;
        Change change;
        bool usable;
    };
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
             put_u32(font, entry_of(font, "GPOS") + 8, 0xFFFFFF00);
             put_u32(font, entry_of(font, "GPOS") + 12, 0x200);
         },
         false},
        {"no cmap", rename("cmap", "xmap"), false},
        {"no hmtx", rename("hmtx", "xmtx"), false},
        {"glyf without loca", rename("loca", "xoca"), false},
        {"neither glyf nor CFF", rename("glyf", "xlyf"), false},
        {"CFF in place of glyf", rename("glyf", "CFF "), true},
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
    };
    for (const Case& c : cases) {
        std::string font = tahoma;
        c.change(font);
        EXPECT_EQ(is_usable_font(font), c.usable) << c.name;
    }
    EXPECT_TRUE(is_usable_font(prefix_font(L"tahomabd.ttf")));
}
