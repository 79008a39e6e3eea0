#!/usr/bin/env bash
# F11 and Alt+Enter switch between the window and full screen and save the
# choice; a saved choice starts full screen, and leaving it restores the window.
source "$(dirname "$0")/lib.sh"
e2e_setup

# expect_mode GEOMETRY RENDER_SIZE SETTING WHAT: the frame, the presented frames and the saved setting.
expect_mode() {
  wait_until 20 "$4: frame at $1" frame_geometry_is "$1"
  wait_until 20 "$4: frames of $2" render_size_is "$2"
  wait_until 20 "$4: $3 saved" settings_has "$3"
}

start_launcher
wait_for_launcher_window
windowed=$(window_geometry "$(frame_window)")

press F11
expect_mode 1280x960+0+0 1280x960 fullscreen=1 "F11"
shoot_render "$E2E_DIR/fullscreen.png"
expect_logo "$E2E_DIR/fullscreen.png" "full screen"

press F11
expect_mode "$windowed" 960x720 fullscreen=0 "F11 again"

press alt+Return
expect_mode 1280x960+0+0 1280x960 fullscreen=1 "Alt+Enter"

# Alt+F11 and Return alone are no full-screen keys; Alt+Enter leaves full screen.
press alt+F11 Return
wait_for_input_handled 3
expect_mode 1280x960+0+0 1280x960 fullscreen=1 "Alt+F11 and Return"
press alt+Return
expect_mode "$windowed" 960x720 fullscreen=0 "Alt+Enter again"

close_launcher
expect_eq "$(exit_status)" 0 "exit status"

note "a start with fullscreen=1"
write_settings iso= picture=0 scale=2 async=1 saves= fullscreen=1
start_launcher
wait_for_launcher_window
expect_mode 1280x960+0+0 1280x960 fullscreen=1 "start in full screen"
press F11
expect_mode "$windowed" 960x720 fullscreen=0 "leaving full screen after a full-screen start"

close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
