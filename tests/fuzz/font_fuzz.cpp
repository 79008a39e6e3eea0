// font_fuzz COUNT SEED FINDINGS FONT...: makes COUNT damaged or hostile
// copies of the given TrueType fonts, checks each as the launcher does (with
// is_usable_font at the launcher's five sizes at a scale between 1 and 5, and
// the atlas planned within its pixel budget and a texture's side), and builds
// Dear ImGui's atlas from every copy that passes. Half the copies are real
// fonts damaged at random; the others are crafted (crafted_font.h) in shapes
// drawn at random, around and past the check's limits, some damaged further.
// Built with AddressSanitizer and UndefinedBehaviorSanitizer, and each copy
// lies in a heap buffer of exactly its size: a read outside the file, or
// undefined behaviour, ends the run with a report. A copy that passes the
// check but does not build, builds into another atlas than the one planned, or
// takes more time or memory to build than its limit, is a finding too. The
// copy behind a finding is saved in the folder FINDINGS. Prints, for each
// kind, how many copies it tried, how many passed the check and how many
// built.

#include "crafted_font.h"
#include "font_atlas.h"
#include "font_file.h"
#include "imgui_memory.h"

#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The copy under test, saved by the sanitizers' death callback.
std::string current;
std::string finding_path;

void save_finding()
{
    std::ofstream(finding_path, std::ios::binary).write(current.data(), (std::streamsize)current.size());
    fprintf(stderr, "font_fuzz: the file is saved as %s\n", finding_path.c_str());
}

// Every report ends in abort(), where the file is saved.
void save_finding_and_end(int)
{
    save_finding();
    _exit(1);
}

struct Table {
    std::string tag;
    uint64_t entry, offset, length;
};

std::vector<Table> directory(const std::string& font)
{
    std::vector<Table> tables;
    for (uint64_t i = 0, count = get_field(font, 4, 2); i < count && 12 + 16 * i + 16 <= font.size(); ++i) {
        uint64_t entry = 12 + 16 * i;
        tables.push_back({font.substr(entry, 4), entry, get_field(font, entry + 8, 4), get_field(font, entry + 12, 4)});
    }
    return tables;
}

const Table* find(const std::vector<Table>& tables, const char* tag)
{
    for (const Table& table : tables)
        if (table.tag == tag)
            return &table;
    return nullptr;
}

class Mutator {
public:
    explicit Mutator(uint64_t seed) : random_(seed) {}

    uint64_t below(uint64_t n) { return n ? random_() % n : 0; }

    void mutate(std::string& font)
    {
        for (uint64_t changes = 1 + below(3); changes > 0; --changes) {
            const std::vector<Table> tables = directory(font);
            switch (below(tables.empty() ? 1 : 4)) {
            case 0: flip_bytes(font, tables); break;
            case 1: change_directory(font, tables); break;
            case 2: change_table_field(font, tables); break;
            default: cut_at_table(font, tables); break;
            }
        }
    }

private:
    uint32_t edge16(uint32_t original)
    {
        static const uint32_t edges[] = {0, 1, 2, 3, 4, 0x7F, 0x80, 0xFF, 0x100, 0x7FFE, 0x7FFF, 0x8000, 0x8001,
                                         0xFFFE, 0xFFFF};
        switch (below(4)) {
        case 0: return (original + (uint32_t)below(5) - 2) & 0xFFFF;
        case 1: return (uint32_t)below(0x10000);
        default: return edges[below(std::size(edges))];
        }
    }

    uint32_t edge32(uint32_t original, const std::string& font, const std::vector<Table>& tables)
    {
        const uint32_t size = (uint32_t)font.size();
        const uint32_t edges[] = {0, 1, 2, 4, size - 1, size, size + 1, size / 2, 0x7FFF, 0xFFFF, 0x10000,
                                  0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF0};
        switch (below(5)) {
        case 0: return original + (uint32_t)below(9) - 4;
        case 1: return (uint32_t)random_();
        case 2:
            if (!tables.empty()) {
                const Table& other = tables[below(tables.size())];
                return (uint32_t)(below(2) ? other.offset : other.length);
            }
            return 0;
        default: return edges[below(std::size(edges))];
        }
    }

