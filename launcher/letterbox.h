// Where a 4:3 picture goes in an area of another shape.
#pragma once

#include <optional>

struct PixelRect {
    int x;
    int y;
    int width;
    int height;
};

// The render window's place in a frame client area: the largest centred 4:3
// rectangle, the odd pixel at the right or bottom. None for an empty area.
std::optional<PixelRect> letterbox_rect(int client_width, int client_height);
