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
    return (int)std::lround((std::exp2(clamp_picture(picture) / 50.0) - 1.0) * 100.0);
}

// A module built against the Universal CRT reads ucrtbase's own copy of the
// environment, which msvcrt's setters do not reach and which ucrtbase may have
// taken before the options changed (under Wine it is loaded before the first
// write). Only a ucrtbase already in the process is updated: the launcher has
// no use for it itself.
static void set_in_universal_crt(const wchar_t* name, const std::wstring& value)
{
    HMODULE ucrt = GetModuleHandleW(L"ucrtbase.dll");
    if (!ucrt)
        return;
    using Setter = int (*)(const wchar_t*, const wchar_t*);
    auto set = reinterpret_cast<Setter>(reinterpret_cast<void*>(GetProcAddress(ucrt, "_wputenv_s")));
    if (set)
        set(name, value.c_str());
}

// A number or switch for the module, through msvcrt and in ucrtbase's copy.
static void set_game_variable(const char* name, const char* value)
{
    _putenv_s(name, value);
    set_in_universal_crt(utf8_to_wide(name).c_str(), utf8_to_wide(value));
}

// The module may read its options through its C runtime or straight from the
// system's environment block, and processes started later inherit the block:
// msvcrt's setters update the block and msvcrt's copy, ucrtbase's copy is set
// apart.
void apply_game_options()
{
    const LauncherSettings& s = launcher_settings;
    int brightness = runtime_brightness(s.picture);
    char number[16];
    snprintf(number, sizeof number, "%d", brightness);
    set_game_variable("VENDRALITH_BRIGHTNESS", number);
    snprintf(number, sizeof number, "%d", s.scale);
    set_game_variable("VENDRALITH_RES_SCALE", number);
    set_game_variable("VENDRALITH_PFIFO_ASYNC", s.async ? "1" : "0");
    // A queue depth the user set for the game wins over the launcher's default.
    if (get_env_wide(L"VENDRALITH_PFIFO_MAX_PENDING_PUTS").empty())
        set_game_variable("VENDRALITH_PFIFO_MAX_PENDING_PUTS", "1024");
    std::wstring saves = effective_saves_folder();
    _wputenv_s(L"VENDRALITH_SAVE_DIR", saves.c_str());
    set_in_universal_crt(L"VENDRALITH_SAVE_DIR", saves);

    log_line("options: brightness %d (runtime %d), resolution %dx, GPU thread %s, saves %s", s.picture,
             brightness, s.scale, s.async ? "on" : "off", wide_to_utf8(saves).c_str());
}
