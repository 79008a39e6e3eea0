#include "look.h"
#include "screens.h"

void draw_disc_screen()
{
    if (begin_fullscreen_window("##iso"))
        draw_logo(color_grey);
    ImGui::End();
}