    void set16(std::string& font, uint64_t at) { put_field(font, at, 2, edge16(get_field(font, at, 2))); }
    void set32(std::string& font, uint64_t at, const std::vector<Table>& tables)
    {
        put_field(font, at, 4, edge32(get_field(font, at, 4), font, tables));
    }

    void flip_bytes(std::string& font, const std::vector<Table>& tables)
    {
        uint64_t from = 0, size = font.size();
        if (!tables.empty() && below(2)) {
            const Table& table = tables[below(tables.size())];
            from = table.offset;
            size = table.length;
        }
        for (uint64_t flips = 1 + below(16); flips > 0; --flips) {
            uint64_t at = from + below(size);
            if (at < font.size())
                font[at] = below(2) ? (char)(font[at] ^ (1 << below(8))) : (char)below(256);
        }
    }

    void change_directory(std::string& font, const std::vector<Table>& tables)
    {
        static const char* const tags[] = {"glyf", "loca", "CFF ", "cmap", "head", "hhea", "hmtx", "maxp", "kern"};
        if (below(8) == 0) {
            set16(font, 4);  // the table count
            return;
        }
        const Table& table = tables[below(tables.size())];
        switch (below(3)) {
        case 0:
            font.replace(table.entry, 4, below(2) ? tags[below(std::size(tags))] : tables[below(tables.size())].tag);
            break;
        case 1: set32(font, table.entry + 8, tables); break;
        default: set32(font, table.entry + 12, tables); break;
        }
    }

    void change_cmap(std::string& font, const Table& cmap, const std::vector<Table>& tables)
    {
        uint64_t map = unicode_map(font, cmap.offset);
        uint32_t format = get_field(font, map, 2);
        switch (below(4)) {
        case 0: {  // the encoding records
            uint64_t record = cmap.offset + 4 + 8 * below(get_field(font, cmap.offset + 2, 2) + 1);
            if (below(2))
                set16(font, record + 2 * below(2));
            else
                set32(font, record + 4, tables);
            break;
        }
        case 1:  // the subtable's header
            if (format == 12 || format == 13)
                set32(font, map + 4 * below(4), tables);
            else
                set16(font, map + 2 * below(7));
            break;
        default:  // its arrays or groups
            if (format == 12 || format == 13)
                set32(font, map + 16 + 4 * below(std::min<uint64_t>(3 * (uint64_t)get_field(font, map + 12, 4), 4096)), tables);
            else
                set16(font, map + 14 + 2 * below(4 * get_field(font, map + 6, 2) / 2 + 1));
            break;
        }
    }

    void change_glyph(std::string& font, const std::vector<Table>& tables)
    {
        const Table *head = find(tables, "head"), *loca = find(tables, "loca"), *glyf = find(tables, "glyf");
        if (!head || !loca || !glyf)
            return;
        const int width = get_field(font, head->offset + 50, 2) == 0 ? 2 : 4;
        uint64_t glyphs = loca->length / width;
        if (glyphs < 2)
            return;
        uint64_t glyph = below(glyphs - 1);
        uint64_t start = glyf->offset + get_field(font, loca->offset + width * glyph, width) * (width == 2 ? 2 : 1);
        int16_t contours = (int16_t)get_field(font, start, 2);
        switch (below(5)) {
        case 0: set16(font, start); break;  // the contour count
        case 1: set16(font, start + 2 + 2 * below(4)); break;  // the box
        case 2:  // end points and the instruction length, or a composite's flags and glyph
            set16(font, start + 10 + 2 * below(contours > 0 ? contours + 1 : 2));
            break;
        case 3:
            if (contours < 0)  // a composite that uses itself or its neighbour
                put_field(font, start + 12, 2, (uint32_t)(glyph + below(2)));
            else  // flags and coordinates
                put_field(font, start + 10 + 2 * (contours > 0 ? contours : 0) + 2 + below(64), 1, (uint32_t)below(256));
            break;
        default: set16(font, start + 10 + 2 * below(32)); break;
        }
    }

