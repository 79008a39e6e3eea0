// The launcher's side of the built game module.
#pragma once

#include <windows.h>

#include <string>

// The module's three exports. Only run outlives the load: it stays null
// unless the module loaded, matched and prepared.
struct GameEntryPoints {
    int (*api)() = nullptr;
    int (*prepare)(const wchar_t* work_folder, const wchar_t* game_log_path) = nullptr;
    void (*run)(HWND window) = nullptr;
};

extern GameEntryPoints game_entry_points;
extern std::string game_error_text;
extern std::wstring game_log_path;
extern bool play_requested;
extern bool game_running;

// 100 x (2^(picture/50) - 1), rounded half away from zero, from the picture
// brought into -50..50: the game gets -50..100 whatever the picture holds.
int runtime_brightness(int picture);

void apply_game_options();
void load_game_module();
// Tears the interface down and starts the game thread; on failure ends the launcher.
void start_game();
