// Stand-ins for the build runner and the game host until they join this branch.
#include "build_job.h"
#include "game_host.h"
#include "screen.h"

Screen current_screen = Screen::Disc;

GameEntryPoints game_entry_points;
std::string game_error_text;
bool play_requested = false;
bool game_running = false;

void begin_build()
{
    current_screen = Screen::Build;
}

void load_game_module()
{
    game_error_text = "The game module is not available in this build.";
}

void start_game()
{
    play_requested = false;
}
