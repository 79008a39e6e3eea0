// The three screens of the launcher, one per Screen value the main loop draws.
#pragma once

void draw_disc_screen();
void draw_build_screen();
void draw_menu_screen();
