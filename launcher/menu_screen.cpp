#include "look.h"
#include "screens.h"

void draw_menu_screen()
{
    if (begin_fullscreen_window("##splash"))
        draw_logo(color_orange);
    ImGui::End();
}
