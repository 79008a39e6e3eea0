#include "game_host.h"

#include "log.h"
#include "log_files.h"
#include "paths.h"
#include "text.h"

GameEntryPoints game_entry_points;
std::string game_error_text;
std::wstring game_log_path;

template <typename Function>
static Function find_export(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// False with game_error_text set when the game cannot be played.
static bool load_and_prepare()
{
    // The module's own libraries lie beside it, not beside the launcher.
    HMODULE module = LoadLibraryExW(launcher_paths.game_module_file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        DWORD error = GetLastError();
        game_error_text = "The game could not be loaded (error " + std::to_string(error) + ").";
        return false;
    }

    GameEntryPoints& game = game_entry_points;
    game.api = find_export<decltype(game.api)>(module, "drovane_game_api");
    game.prepare = find_export<decltype(game.prepare)>(module, "drovane_game_prepare");
    game.run = find_export<decltype(game.run)>(module, "drovane_game_run");
    if (!game.api || !game.prepare || !game.run || game.api() != 1) {
        game_error_text = "The built game does not match this launcher. Rebuild it.";
        return false;
    }

    SYSTEMTIME now;
    GetLocalTime(&now);
    // A name that no earlier run has used; the module creates and writes the file.
    game_log_path = unused_log_name(launcher_paths.logs_folder, timed_log_stem(L"game", now));

    if (game.prepare(launcher_paths.work_folder.c_str(), game_log_path.c_str()) != 0) {
        game_error_text = "The game could not start. Details: " + wide_to_utf8(game_log_path);
        return false;
    }
    log_line("game prepared; log %s", wide_to_utf8(game_log_path).c_str());
    return true;
}

void load_game_module()
{
    // The module may read its options as soon as it is mapped, in its own initialisation.
    apply_game_options();
    if (!load_and_prepare()) {
        game_entry_points.run = nullptr;
        log_line("prepare failed: %s", game_error_text.c_str());
    }
}
