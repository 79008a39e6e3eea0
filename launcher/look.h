// The launcher's look: fonts, theme, named colours and drawing helpers.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

extern ImFont* font_body;      // 20 s
extern ImFont* font_small;     // 15 s
extern ImFont* font_subtitle;  // 40 s
extern ImFont* font_buttons;   // 26 s
extern ImFont* font_title;     // 96 s

extern const ImVec4 color_white;
extern const ImVec4 color_grey;
extern const ImVec4 color_orange;
extern const ImVec4 color_error_red;
extern const ImVec4 color_amber;
extern const ImVec4 color_title_red;
extern const ImVec4 color_halo;
extern const ImVec4 color_clear;

// The five fonts from the Windows "Fonts" folder, or the built-in font at 13 s.
void load_fonts(float scale);
// The same from a given folder, for a device whose textures are at most
// max_texture_side pixels on a side. A candidate whose atlas would be larger,
// or larger than the launcher's sizes need, is passed over.
void load_fonts_from_folder(const std::wstring& fonts_folder, float scale, int max_texture_side);
// The pixel sizes of the body, small, subtitle, buttons and title fonts.
std::vector<float> font_sizes(float scale);
// Builds the atlas; when that fails, the built-in font at 13 s alone takes it
// and all five fonts.
void build_fonts(ImFontAtlas* atlas, float scale);
void push_theme();
void pop_theme();

bool begin_fullscreen_window(const char* name);
void text_centered(const std::string& text, const ImVec4& color, ImFont* font = nullptr);
void text_outlined(const char* text, const ImVec4& color, const ImVec4& halo, ImFont* font, float thickness);
void draw_logo(const ImVec4& subtitle_color);
bool button_centered(const char* label, float width, float height);
void vertical_space(float height);
ImU32 color_with_alpha(const ImVec4& color, float factor);

// How many halo rings text_outlined draws: radii 0.5, 1.0, ... up to scale x thickness.
int outline_ring_count(float scale, float thickness);
