#include "game_host.h"

#include "log.h"
#include "settings.h"
#include "text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

bool play_requested = false;
bool game_running = false;

int runtime_brightness(int picture)
{
    return (int)std::lround((std::exp2(picture / 50.0) - 1.0) * 100.0);
}

// The module may read its options through the C runtime or straight from the
// system's environment block, and processes started later inherit the block:
// msvcrt's setters update both.
void apply_game_options()
{
    const LauncherSettings& s = launcher_settings;
    int brightness = runtime_brightness(s.picture);
    char number[16];
    snprintf(number, sizeof number, "%d", brightness);
    _putenv_s("VENDRALITH_BRIGHTNESS", number);
    snprintf(number, sizeof number, "%d", s.scale);
    _putenv_s("VENDRALITH_RES_SCALE", number);
    _putenv_s("VENDRALITH_PFIFO_ASYNC", s.async ? "1" : "0");
    // A queue depth the user set for the game wins over the launcher's default.
    if (get_env_wide(L"VENDRALITH_PFIFO_MAX_PENDING_PUTS").empty())
        _putenv_s("VENDRALITH_PFIFO_MAX_PENDING_PUTS", "1024");
    std::wstring saves = effective_saves_folder();
    _wputenv_s(L"VENDRALITH_SAVE_DIR", saves.c_str());

    log_line("options: brightness %d (runtime %d), resolution %dx, GPU thread %s, saves %s", s.picture,
             brightness, s.scale, s.async ? "on" : "off", wide_to_utf8(saves).c_str());
}
