#!/usr/bin/env bash
# About: the title, the version and the four headings; the mouse wheel
# scrolls the region to its last entries; "Back" leads to the main page.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
e2e_setup
lay_out_finished_build standin_game.dll

start_on_menu
click $button_x $about_button_y
wait_for_text 'About Recompilation'
shoot_render "$E2E_DIR/about.png"
text=$(ocr_dark "$E2E_DIR/about.png")
grep -q 'CMake and Ninja' <<<"$text" && fail "the last entry shows before any scrolling: nothing to scroll"
expect_each_match "$text" '^v0\.1\.0$' '^Work in progress$' '^Recompilation$' '^Original game$' \
  '^Libraries and tools$' 'This is an early recompilation and it has not been played through\.'

wheel_down 478 400 10
wait_for_text 'Licenses differ between components\.'
shoot_render "$E2E_DIR/about-scrolled.png"
expect_each_match "$(ocr_dark "$E2E_DIR/about-scrolled.png")" '^Libraries and tools$' '^CMake and Ninja$' \
  '^\(BSD-3-Clause\) and the Ninja authors \(Apache-2\.0\)$'

click $button_x 670
wait_for_main_page
close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
