#include "look.h"
#include "screens.h"

void draw_build_screen()
{
    if (begin_fullscreen_window("##build"))
        text_outlined("DROVANE", color_title_red, color_halo, font_title, 1.5f);
    ImGui::End();
}
