#!/usr/bin/env bash
# "Browse..." opens the Windows file dialog: cancelled, it changes nothing; a
# chosen file replaces the field's text and removes the message, unchecked and unsaved.
source "$(dirname "$0")/screens_lib.sh"
e2e_setup
make_disc_image "$E2E_DIR/images/disc.iso"

dialog_title='Choose your Drovane disc image'
dialog_window() { xdotool search --name "^$dialog_title\$" 2>/dev/null | head -n1 || true; }
has_dialog() { [ -n "$(dialog_window)" ]; }
has_no_dialog() { [ -z "$(dialog_window)" ]; }

# The dialog is found by its exact title.
open_dialog() {
  click "$browse_x" "$browse_y"
  wait_until 30 "the file dialog" has_dialog
  sleep 0.5
}

start_launcher
wait_for_launcher_window
click_word Continue
shoot_render "$E2E_DIR/message.png"
read -r browse_x browse_y < <(word_centre "$E2E_DIR/message.png" Browse...)
click $((browse_x - 250)) "$browse_y"
type_text 'images\typed.iso'

open_dialog
# Shot on its own: the root window shows the virtual desktop's windows black.
capture_window "$(dialog_window)" | convert xwd:- -scale 200% "$E2E_DIR/dialog.png"
text=$(ocr "$E2E_DIR/dialog.png")
expect_text "$text" "disc image (*.iso" "the dialog's first filter"
xdotool windowfocus --sync "$(dialog_window)" key Escape
wait_until 30 "the file dialog to close" has_no_dialog
sleep 0.3
shoot_render "$E2E_DIR/cancelled.png"
text=$(screen_text "$E2E_DIR/cancelled.png")
expect_text "$(field_text "$E2E_DIR/cancelled.png")" 'images\typed.iso' "the field after cancelling"
expect_text "$text" "Choose a file." "the message after cancelling"

open_dialog
xdotool windowfocus --sync "$(dialog_window)" type --delay 20 'images\disc.iso'
xdotool key Return
wait_until 30 "the file dialog to close" has_no_dialog
sleep 0.3
shoot_render "$E2E_DIR/chosen.png"
text=$(field_text "$E2E_DIR/chosen.png")
grep -qE "$(regex_literal "$(win_path "${E2E_DIR%.*}")")\.[^\\]+$(regex_literal '\images\disc.iso')" <<<"$(squeeze <<<"$text")" ||
  fail "the chosen file is not in the field: $text"
expect_eq "$(text_below "$E2E_DIR/chosen.png" Browse | tr -d ' |\n')" "Continue" "text under the path row after choosing"
! log_has 'disc image chosen' || fail "a browsed file was taken before Continue"
[ ! -e "$E2E_DATA/settings.ini" ] || fail "a browsed file was saved before Continue"

close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
