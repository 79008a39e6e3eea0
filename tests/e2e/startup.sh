#!/usr/bin/env bash
# A first start: the log's first line, the dark window with the logo, and a
# polite close that ends with status 0 and "launcher exiting".
source "$(dirname "$0")/lib.sh"
e2e_setup

start_launcher
wait_for_log 'Drovane launcher'
first_line=$(head -n1 "$E2E_LOG")
tools=$(win_path "$E2E_TOOLS")
data=$(win_path "$E2E_DATA")
[[ $first_line =~ ^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\ Drovane\ launcher\ 0\.1\.0\;\ tools\ (.*)\;\ data\ (.*)$ ]] ||
  fail "first log line: $first_line"
expect_eq "${BASH_REMATCH[1]}" "$tools" "tools folder in the first log line"
expect_eq "${BASH_REMATCH[2]}" "$data" "data folder in the first log line"

wait_for_launcher_window
# 96 DPI on a 960-line screen: 720 lines of 4:3 inside the frame's border and title.
expect_eq "$(render_size)" "960x720" "client area at start"
expect_eq "$(window_geometry "$(frame_window)" | cut -d+ -f1)" "968x747" "frame size at start"

shoot_render "$E2E_DIR/disc-screen.png"
expect_logo "$E2E_DIR/disc-screen.png" "the first screen"

close_launcher
expect_eq "$(exit_status)" 0 "exit status after closing the window"
expect_eq "$(last_log_line | cut -d' ' -f2-)" "launcher exiting" "last log line"
[ -z "$(find "$E2E_DIR" -path "$E2E_DIR/prefix" -prune -o -name imgui.ini -print)" ] || fail "a layout file was written"
note "passed"
