/*
 * Defines the current screen, which starts at the disc-image choice.
 */
#include "screen.h"

Screen current_screen = Screen::Disc;
