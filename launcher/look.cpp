#include "look.h"

#include "font_file.h"
#include "text.h"
#include "window.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

ImFont* font_body = nullptr;
ImFont* font_small = nullptr;
ImFont* font_subtitle = nullptr;
ImFont* font_buttons = nullptr;
ImFont* font_title = nullptr;

const ImVec4 color_white(0.95f, 0.95f, 0.96f, 1.0f);
const ImVec4 color_grey(0.64f, 0.65f, 0.70f, 1.0f);
const ImVec4 color_orange(1.0f, 0.55f, 0.06f, 1.0f);
const ImVec4 color_error_red(1.0f, 0.42f, 0.38f, 1.0f);
const ImVec4 color_amber(1.0f, 0.76f, 0.30f, 1.0f);
const ImVec4 color_title_red(0.88f, 0.07f, 0.05f, 1.0f);
const ImVec4 color_halo(0.80f, 0.82f, 0.86f, 1.0f);
const ImVec4 color_clear(0.06f, 0.06f, 0.08f, 1.0f);

static const ImGuiWindowFlags screen_window_flags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus;

// A missing file reads as a directory, so one test covers both.
static bool is_present_file(const std::wstring& path)
{
    return !(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// A font file's bytes, or none when the file is larger than a font file may
// be: such a file is not even read.
static std::string read_font_file(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes))
        return {};
    const uint64_t size = (uint64_t)attributes.nFileSizeHigh << 32 | attributes.nFileSizeLow;
    return size <= file_bytes_budget() ? read_file_bytes(path) : std::string();
}

// What AddFontFromFileTTF would add, but from the bytes that were checked:
// a file read a second time need not hold what the check saw.
static ImFont* add_font(ImFontAtlas* atlas, const std::string& bytes, const wchar_t* name, float size)
{
    ImFontConfig config;
    // Dear ImGui's own name for a font from a file.
    snprintf(config.Name, sizeof config.Name, "%s, %.0fpx", wide_to_utf8(name).c_str(), size);
    // The atlas owns the copy and frees it with Dear ImGui's allocator.
    void* data = IM_ALLOC(bytes.size());
    memcpy(data, bytes.data(), bytes.size());
    return atlas->AddFontFromMemoryTTF(data, (int)bytes.size(), size, &config);
}

static void use_builtin_font(ImFontAtlas* atlas, float scale)
{
    ImFontConfig config;
    config.SizePixels = 13.0f * scale;
    ImFont* builtin = atlas->AddFontDefault(&config);
    font_body = font_small = font_subtitle = font_buttons = font_title = builtin;
}

// Whether the atlas with the fonts added so far, as it will be built, fits
// the device's textures and takes no more pixels than the launcher's five
// sizes may: worked out before the build allocates anything.
static bool atlas_fits(ImFontAtlas* atlas, const std::vector<float>& sizes, int max_texture_side)
{
    const AtlasSize planned = planned_atlas_size(atlas);
    const uint64_t pixels = (uint64_t)planned.width * (uint64_t)planned.height;
    return planned.height > 0 && planned.width <= max_texture_side && planned.height <= max_texture_side &&
           pixels <= atlas_pixel_budget(sizes);
}

// The atlas is built here rather than by the renderer on its first frame:
// when a build fails, the Direct3D 11 renderer goes on to release a font
// texture it never made.
void build_fonts(ImFontAtlas* atlas, float scale)
{
    if (atlas->Build())
        return;
    atlas->Clear();
    use_builtin_font(atlas, scale);
    atlas->Build();
}

// The largest side of a texture that the device makes: a device of feature
// level 10 (or none yet) makes smaller ones than a device of level 11.
static int max_texture_side()
{
    if (d3d_device && d3d_device->GetFeatureLevel() >= D3D_FEATURE_LEVEL_11_0)
        return D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION;
    return D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION;
}

std::vector<float> font_sizes(float scale)
{
    return {20.0f * scale, 15.0f * scale, 40.0f * scale, 26.0f * scale, 96.0f * scale};
}

void load_fonts_from_folder(const std::wstring& fonts_folder, float scale, int max_texture_side)
{
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const ImWchar* ranges = atlas->GetGlyphRangesDefault();
    const std::vector<float> sizes = font_sizes(scale);
    const float title_size = sizes[4];
    // Each file is read once: the bytes checked are the bytes loaded.
    const std::wstring title_path = join_path(fonts_folder, L"ariblk.ttf");
    // Checked once for all candidates: without the file the body font draws
    // the title; a damaged one leaves no candidate whole.
    const bool title_present = is_present_file(title_path);
    const std::string title_bytes = title_present ? read_font_file(title_path) : std::string();
    const bool title_usable = title_present && is_usable_font(title_bytes, ranges, {title_size});

    for (const wchar_t* candidate : {L"segoeuib.ttf", L"arialbd.ttf", L"tahomabd.ttf", L"tahoma.ttf"}) {
        if (title_present && !title_usable)
            break;
        std::wstring path = join_path(fonts_folder, candidate);
        if (!is_present_file(path))
            continue;
        // Dear ImGui would take a damaged file here and crash on it when the
        // atlas is built, or spend minutes or gigabytes on a hostile one:
        // such a file counts as one that did not load.
        const std::string bytes = read_font_file(path);
        const std::vector<float> candidate_sizes(sizes.begin(), sizes.begin() + (title_present ? 4 : 5));
        if (!is_usable_font(bytes, ranges, candidate_sizes))
            continue;
        font_body = add_font(atlas, bytes, candidate, sizes[0]);
        font_small = add_font(atlas, bytes, candidate, sizes[1]);
        font_subtitle = add_font(atlas, bytes, candidate, sizes[2]);
        font_buttons = add_font(atlas, bytes, candidate, sizes[3]);
        font_title = title_present ? add_font(atlas, title_bytes, L"ariblk.ttf", title_size)
                                   : add_font(atlas, bytes, candidate, title_size);
        if (atlas_fits(atlas, sizes, max_texture_side)) {
            build_fonts(atlas, scale);
            return;
        }
        // Passed over like a file that did not load, and out of the atlas.
        atlas->Clear();
    }

    use_builtin_font(atlas, scale);
    build_fonts(atlas, scale);
}

