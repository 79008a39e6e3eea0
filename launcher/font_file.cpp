#include "font_file.h"

#include <cstdint>

// Dear ImGui takes any readable file as a font and leaves the parsing to
// stb_truetype when the atlas is built, which trusts every offset it reads:
// a damaged file crashes the launcher on its first frame. The check covers
// what stb_truetype reads to set a font up (the table directory, the tables it
// requires, their fields at fixed places, the choice of character map); the
// glyph data those lead to is not followed.

static uint32_t read_u16(const std::string& bytes, uint64_t at)
{
    return (uint32_t)(unsigned char)bytes[at] << 8 | (unsigned char)bytes[at + 1];
}

static uint32_t read_u32(const std::string& bytes, uint64_t at)
{
    return read_u16(bytes, at) << 16 | read_u16(bytes, at + 2);
}

namespace {

struct Table {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool present = false;
};

}  // namespace

// The first entry with the tag, as stb_truetype looks it up.
static Table find_table(const std::string& bytes, uint32_t table_count, const char* tag)
{
    for (uint32_t i = 0; i < table_count; ++i) {
        uint64_t entry = 12 + 16 * (uint64_t)i;
        if (bytes.compare(entry, 4, tag) == 0)
            return {read_u32(bytes, entry + 8), read_u32(bytes, entry + 12), true};
    }
    return {};
}

// stb_truetype uses the last Microsoft Unicode (platform 3, encoding 1 or 10)
// or Unicode-platform (0) subtable it finds; it must start inside the table.
static bool has_unicode_map(const std::string& bytes, const Table& cmap)
{
    if (cmap.length < 4)
        return false;
    uint32_t count = read_u16(bytes, cmap.offset + 2);
    if (4 + 8 * (uint64_t)count > cmap.length)
        return false;
    uint64_t map = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t record = cmap.offset + 4 + 8 * (uint64_t)i;
        uint32_t platform = read_u16(bytes, record), encoding = read_u16(bytes, record + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            map = read_u32(bytes, record + 4);
    }
    return map != 0 && map < cmap.length;
}

bool is_usable_font(const std::string& bytes)
{
    if (bytes.size() < 12)
        return false;
    // The version tags stb_truetype takes for a single font.
    const std::string version = bytes.substr(0, 4);
    if (version != std::string("\0\1\0\0", 4) && version != std::string("1\0\0\0", 4) && version != "OTTO" &&
        version != "true" && version != "typ1")
        return false;
    uint32_t table_count = read_u16(bytes, 4);
    if (12 + 16 * (uint64_t)table_count > bytes.size())
        return false;
    for (uint32_t i = 0; i < table_count; ++i) {
        uint64_t entry = 12 + 16 * (uint64_t)i;
        if ((uint64_t)read_u32(bytes, entry + 8) + read_u32(bytes, entry + 12) > bytes.size())
            return false;
    }

    Table cmap = find_table(bytes, table_count, "cmap");
    Table head = find_table(bytes, table_count, "head");
    Table hhea = find_table(bytes, table_count, "hhea");
    Table hmtx = find_table(bytes, table_count, "hmtx");
    Table glyf = find_table(bytes, table_count, "glyf");
    Table loca = find_table(bytes, table_count, "loca");
    Table cff = find_table(bytes, table_count, "CFF ");
    Table maxp = find_table(bytes, table_count, "maxp");
    if (!cmap.present || !head.present || !hhea.present || !hmtx.present)
        return false;
    if (glyf.present ? !loca.present : !cff.present)
        return false;
    // The fixed fields read from them: head's index format at 50, hhea's metrics
    // count at 34, maxp's glyph count at 4.
    return head.length >= 54 && hhea.length >= 36 && (!maxp.present || maxp.length >= 6) &&
           has_unicode_map(bytes, cmap);
}
