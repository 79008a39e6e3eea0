// The launcher's three screens, each drawn once per frame while it is current.
#pragma once

#include <string>

// The disc-image screen's path field (UTF-8, NUL-terminated) and its message.
extern char disc_path_input[2048];
extern std::string disc_screen_error;

enum class MenuPage { Main = 0, Options = 1, About = 2 };
extern MenuPage menu_page;
// True once the main page has put the keyboard focus on its first button.
extern bool menu_focus_done;

void draw_disc_screen();
void draw_build_screen();
void draw_menu_screen();