void load_fonts(float scale)
{
    wchar_t windows_folder[MAX_PATH];
    UINT length = GetWindowsDirectoryW(windows_folder, MAX_PATH);
    // A failed or oversized answer leaves the buffer undefined; "Fonts" alone is then tried.
    if (length == 0 || length >= MAX_PATH)
        windows_folder[0] = L'\0';
    load_fonts_from_folder(join_path(windows_folder, L"Fonts"), scale, max_texture_side());
}

void push_theme()
{
    ImGui::PushStyleColor(ImGuiCol_WindowBg, color_clear);
    ImGui::PushStyleColor(ImGuiCol_Text, color_white);
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.21f, 0.22f, 0.25f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.33f, 0.34f, 0.38f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.47f, 0.48f, 0.53f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.45f, 0.46f, 0.50f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.21f, 0.22f, 0.25f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, color_orange);
    ImGui::PushStyleColor(ImGuiCol_NavCursor, color_orange);

    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 3.0f * ui_scale);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14.0f * ui_scale, 9.0f * ui_scale));
}

void pop_theme()
{
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(9);
}

bool begin_fullscreen_window(const char* name)
{
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos, ImGuiCond_None, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(viewport->WorkSize, ImGuiCond_None);
    return ImGui::Begin(name, nullptr, screen_window_flags);
}

void text_centered(const std::string& text, const ImVec4& color, ImFont* font)
{
    if (font)
        ImGui::PushFont(font);
    float window_width = ImGui::GetWindowWidth();
    float available = window_width - 48.0f * ui_scale;
    float width = ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size()).x;
    if (available >= width) {
        ImGui::SetCursorPosX((window_width - width) * 0.5f);
        ImGui::TextColored(color, "%s", text.c_str());
    } else {
        ImGui::SetCursorPosX(24.0f * ui_scale);
        ImGui::PushTextWrapPos(24.0f * ui_scale + available);
        ImGui::TextColored(color, "%s", text.c_str());
        ImGui::PopTextWrapPos();
    }
    if (font)
        ImGui::PopFont();
}

int outline_ring_count(float scale, float thickness)
{
    float limit = scale * thickness;
    int rings = 0;
    while ((rings + 1) * 0.5f <= limit)
        ++rings;
    return rings;
}

void text_outlined(const char* text, const ImVec4& color, const ImVec4& halo, ImFont* font, float thickness)
{
    ImGui::PushFont(font);
    ImVec2 size = ImGui::CalcTextSize(text);
    ImGui::SetCursorPosX(std::max((ImGui::GetWindowWidth() - size.x) * 0.5f, 0.0f));
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* draw_list = ImGui::GetWindowDrawList();

    ImU32 halo_color = ImGui::GetColorU32(halo);
    int rings = outline_ring_count(ui_scale, thickness);
    for (int ring = 1; ring <= rings; ++ring) {
        float radius = ring * 0.5f;
        for (int i = 0; i < 16; ++i) {
            float angle = i * 6.2831855f * 0.0625f;
            ImVec2 at(origin.x + radius * std::cos(angle), origin.y + radius * std::sin(angle));
            draw_list->AddText(at, halo_color, text);
        }
    }
    draw_list->AddText(origin, ImGui::GetColorU32(color), text);

    ImGui::Dummy(size);
    ImGui::PopFont();
}

void draw_logo(const ImVec4& subtitle_color)
{
    text_outlined("DROVANE", color_title_red, color_halo, font_title, 1.5f);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 10.0f * ui_scale);
    text_centered("Recompilation", subtitle_color, font_subtitle);
}

bool button_centered(const char* label, float width, float height)
{
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - width * ui_scale) * 0.5f);
    return ImGui::Button(label, ImVec2(width * ui_scale, height * ui_scale));
}

void vertical_space(float height)
{
    ImGui::Dummy(ImVec2(0.0f, height * ui_scale));
}

ImU32 color_with_alpha(const ImVec4& color, float factor)
{
    return ImGui::GetColorU32(ImVec4(color.x, color.y, color.z, color.w * factor));
}
