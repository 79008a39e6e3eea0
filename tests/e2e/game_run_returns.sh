#!/usr/bin/env bash
# A game whose run returns at once: the launcher outlives the game's thread
# with its window open and still handling keys, and closing the window ends it
# with status 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
e2e_setup
lay_out_finished_build standin_game.dll

unset STANDIN_GAME_RUN
DROVANE_AUTOPLAY=1 start_launcher
wait_for_launcher_start
wait_for_record 'window=live'
wait_for_record 'run.thread=ended'

# The window answers a key after the game's thread has gone.
has_frame_window || fail "the window closed when the game's run returned"
press F11
wait_until 20 "fullscreen=1 in settings.ini after the game's run returned" settings_has fullscreen=1

close_launcher
expect_eq "$(exit_status)" 0 "exit status after closing the window"
expect_eq "$(last_log_line | cut -d' ' -f2-)" "launcher exiting" "last log line"
note "passed"
