#!/usr/bin/env bash
# "Browse..." opens the Windows file dialog: cancelled, it changes nothing; a
# chosen file replaces the field's text and removes the message, unchecked and unsaved.
source "$(dirname "$0")/screens_lib.sh"
e2e_setup
make_disc_image "$E2E_DIR/images/disc.iso"

dialog_window() { window_named 'Choose your Drovane disc image'; }
has_dialog() { [ -n "$(dialog_window)" ]; }
has_no_dialog() { [ -z "$(dialog_window)" ]; }

# dialog_shows TEXT: the dialog, shot on its own and enlarged, shows TEXT.
# On its own: the root window shows the virtual desktop's windows black.
dialog_shows() {
  capture_window "$(dialog_window)" | convert xwd:- -scale 200% "$E2E_DIR/dialog.png" || return 1
  e2e_seen=$(ocr "$E2E_DIR/dialog.png")
  text_has_ignoring_blanks "$e2e_seen" "$1"
}

# The dialog is found by its exact title, and takes keys once it is drawn.
open_dialog() {
  click "$browse_x" "$browse_y"
  wait_until 30 "the file dialog" has_dialog
  wait_until 60 "the dialog's first filter" dialog_shows "disc image (*.iso"
}

start_launcher
wait_for_launcher_window
click_word Continue
shoot_showing "$E2E_DIR/message.png" "Choose a file." "Continue on an empty field"
click_path_field
type_text 'images\typed.iso'

open_dialog
xdotool windowfocus --sync "$(dialog_window)" key Escape
wait_until 30 "the file dialog to close" has_no_dialog
# Frames after the dialog: the launcher has taken its answer.
wait_for_frames 5
shoot_render "$E2E_DIR/cancelled.png"
text=$(screen_text "$E2E_DIR/cancelled.png")
expect_text_ignoring_blanks "$(field_text "$E2E_DIR/cancelled.png")" 'images\typed.iso' "the field after cancelling"
expect_text_ignoring_blanks "$text" "Choose a file." "the message after cancelling"

open_dialog
xdotool windowfocus --sync "$(dialog_window)" type --delay 20 'images\disc.iso'
xdotool key Return
wait_until 30 "the file dialog to close" has_no_dialog
field_shows_chosen() {
  e2e_seen=$(field_text "$1")
  grep -qE "$(regex_literal "$(win_path "${E2E_DIR%.*}")")\.[^\\]+$(regex_literal '\images\disc.iso')" <<<"$(squeeze <<<"$e2e_seen")"
}
shoot_until 60 "the chosen file in the field" "$E2E_DIR/chosen.png" field_shows_chosen
expect_eq "$(text_below "$E2E_DIR/chosen.png" Browse | tr -d ' |\n')" "Continue" "text under the path row after choosing"
! log_has 'disc image chosen' || fail "a browsed file was taken before Continue"
[ ! -e "$E2E_DATA/settings.ini" ] || fail "a browsed file was saved before Continue"

close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
