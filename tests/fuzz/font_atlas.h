// A font file's bytes added to a Dear ImGui atlas at each of a list of pixel
// sizes, each size with its own copy, as the launcher adds its fonts: for
// the font check's tests, benchmark, fuzz test and survey.
#pragma once

#include <imgui.h>

#include <cstring>
#include <string>
#include <vector>

inline void add_font_sizes(ImFontAtlas& atlas, const std::string& bytes, const std::vector<float>& sizes)
{
    for (float size : sizes) {
        // The atlas frees its copy with Dear ImGui's allocator.
        void* data = IM_ALLOC(bytes.size());
        memcpy(data, bytes.data(), bytes.size());
        atlas.AddFontFromMemoryTTF(data, (int)bytes.size(), size);
    }
}
