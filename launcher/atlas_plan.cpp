/*
 * Predicts the texture size of a font atlas by repeating the measuring and packing of Dear ImGui's
 * build. Each font source is first reduced to the characters it adds, and each of those to a
 * padded rectangle. The summed area then picks the width. Custom rectangles and then the glyphs of
 * each source are packed into that width, and the lowest edge reached gives the height. A zero
 * size comes back when a font cannot be read, a source has no listed target font, or the area is
 * too large.
 */
#include "atlas_plan.h"

#include "truetype.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <vector>

AtlasSize planned_atlas_size(ImFontAtlas* atlas)
{
    // May register the atlas's own custom rectangles, so it has to run before CustomRects is
    // summed and packed below.
    ImFontAtlasBuildInit(atlas);
    const int fonts = atlas->ConfigData.Size;
    std::vector<std::vector<stbrp_rect>> rects(fonts);
    // The characters each font of the atlas already has, so that a source
    // merged into it adds only the others.
    std::vector<std::vector<bool>> taken(atlas->Fonts.Size);
    int64_t surface = 0;
    for (int i = 0; i < fonts; ++i) {
        const ImFontConfig& config = atlas->ConfigData[i];
        const unsigned char* data = (const unsigned char*)config.FontData;
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, config.FontNo)))
            return {};
        ImFont** font_of = std::find(atlas->Fonts.begin(), atlas->Fonts.end(), config.DstFont);
        if (font_of == atlas->Fonts.end())
            return {};  // the build refuses such an atlas
        const int font = atlas->Fonts.index_from_ptr(font_of);
        std::vector<bool> wanted;
        const ImWchar* ranges = config.GlyphRanges ? config.GlyphRanges : atlas->GetGlyphRangesDefault();
        for (const ImWchar* range = ranges; range[0] && range[1]; range += 2) {
            // The counter is wider than a 16-bit ImWchar, so a range that ends at 0xFFFF finishes
            // instead of wrapping to 0.
            for (uint32_t codepoint = range[0]; codepoint <= range[1]; ++codepoint) {
                std::vector<bool>& font_taken = taken[font];
                if (font_taken.size() <= codepoint)
                    font_taken.resize(codepoint + 1);
                // Glyph index 0 means the font lacks the character. It is then not marked as
                // taken, so a later source merged into the same font can still supply it.
                if (font_taken[codepoint] || !stbtt_FindGlyphIndex(&info, (int)codepoint))
                    continue;
                font_taken[codepoint] = true;
                if (wanted.size() <= codepoint)
                    wanted.resize(codepoint + 1);
                wanted[codepoint] = true;
            }
        }
        int oversample_h = 1, oversample_v = 1;
        ImFontAtlasBuildGetOversampleFactors(&config, &oversample_h, &oversample_v);
        const float pixels = config.SizePixels * config.RasterizerDensity;
        // A negative SizePixels asks for an em size rather than an ascent-to-descent height: -16
        // at density 2 gives pixels = -32, passed on as 32.
        const float scale = config.SizePixels > 0.0f ? stbtt_ScaleForPixelHeight(&info, pixels)
                                                     : stbtt_ScaleForMappingEmToPixels(&info, -pixels);
        for (uint32_t codepoint = 0; codepoint < wanted.size(); ++codepoint) {
            if (!wanted[codepoint])
                continue;
            int x0, y0, x1, y1;
            stbtt_GetGlyphBitmapBoxSubpixel(&info, stbtt_FindGlyphIndex(&info, (int)codepoint), scale * oversample_h,
                                            scale * oversample_v, 0, 0, &x0, &y0, &x1, &y1);
            stbrp_rect rect = {};
            // The box is already measured in oversampled pixels. A box 10 wide with padding 1 and
            // oversampling 2 takes 10 + 1 + 2 - 1 = 12.
            rect.w = x1 - x0 + atlas->TexGlyphPadding + oversample_h - 1;
            rect.h = y1 - y0 + atlas->TexGlyphPadding + oversample_v - 1;
            surface += (int64_t)rect.w * rect.h;
            rects[i].push_back(rect);
        }
    }
    for (const ImFontAtlasCustomRect& custom : atlas->CustomRects)
        surface += (int64_t)(custom.Width + atlas->TexGlyphPadding) * (custom.Height + atlas->TexGlyphPadding);
    // Dear ImGui sums the areas in an int.
    if (surface > INT32_MAX)
        return {};

    AtlasSize size;
    const int surface_sqrt = (int)ImSqrt((float)surface) + 1;
    // An area of 600000 gives a root of 775, which is over 716.8 (0.7 * 1024) but under 1433.6, so
    // the width is 1024.
    size.width = atlas->TexDesiredWidth > 0                ? atlas->TexDesiredWidth
                 : (surface_sqrt >= 4096 * 0.7f) ? 4096
                 : (surface_sqrt >= 2048 * 0.7f) ? 2048
                 : (surface_sqrt >= 1024 * 0.7f) ? 1024
                                                 : 512;
    stbtt_pack_context packer = {};
    // No pixel buffer is passed, as only positions are needed. Padding is given as 0 and set
    // afterwards, because stbtt_PackBegin would otherwise subtract it from the packing width.
    stbtt_PackBegin(&packer, nullptr, size.width, 1024 * 32, 0, 0, nullptr);
    packer.padding = atlas->TexGlyphPadding;
    // The pictures Dear ImGui places first, with their own padding; the call
    // leaves the height they take in TexHeight, which the build sets afresh.
    const int height_before = atlas->TexHeight;
    atlas->TexHeight = 0;
    ImFontAtlasBuildPackCustomRects(atlas, packer.pack_info);
    size.height = atlas->TexHeight;
    atlas->TexHeight = height_before;
    for (std::vector<stbrp_rect>& font_rects : rects) {
        if (font_rects.empty())
            continue;
        // One call per source, in order: the packer sorts the rectangles within a call, so one
        // joint call could place them differently. The context remembers what earlier calls
        // occupied.
        stbrp_pack_rects((stbrp_context*)packer.pack_info, font_rects.data(), (int)font_rects.size());
        for (const stbrp_rect& rect : font_rects)
            if (rect.was_packed)
                size.height = std::max(size.height, rect.y + rect.h);
    }
    stbtt_PackEnd(&packer);
    // A used height of 300 becomes 301 with the flag and 512 without it.
    size.height = (atlas->Flags & ImFontAtlasFlags_NoPowerOfTwoHeight) ? size.height + 1
                                                                         : ImUpperPowerOfTwo(size.height);
    return size;
}