    void change_table_field(std::string& font, const std::vector<Table>& tables)
    {
        static const char* const tags[] = {"head", "maxp", "hhea", "hmtx", "cmap", "loca", "kern", "glyf"};
        const char* tag = tags[below(std::size(tags))];
        const Table* table = find(tables, tag);
        if (!table || table->offset >= font.size())
            return;
        const std::string name = tag;
        if (name == "cmap" && below(4))
            return change_cmap(font, *table, tables);
        if (name == "glyf" && below(4))
            return change_glyph(font, tables);
        if (name == "head" && below(2))
            return set16(font, table->offset + (below(2) ? 50 : 18));  // index format, units per em
        if (name == "maxp" && below(2))
            return set16(font, table->offset + 4);  // glyph count
        if (name == "hhea" && below(2)) {
            static const uint64_t fields[] = {4, 6, 8, 34};  // ascent, descent, line gap, long metrics
            return set16(font, table->offset + fields[below(std::size(fields))]);
        }
        // Anywhere in the table, more often near its start where the counts are.
        uint64_t at = table->offset + 2 * below(below(2) ? 16 : table->length / 2 + 1);
        if (below(2))
            set16(font, at);
        else
            set32(font, at, tables);
    }

    void cut_at_table(std::string& font, const std::vector<Table>& tables)
    {
        const Table& table = tables[below(tables.size())];
        uint64_t at = (below(2) ? table.offset : table.offset + table.length) + below(5) - 2;
        if (at < font.size())
            font.resize(at);
    }

    std::mt19937_64 random_;
};

// A crafted font in a shape drawn at random: counts, heights, boxes and
// reaches spread over many sizes, on both sides of the check's budgets, with
// outlines inside their boxes, around their edges and far outside.
std::string crafted(Mutator& random, const std::string& base, const std::string& kind)
{
    // Spread evenly over the orders of magnitude between low and high.
    auto spread = [&](double low, double high) {
        return low * std::exp((double)random.below(1001) / 1000 * std::log(high / low));
    };
    CraftShape shape;
    // The character map's search takes up to 65,535 steps.
    shape.count = (uint32_t)spread(1, kind == "large-boxes" ? 300 : kind == "cmap-search" ? 65535 : 3000);
    shape.height = (int16_t)spread(1, 32767);
    shape.box = (int16_t)std::min(32767.0, shape.height * spread(1.0 / 64, 5));
    if (random.below(2))
        shape.reach = (int32_t)random.below(2 * (uint64_t)shape.box + 2) - shape.box;
    else
        shape.reach = (int32_t)spread(1, 32767) * (random.below(2) ? 1 : -1);
    if (kind == "long-curves")
        shape.reach = std::abs(shape.reach);
    return craft_font(base, kind, shape);
}

// What building one copy may cost, whatever the scale: the launcher's budgets
// allow up to the largest texture, 4096 x 16384 pixels, at scale 5, and the
// sanitizers make the build a few times slower than the launcher's.
struct Limits {
    double seconds;
    uint64_t bytes;
};

Limits limits_at(float scale)
{
    return {1.0 + 0.5 * scale * scale, (uint64_t)(32e6 + 6e6 * scale * scale)};
}

double cpu_seconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The launcher's five sizes at a scale, each from its own copy of the file,
// as the launcher decides and builds: the check, the planned atlas against its
// budget and the largest texture, then the build. Returns "" when the check
// refuses the copy or the build went as planned and within its limits, and
// what went wrong otherwise; passed says whether the check let it through.
std::string check_and_build(const std::string& font, const ImWchar* ranges, float scale, bool& passed)
{
    const std::vector<float> sizes = {20.0f * scale, 15.0f * scale, 40.0f * scale, 26.0f * scale, 96.0f * scale};
    passed = false;
    if (!is_usable_font(font, ranges, sizes))
        return "";
    ImFontAtlas atlas;
    add_font_sizes(atlas, font, sizes);
    const AtlasSize planned = planned_atlas_size(&atlas);
    if (planned.height == 0 || planned.width > 16384 || planned.height > 16384 ||
        (uint64_t)planned.width * planned.height > atlas_pixel_budget(sizes))
        return "";
    passed = true;
    const Limits limits = limits_at(scale);
    const double start = cpu_seconds();
    bool built = false;
    const uint64_t bytes = most_imgui_memory_during([&] { built = atlas.Build(); });
    const double seconds = cpu_seconds() - start;
    char what[200] = "";
    if (!built)
        snprintf(what, sizeof what, "the atlas did not build");
    else if (atlas.TexWidth != planned.width || atlas.TexHeight != planned.height)
        snprintf(what, sizeof what, "the atlas came out %dx%d, planned %dx%d", atlas.TexWidth, atlas.TexHeight,
                 planned.width, planned.height);
    else if (seconds > limits.seconds)
        snprintf(what, sizeof what, "the build took %.1f s, over its limit of %.1f s", seconds, limits.seconds);
    else if (bytes > limits.bytes)
        snprintf(what, sizeof what, "the build took %.0f MB, over its limit of %.0f MB", bytes / 1e6,
                 limits.bytes / 1e6);
    return what;
}

