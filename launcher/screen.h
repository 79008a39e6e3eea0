// Which screen the launcher shows; UI thread only.
#pragma once

enum class Screen {
    Disc = 0,     // choose the disc image
    Build = 1,    // build progress
    Menu = 2,     // menu with its pages
    Restart = 3,  // never drawn: the launcher restarts right after the frame that set it
};

extern Screen current_screen;
