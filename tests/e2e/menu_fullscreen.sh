#!/usr/bin/env bash
# The "Full screen" box on the Options page switches the window at once and
# saves the mode; unticked, the window comes back at its old size.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
e2e_setup
lay_out_finished_build standin_game.dll

start_on_menu
windowed=$(window_geometry "$(frame_window)")
click $button_x $options_button_y
wait_for_text 'Full screen'

click 177 480
wait_until 20 "the frame covering the 1280x960 screen" frame_geometry_is 1280x960+0+0
wait_for_setting 'fullscreen=1'
wait_until 20 "frames of the whole screen" render_size_is 1280x960
shoot_render "$E2E_DIR/fullscreen.png"

# The column is centred on 1280 pixels now, the box stays on its line.
click 339 480
wait_until 20 "the frame back at $windowed" frame_geometry_is "$windowed"
wait_for_setting 'fullscreen=0'

close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
