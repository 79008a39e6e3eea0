#!/usr/bin/env bash
# Only a DROVANE_AUTOPLAY of exactly "1" starts the game: "1 ", "01" and "yes"
# leave the launcher on its menu, which offers "Play Game".
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
e2e_setup
lay_out_finished_build standin_game.dll

for value in "1 " "01" "yes"; do
  rm -f "$E2E_LOG"
  DROVANE_AUTOPLAY=$value start_launcher
  wait_for_launcher_start
  wait_for_launcher_window
  # The one bounded wait, as a request that never comes cannot be waited for:
  # a play request is acted on right after the first frame and playing ends
  # the drawing, so several more frames mean that none was made.
  wait_for_frames 4
  shoot_render "$E2E_DIR/menu.png"
  grep -q 'Play Game' <<<"$(ocr_white "$E2E_DIR/menu.png")" || fail "DROVANE_AUTOPLAY='$value': no Play Game on the menu"
  expect_eq "$(count_log_lines 'game prepared')" 1 "DROVANE_AUTOPLAY='$value': game prepared lines"
  expect_eq "$(count_log_lines 'game started')" 0 "DROVANE_AUTOPLAY='$value': game started lines"
  close_launcher
  expect_eq "$(exit_status)" 0 "DROVANE_AUTOPLAY='$value': exit status"
done
note "passed"
