// Dear ImGui's allocations counted, for the font atlas's fuzz test and its
// benchmark: the most that a piece of work holds through Dear ImGui at once.
#pragma once

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace imgui_memory {

inline size_t held = 0, most_held = 0;

inline void* allocate(size_t size, void*)
{
    size_t* block = (size_t*)malloc(size + sizeof(size_t) * 2);
    if (!block)
        return nullptr;
    block[0] = size;
    held += size;
    most_held = std::max(most_held, held);
    return block + 2;
}

inline void release(void* pointer, void*)
{
    if (!pointer)
        return;
    size_t* block = (size_t*)pointer - 2;
    held -= block[0];
    free(block);
}

}  // namespace imgui_memory

// From now on Dear ImGui allocates through the count: before it allocates anything.
inline void count_imgui_memory()
{
    ImGui::SetAllocatorFunctions(imgui_memory::allocate, imgui_memory::release);
}

// The most that work holds through Dear ImGui at once, beyond what was held before it.
template <typename Work>
size_t most_imgui_memory_during(Work work)
{
    const size_t before = imgui_memory::held;
    imgui_memory::most_held = before;
    work();
    return imgui_memory::most_held - before;
}
