#!/usr/bin/env bash
# DROVANE_AUTOPLAY=1 on a ready build: one menu frame, then the game thread runs
# the module with the live 4:3 render window; F11 still switches full screen
# while the game runs, and closing the window ends the launcher with status 0
# although the game's run never returns.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
e2e_setup
lay_out_finished_build standin_game.dll

DROVANE_AUTOPLAY=1 STANDIN_GAME_RUN=wait start_launcher
wait_for_launcher_start
wait_for_log 'game started'
expect_eq "$(cut -d' ' -f2,3 "$E2E_LOG" | tr '\n' '|')" \
  "Drovane launcher|options: brightness|game prepared;|options: brightness|game started|" \
  "launcher log up to the game's start"

wait_for_record 'window=live'
expect_eq "$(record_value client)" 960x720 "client area of the window the game received"
# Nothing is drawn once the game runs, so the frames show the last one the launcher presented.
[ -n "$(render_output)" ] || fail "no frame was presented before the game started"
shoot_render "$E2E_DIR/last-frame.png"
grep -q 'Play Game' <<<"$(ocr_white "$E2E_DIR/last-frame.png")" || fail "the menu was not presented before the game started"

press F11
wait_until 20 "fullscreen=1 in settings.ini" settings_has fullscreen=1
wait_until 20 "the render window letterboxed to the full 1280x960 screen" render_size_is 1280x960
expect_eq "$(window_geometry "$(frame_window)")" "1280x960+0+0" "frame in full screen"

record_has 'run.thread=ended' && fail "the game's run returned although it waits"
close_launcher
expect_eq "$(exit_status)" 0 "exit status after closing the window"
expect_eq "$(last_log_line | cut -d' ' -f2-)" "launcher exiting" "last log line"
note "passed"