std::string read_file(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

// Freed blocks wait in a quarantine of 16 MiB, enough to catch a use right
// after a free. With the default of 256 MiB, a build that allocates and frees
// hundreds of megabytes in small blocks (the reader joining a composite of
// many parts) faults in fresh pages for every block and runs a hundred times
// slower than in the launcher, which is not what its time limit is about.
extern "C" const char* __asan_default_options()
{
    return "abort_on_error=1:quarantine_size_mb=16";
}

extern "C" const char* __ubsan_default_options()
{
    return "abort_on_error=1:print_stacktrace=1";
}

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: font_fuzz COUNT SEED FINDINGS FONT...\n");
        return 2;
    }
    const uint64_t count = strtoull(argv[1], nullptr, 10);
    const uint64_t seed = strtoull(argv[2], nullptr, 10);
    const std::string findings = argv[3];
    std::vector<std::string> fonts;
    for (int i = 4; i < argc; ++i) {
        fonts.push_back(read_file(argv[i]));
        if (fonts.back().empty()) {
            fprintf(stderr, "font_fuzz: cannot read %s\n", argv[i]);
            return 2;
        }
    }
    std::filesystem::create_directories(findings);
    signal(SIGABRT, save_finding_and_end);
    count_imgui_memory();

    ImFontAtlas ranges_owner;
    const ImWchar* ranges = ranges_owner.GetGlyphRangesDefault();
    Mutator mutator(seed);
    struct Counts {
        uint64_t tried = 0, passed = 0, built = 0;
    };
    std::map<std::string, Counts> kinds;
    for (uint64_t tried = 0; tried < count; ++tried) {
        const std::string& base = fonts[mutator.below(fonts.size())];
        std::string kind = "damaged";
        if (mutator.below(2)) {
            kind = crafted_kinds[mutator.below(crafted_kinds.size())];
            current = crafted(mutator, base, kind);
            if (mutator.below(4) == 0)
                mutator.mutate(current);
        } else {
            current = base;
            mutator.mutate(current);
        }
        // Mostly at the usual scale, where most players are; up to the largest.
        const float scale = mutator.below(2) ? 1.0f : 1.0f + (float)mutator.below(4001) / 1000.0f;
        finding_path = findings + "/font-" + std::to_string(seed) + "-" + std::to_string(tried) + ".ttf";
        Counts& counts = kinds[kind];
        ++counts.tried;
        bool passed = false;
        const std::string fault = check_and_build(current, ranges, scale, passed);
        if (!fault.empty()) {
            fprintf(stderr, "font_fuzz: %s (%s at scale %.3f)\n", fault.c_str(), kind.c_str(), scale);
            save_finding();
            return 1;
        }
        counts.passed += passed;
        counts.built += passed;
    }
    Counts total;
    for (const auto& [kind, counts] : kinds) {
        printf("font_fuzz: %s: tried %llu, passed %llu, built %llu\n", kind.c_str(), (unsigned long long)counts.tried,
               (unsigned long long)counts.passed, (unsigned long long)counts.built);
        total.tried += counts.tried;
        total.passed += counts.passed;
        total.built += counts.built;
    }
    printf("font_fuzz: tried %llu, passed %llu, built %llu\n", (unsigned long long)total.tried,
           (unsigned long long)total.passed, (unsigned long long)total.built);
    return 0;
}
