#!/usr/bin/env bash
# At 144 DPI the window starts larger and the whole interface is drawn at 1.5 times the size.
source "$(dirname "$0")/lib.sh"
e2e_setup

# run_once SHOT CLIENT_SIZE: one run, its frames' size checked and one shot kept.
run_once() {
  start_launcher
  wait_for_launcher_window
  expect_eq "$(render_size)" "$2" "client area"
  shoot_render "$1"
  close_launcher
  expect_eq "$(exit_status)" 0 "exit status"
}

run_once "$E2E_DIR/scale-1.png" 960x720
base=$(title_red_height "$E2E_DIR/scale-1.png")

wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f
# 720 x 1.5 lines would not fit: nine tenths of the 960-line work area, at 4:3.
run_once "$E2E_DIR/scale-1.5.png" 1152x864
large=$(title_red_height "$E2E_DIR/scale-1.5.png")

ratio=$(awk -v a="$large" -v b="$base" 'BEGIN { printf "%.2f", a / b }')
note "logo height $base px at 96 DPI, $large px at 144 DPI (ratio $ratio)"
awk -v r="$ratio" 'BEGIN { exit !(r >= 1.4 && r <= 1.6) }' || fail "logo grew by $ratio at 144 DPI, not by 1.5"
expect_logo "$E2E_DIR/scale-1.5.png" "144 DPI"
note "passed"
