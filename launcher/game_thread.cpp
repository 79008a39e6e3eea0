#include "game_host.h"

#include "lifecycle.h"
#include "log.h"
#include "window.h"

// Reserved, not committed: the game gets the address space and pays only for the pages it touches.
static const SIZE_T game_stack_reserve = 16 * 1024 * 1024;

static DWORD WINAPI game_thread_main(void* window)
{
    log_line("game started");
    game_entry_points.run(static_cast<HWND>(window));
    return 0;
}

void start_game()
{
    play_requested = false;
    // Options changed on the Options page since start-up must reach the game.
    apply_game_options();
    shutdown_ui();
    game_running = true;
    HANDLE thread = CreateThread(nullptr, game_stack_reserve, game_thread_main, render_window,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) {
        log_line("could not start the game thread: %lu", GetLastError());
        exit_launcher();
    }
    // Nothing waits for the game or signals it: it ends with its run or with the process.
    CloseHandle(thread);
}
