#include "look.h"

#include "crafted_font.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

TEST(OutlineRingCount, GrowsWithScaleTimesThickness)
{
    struct Case {
        float scale, thickness;
        int rings;
    };
    const Case cases[] = {
        {1.0f, 1.5f, 3},   // the ring at exactly the limit is drawn
        {1.25f, 1.5f, 3},  // limit 1.875
        {1.5f, 1.5f, 4},
        {2.0f, 1.5f, 6},
        {1.0f, 0.5f, 1},
        {1.0f, 0.4f, 0},   // below half a pixel: no halo at all
        {0.3f, 1.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outline_ring_count(c.scale, c.thickness), c.rings) << c.scale << " x " << c.thickness;
}

// The atlas entry a font came from; fonts only point back to it once the atlas is built.
static const ImFontConfig* source_of(const ImFont* font)
{
    for (const ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData)
        if (config.DstFont == font)
            return &config;
    return nullptr;
}

static std::string source_name(const ImFont* font)
{
    const ImFontConfig* config = source_of(font);
    return config ? config->Name : "none";
}

class LoadFonts : public testing::Test {
protected:
    void SetUp() override
    {
        ImGui::CreateContext();
        wchar_t windows_folder[MAX_PATH];
        GetWindowsDirectoryW(windows_folder, MAX_PATH);
        tahoma_ = std::wstring(windows_folder) + L"\\Fonts\\tahoma.ttf";
        ASSERT_NE(GetFileAttributesW(tahoma_.c_str()), INVALID_FILE_ATTRIBUTES)
            << "the Wine prefix has no tahoma.ttf; run scripts/setup";
    }
    void TearDown() override { ImGui::DestroyContext(); }

    void add_font(const wchar_t* name) { ASSERT_TRUE(CopyFileW(tahoma_.c_str(), (fonts_ / name).c_str(), FALSE)); }

    TempFolder fonts_;
    std::wstring tahoma_;
};

TEST_F(LoadFonts, TakesAllFiveFromTheFirstCandidateAtScaledSizes)
{
    add_font(L"tahoma.ttf");
    add_font(L"tahomabd.ttf");
    load_fonts_from_folder(fonts_.path(), 1.5f, 16384);

    // Dear ImGui keeps whole pixels: 15 x 1.5 = 22.5 becomes 22.
    const struct {
        ImFont* font;
        const char* name;
        float size;
    } expected[] = {
        {font_body, "tahomabd.ttf, 30px", 30.0f},
        {font_small, "tahomabd.ttf, 22px", 22.0f},
        {font_subtitle, "tahomabd.ttf, 60px", 60.0f},
        {font_buttons, "tahomabd.ttf, 39px", 39.0f},
        {font_title, "tahomabd.ttf, 144px", 144.0f},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(source_of(e.font)) << e.name;
        EXPECT_EQ(source_name(e.font), e.name);
        EXPECT_FLOAT_EQ(source_of(e.font)->SizePixels, e.size) << e.name;
    }
}

TEST_F(LoadFonts, TakesTheTitleFromArialBlackWhenPresent)
{
    add_font(L"tahoma.ttf");
    add_font(L"ariblk.ttf");
    load_fonts_from_folder(fonts_.path(), 1.0f, 16384);

    EXPECT_EQ(source_name(font_body), "tahoma.ttf, 20px");
    EXPECT_EQ(source_name(font_buttons), "tahoma.ttf, 26px");
    EXPECT_EQ(source_name(font_title), "ariblk.ttf, 96px");
}

TEST_F(LoadFonts, SkipsCandidatesThatAreFoldersCannotBeReadOrAreDamaged)
{
    ASSERT_TRUE(CreateDirectoryW((fonts_ / L"segoeuib.ttf").c_str(), nullptr));
    add_font(L"arialbd.ttf");
    write_file(fonts_ / L"tahomabd.ttf", read_file(tahoma_).substr(0, 40000));
    add_font(L"tahoma.ttf");
    // Held open without sharing, the file exists but will not load.
    HANDLE locked = CreateFileW((fonts_ / L"arialbd.ttf").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    load_fonts_from_folder(fonts_.path(), 1.0f, 16384);
    CloseHandle(locked);

    EXPECT_EQ(source_name(font_body), "tahoma.ttf, 20px");
    EXPECT_EQ(source_name(font_title), "tahoma.ttf, 96px");
    EXPECT_TRUE(ImGui::GetIO().Fonts->Build());
}

TEST_F(LoadFonts, PassesOverAFontFileLargerThanAFontFileMayBeWithoutReadingIt)
{
    // tahoma.ttf with blank bytes after its tables, up to past 128 MiB; the
    // blanks are never written, so the file takes no room on the disk.
    add_font(L"segoeuib.ttf");
    HANDLE file = CreateFileW((fonts_ / L"segoeuib.ttf").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = (128 << 20) + 1;
    EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    add_font(L"tahoma.ttf");
    load_fonts_from_folder(fonts_.path(), 1.0f, 16384);

    EXPECT_EQ(source_name(font_body), "tahoma.ttf, 20px");
}

TEST_F(LoadFonts, FallsBackToTheBuiltInFont)
{
    struct Case {
        const char* name;
        bool tahoma, unreadable_title;
        const char* title_bytes;  // null: no ariblk.ttf written
    };
    // An unreadable or damaged title font spoils every candidate, as an empty folder does.
    const Case cases[] = {
        {"empty folder", false, false, nullptr},
        {"unreadable ariblk.ttf", true, true, nullptr},
        {"empty ariblk.ttf", true, false, ""},
        {"ariblk.ttf of text", true, false, "not a font\r\n"},
    };
    for (const Case& c : cases) {
        TempFolder fonts;
        ImGui::GetIO().Fonts->Clear();
        if (c.tahoma) {
            ASSERT_TRUE(CopyFileW(tahoma_.c_str(), (fonts / L"tahoma.ttf").c_str(), FALSE));
        }
        if (c.title_bytes)
            write_file(fonts / L"ariblk.ttf", c.title_bytes);
        HANDLE locked = INVALID_HANDLE_VALUE;
        if (c.unreadable_title) {
            ASSERT_TRUE(CopyFileW(tahoma_.c_str(), (fonts / L"ariblk.ttf").c_str(), FALSE));
            locked = CreateFileW((fonts / L"ariblk.ttf").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        }
        load_fonts_from_folder(fonts.path(), 1.5f, 16384);
        if (locked != INVALID_HANDLE_VALUE)
            CloseHandle(locked);
        EXPECT_TRUE(ImGui::GetIO().Fonts->Build()) << c.name;

        ImFont* const all[] = {font_body, font_small, font_subtitle, font_buttons, font_title};
        for (ImFont* font : all)
            EXPECT_EQ(font, font_body) << c.name;
        ASSERT_TRUE(source_of(font_body)) << c.name;
        EXPECT_EQ(source_name(font_body).rfind("ProggyClean.ttf", 0), 0u) << c.name << ": " << source_name(font_body);
        // 13 x 1.5 = 19.5, kept as whole pixels by Dear ImGui.
        EXPECT_FLOAT_EQ(source_of(font_body)->SizePixels, 19.0f) << c.name;
    }
}

TEST_F(LoadFonts, PassesOverACandidateWhoseAtlasWouldOutgrowTheTextures)
{
    // Boxes twice a font height across for 8 characters: within the check's
    // budgets, but the atlas comes out 1024 x 2048 where tahoma.ttf's is 1024
    // x 1024.
    write_file(fonts_ / L"segoeuib.ttf", craft_font(read_file(tahoma_), "large-boxes", {8, 2048, 4096, 0}));
    add_font(L"tahoma.ttf");
    struct Case {
        int max_texture_side;
        const char* body;
    };
    const Case cases[] = {
        {2048, "segoeuib.ttf, 20px"},
        {1024, "tahoma.ttf, 20px"},
        {512, "ProggyClean.ttf, 13px"},  // nothing fits: the built-in font, which always does
    };
    for (const Case& c : cases) {
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        atlas->Clear();
        load_fonts_from_folder(fonts_.path(), 1.0f, c.max_texture_side);
        EXPECT_TRUE(atlas->IsBuilt()) << c.max_texture_side;
        EXPECT_EQ(source_name(font_body), c.body) << c.max_texture_side;
        // A candidate passed over leaves nothing in the atlas.
        EXPECT_EQ(atlas->Fonts.Size, source_name(font_body).rfind("ProggyClean", 0) == 0 ? 1 : 5) << c.max_texture_side;
    }
}

TEST_F(LoadFonts, AnAtlasThatFailsToBuildGivesWayToTheBuiltInFont)
{
    // A font that the check would refuse, handed to the atlas directly: with
    // no table at head's place the reader's set-up fails.
    std::string damaged = read_file(tahoma_);
    for (size_t entry = 12; entry < 12 + 16 * 20; entry += 16)
        if (damaged.compare(entry, 4, "head") == 0)
            damaged.replace(entry + 8, 4, 4, '\0');
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->Clear();
    add_font(L"tahoma.ttf");
    load_fonts_from_folder(fonts_.path(), 1.0f, 16384);
    void* data = IM_ALLOC(damaged.size());
    memcpy(data, damaged.data(), damaged.size());
    atlas->AddFontFromMemoryTTF(data, (int)damaged.size(), 20.0f);

    build_fonts(atlas, 1.5f);
    EXPECT_TRUE(atlas->IsBuilt());
    ASSERT_EQ(atlas->Fonts.Size, 1);
    ImFont* const all[] = {font_body, font_small, font_subtitle, font_buttons, font_title};
    for (ImFont* font : all)
        EXPECT_EQ(font, atlas->Fonts[0]);
    EXPECT_EQ(source_name(font_body).rfind("ProggyClean.ttf", 0), 0u) << source_name(font_body);
    EXPECT_FLOAT_EQ(source_of(font_body)->SizePixels, 19.0f);
}
