/*
 * Tries the full width first and falls back to the full height when that is too tall.
 */
#include "letterbox.h"

std::optional<PixelRect> letterbox_rect(int client_width, int client_height)
{
    if (client_width <= 0 || client_height <= 0)
        return std::nullopt;
    int width = client_width;
    int height = (3 * client_width) / 4;
    // For 1000x600 the height would be 750, so the width becomes 800.
    if (height > client_height) {
        width = (4 * client_height) / 3;
        height = client_height;
    }
    return PixelRect{(client_width - width) / 2, (client_height - height) / 2, width, height};
}
