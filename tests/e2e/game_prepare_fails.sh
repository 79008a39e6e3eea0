#!/usr/bin/env bash
# A game module whose prepare fails: the menu shows why and offers the rebuild
# instead of "Play Game", and DROVANE_AUTOPLAY=1 starts nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
e2e_setup
lay_out_finished_build standin_game_prepare_fails.dll

DROVANE_AUTOPLAY=1 start_launcher
wait_for_launcher_start
wait_for_log 'prepare failed: '
failure=$(grep -o 'prepare failed: .*' "$E2E_LOG" | tr -d '\r')
logs=$(win_path "$E2E_DATA/logs")
[[ $failure =~ ^prepare\ failed:\ The\ game\ could\ not\ start\.\ Details:\ (.*)\\game-[0-9]{8}-[0-9]{6}\.log$ ]] ||
  fail "prepare failed line: $failure"
expect_eq "${BASH_REMATCH[1]}" "$logs" "folder of the game log in the failure"

wait_for_launcher_window
# A play request is acted on right after the first frame and ends the drawing:
# several more frames mean that none was made.
wait_for_frames 4
# Polled: a streak crossing the small type can spoil one reading.
error_text_shown() {
  e2e_seen=$(ocr_small "$1" | grep 'The game could not start' || true)
  [[ $e2e_seen == "The game could not start. Details: "*game-* ]]
}
shoot_until 60 "the error text on the menu" "$E2E_DIR/menu.png" error_text_shown
buttons=$(ocr_white "$E2E_DIR/menu.png")
grep -q 'Rebuild the game' <<<"$buttons" || fail "no Rebuild the game; tesseract read: $buttons"
grep -q 'Play Game' <<<"$buttons" && fail "Play Game offered although prepare failed"
expect_eq "$(count_log_lines 'game started')" 0 "game started lines"

close_launcher
expect_eq "$(exit_status)" 0 "exit status after closing the window"
note "passed"
