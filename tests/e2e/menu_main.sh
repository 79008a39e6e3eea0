#!/usr/bin/env bash
# The main page of a playable game: its four buttons and the footer, the
# keyboard focus starting on "Play Game" and moving with the arrows, and
# "Exit" ending the launcher with status 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
e2e_setup
lay_out_finished_build standin_game.dll

start_on_menu
# Polled: a streak in a flash may cross the footer's small type for a moment.
wait_for_text 'v0\.1\.0 +- +rebuilt from your own disc; no game data is included\.'
expect_each_match "$e2e_seen" 'Play Game' 'Options' 'About' 'Exit'

# The focus is placed without showing; the first key shows where it is.
press Up
wait_for_nav_frame "$E2E_DIR/main-focus.png" "first key on the main page" \
  $play_button_y $options_button_y $about_button_y $exit_button_y

# Escape does nothing on the main page: the focus stays, and shows, where it was.
press Escape
wait_for_input_handled 1
wait_for_nav_frame "$E2E_DIR/main-escape.png" "Escape on the main page" \
  $play_button_y $options_button_y $about_button_y $exit_button_y

press Down Down Down
wait_for_nav_frame "$E2E_DIR/main-exit-focus.png" "three times Down" \
  $exit_button_y $play_button_y $options_button_y $about_button_y

press Return
expect_eq "$(exit_status)" 0 "exit status after Exit"
expect_eq "$(last_log_line | cut -d' ' -f2-)" "launcher exiting" "last log line"
log_has 'game started' && fail "Exit started the game"
note "passed"
